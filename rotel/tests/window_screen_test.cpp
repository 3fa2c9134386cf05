// Windows on a running handset: a program on the port (window_peer.cpp) shows a window of coloured containers;
// handsetctl keys and touches move focus, press, release, push a dimming window and close windows with CLEAR;
// after each step the screenshot holds the expected colours at chosen points, and the program's notification
// handler has heard the expected component events. Closing the last window ends the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"
#include "windows.h"

namespace {

// RGB565 of a 24-bit colour.
int rgb565(uint32_t rgb) { return static_cast<int>((rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x1F)); }

// A source blended over a destination at an alpha, in RGB565, by the level rule of the software pixel paths
// (level = alpha >> 3; 254 and 255 copy) on the split form of the two colours.
int blend565(int source, int destination, int alpha) {
  uint32_t level = alpha >= 254 ? 32u : static_cast<uint32_t>(alpha) >> 3;
  auto split = [](uint32_t c) { return (c | c << 16) & 0x07E0F81Fu; };
  uint32_t s = split(static_cast<uint32_t>(source)), d = split(static_cast<uint32_t>(destination));
  uint32_t r = ((((s - d) * level) >> 5) + d) & 0x07E0F81Fu;
  return static_cast<int>((r | r >> 16) & 0xFFFF);
}

struct Point {
  int x, y, expected;  // RGB565
};

int pixel565(const hs_test::RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return (p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3;
}

class WindowsOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }

  // Takes screenshots until every point shows its colour (the program repaints after each event); reports the
  // points that still differ after the time is up.
  void expectScreen(const char* step, const std::vector<Point>& points) {
    std::string file = root + "/shot.png";
    std::string wrong;
    hs_test::waitFor([&] {
      wrong.clear();
      hs_test::RgbImage shot;
      if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) {
        wrong = "no screenshot";
        return false;
      }
      for (const Point& p : points) {
        int got = pixel565(shot, p.x, p.y);
        if (got != p.expected) {
          char s[80];
          std::snprintf(s, sizeof s, " (%d,%d) %04X expected %04X", p.x, p.y, got, p.expected);
          wrong += s;
        }
      }
      return wrong.empty();
    }, 5000);
    EXPECT_EQ(wrong, "") << step;
  }
  void ctl(const std::string& args) { ASSERT_EQ(hs_test::ctl(args), 0) << args; }
  bool logged(const std::string& line) { return hs_test::waitForLine(root + "/events", line, 5000); }

  std::string root;
};

}  // namespace

TEST_F(WindowsOnTheScreen, FocusPressDimAndClose) {
  hs_test::Programs programs;
  ASSERT_TRUE(hs_test::install(WINDOW_PEER, "\\tmp\\windows.exe"));
  HANDLE program = programs.start(u"\\tmp\\windows.exe", u"");
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(logged("started"));
  const int red = rgb565(0xFF0000), green = rgb565(0x00FF00), blue = rgb565(0x0000FF), white = rgb565(0xFFFFFF),
            yellow = rgb565(0xFFFF00), cyan = rgb565(0x00FFFF);
  const std::vector<Point> plain = {{120, 150, red}, {120, 300, green}, {120, 450, blue}, {10, 600, white},
                                    {230, 150, white}};
  expectScreen("shown", plain);

  // Keys: DOWN moves focus from the first container to the second; SELECT on it selects in the pane and the
  // window. Focus does not change the look in touch mode (the screen is checked after the touch below).
  ctl("key tap down");
  ASSERT_TRUE(logged("32 0"));
  ctl("key tap select");
  ASSERT_TRUE(logged("33 0"));

  // A touch on the third container focuses and presses it (yellow); a move at (7, 0) never reaches it; the
  // release at the same place releases it.
  ctl("touch down 120 450");
  ASSERT_TRUE(logged("9 3"));
  expectScreen("pressed", {{120, 450, yellow}, {120, 300, green}});
  ctl("touch move 7 0");
  ctl("touch up 120 450");
  ASSERT_TRUE(logged("10 3"));
  expectScreen("released", plain);

  // The left soft key comes as a press even when the handset reports its release.
  ctl("key release soft1");
  ASSERT_TRUE(logged("5 3"));

  // "2" pushes a dimming window: what lies below shows through black at alpha 204.
  ctl("key tap 2");
  ASSERT_TRUE(logged("pushed"));
  const int dim = 204;
  expectScreen("dimmed", {{120, 150, blend565(0, red, dim)},
                          {120, 260, blend565(0, green, dim)},
                          {120, 450, blend565(0, blue, dim)},
                          {10, 600, blend565(0, white, dim)},
                          {120, 350, cyan},
                          {45, 305, cyan}});

  // CLEAR pops the dimming window, then the last window, which ends the program.
  ctl("key tap clear");
  expectScreen("undimmed", plain);
  ctl("key tap clear");
  ASSERT_EQ(WaitForSingleObject(program, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(logged("stopped"));

  const char* expected =
      "2 0\n2 0\n2 1\nstarted\n"                 // the window, its pane and the first container gain focus
      "3 1\n2 2\n32 0\n"                         // DOWN
      "33 0\n33 0\n"                             // SELECT: the pane's and the window's selection
      "3 2\n2 3\n32 0\n9 3\n"                    // touch-down on the third container
      "10 3\n"                                   // its release (the move at (7, 0) released nothing)
      "5 3\n"                                    // the left soft key
      "2 0\n2 0\n3 3\n3 0\n3 0\npushed\n"        // the dimming window and its pane gain focus, the first loses it
      "3 0\n3 0\n2 0\n2 0\n2 3\n"                // CLEAR: back to the first window
      "3 3\n3 0\n3 0\nstopped\n";                // CLEAR on the last window
  EXPECT_EQ(hs_test::readFile(root + "/events"), expected);
}
