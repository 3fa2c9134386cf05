// The screens on a running handset: a platform program draws them,
// handsetctl's screenshots are compared with the composites of the same PNG
// files (text by its bounding box), and touches, keys and a call put in with
// handsetctl reach them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "popup_composite.h"
#include "screen_composite.h"
#include "screen_image.h"
#include "windows.h"

namespace {

using namespace dlui_test;

constexpr const char* kAppId = "dlprobe001";
constexpr int kSlowMs = 60000;  // sanitized processes start slowly on a busy machine
constexpr int kSettleMs = 10000;

struct Box {
  int left = kW, top = kH, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// Where two pictures differ inside a rectangle (bounds included).
Box differences(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int top = 0, int bottom = kH - 1,
                int left = 0, int right = kW - 1) {
  Box box;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      size_t i = static_cast<size_t>(y) * kW + static_cast<size_t>(x);
      if (near565(a[i], b[i])) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  return box;
}

class DlScreenshot : public ::testing::Test {
 protected:
  // Starts the probe in a mode and waits until it has drawn.
  void start(const std::string& mode) {
    root_ = hs_test::makeRoot();
    std::string folder = root_ + "/fs/VARN/app/" + kAppId;
    log_ = folder + "/probe.log";
    std::string path = std::string("\\VARN\\app\\") + kAppId + "\\" + kAppId + ".exe";
    ASSERT_TRUE(hs_test::install(DLUI_PROBE, path));
    std::ofstream(folder + "/probe.mode") << mode;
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
    std::u16string id(kAppId, kAppId + std::strlen(kAppId));
    ASSERT_NE(programs_.start(program, id, &pid), nullptr);
    ASSERT_TRUE(sees("drawn 1", kSlowMs)) << hs_test::readFile(log_);
  }
  void TearDown() override { programs_.endAll(); }
  bool sees(const std::string& line, int ms = 5000) const {
    return hs_test::waitFor([&] { return hs_test::readFile(log_).find(line) != std::string::npos; }, ms);
  }
  // The screen as RGB565 values.
  std::vector<uint16_t> shot() {
    hs_test::RgbImage image;
    std::string file = root_ + "/shot.png";
    EXPECT_EQ(hs_test::ctl("screenshot '" + file + "'"), 0);
    EXPECT_TRUE(hs_test::readPng(file, image));
    std::vector<uint16_t> out;
    if (image.width != kW || image.height != kH) return out;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
      out.push_back(static_cast<uint16_t>((image.rgb[i] & 0xF8) << 8 | (image.rgb[i + 1] & 0xFC) << 3 |
                                          image.rgb[i + 2] >> 3));
    return out;
  }
  // The screenshot once it matches the expected picture outside the given
  // rows (the flush may take a moment to reach the screen).
  std::vector<uint16_t> settledShot(const std::vector<uint16_t>& expected, int skipTop, int skipBottom) {
    std::vector<uint16_t> s;
    hs_test::waitFor(
        [&] {
          s = shot();
          return s.size() == expected.size() && differences(s, expected, 0, skipTop - 1).empty() &&
                 differences(s, expected, skipBottom + 1, kH - 1).empty();
        },
        kSettleMs);
    return s;
  }
  bool statusBarShown() {
    std::string out;
    hs_test::ctl("screen", &out);
    return out.find("status bar shown") != std::string::npos;
  }

  std::string root_, log_;
  hs_test::Programs programs_;
};

TEST_F(DlScreenshot, OneLineOneButtonPopup) {
  ASSERT_NO_FATAL_FAILURE(start("popup"));
  std::vector<Layer> layers = background(150, true);
  addButton(layers, "btn_nor", 48, 341, 316);
  std::vector<uint16_t> expected = composite(layers);
  ASSERT_EQ(expected.size(), static_cast<size_t>(kW * kH));
  // Outside the line's and the label's rows the screen is the composite; the
  // line starts at row 252 and the label lies within the button, both centred.
  std::vector<uint16_t> s = settledShot(expected, 252, 427);
  ASSERT_FALSE(s.empty());
  Box line = differences(s, expected, 0, 340), label = differences(s, expected, 341, kH - 1);
  EXPECT_GE(line.top, 252);
  EXPECT_LE(line.bottom, 252 + 36);
  EXPECT_NEAR(line.left, kW - 1 - line.right, 3);
  EXPECT_GT(label.top, 341);
  EXPECT_LT(label.bottom, 427);
  EXPECT_NEAR(label.left, kW - 1 - label.right, 3);

  // A touch on the button's edge answers, after its timer.
  ASSERT_EQ(hs_test::ctl("touch tap 48 341"), 0);
  EXPECT_TRUE(sees("answer 0", kSlowMs)) << hs_test::readFile(log_);
}

TEST_F(DlScreenshot, ProgressScreenUpdatesAndCall) {
  ASSERT_NO_FATAL_FAILURE(start("screen"));
  // Each step: the percentage, and whether the screen is then the composite
  // of that percentage outside the title line (the state text below it
  // included: "downloading" from the first step on).
  const int steps[] = {7, 10, 40, 42, 43, 44, 45, 100};
  constexpr int kTitleTop = 236, kTitleBottom = 272;
  std::vector<uint16_t> previous = settledShot(composite(screenLayers("scr", "scr_bg_dl", 0)), kTitleTop, kTitleBottom);
  ASSERT_FALSE(previous.empty());
  std::vector<std::vector<uint16_t>> shots;
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    int p = steps[i];
    ASSERT_EQ(hs_test::ctl("key tap right"), 0);
    ASSERT_TRUE(sees("step " + std::to_string(i + 1) + " 1")) << hs_test::readFile(log_);
    std::vector<uint16_t> expected = composite(screenLayers("scr", "scr_bg_dl", p));
    std::vector<uint16_t> now = settledShot(expected, kTitleTop, kTitleBottom);
    ASSERT_FALSE(now.empty());
    Box title = differences(now, expected);
    EXPECT_GE(title.top, kTitleTop) << p;
    EXPECT_LE(title.bottom, kTitleBottom) << p;
    EXPECT_NEAR(title.left, kW - 1 - title.right, 3) << p;
    shots.push_back(now);
    Box changed = differences(now, previous);
    if (p == 43) {  // the ones digit only
      EXPECT_GE(changed.left, 329);
      EXPECT_LE(changed.right, 329 + 24);
      EXPECT_LE(changed.bottom, 152 + 45);
    }
    if (p == 45) {  // the arrow's frame too
      EXPECT_GE(changed.bottom, 388);
      EXPECT_LE(changed.bottom, 388 + 133);
    }
    previous = now;
  }
  // From the first step on the title line shows the content's name, as the
  // whole screen drawn at 100 per cent shows it.
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_TRUE(differences(shots[i], shots.back(), kTitleTop, kTitleBottom).empty()) << steps[i];

  // A touch on the cancel button answers after its timer.
  ASSERT_EQ(hs_test::ctl("touch tap 240 680"), 0);
  EXPECT_TRUE(sees("cancel", kSlowMs)) << hs_test::readFile(log_);

  // During a call the update shows the status bar; after it, hides it.
  EXPECT_FALSE(statusBarShown());
  ASSERT_EQ(hs_test::ctl("call incoming 0101234567"), 0);
  ASSERT_EQ(hs_test::ctl("key tap right"), 0);
  ASSERT_TRUE(sees("step 9 1")) << hs_test::readFile(log_);
  EXPECT_TRUE(hs_test::waitFor([&] { return statusBarShown(); }));
  ASSERT_EQ(hs_test::ctl("call end"), 0);
  ASSERT_EQ(hs_test::ctl("key tap right"), 0);
  ASSERT_TRUE(sees("step 10 1")) << hs_test::readFile(log_);
  EXPECT_TRUE(hs_test::waitFor([&] { return !statusBarShown(); }));
}

TEST_F(DlScreenshot, SelectorListFlushAndInstall) {
  ASSERT_NO_FATAL_FAILURE(start("combo"));
  // The selector is on the screen; the red column painted after it is not.
  std::vector<Layer> layers = screenLayers("scr", "scr_bg_dl", 40);
  for (Layer l : std::vector<Layer>{{"cb_bg", 0, 120},
                                    {"cb_title", 136, 165},
                                    {"cb_label", 45, 245},
                                    {"cb_field_closed", 258, 234},
                                    {"cb_check_on", 61, 378},
                                    {"cb_btn_nor", 44, 540}})
    layers.push_back(l);
  std::vector<uint16_t> closed = composite(layers);
  std::vector<uint16_t> s = settledShot(closed, 244, 539);
  ASSERT_FALSE(s.empty());
  ASSERT_EQ(hs_test::ctl("key tap right"), 0);
  ASSERT_TRUE(sees("red")) << hs_test::readFile(log_);
  s = shot();
  EXPECT_TRUE(differences(s, closed, 200, 500, 440, 452).empty());

  // Opening the list flushes its rows, 15 pixels above and below them: the
  // rows from 273 up to 383 (the list itself ends before 380) of the red
  // column reach the screen, no others.
  ASSERT_EQ(hs_test::ctl("touch tap 300 250"), 0);
  ASSERT_TRUE(sees("touch 300 250 1")) << hs_test::readFile(log_);
  Box red;
  hs_test::waitFor(
      [&] {
        s = shot();
        red = Box{};
        for (int y = 0; y < kH && !s.empty(); ++y)
          if (s[static_cast<size_t>(y) * kW + 446] == 0xF800) red.top = std::min(red.top, y), red.bottom = y;
        return red.bottom >= 0;
      },
      kSlowMs);
  EXPECT_EQ(red.top, 273);
  EXPECT_EQ(red.bottom, 382);
  layers.push_back({"cb_field_open", 258, 234});
  layers.push_back({"cb_list_t", 258, 276});
  layers.push_back({"cb_list_m", 258, 288});
  layers.push_back({"cb_list_hl", 266, 288});
  layers.push_back({"cb_list_m", 258, 328});
  layers.push_back({"cb_list_b", 258, 368});
  std::vector<uint16_t> open = composite(layers);
  EXPECT_TRUE(differences(s, open, 276, 379, 258, 265).empty());  // the slices' left edges

  // The check box toggles; the install button answers after its timer with
  // the entry and the box as shown.
  ASSERT_EQ(hs_test::ctl("touch tap 75 392"), 0);
  ASSERT_TRUE(sees("touch 75 392 1")) << hs_test::readFile(log_);
  ASSERT_EQ(hs_test::ctl("touch tap 240 580"), 0);
  EXPECT_TRUE(sees("install 0 0", kSlowMs)) << hs_test::readFile(log_);
}

}  // namespace
