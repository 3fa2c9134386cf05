// The display query through the record the image decoder library reads.
#include <gtest/gtest.h>

#include "handset_testkit.h"
#include "tgrp_display_info.h"

namespace {

TEST(DisplayInfo, FillsTheDecodersRecordForScreenZeroOnly) {
  hs_test::makeRoot();
  TGRP_DisplayInfo info{};
  ASSERT_EQ(TGRP_GetDisplayInfo(0, &info), 1);
  EXPECT_EQ(info.bitsPerPixel, 16);
  EXPECT_EQ(info.depth, 16);
  EXPECT_EQ(info.width, 480);
  EXPECT_EQ(info.height, 800);
  // 480 pixels of 2 bytes give 960 bytes per line.
  EXPECT_EQ(info.bytesPerLine, 960);
  EXPECT_EQ(info.pixelFormat, 1002);
  TGRP_DisplayInfo untouched{7, 7, 7, 7, 7, 7};
  // Only screen 0 exists. Any other screen gives -16 and leaves the record unwritten.
  EXPECT_EQ(TGRP_GetDisplayInfo(1, &untouched), -16);
  EXPECT_EQ(untouched.width, 7);
  EXPECT_EQ(TGRP_GetDisplayInfo(0, nullptr), -1);
}

TEST(DisplayInfo, ADeeperScreenReportsItsFormat) {
  hs_test::makeRoot();
  ASSERT_EQ(hs_test::ctl("profile set screen.depth 32"), 0);
  TGRP_DisplayInfo info{};
  ASSERT_EQ(TGRP_GetDisplayInfo(0, &info), 1);
  EXPECT_EQ(info.depth, 32);
  // At depth 32, 480 pixels take 4 bytes each, so a line is 1920 bytes.
  EXPECT_EQ(info.bytesPerLine, 1920);
  EXPECT_EQ(info.pixelFormat, 1004);
}

}  // namespace
