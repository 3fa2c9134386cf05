// A pump of the platform loop for a while, for test programs that run without the port's own loop (which would run
// until quit).
#pragma once
#include <cstdint>
#include <functional>

#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace port_fixture {

// The watchdog's own expiry wakes the loop, which then sees the flag.
inline void onWatchdog(THandle, intptr_t user) { *reinterpret_cast<bool*>(user) = true; }

// Pumps until the condition holds or the time is up; whether it holds.
inline bool pumpUntil(const std::function<bool()>& done, int ms) {
  bool expired = false;
  THandle t = TTM_SetTimer(static_cast<uint64_t>(ms), 1, onWatchdog, reinterpret_cast<intptr_t>(&expired));
  TKNL_Msg e;
  while (!done() && !expired && TKNL_GetMessage(&e))
    if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
  TTM_CancelTimer(t);
  return done();
}

inline void pump(int ms) {
  pumpUntil([] { return false; }, ms);
}

}  // namespace port_fixture
