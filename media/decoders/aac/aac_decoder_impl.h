// The AAC decoder filter's implementation object: raw AAC (MPEG-4 AAC LC and its SBR
// extension) to 16-bit PCM with FAAD2, on one of two paths chosen by the display mode.
#pragma once
#include <cstdint>

#include <neaacdec.h>

#include "decoder_impl.h"

class CAACDecoderImpl : public CDecoderImpl {
 public:
  static constexpr uint32_t kInputBufferSize = 65535;
  static constexpr uint32_t kOutputBufferSize = 192000;  // PCM bytes per output sample
  static constexpr uint32_t kFormatBytes = 18;           // a WAVEFORMATEX
  static constexpr uint16_t kRawAacTag = 0x00FF;

  CAACDecoderImpl() = default;
  ~CAACDecoderImpl() override;

  HRESULT Initialize() override;
  HRESULT UnInitialize() override;
  HRESULT Decode(const BYTE* input, uint32_t inputLength, BYTE* output, uint32_t* outputLength,
                 int32_t* keyFrame) override;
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
  // 0: the frame path (each access unit decoded frame by frame, the decoder set up from the
  // first one); any other mode: the buffer path (set up from the whole AudioSpecificConfig).
  void SetMode(int mode) override { m_path = mode; }
  void KeepSpan(bool spanned, LONGLONG from, LONGLONG to) override {
    m_spanned = spanned;
    m_keepFrom = from;
    m_keepTo = to;
  }
  LONGLONG KeptStart() override { return m_keptStart; }

 private:
  bool framePath() const { return m_path == 0; }
  const uint8_t* config() const { return m_inputFormat + kFormatBytes; }
  uint32_t configLength() const { return m_inputFormatLength - kFormatBytes; }
  // What the frame path reads of the configuration: the rate and channel configuration of its
  // first two bytes; false when the rate index is outside the table.
  bool frameConfig(uint32_t* rate, uint8_t* channels) const;
  // A decoder configured for this path; null when FAAD2 cannot give one.
  NeAACDecHandle openDecoder() const;
  void closeDecoders();
  // Frames from `input` into `output` one after the other, never past `capacity`; stops at
  // the first frame that fails or would not fit. False when a frame failed.
  bool decodeFrames(NeAACDecHandle decoder, const BYTE* input, uint32_t length, BYTE* output, uint32_t capacity,
                    uint32_t* produced);

  // The kept span of the next input (KeepSpan) and where the last Decode's kept sound started.
  bool m_spanned = false;
  LONGLONG m_keepFrom = 0, m_keepTo = 0;
  LONGLONG m_keptStart = 0;
  // The decoder's first frame gave no sound and no frame has followed it yet.
  bool m_heldBack = false;
  // No frame has been decoded since the decoder was set up.
  bool m_setUp = true;
  int m_path = 0;
  mp4AudioSpecificConfig m_streamInfo{};  // the buffer path's reading of the configuration
  NeAACDecHandle m_bufferDecoder = nullptr;
  NeAACDecHandle m_frameDecoder = nullptr;
  bool m_firstSample = true;
  uint8_t* m_inputFormat = nullptr;
  uint32_t m_inputFormatLength = 0;
  uint8_t* m_outputFormat = nullptr;
  uint32_t m_outputFormatLength = 0;
  uint32_t m_inputBufferSize = kInputBufferSize;
  uint32_t m_outputBufferSize = kOutputBufferSize;
};
