// What the MPEG-4 and H.264 decoders' implementation objects share: the VIDEOINFOHEADER input
// block with the codec configuration behind it, the 100-byte RGB565 output block, the key-frame
// gate, and the two passes of every shown picture through the picture converter (4:2:0 to
// RGB565 in the display's orientation, then a vertical mirror into the output buffer).
#pragma once
#include <cstdint>

#include "decoder_impl.h"
#include "img_conv.h"
#include "videokit.h"

// A picture converter kept from one picture to the next: planning a conversion (and writing its
// routine into executable memory) costs more than running it, so it is planned again only when
// the formats, sizes or orientation of the pictures change.
class CKeptConverter {
 public:
  CKeptConverter() = default;
  CKeptConverter(const CKeptConverter&) = delete;
  CKeptConverter& operator=(const CKeptConverter&) = delete;
  ~CKeptConverter() { Release(); }

  // `flags`: the planner's orientation flags (ImgConv_CreateFlagged).
  int32_t Convert(const ImgConvDescriptor& source, const ImgConvDescriptor& target, int32_t flags,
                  const ImgConvBuffer& from, const ImgConvBuffer& to);
  void Release();
  // Conversions planned so far, for checking that a converter is kept.
  uint32_t plans() const { return m_plans; }

 private:
  ImgConvHandle* m_handle = nullptr;
  ImgConvDescriptor m_source{};
  ImgConvDescriptor m_target{};
  int32_t m_flags = -1;
  uint32_t m_plans = 0;
};

class CVideoCodecImpl : public CVideoDecoderImpl {
 public:
  static constexpr uint32_t kHeaderBytes = 88;   // a VIDEOINFOHEADER
  static constexpr uint32_t kOutputBytes = 100;  // the header and three colour masks

  ~CVideoCodecImpl() override;

  HRESULT CheckMediaFormat(const GUID* outputSubtype, const BYTE* inputFormat, uint32_t length) override;
  HRESULT GetOutputFormat(int index, BYTE* buffer, uint32_t* length) override;
  HRESULT SetInputFormat(const BYTE* format, uint32_t length) override;
  HRESULT BuildOutputFormat() override;
  uint32_t GetInputBufferSize() override { return m_inputBufferSize; }
  uint32_t GetOutputBufferSize() override { return m_outputBufferSize; }
  GUID GetInputFormatType() override;
  GUID GetOutputMajorType() override;
  GUID GetOutputSubtype() override;
  GUID GetOutputFormatType() override;
  void SetMode(int mode) override { m_displayMode = mode; }
  void SetPictureSize(int width, int height) override {
    m_pictureWidth = width;
    m_pictureHeight = height;
  }
  void ResetKeyFrame() override { m_keyFrameSeen = false; }
  void SetRotation(int degrees) override { m_rotation = degrees; }

  // The converter's orientation for a rotation in degrees.
  static int32_t Orientation(int degrees);
  // The planner's orientation flags of the one pass that gives the picture at a rotation already
  // mirrored vertically, as the output is.
  static int32_t MirroredFlags(int degrees);

  // Conversions planned so far by the turning and the mirroring converter.
  uint32_t ConverterPlans() const { return m_turn.plans() + m_mirror.plans(); }

 protected:
  CVideoCodecImpl() = default;

  // True when the four-character code at offset 64 of an input block is this codec's.
  virtual bool AcceptsCode(const BYTE code[4]) const = 0;

  // The bytes behind the header: the stream's decoder configuration.
  const uint8_t* config() const { return m_config; }
  uint32_t configLength() const { return m_configLength; }
  bool hasInputFormat() const { return m_inputFormat && m_inputFormatLength != 0; }

  // Decode's argument checks, shared by both codecs.
  bool decodeArgumentsOk(const BYTE* input, uint32_t inputLength, const BYTE* output,
                         const uint32_t* outputLength) const;
  // A fresh intermediate picture for the picture size; false without memory.
  bool allocatePicture();
  void freeFormats();
  void freePicture();

  // What the engine's picture info says after a decode, as the output sample: S_OK with the
  // output written, or S_FALSE when the call yielded no picture and nothing is to be sent.
  HRESULT ShowPicture(const DecodedPictureInfo& info, uint32_t recordKey, BYTE* output, uint32_t* length,
                      int32_t* key);

  bool m_keyFrameSeen = false;

 private:
  // The size pictures are converted to: the picture size, or the negotiated output size when
  // the two differ, so that nothing is written past the negotiated buffer.
  void targetSize(int* width, int* height) const;
  int32_t ConvertPicture(const DecodedPictureInfo& info, int width, int height, uint8_t* into, int32_t flags);
  int32_t CopyToOutput(BYTE* output, int width, int height);

  uint8_t* m_inputFormat = nullptr;
  uint32_t m_inputFormatLength = 0;
  uint8_t* m_config = nullptr;
  uint32_t m_configLength = 0;
  uint8_t* m_outputFormat = nullptr;
  uint32_t m_outputFormatLength = 0;
  uint32_t m_inputBufferSize = 0;
  uint32_t m_outputBufferSize = 0;
  int m_rotation = 90;
  uint8_t* m_picture = nullptr;
  uint64_t m_pictureBytes = 0;
  int m_pictureWidth = 480;
  int m_pictureHeight = 800;
  int m_displayMode = 0;
  CKeptConverter m_turn;    // decoded picture to the display's size and orientation
  CKeptConverter m_mirror;  // that picture mirrored top to bottom into the output sample
};
