// The H.264 video decoder's implementation object: H.264 Baseline through the video decoding
// kit's H.264 engine, the parameter sets handed to each new engine before the first sample.
#pragma once
#include "video_codec_impl.h"

class CH264DecoderImpl : public CVideoCodecImpl {
 public:
  // Calls offered one access unit while the engine reports no picture ready.
  static constexpr int kMaxDecodeCalls = 3;

  CH264DecoderImpl() = default;
  ~CH264DecoderImpl() override;

  HRESULT Initialize() override;
  HRESULT UnInitialize() override;
  HRESULT Decode(const BYTE* input, uint32_t inputLength, BYTE* output, uint32_t* outputLength,
                 int32_t* keyFrame) override;

 private:
  bool AcceptsCode(const BYTE code[4]) const override;
  HRESULT DecoderInit();

  void* m_codec = nullptr;
  DecodedPictureInfo* m_info = nullptr;
};
