// A pump of the platform loop for a while, for test programs that run without the port's own loop (which would run
// until quit).
#pragma once
#include <cstdint>

#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace port_fixture {

// The watchdog's own expiry wakes the loop, which then sees the flag.
inline void onWatchdog(THandle, intptr_t user) { *reinterpret_cast<bool*>(user) = true; }

inline void pump(int ms) {
  bool expired = false;
  THandle t = TTM_SetTimer(static_cast<uint64_t>(ms), 1, onWatchdog, reinterpret_cast<intptr_t>(&expired));
  TKNL_Msg e;
  while (!expired && TKNL_GetMessage(&e))
    if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
  TTM_CancelTimer(t);
}

}  // namespace port_fixture
