// Tabs and a spin painted by the default skin on a running handset (spin_tab_peer.cpp): the screen at the start
// matches the reference picture (three equal labels with the second selected, a tab of five shown as a spin, a
// spin); a tap on a label selects it, a tap on the tab spin's right arrow steps it, and a tap on the spin's left
// arrow steps it back and lets it go.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "windows.h"

namespace {

// The content pane starts below the 52-pixel indicator strip; the three rows are 30 high at y 10, 50 and 90.
const int kTop = 52;

class SpinTabOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  bool logged(const std::string& line) { return hs_test::waitForLine(root + "/events", line, 20000); }
  static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(kTop + y); }

  std::string root;
};

}  // namespace

TEST_F(SpinTabOnTheScreen, ReferencePictureThenTapsOnLabelsAndArrows) {
  hs_test::Programs programs;
  ASSERT_TRUE(hs_test::install(SPIN_TAB_PEER, "\\tmp\\spintab.exe"));
  ASSERT_TRUE(hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res"));
  ASSERT_NE(programs.start(u"\\tmp\\spintab.exe", u""), nullptr);
  ASSERT_TRUE(logged("started"));

  hs_test::RgbImage expected, shot;
  ASSERT_TRUE(hs_test::readPng(std::string(EXPECTED_DIR) + "/start.png", expected));
  const int allowed = expected.width * expected.height / 4000;
  int differing = 0;
  std::string file = root + "/shot.png";
  bool same = hs_test::waitFor([&] {
    if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
    differing = hs_test::countDifferingPixels(shot, expected, 24);
    return differing <= allowed;
  }, 20000);
  if (!same) hs_test::writePng(root + "/differing.png", shot);
  ASSERT_TRUE(same) << differing << " pixels differ; the screen is in " << root << "/differing.png";

  // The third label of the strip; the right arrow of the tab's spin; the left arrow of the spin.
  ASSERT_EQ(hs_test::ctl("touch tap " + at(200, 25)), 0);
  EXPECT_TRUE(logged("32 300 2"));
  ASSERT_EQ(hs_test::ctl("touch tap " + at(233, 65)), 0);
  EXPECT_TRUE(logged("32 301 1"));
  ASSERT_EQ(hs_test::ctl("touch tap " + at(6, 105)), 0);
  EXPECT_TRUE(logged("97 302 2"));
  programs.endAll();
}
