// The popup on a running handset: a platform program draws it, handsetctl's
// screenshot is compared with the composite of the same PNG files, and a
// touch put in with handsetctl reaches the button's answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "handset_testkit.h"
#include "popup_composite.h"
#include "screen_image.h"
#include "windows.h"

namespace {

using namespace dlui_test;

constexpr const char* kAppId = "dlpopup001";
constexpr int kSlowMs = 60000;  // sanitized processes start slowly on a busy machine

class PopupScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    log_ = root_ + "/fs/VARN/app/" + kAppId + "/probe.log";
    std::string path = std::string("\\VARN\\app\\") + kAppId + "\\" + kAppId + ".exe";
    ASSERT_TRUE(hs_test::install(POPUP_PROBE, path));
    DWORD pid = 0;
    ASSERT_NE(programs_.start(u"\\VARN\\system\\ambroker\\ambroker.exe", u"", &pid), nullptr);
    ASSERT_TRUE(hs_test::waitFor(
        [&] {
          struct stat st;
          return stat((root_ + "/fs/tmp/appmgr_server_sock").c_str(), &st) == 0 &&
                 FindWindowW(u"VARNAPPMGR", u"AppMgr");
        },
        kSlowMs));
    std::u16string program(path.begin(), path.end());
    ASSERT_NE(programs_.start(program, u"dlpopup001", &pid), nullptr);
    ASSERT_TRUE(sees("drawn 1", kSlowMs)) << hs_test::readFile(log_);
  }
  void TearDown() override { programs_.endAll(); }
  bool sees(const std::string& line, int ms = 5000) const {
    return hs_test::waitFor([&] { return hs_test::readFile(log_).find(line) != std::string::npos; }, ms);
  }

  std::string root_, log_;
  hs_test::Programs programs_;
};

TEST_F(PopupScreen, OneLineOneButtonPopupOnTheScreen) {
  std::vector<Layer> layers = background(150, true);
  addButton(layers, "btn_nor", 48, 341, 316);
  std::vector<uint16_t> expected = composite(layers);
  ASSERT_EQ(expected.size(), static_cast<size_t>(kW * kH));

  hs_test::RgbImage shot;
  std::string file = root_ + "/shot.png";
  // The screen shows the popup once the flush has reached it.
  ASSERT_TRUE(hs_test::waitFor(
      [&] {
        return hs_test::ctl("screenshot '" + file + "'") == 0 && hs_test::readPng(file, shot) && shot.width == kW &&
               shot.height == kH;
      },
      kSlowMs));
  auto at = [&](int x, int y) {
    const uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 3];
    return static_cast<uint16_t>((p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3);
  };
  // Outside the line's and the label's rows the screen is the composite; the
  // line starts at row 252 and the label lies within the button, both centred.
  int lineTop = kH, lineBottom = -1, lineLeft = kW, lineRight = -1;
  int labelTop = kH, labelBottom = -1, labelLeft = kW, labelRight = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (near565(at(x, y), expected[static_cast<size_t>(y) * kW + x])) continue;
      bool inButton = y >= 341;
      int& top = inButton ? labelTop : lineTop;
      int& bottom = inButton ? labelBottom : lineBottom;
      int& left = inButton ? labelLeft : lineLeft;
      int& right = inButton ? labelRight : lineRight;
      top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    }
  EXPECT_GE(lineTop, 252);
  EXPECT_LE(lineBottom, 252 + 36);
  EXPECT_NEAR(lineLeft, kW - 1 - lineRight, 3);
  EXPECT_GT(labelTop, 341);
  EXPECT_LT(labelBottom, 427);
  EXPECT_NEAR(labelLeft, kW - 1 - labelRight, 3);

  // A touch on the button's edge answers, after its timer.
  ASSERT_EQ(hs_test::ctl("touch tap 48 341"), 0);
  EXPECT_TRUE(sees("answer 0", kSlowMs)) << hs_test::readFile(log_);
}

}  // namespace
