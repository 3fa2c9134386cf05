// A sliding tab and an extended label painted by the default skin on a running handset (sliding_tab_peer.cpp):
// the screen at the start matches the reference picture (the extended label's lines leave room for the box in its
// inset box), and a swipe across the sliding tab's strip slides the row, which comes to rest with every tab shown
// whole or not at all.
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

// The strip's left edge on the screen (the content pane starts below the 52-pixel indicator strip; the sliding tab
// is 240 wide at y 10 with 10-pixel arrows), a row through the top of the tabs, and the tab width.
const int kStripX = 10, kTabsY = 52 + 10, kRowY = kTabsY + 2, kTab = 44;
const uint32_t kSelected = 0xDCE7F3;

class SlidingTabOnTheScreen : public ::testing::Test {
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
  // The view positions the program noted, in order.
  std::vector<int> views() {
    std::vector<int> out;
    std::istringstream in(hs_test::readFile(root + "/events"));
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, 5, "view ") == 0) out.push_back(std::stoi(line.substr(5)));
    return out;
  }
  bool logged(const std::string& line) { return hs_test::waitForLine(root + "/events", line, 20000); }
  static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

  std::string root;
};

}  // namespace

TEST_F(SlidingTabOnTheScreen, ReferencePictureThenASwipeThatSnapsToWholeTabs) {
  hs_test::Programs programs;
  ASSERT_TRUE(hs_test::install(SLIDING_TAB_PEER, "\\tmp\\tabs.exe"));
  ASSERT_TRUE(hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res"));
  ASSERT_NE(programs.start(u"\\tmp\\tabs.exe", u""), nullptr);
  ASSERT_TRUE(logged("started"));
  ASSERT_TRUE(logged("33 200 2"));

  hs_test::RgbImage expected, shot;
  ASSERT_TRUE(hs_test::readPng(std::string(EXPECTED_DIR) + "/start.png", expected));
  const int allowed = expected.width * expected.height / 4000;
  int differing = 0;
  ASSERT_TRUE(screenUntil([&](const hs_test::RgbImage& s) {
    differing = hs_test::countDifferingPixels(s, expected, 24);
    return differing <= allowed;
  }, &shot)) << differing << " pixels differ; the screen is in " << root << "/differing.png";

  // A slow swipe of 50 pixels to the left: the row slides toward its end and, at rest, its view lies on a tab
  // boundary, which the selected tab's field shows on the screen.
  ASSERT_EQ(hs_test::ctl("touch swipe " + at(200, kTabsY + 15) + " " + at(150, kTabsY + 15) + " 400"), 0);
  int rest = -1;
  ASSERT_TRUE(hs_test::waitFor([&] {
    std::vector<int> v = views();
    if (v.empty() || v.back() == 0) return false;
    // At rest: the same view on two screenshots a while apart.
    int before = v.back();
    hs_test::RgbImage s;
    std::string file = root + "/rest.png";
    if (hs_test::ctl("screenshot '" + file + "'") != 0) return false;
    if (!hs_test::waitFor([&] { return views().size() > v.size(); }, 300) && views().back() == before) {
      rest = before;
      return true;
    }
    return false;
  }, 20000));
  EXPECT_EQ(rest % kTab, 0) << "a tab is left half shown at view " << rest;
  int left = kStripX + 2 * kTab - rest;  // the selected third tab's left edge on the screen
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) {
    bool inside = left + 1 >= kStripX && hs_test::closeColours(hs_test::pixelAt(s, left + 1, kRowY), kSelected, 16);
    bool edge = left - 1 < kStripX || !hs_test::closeColours(hs_test::pixelAt(s, left - 1, kRowY), kSelected, 16);
    return (left < kStripX || inside) && edge;
  }, &shot));
  programs.endAll();
}
