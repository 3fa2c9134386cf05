// The test process's main loop as the widget host runs it: each event is dispatched to its window (the
// platform's timer window among them) and, when no window took it, given the default processing, until a
// condition holds or a deadline passes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "varn_kernel.h"
#include "varn_window.h"

namespace widget_test {

inline bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    TKNL_Msg event{};
    if (!TKNL_PeekMessage(&event, 1)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (TWIN_DispatchMessage(&event) != 1) TKNL_ProcessDefaultMessage(&event);
  }
  return true;
}

// Runs the loop for a while, for things that must not happen.
inline void pumpFor(int ms) {
  pumpUntil([] { return false; }, ms);
}

}  // namespace widget_test
