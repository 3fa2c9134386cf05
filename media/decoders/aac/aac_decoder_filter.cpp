// The AAC decoder filter library: its one export creates the filter, the audio frame around
// an AAC implementation.
#include <new>

#include "aac_decoder_impl.h"
#include "decoder_filter.h"

namespace {

// "Ostrel AAC Decoder Filter": PCM out of raw AAC, each delivered block reported.
class CAACDecoderFilter : public CAudioDecoderFilter {
 public:
  CAACDecoderFilter() : CAudioDecoderFilter(kAACDecoderFilterClass, new (std::nothrow) CAACDecoderImpl) {}
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateMvxFilter(IMvxFilter** filter) {
  if (!filter) return E_POINTER;
  IMvxFilter* made = new (std::nothrow) CAACDecoderFilter;
  if (!made) return E_FAIL;
  *filter = made;
  return S_OK;
}
