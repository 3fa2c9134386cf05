// The widget host with the test widget "sketch" (widgethost/tests/widgets/sketch, zipped here with its ImageMagick
// picture) on a fresh handset: what the script drew on a canvas (lines one and several pixels thick, a filled arc,
// Korean text and an XImage's picture stretched) shows as the picture data/sketch/make_expected.py composes; a
// 100 ms timer's handler counts its ticks in a text, and once the tenth is printed the screen shows 10; an
// Animator FADE on a text calls "onStart" while it starts and "onFinish" after its last frame, and leaves the
// screen as it was.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

// Areas of the page (below the handset's indicator) and how many of their pixels may differ from the expected
// picture by more than kTolerance in a channel: glyph edges smoothed by ImageMagick fall up to about a third of a
// pixel from the handset's. The wrong count ("9" or "11") differs in 36 or more pixels of its text. The canvas's
// first two columns are the skin's border of its image-label look, not what the script drew.
constexpr int kTolerance = 64;
struct Area {
  const char* what;
  int x, y, w, h, allowed;
};
constexpr Area kAreas[] = {
    {"canvas", 22, 80, 438, 300, 8},  {"count", 20, 420, 200, 60, 28}, {"faded text", 260, 420, 200, 60, 28},
    {"above", 0, 60, 480, 20, 0},     {"beside", 0, 80, 20, 400, 0},  {"right", 460, 80, 20, 400, 0},
    {"between", 20, 380, 440, 40, 0}, {"between texts", 220, 420, 40, 60, 0}, {"below", 0, 480, 480, 320, 0},
};

class SketchOnTheScreen : public WidgetHostTest {
 protected:
  // Takes screenshots until one shows the expected page within the areas' tolerances; the areas that differ on
  // the last one (kept as differing.png) otherwise.
  std::string screenDiffers(const hs_test::RgbImage& expected) {
    std::string wrong = " no screenshot";
    bool held = screenUntil(root + "/shot.png", root + "/differing.png", [&](const hs_test::RgbImage& shot) {
      wrong.clear();
      for (const Area& a : kAreas) {
        int n = hs_test::countDifferingPixels(shot, expected, kTolerance, a.x, a.y, a.w, a.h);
        if (n > a.allowed) wrong += std::string(" ") + a.what + ": " + std::to_string(n);
      }
      return wrong.empty();
    });
    return held ? "" : wrong;
  }
};

TEST_F(SketchOnTheScreen, CanvasDrawingTimerTicksAndAFade) {
  ASSERT_TRUE(packTestWidget(root, SKETCH_SOURCE, SKETCH_IMAGES, "sketch.widget"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/sketch.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("sketch drawn")) << hs_test::readFile(out);

  // The handler stops the timer at its tenth tick: the text then shows 10 for good.
  ASSERT_TRUE(printed("tick 10")) << hs_test::readFile(out);
  hs_test::RgbImage expected;
  ASSERT_TRUE(hs_test::readPng(std::string(EXPECTED_DIR) + "/screen.png", expected));
  EXPECT_EQ(screenDiffers(expected), "") << "the screen is in " << root << "/differing.png";
  std::string ticks = hs_test::readFile(out);
  for (int n = 1; n <= 10; ++n) EXPECT_NE(ticks.find("tick " + std::to_string(n) + "\n"), std::string::npos) << n;
  EXPECT_EQ(ticks.find("tick 11"), std::string::npos);

  // SELECT fades the text: "onStart" before start() answers, "onFinish" after the last frame.
  ASSERT_EQ(hs_test::ctl("key press select"), 0);
  ASSERT_EQ(hs_test::ctl("key release select"), 0);
  ASSERT_TRUE(printed("onFinish")) << hs_test::readFile(out);
  std::string lines = hs_test::readFile(out);
  size_t started = lines.find("onStart\n"), answered = lines.find("fade true\n"), finished = lines.find("onFinish\n");
  EXPECT_NE(started, std::string::npos) << lines;
  EXPECT_LT(started, answered) << lines;
  EXPECT_LT(answered, finished) << lines;
  EXPECT_EQ(screenDiffers(expected), "") << "after the fade; the screen is in " << root << "/differing.png";

  ASSERT_EQ(hs_test::ctl("key press end"), 0);
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  EXPECT_TRUE(printed("sketch stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
