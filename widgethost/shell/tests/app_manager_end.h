// Ends the application manager that a test's programs brought up on its handset, and waits until it has gone.
#pragma once

#include <gtest/gtest.h>

#include "handset_testkit.h"
#include "windows.h"

inline void endManager() {
  HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  if (manager) PostMessageW(manager, WM_CLOSE, 0, 0);
  EXPECT_TRUE(hs_test::waitFor([] { return FindWindowW(u"VARNAPPMGR", u"AppMgr") == nullptr; }, 10000));
}
