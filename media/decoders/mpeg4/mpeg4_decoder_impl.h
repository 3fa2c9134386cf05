// The MPEG-4 video decoder's implementation object: MPEG-4 Part 2 Simple Profile (short-header
// H.263 pictures included) through the video decoding kit's MPEG-4 engine.
#pragma once
#include "video_codec_impl.h"

class CMPEG4DecoderImpl : public CVideoCodecImpl {
 public:
  CMPEG4DecoderImpl() = default;
  ~CMPEG4DecoderImpl() override;

  HRESULT Initialize() override;
  HRESULT UnInitialize() override;
  // The first sample after Initialize reaches the engine behind the decoder configuration;
  // each access unit is offered twice and the picture described after the second call shown.
  HRESULT Decode(const BYTE* input, uint32_t inputLength, BYTE* output, uint32_t* outputLength,
                 int32_t* keyFrame) override;

 private:
  bool AcceptsCode(const BYTE code[4]) const override;

  void* m_codec = nullptr;
  DecodedPictureInfo* m_info = nullptr;
  bool m_firstSample = true;
};
