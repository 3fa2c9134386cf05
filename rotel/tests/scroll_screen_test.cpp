// A scroll pane painted by the default skin on a running handset (scroll_peer.cpp): 30 rows of 80 pixels in a pane
// 400 pixels high, five rows seen at once, the focused row blue. The keys move the focus and the pane follows it,
// a drag past the top leaves a gap that closes after the release, keys are refused while a finger drags, and a
// swipe flings the content on.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"
#include "windows.h"

namespace {

// The pane's top-left corner on the screen (the content pane starts below the 52-pixel indicator strip), the row
// height, and a column of the rows away from their captions and from the scroll bar.
const int kPaneX = 10, kPaneY = 52 + 10, kPaneW = 460, kPaneH = 400, kRow = 80, kProbeX = 300;
const uint32_t kEven = 0xF4F4F4, kOdd = 0xDCE4EC, kFocused = 0x3A6EA5, kWindow = 0xE8EEF4;

// The colour of the row shown at pane height y at the offset, with the focused row.
uint32_t rowColour(int offset, int y, int focused) {
  int content = offset + y;
  if (content < 0) return kWindow;
  int index = content / kRow;
  return index == focused ? kFocused : index % 2 ? kOdd : kEven;
}

class ScrollOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  // Takes screenshots until the condition holds on one; false when the time is up.
  bool screenUntil(const std::function<bool(const hs_test::RgbImage&)>& ok, hs_test::RgbImage* last) {
    std::string file = root + "/shot.png";
    bool held = hs_test::waitFor([&] {
      hs_test::RgbImage shot;
      if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
      *last = shot;
      return ok(shot);
    }, 20000);
    if (!held) hs_test::writePng(root + "/differing.png", *last);
    return held;
  }
  // Whether the pane shows the rows at the offset with the focused row, down the probe column.
  static bool showsRows(const hs_test::RgbImage& s, int offset, int focused) {
    for (int y = 4; y < kPaneH; y += 8)
      if (!hs_test::closeColours(hs_test::pixelAt(s, kProbeX, kPaneY + y), rowColour(offset, y, focused), 8)) return false;
    return true;
  }
  // The lines of the program's event file that start with the prefix, in order.
  std::vector<std::string> events(const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(hs_test::readFile(root + "/events"));
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }
  bool logged(const std::string& line) { return hs_test::waitForLine(root + "/events", line, 20000); }
  int ctl(const std::string& args) { return hs_test::ctl(args); }
  static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

  std::string root;
};

}  // namespace

TEST_F(ScrollOnTheScreen, KeysDragsAndFlicks) {
  hs_test::Programs programs;
  ASSERT_TRUE(hs_test::install(SCROLL_PEER, "\\tmp\\scroll.exe"));
  ASSERT_TRUE(hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res"));
  ASSERT_NE(programs.start(u"\\tmp\\scroll.exe", u""), nullptr);
  ASSERT_TRUE(logged("started"));

  // The pane at offset 0 with the first row focused, as the expected picture shows it (the bar on the right).
  hs_test::RgbImage top, expected, shot;
  ASSERT_TRUE(hs_test::readPng(std::string(EXPECTED_DIR) + "/top.png", expected));
  const int allowed = expected.width * expected.height / 4000;
  int differing = 0;
  ASSERT_TRUE(screenUntil([&](const hs_test::RgbImage& s) {
    differing = hs_test::countDifferingPixels(s, expected, 24);
    return differing <= allowed;
  }, &top)) << differing << " pixels differ; the screen is in " << root << "/differing.png";
  ASSERT_TRUE(showsRows(top, 0, 0));

  // A drag down from the first row pulls the content past its top: a gap of the window's background above it.
  ASSERT_EQ(ctl("touch down " + at(kProbeX, kPaneY + 40)), 0);
  ASSERT_EQ(ctl("touch move " + at(kProbeX, kPaneY + 190)), 0);
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) { return showsRows(s, -150, 0); }, &shot));
  // Released, it settles back: the pane as it was at offset 0.
  ASSERT_EQ(ctl("touch up " + at(kProbeX, kPaneY + 190)), 0);
  ASSERT_TRUE(logged("64 100 0"));
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) {
    return hs_test::countDifferingPixels(s, top, 8, kPaneX, kPaneY, kPaneW, kPaneH) == 0;
  }, &shot));

  // Five presses of DOWN move the focus to the sixth row, which the pane brings in at its bottom edge.
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(ctl("key press down"), 0);
    ASSERT_EQ(ctl("key release down"), 0);
    ASSERT_TRUE(logged("32 100 " + std::to_string(i)));
  }
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) { return showsRows(s, 6 * kRow - kPaneH, 5); }, &shot));

  // While a finger drags the content the keys are refused: DOWN moves no focus. Back where it was and lifted, the
  // content settles about there.
  ASSERT_EQ(ctl("touch down " + at(kProbeX, kPaneY + 300)), 0);
  ASSERT_EQ(ctl("touch move " + at(kProbeX, kPaneY + 270)), 0);
  ASSERT_EQ(ctl("key press down"), 0);
  ASSERT_EQ(ctl("key release down"), 0);
  ASSERT_TRUE(logged("key 6 0 unused"));
  ASSERT_EQ(ctl("touch move " + at(kProbeX, kPaneY + 300)), 0);
  ASSERT_EQ(ctl("touch up " + at(kProbeX, kPaneY + 300)), 0);
  ASSERT_TRUE(hs_test::waitFor([&] { return events("64 100 ").size() == 2; }, 20000));
  int settled = std::stoi(events("64 100 ").back());
  EXPECT_TRUE(events("32 100 6").empty());

  // A swipe of 200 pixels up in 100 ms flings the content on; it stops further down and says so once.
  ASSERT_EQ(ctl("touch swipe " + at(kProbeX, kPaneY + 350) + " " + at(kProbeX, kPaneY + 150) + " 100"), 0);
  ASSERT_TRUE(hs_test::waitFor([&] { return events("64 100 ").size() == 3; }, 20000));
  int stopped = std::stoi(events("64 100 ").back());
  EXPECT_GT(stopped, settled + 200) << "the content ran on after the finger left";
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) { return showsRows(s, stopped, 5); }, &shot));
  EXPECT_EQ(events("64 100 ").size(), 3u);
  programs.endAll();
}
