// The test process as a platform program on a fresh handset: the kernel
// started, an event window for the library's notices, and the main loop run
// until a condition holds.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "handset_testkit.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "varn_kernel.h"
#include "windows.h"

namespace net_test {

inline std::string startProgram() {
  std::string root = hs_test::makeRoot();
  EXPECT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  // The window a program connected to the application manager has.
  varn::setEventWindow(varn::createEventWindow());
  EXPECT_NE(varn::eventWindow(), nullptr);
  return root;
}

// Runs the main loop until `done` holds (true) or `ms` pass (false). Every
// event is shown to `watch` before its default processing.
inline bool pumpUntil(const std::function<bool()>& done, const std::function<void(const TKNL_Msg&)>& watch = {},
                      int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    TKNL_Msg event{};
    if (!TKNL_PeekMessage(&event, 1)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (watch) watch(event);
    TKNL_ProcessDefaultMessage(&event);
  }
  return true;
}

// Runs the loop for a while, for things that must not happen.
inline void pumpFor(int ms) {
  pumpUntil([] { return false; }, {}, ms);
}

}  // namespace net_test
