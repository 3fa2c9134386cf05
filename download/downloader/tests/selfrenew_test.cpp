// The upgrader's build of the progress screen: one background, its own
// larger digits, sign and state texts at the downloader's places, and the
// store program's title at 0 per cent; checked against the composite.
#include <gtest/gtest.h>

#include <vector>

#include "dlui_fixture.h"
#include "dlui_screen.h"
#include "screen_composite.h"

namespace {

using namespace dlui_test;

using UpgraderScreen = DluiTest;

TEST_F(UpgraderScreen, DrawsWithItsOwnPictures) {
  HSCREEN screen = UICreateScreen(window, face, nullptr);  // no callback needed: nothing is touched
  ASSERT_GT(screen, 0);
  for (int p : {0, 42, 100}) {
    ASSERT_EQ(UIDrawScreen(screen, p, p ? "Kivo store" : nullptr), 1) << p;
    Box title = differences(composite(screenLayers("sr", "scr_bg_store", p)), 0, kH - 1);
    ASSERT_FALSE(title.empty()) << p;
    EXPECT_GE(title.top, 236) << p;
    EXPECT_LT(title.bottom, 273 + 36) << p;
    EXPECT_NEAR(title.left, kW - 1 - title.right, 3) << p;
  }
  UIDestroyScreen(screen);
}

}  // namespace
