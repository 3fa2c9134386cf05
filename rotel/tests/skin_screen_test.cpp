// The default skin on a running handset: a program with the toolkit's own start (skin_peer.cpp) shows labels,
// image labels, a button and a ticker label painted by the skin's delegates. The screenshot matches the expected
// picture within a small tolerance, in touch mode and in key mode; a touch on the button shows its pressed look,
// and its release fires its action; a ticker label held down runs its text past its place. A text field in a scene
// of its own: in key mode SOFT2 cycles its input modes, each named on the right soft key, and digits typed in place
// show beside the caret, a composed syllable shows underlined until the idle commit, and the symbol mode opens the
// grid dialog whose chosen symbol comes back to the field; in touch mode a tap opens the handset's text-entry
// dialog, whose text comes back to the field with the left soft key.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "windows.h"

namespace {

// A point of the button's face away from its text: the button lies 285 pixels down the content pane, which starts
// below the 52-pixel indicator strip.
const int kButtonFaceX = 70, kButtonFaceY = 52 + 293;
// The ticker label's area on the screen.
const int kTickerX = 10, kTickerY = 52 + 340, kTickerWidth = 120, kTickerHeight = 24;

struct Rgb {
  int r, g, b;
};

Rgb at(const hs_test::RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return {p[0], p[1], p[2]};
}

// Pixels of the screen from (x0, y0) whose colour differs from the expected picture by more than the tolerance
// in any channel; every pixel when the picture does not fit there.
int differingPixels(const hs_test::RgbImage& screen, int x0, int y0, const hs_test::RgbImage& expected, int tolerance) {
  if (x0 + expected.width > screen.width || y0 + expected.height > screen.height)
    return expected.width * expected.height + 1;
  int n = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      Rgb p = at(screen, x0 + x, y0 + y), q = at(expected, x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance) ++n;
    }
  return n;
}

// The part (x0, y0, width, height) of a picture.
hs_test::RgbImage part(const hs_test::RgbImage& im, int x0, int y0, int width, int height) {
  hs_test::RgbImage out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb p = at(im, x0 + x, y0 + y);
      out.rgb.insert(out.rgb.end(), {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b)});
    }
  return out;
}

bool near(Rgb p, uint32_t rgb) {
  return std::abs(p.r - static_cast<int>(rgb >> 16 & 0xFF)) <= 8 &&
         std::abs(p.g - static_cast<int>(rgb >> 8 & 0xFF)) <= 8 && std::abs(p.b - static_cast<int>(rgb & 0xFF)) <= 8;
}

class SkinOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  // Takes screenshots until the condition holds on one; false when the time is up.
  bool screenUntil(const std::function<bool(const hs_test::RgbImage&)>& ok, hs_test::RgbImage* last, int ms = 10000) {
    std::string file = root + "/shot.png";
    return hs_test::waitFor(
        [&] {
          hs_test::RgbImage shot;
          if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
          *last = shot;
          return ok(shot);
        },
        ms);
  }
  bool logged(const std::string& line, int ms = 10000) { return hs_test::waitForLine(root + "/events", line, ms); }
  // Starts the program with the default skin beside it; true once its window is up.
  bool startPeer(const std::u16string& arguments) {
    if (!hs_test::install(SKIN_PEER, "\\tmp\\skin.exe") ||
        !hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res"))
      return false;
    if (!programs.start(u"\\tmp\\skin.exe", arguments)) return false;
    return logged("started") && logged("skin");
  }
  // Waits until the screen from (x, y) shows the expected picture (data/skin/NAME) within the tolerance; on a
  // mismatch the last screen is left in the root as differing.png.
  void expectPicture(const std::string& name, int x, int y, hs_test::RgbImage* shot, int ms = 10000) {
    hs_test::RgbImage expected;
    ASSERT_TRUE(hs_test::readPng(std::string(EXPECTED_DIR) + "/" + name, expected)) << name;
    // A few edge pixels of anti-aliased text may fall differently; a missing or moved caption is hundreds.
    const int allowed = expected.width * expected.height / 4000;
    int differing = 0;
    bool same = screenUntil(
        [&](const hs_test::RgbImage& s) {
          differing = differingPixels(s, x, y, expected, 24);
          return differing <= allowed;
        },
        shot, ms);
    if (!same) hs_test::writePng(root + "/differing.png", *shot);
    EXPECT_TRUE(same) << name << ": " << differing << " pixels differ; the screen is in " << root << "/differing.png";
  }

  std::string root;
  hs_test::Programs programs;
};

}  // namespace

TEST_F(SkinOnTheScreen, LabelsImageLabelsAndAButton) {
  ASSERT_TRUE(startPeer(u""));
  hs_test::RgbImage shot;
  expectPicture("scene.png", 0, 0, &shot);
  ASSERT_FALSE(HasFailure());

  // The button's face: its normal picture, then the pressed one while the touch is down.
  const int faceX = kButtonFaceX, faceY = kButtonFaceY;
  EXPECT_TRUE(near(at(shot, faceX, faceY), 0x3A6EA5));
  ASSERT_EQ(hs_test::ctl("touch down 120 " + std::to_string(faceY)), 0);
  ASSERT_TRUE(logged("9 7"));
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) { return near(at(s, faceX, faceY), 0x1F3F66); }, &shot));
  ASSERT_EQ(hs_test::ctl("touch up 120 " + std::to_string(faceY)), 0);
  EXPECT_TRUE(logged("1 7"));
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) { return near(at(s, faceX, faceY), 0x3A6EA5); }, &shot));
  programs.endAll();
}

// Held down, the ticker label waits, then moves its text 60 pixels a step until the text has passed, notes the
// pass and enters again from the right; released, it stands at its start.
TEST_F(SkinOnTheScreen, TickerRunsWhileHeld) {
  ASSERT_TRUE(startPeer(u""));
  hs_test::RgbImage idle;
  expectPicture("scene.png", 0, 0, &idle);
  ASSERT_FALSE(HasFailure());
  idle = part(idle, kTickerX, kTickerY, kTickerWidth, kTickerHeight);
  const std::string y = std::to_string(kTickerY + kTickerHeight / 2);
  ASSERT_EQ(hs_test::ctl("touch down 40 " + y), 0);
  ASSERT_TRUE(logged("9 8"));
  // Each position stands for 2 seconds, and every pass shows the first step again.
  hs_test::RgbImage shot;
  expectPicture("ticker_step.png", kTickerX, kTickerY, &shot, 60000);
  EXPECT_TRUE(logged("32 8", 60000));
  ASSERT_EQ(hs_test::ctl("touch up 40 " + y), 0);
  EXPECT_TRUE(logged("10 8"));
  EXPECT_TRUE(screenUntil(
      [&](const hs_test::RgbImage& s) { return differingPixels(s, kTickerX, kTickerY, idle, 24) == 0; }, &shot));
  programs.endAll();
}

// In key mode the focused image label shows its focused picture on the skin's focused look; the other image label,
// which cannot take focus, keeps the disabled look, and the button its normal one.
TEST_F(SkinOnTheScreen, KeyModeLooks) {
  ASSERT_TRUE(startPeer(u"keys"));
  hs_test::RgbImage shot;
  expectPicture("scene_keys.png", 0, 0, &shot);
  programs.endAll();
}

// The text field's scene: the field lies 40 pixels down the content pane, 220 by 32 from x 10; the soft-key strip
// is the screen's last 32 rows.
const int kFieldX = 10, kFieldY = 52 + 40, kFieldWidth = 220, kFieldHeight = 32, kStripHeight = 32;

TEST_F(SkinOnTheScreen, TextFieldModesOnTheRightSoftKeyInKeyMode) {
  ASSERT_TRUE(startPeer(u"field keys"));
  hs_test::RgbImage shot;
  ASSERT_TRUE(screenUntil([](const hs_test::RgbImage& s) { return s.height > kStripHeight; }, &shot));
  const int stripY = shot.height - kStripHeight;
  // Korean first, then (past the symbol mode) digits, lower-case and upper-case letters, and Korean again. The soft
  // keys come as presses whatever the handset reports; a release is one press.
  expectPicture("field_mode_korean.png", 0, stripY, &shot);
  const char* pictures[] = {"field_mode_digits.png", "field_mode_lower.png", "field_mode_upper.png",
                            "field_mode_korean.png"};
  ASSERT_EQ(hs_test::ctl("key release soft2"), 0);
  for (const char* picture : pictures) {
    ASSERT_EQ(hs_test::ctl("key release soft2"), 0);
    expectPicture(picture, 0, stripY, &shot);
  }
  // Digits typed in the digit mode stand in the field, the caret blinking behind them.
  ASSERT_EQ(hs_test::ctl("key release soft2"), 0);
  ASSERT_EQ(hs_test::ctl("key release soft2"), 0);
  expectPicture("field_mode_digits.png", 0, stripY, &shot);
  ASSERT_EQ(hs_test::ctl("key tap 4"), 0);
  ASSERT_EQ(hs_test::ctl("key tap 2"), 0);
  ASSERT_TRUE(logged("text 42"));
  expectPicture("field_typed.png", kFieldX, kFieldY, &shot);
  hs_test::RgbImage blink;
  // The caret blinks: the field also shows without it.
  EXPECT_TRUE(screenUntil(
      [&](const hs_test::RgbImage& s) {
        return differingPixels(s, kFieldX, kFieldY, part(shot, kFieldX, kFieldY, kFieldWidth, kFieldHeight), 24) > 4;
      },
      &blink));
  programs.endAll();
}

TEST_F(SkinOnTheScreen, TextFieldTapOpensTheHandsetDialog) {
  ASSERT_TRUE(startPeer(u"field"));
  const std::string x = std::to_string(kFieldX + 100), y = std::to_string(kFieldY + kFieldHeight / 2);
  ASSERT_EQ(hs_test::ctl("touch tap " + x + " " + y), 0);
  ASSERT_TRUE(logged("keypad shown"));
  ASSERT_EQ(hs_test::ctl("type 'ab가'"), 0);
  ASSERT_EQ(hs_test::ctl("key tap soft1"), 0);
  ASSERT_TRUE(logged("38 20"));
  ASSERT_TRUE(logged("35 20"));
  ASSERT_TRUE(logged("text ab가"));
  hs_test::RgbImage shot;
  expectPicture("field_from_dialog.png", kFieldX, kFieldY, &shot);
  programs.endAll();
}

TEST_F(SkinOnTheScreen, TextFieldSymbolModeOpensTheGridDialog) {
  ASSERT_TRUE(startPeer(u"field keys"));
  hs_test::RgbImage shot;
  ASSERT_TRUE(screenUntil([](const hs_test::RgbImage& s) { return s.height > kStripHeight; }, &shot));
  expectPicture("field_mode_korean.png", 0, shot.height - kStripHeight, &shot);
  // SOFT2 from Korean is the symbol mode: the grid dialog over the field; '1' puts the first symbol into its
  // editor and SELECT gives the editor's text back to the field (the default skin's first symbol, "."), which takes
  // the focus again.
  ASSERT_EQ(hs_test::ctl("key release soft2"), 0);
  expectPicture("field_symbol_dialog.png", 0, 0, &shot);
  ASSERT_EQ(hs_test::ctl("key tap 1"), 0);
  ASSERT_EQ(hs_test::ctl("key tap select"), 0);
  ASSERT_TRUE(logged("2 20"));
  expectPicture("field_symbol_given_back.png", kFieldX, kFieldY, &shot);
  programs.endAll();
}

// The platform's input method composes no Korean, so the program scripts one in its place (see skin_peer.cpp).
TEST_F(SkinOnTheScreen, TextFieldShowsTheCompositionUnderlinedUntilTheIdleCommit) {
  ASSERT_TRUE(startPeer(u"field keys compose"));
  hs_test::RgbImage shot;
  ASSERT_TRUE(screenUntil([](const hs_test::RgbImage& s) { return s.height > kStripHeight; }, &shot));
  expectPicture("field_mode_korean.png", 0, shot.height - kStripHeight, &shot);
  // The digit composes a syllable: shown underlined (the caret blinks with the underline) until four idle ticks
  // (2.2 s) commit it with event 34; then it stands plain before a bar caret.
  ASSERT_EQ(hs_test::ctl("key tap 2"), 0);
  ASSERT_TRUE(logged("35 20"));
  expectPicture("field_composing.png", kFieldX, kFieldY, &shot, 2000);
  ASSERT_TRUE(logged("34 20"));
  expectPicture("field_committed.png", kFieldX, kFieldY, &shot);
  programs.endAll();
}
