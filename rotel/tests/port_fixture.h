// What the port's tests on a fresh handset share: the handset and the platform window class, and a pump of the
// platform loop.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cebase.h"
#include "handset_testkit.h"
#include "kernel_windows.h"
#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace port_fixture {

// A fresh handset root, the platform core, and the platform's window class registered by hand under the
// program's name as the platform's start-up would (there is no application manager).
inline void startHandset(std::string* root = nullptr) {
  std::string made = hs_test::makeRoot();
  if (root) *root = made;
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  char name[256] = {};
  ASSERT_EQ(xcegetprocessname(name, sizeof name), 0);
  varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
}

// The watchdog's own expiry wakes the loop, which then sees the flag.
inline void onWatchdog(THandle, intptr_t user) { *reinterpret_cast<bool*>(user) = true; }

// Pumps the platform loop for a while (the port's own loop would run until quit).
inline void pump(int ms) {
  bool expired = false;
  THandle t = TTM_SetTimer(static_cast<uint64_t>(ms), 1, onWatchdog, reinterpret_cast<intptr_t>(&expired));
  TKNL_Msg e;
  while (!expired && TKNL_GetMessage(&e))
    if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
  TTM_CancelTimer(t);
}

}  // namespace port_fixture
