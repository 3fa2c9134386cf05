// What the graph manager, the renderers and the class server share.
#pragma once
#include "streams.h"

namespace hs {
namespace dshow {

// The reference clock: 100-ns units over the handset's tick count, never
// going back (the 32-bit tick wraps; the clock does not).
class SystemClock : public CUnknown, public IReferenceClock {
 public:
  SystemClock() : CUnknown("clock", nullptr) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT GetTime(REFERENCE_TIME* time) override;
};

// New objects of the handset's media classes, with one reference.
HRESULT CreateFilterGraph(REFIID iid, void** object);
HRESULT CreateAudioRenderer(IBaseFilter** filter);
HRESULT CreateVideoRenderer(IBaseFilter** filter);

}  // namespace dshow
}  // namespace hs
