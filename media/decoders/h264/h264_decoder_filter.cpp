// The H.264 video decoder filter library: its one export creates the video decoder frame around
// an H.264 implementation.
#include "decoder_filter.h"
#include "h264_decoder_impl.h"

extern "C" __attribute__((visibility("default"))) HRESULT CreateMvxFilter(IMvxFilter** filter) {
  return CreateVideoDecoderFilter<CH264DecoderImpl>(kH264DecoderFilterClass, filter);
}
