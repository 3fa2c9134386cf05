// The MPEG-4 video decoder filter library: its one export creates the video decoder frame around
// an MPEG-4 implementation.
#include "decoder_filter.h"
#include "mpeg4_decoder_impl.h"

extern "C" __attribute__((visibility("default"))) HRESULT CreateMvxFilter(IMvxFilter** filter) {
  return CreateVideoDecoderFilter<CMPEG4DecoderImpl>(kMPEG4DecoderFilterClass, filter);
}
