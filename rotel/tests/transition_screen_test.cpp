// Screen transitions and component effects on a running handset: a program on the port (transition_peer.cpp)
// pushes a window by a wipe and pops it by the bouncing push, and runs a move and a fade-zoom-out on a component;
// screenshots show that each change ends on the screen a plain paint gives, and the program's notes show the
// input dropped during the transition and the end events.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"
#include "windows.h"

namespace {

int pixel565(const hs_test::RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return (p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3;
}

class TransitionsOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }

  hs_test::RgbImage shot() {
    std::string file = root + "/shot.png";
    hs_test::RgbImage image;
    EXPECT_EQ(hs_test::ctl("screenshot '" + file + "'"), 0);
    EXPECT_TRUE(hs_test::readPng(file, image));
    return image;
  }
  void ctl(const std::string& args) { ASSERT_EQ(hs_test::ctl(args), 0) << args; }
  bool logged(const std::string& line) { return hs_test::waitForLine(root + "/events", line, 8000); }

  std::string root;
};

}  // namespace

TEST_F(TransitionsOnTheScreen, PushPopAndEffectsEndOnThePlainScreen) {
  hs_test::Programs programs;
  ASSERT_TRUE(hs_test::install(TRANSITION_PEER, "\\tmp\\transitions.exe"));
  HANDLE program = programs.start(u"\\tmp\\transitions.exe", u"");
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(logged("started"));
  const int red = 0xF800, green = 0x07E0, blue = 0x001F, white = 0xFFFF;
  hs_test::waitFor([&] { return pixel565(shot(), 120, 150) == red; }, 5000);
  hs_test::RgbImage first = shot();
  ASSERT_EQ(pixel565(first, 120, 150), red);

  // The wipe down: the key handed in during it is dropped, event 68 reaches the new top window at the end, and
  // the screen then equals a plain repaint of it.
  ctl("key tap 2");
  ASSERT_TRUE(logged("68 0 1"));
  hs_test::RgbImage pushed = shot();
  EXPECT_EQ(pixel565(pushed, 120, 350), blue);
  EXPECT_EQ(pixel565(pushed, 120, 150), green);
  ctl("key tap 7");
  ASSERT_TRUE(logged("repainted"));
  EXPECT_TRUE(shot().rgb == pushed.rgb) << "the transition's last picture differs from the plain screen";

  // The bouncing push down back to the first window ends on its plain screen.
  ctl("key tap 3");
  ASSERT_TRUE(logged("popped"));
  ASSERT_TRUE(logged("68 0 2"));
  hs_test::RgbImage popped = shot();
  EXPECT_TRUE(popped.rgb == first.rgb) << "the pop's last picture differs from the first screen";
  EXPECT_EQ(pixel565(popped, 120, 150), red);
  EXPECT_EQ(pixel565(popped, 120, 350), white);

  // A move effect runs once, and leaves the screen as it was; a fade-zoom-out leaves the container hidden.
  ctl("key tap 4");
  ASSERT_TRUE(logged("finish 4"));
  EXPECT_TRUE(shot().rgb == first.rgb) << "the move left the screen changed";
  ctl("key tap 5");
  ASSERT_TRUE(logged("finish 5"));
  hs_test::RgbImage hidden = shot();
  EXPECT_EQ(pixel565(hidden, 120, 150), white);
  EXPECT_EQ(pixel565(hidden, 21, 101), white);

  const char* expected =
      "started\npushed\n68 0 1\nrepainted\n"  // the "9" handed in during the wipe never arrives
      "popped\n68 0 2\n"
      "start 4\nfinish 4\n"
      "start 5\nfinish 5\n";
  EXPECT_EQ(hs_test::readFile(root + "/events"), expected);
}
