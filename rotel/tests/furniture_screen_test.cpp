// The window furniture on a running handset: a program with the toolkit's own start (furniture_peer.cpp) shows a
// frame with its title bar, a slider and a progress bar, and the soft-key strip with its keys. The screenshot
// matches the expected picture; a tap on the left soft key opens a dialog that closes itself, after which the
// frame shows as before; a slider dragged by a swipe reports its values rising to the maximum. A window read from a
// screen file shows its focused button's soft keys, hears the left soft key, opens a second window from the file
// by its behaviour and closes it with CLEAR; the same screen from its compact record looks the same. Combo boxes
// open their lists below their fields, one inside a scroll pane that scrolls to show it. A wheel flung by a swipe
// comes to rest on an enabled row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"
#include "windows.h"

namespace {

// The slider's centre line on the screen: 60 pixels into the content, which starts below the 52-pixel indicator
// strip and the 28-pixel title bar; its thumb (16 wide) starts at the slider's left edge, 20 pixels in.
const int kSliderY = 52 + 28 + 60 + 15;

class FurnitureOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  bool logged(const std::string& line, int ms = 10000) { return hs_test::waitForLine(root + "/events", line, ms); }
  // A line starting with the text.
  bool noted(const std::string& start, int ms = 10000) {
    return hs_test::waitFor([&] { return hs_test::readFile(root + "/events").find("\n" + start) != std::string::npos; },
                            ms);
  }
  bool startPeer(const std::u16string& arguments = u"") {
    if (!hs_test::install(FURNITURE_PEER, "\\tmp\\furniture.exe") ||
        !hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res") ||
        !hs_test::install(FURNITURE_SCREENS, "\\tmp\\furniture.res"))
      return false;
    if (!programs.start(u"\\tmp\\furniture.exe", arguments)) return false;
    return logged("started");
  }
  bool shoot(hs_test::RgbImage* shot) {
    std::string file = root + "/shot.png";
    return hs_test::ctl("screenshot '" + file + "'") == 0 && hs_test::readPng(file, *shot);
  }
  // Waits until the whole screen shows the expected picture (data/furniture/NAME) within a small tolerance; on a
  // mismatch the last screen is left in the root as differing.png.
  void expectPicture(const std::string& name, hs_test::RgbImage* shot, int ms = 10000) {
    hs_test::RgbImage expected;
    if (!hs_test::readPng(std::string(EXPECTED_DIR) + "/" + name, expected)) {
      if (hs_test::waitFor([&] { return shoot(shot); }, ms)) hs_test::writePng(root + "/differing.png", *shot);
      FAIL() << "no expected picture " << name << "; the screen is in " << root << "/differing.png";
    }
    // A few edge pixels of anti-aliased text may fall differently; a missing strip or dialog is thousands.
    const int allowed = expected.width * expected.height / 4000;
    int differing = 0;
    bool same = hs_test::waitFor(
        [&] {
          if (!shoot(shot)) return false;
          differing = hs_test::countDifferingPixels(*shot, expected, 24);
          return differing <= allowed;
        },
        ms);
    if (!same) hs_test::writePng(root + "/differing.png", *shot);
    EXPECT_TRUE(same) << name << ": " << differing << " pixels differ; the screen is in " << root << "/differing.png";
  }

  std::string root;
  hs_test::Programs programs;
};

}  // namespace

TEST_F(FurnitureOnTheScreen, FrameSoftKeysAndAnAutoClosingDialog) {
  ASSERT_TRUE(startPeer());
  hs_test::RgbImage shot;
  expectPicture("frame.png", &shot);
  ASSERT_FALSE(HasFailure());
  // The left soft key's cell: the first third of the strip along the bottom.
  const std::string y = std::to_string(shot.height - 16);
  ASSERT_EQ(hs_test::ctl("touch tap 40 " + y), 0);
  ASSERT_TRUE(logged("dialog shown"));
  // The frame dimmed below, the dialog centred with its title and text, for the five seconds it stays; then gone
  // by itself, the frame as it was.
  expectPicture("dialog.png", &shot, 4000);
  ASSERT_TRUE(logged("dialog removed", 20000));
  expectPicture("frame.png", &shot);
  programs.endAll();
}

TEST_F(FurnitureOnTheScreen, SliderFollowsASwipe) {
  ASSERT_TRUE(startPeer());
  hs_test::RgbImage shot;
  expectPicture("frame.png", &shot);
  ASSERT_FALSE(HasFailure());
  const std::string y = std::to_string(kSliderY);
  // Steps of 5 pixels: a move drags only while it stays on the thumb, which follows the finger.
  ASSERT_EQ(hs_test::ctl("touch swipe 28 " + y + " 218 " + y + " 800 38"), 0);
  ASSERT_TRUE(logged("value 100"));
  ASSERT_TRUE(logged("10 5"));
  // The values come in rising order, the first press before them.
  std::istringstream events(hs_test::readFile(root + "/events"));
  std::vector<int> values;
  bool pressed = false;
  for (std::string line; std::getline(events, line);) {
    if (line == "9 5") pressed = true;
    if (line.rfind("value ", 0) == 0) {
      EXPECT_TRUE(pressed) << "a value before the press";
      values.push_back(std::atoi(line.c_str() + 6));
    }
  }
  ASSERT_GE(values.size(), 3u);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
  EXPECT_EQ(values.back(), 100);
  // The thumb now stands at the right end of the bar.
  expectPicture("slider_full.png", &shot);
  programs.endAll();
}

TEST_F(FurnitureOnTheScreen, WindowFromAScreenFile) {
  ASSERT_TRUE(startPeer(u"file"));
  hs_test::RgbImage shot;
  // The focused button's soft keys on the strip, not the window's own.
  expectPicture("file_window.png", &shot);
  ASSERT_FALSE(HasFailure());
  const std::string y = std::to_string(shot.height - 16);
  ASSERT_EQ(hs_test::ctl("touch tap 40 " + y), 0);
  EXPECT_TRUE(logged("5 3")) << "the left soft key reaches the window as SOFT1 from the focused button";
  // The behaviour's key opens the second window from the same file; CLEAR closes it again.
  ASSERT_EQ(hs_test::ctl("key tap 1"), 0);
  ASSERT_TRUE(logged("covered"));
  expectPicture("file_second.png", &shot);
  ASSERT_EQ(hs_test::ctl("key tap clear"), 0);
  ASSERT_TRUE(logged("uncovered"));
  expectPicture("file_window.png", &shot);
  programs.endAll();
}

TEST_F(FurnitureOnTheScreen, CompactScreenLooksTheSame) {
  ASSERT_TRUE(startPeer(u"compact"));
  hs_test::RgbImage shot;
  expectPicture("file_window.png", &shot);
  programs.endAll();
}

TEST_F(FurnitureOnTheScreen, MenuTreeOpensAboveTheSoftKeysAndReportsTheLeafTappedOrChosen) {
  ASSERT_TRUE(startPeer(u"menu"));
  hs_test::RgbImage shot;
  expectPicture("frame.png", &shot);
  ASSERT_FALSE(HasFailure());
  // The left soft key opens the menu on the strip at the left edge, "Close" and "OK" on the strip.
  const std::string y = std::to_string(shot.height - 16);
  ASSERT_EQ(hs_test::ctl("touch tap 40 " + y), 0);
  ASSERT_TRUE(noted("menu 1 at ")) << hs_test::readFile(root + "/events");
  expectPicture("menu.png", &shot);
  // RIGHT opens the first row's sub-menu beside it.
  ASSERT_EQ(hs_test::ctl("key tap right"), 0);
  expectPicture("submenu.png", &shot);
  ASSERT_FALSE(HasFailure());
  // A tap on the sub-menu's second row ("Other", id 12, where the picture just checked shows it) closes both menus
  // and tells the frame's handler the row's id.
  ASSERT_EQ(hs_test::ctl("touch tap 170 720"), 0);
  EXPECT_TRUE(logged("tapped 12")) << hs_test::readFile(root + "/events");
  expectPicture("frame.png", &shot);
  // Open again: SELECT on the sub-menu's focused leaf ("Recent", id 11) ends the same way, by key.
  ASSERT_EQ(hs_test::ctl("touch tap 40 " + y), 0);
  expectPicture("menu.png", &shot);
  ASSERT_EQ(hs_test::ctl("key tap right"), 0);
  expectPicture("submenu.png", &shot);
  ASSERT_EQ(hs_test::ctl("key tap select"), 0);
  EXPECT_TRUE(logged("chosen 11")) << hs_test::readFile(root + "/events");
  expectPicture("frame.png", &shot);
  programs.endAll();
}

// Combo boxes (the "combo" screen): a tap on the fruit box's field opens its list below it; a drag on the list
// selects nothing; a tap on an item shows the item in the field and reports event 64. The colour box at the bottom of a scroll pane scrolls the pane to
// show its list on the opening tap's release and back when a tap on its row closes it.
TEST_F(FurnitureOnTheScreen, ComboBoxOpensBelowItsFieldAndInsideAScrollPane) {
  ASSERT_TRUE(startPeer(u"combo"));
  hs_test::RgbImage shot;
  // The content starts below the 52-pixel indicator strip: the fruit box's row at 72-101, its rows of 30 below.
  ASSERT_EQ(hs_test::ctl("touch tap 60 87"), 0);
  expectPicture("combo_open.png", &shot);
  ASSERT_FALSE(HasFailure());
  // A drag down the list ends with a release on an item that selects nothing: the list springs back, still open.
  ASSERT_EQ(hs_test::ctl("touch swipe 60 110 60 190 400 16"), 0);
  expectPicture("combo_open.png", &shot);
  EXPECT_EQ(hs_test::readFile(root + "/events").find("64 "), std::string::npos);
  ASSERT_EQ(hs_test::ctl("touch tap 60 177"), 0);
  EXPECT_TRUE(logged("64 400 Cherry")) << hs_test::readFile(root + "/events");
  expectPicture("combo_chosen.png", &shot);
  // The colour box's row at 512-541 on the screen: open, its list would end 110 pixels below the pane.
  ASSERT_EQ(hs_test::ctl("touch tap 60 527"), 0);
  ASSERT_TRUE(logged("pane y 110")) << hs_test::readFile(root + "/events");
  expectPicture("combo_pane_open.png", &shot);
  // Its row, now 110 pixels higher, closes it and the pane scrolls back.
  ASSERT_EQ(hs_test::ctl("touch tap 60 417"), 0);
  EXPECT_TRUE(logged("pane y 0")) << hs_test::readFile(root + "/events");
  expectPicture("combo_chosen.png", &shot);
  programs.endAll();
}

// The wheel (the "wheel" screen): at rest on its first row, the last rows wrapped round above it and the odd rows
// greyed, the middle row marked. A quick swipe up flings the drum, which comes to rest on an enabled row with
// event 33.
TEST_F(FurnitureOnTheScreen, WheelFlungByASwipeRestsOnAnEnabledRow) {
  ASSERT_TRUE(startPeer(u"wheel"));
  hs_test::RgbImage shot;
  expectPicture("wheel.png", &shot);
  ASSERT_FALSE(HasFailure());
  // The wheel spans 152-309 down the screen (the content starts below the 52-pixel indicator strip), 140-339
  // across: 120 pixels up in 60 ms.
  ASSERT_EQ(hs_test::ctl("touch swipe 240 290 240 170 60 6"), 0);
  // Rests on a disabled row are followed by a turn to an enabled one and a new rest: the last rest counts.
  auto lastRest = [&] {
    std::string events = hs_test::readFile(root + "/events");
    size_t at = events.rfind("\n33 70 ");
    return at == std::string::npos ? std::string() : events.substr(at + 1, events.find('\n', at + 1) - at - 1);
  };
  EXPECT_TRUE(hs_test::waitFor([&] { return lastRest().find(" enabled") != std::string::npos; }, 20000))
      << hs_test::readFile(root + "/events");
  EXPECT_TRUE(noted("32 70 ")) << "the drum turned";
  programs.endAll();
}
