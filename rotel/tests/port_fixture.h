// What the port's tests on a fresh handset share: the handset and the platform window class, and a pump of the
// platform loop (platform_pump.h).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cebase.h"
#include "handset.h"
#include "handset_testkit.h"
#include "kernel_windows.h"
#include "measuring_window.h"
#include "platform_pump.h"
#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace port_fixture {

// A fresh handset root, the platform core, and the platform's window class registered by hand under the
// program's name as the platform's start-up would (there is no application manager). A screen depth other than 0
// goes into the profile before the platform core maps the screen.
inline void startCore() {
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  char name[256] = {};
  ASSERT_EQ(xcegetprocessname(name, sizeof name), 0);
  varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
}

inline void startHandset(std::string* root = nullptr, int screenDepth = 0) {
  std::string made = hs_test::makeRoot();
  if (root) *root = made;
  if (screenDepth) ASSERT_EQ(hs_test::ctl("profile set screen.depth " + std::to_string(screenDepth)), 0);
  startCore();
}

// startHandset on a handset whose code (the first two characters of the vendor and of the model) is vendor +
// modelCode, as its device data tells it.
inline void startHandsetWithCode(const char* vendor, const char* modelCode) {
  hs_test::makeRoot();
  ASSERT_EQ(HsProfileSet("model", "FONT-TEST"), 0);
  std::string dir = std::string(HsRoot()) + "/fs/VARN/system/FONT-TEST";
  std::string cmd = "mkdir -p '" + dir + "' && printf 'VENDOR=" + vendor + "\\nMODEL_CODE=" + modelCode +
                    "\\n' > '" + dir + "/sysinfo.xml'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  startCore();
}

// startHandset and a window of the program to measure fonts on.
inline void startWithWindow(const char* title) {
  startHandset();
  ASSERT_TRUE(openMeasuringWindow(title));
}

}  // namespace port_fixture
