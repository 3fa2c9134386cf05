// The text-entry dialog on a running handset: a program on the port (keypad_peer.cpp) opens it through
// JEPPL_showOemKeypad; handsetctl types into it, the header band is compared with its expected picture, and the
// soft keys and the action key bring the answer back to the program's application as the keypad keys 256 and 257.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "screen_image.h"

namespace {

hs_test::RgbImage crop(const hs_test::RgbImage& im, int top, int width, int height) {
  hs_test::RgbImage out;
  out.width = width;
  out.height = height;
  for (int y = top; y < top + height && y < im.height; ++y) {
    const uint8_t* row = &im.rgb[static_cast<size_t>(y) * static_cast<size_t>(im.width) * 3];
    out.rgb.insert(out.rgb.end(), row, row + static_cast<size_t>(width) * 3);
  }
  return out;
}

int differingPixels(const hs_test::RgbImage& a, const hs_test::RgbImage& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return a.width * a.height + 1;
  int n = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > 24) {
        ++n;
        break;
      }
  return n;
}

class KeypadOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  bool logged(const std::string& line) { return hs_test::waitForLine(root + "/events", line, 10000); }
  void ctl(const std::string& args) { ASSERT_EQ(hs_test::ctl(args), 0) << args; }
  // Starts the program with its arguments and opens the dialog with the key '1'.
  void openDialog(const std::u16string& arguments) {
    ASSERT_TRUE(hs_test::install(KEYPAD_PEER, "\\tmp\\keypad.exe"));
    ASSERT_NE(programs.start(u"\\tmp\\keypad.exe", arguments), nullptr);
    ASSERT_TRUE(logged("started"));
    ctl("key tap 1");
    ASSERT_TRUE(logged("opened 1 executed 1"));
  }
  // Waits until the screen's header band, at the top of the dialog below the status bar, matches the expected
  // picture (a few anti-aliased pixels may differ).
  void expectHeader(const std::string& name, int width, int height) {
    std::string screen;
    ASSERT_EQ(hs_test::ctl("screen", &screen), 0);
    size_t at = screen.find("status bar shown (");
    int top = headerTop = at == std::string::npos ? 0 : std::atoi(screen.c_str() + at + 18);
    hs_test::RgbImage expected, band;
    bool have = hs_test::readPng(std::string(EXPECTED_DIR) + "/" + name, expected);
    int differing = 0;
    bool same = hs_test::waitFor([&] {
      hs_test::RgbImage shot;
      std::string file = root + "/shot.png";
      if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
      band = crop(shot, top, width, height);
      differing = differingPixels(band, expected);
      return have && differing <= width * height / 400;
    }, 10000);
    if (!same) hs_test::writePng(root + "/" + name, band);
    EXPECT_TRUE(same) << differing << " pixels differ; the header is in " << root << "/" << name;
  }

  std::string root;
  int headerTop = 0;
  hs_test::Programs programs;
};

TEST_F(KeypadOnTheScreen, HeaderCountsBytesAndTheSoftKeyDeliversTheText) {
  openDialog(u"3 0x80000000 20");
  ctl("type 'ab가c나'");  // 7 bytes: three letters and two syllables
  expectHeader("text_07_20.png", 480, 84);
  ctl("key tap soft1");
  EXPECT_TRUE(logged("done ab가c나 executed 0"));
}

TEST_F(KeypadOnTheScreen, ByteLimitRefusesASyllableAndTakesALetter) {
  openDialog(u"3 0x80000000 10");
  ctl("type abcdefghi");
  ctl("type 가");
  ctl("type jk");
  ctl("key tap soft1");
  EXPECT_TRUE(logged("done abcdefghij executed 0"));
}

TEST_F(KeypadOnTheScreen, CancelSoftKeyAnswersWithTheCancelKey) {
  openDialog(u"1 0x80000000 20");
  ctl("type secret");
  ctl("key tap soft2");
  EXPECT_TRUE(logged("cancelled executed 0"));
}

TEST_F(KeypadOnTheScreen, ActionKeyAcceptsWithThePanelLeftUp) {
  openDialog(u"5 0x40000000 2000");
  ctl("type 1a2");
  ctl("key tap vk:134");
  EXPECT_TRUE(logged("done 12 executed 0"));
  std::string screen;
  ASSERT_EQ(hs_test::ctl("screen", &screen), 0);
  EXPECT_NE(screen.find("input panel shown"), std::string::npos) << screen;
}

TEST_F(KeypadOnTheScreen, SmallScreenHasAShorterHeaderBand) {
  ASSERT_EQ(HsProfileSet("screen.width", "240"), 0);
  ASSERT_EQ(HsProfileSet("screen.height", "320"), 0);
  openDialog(u"2 0x40000000 20");
  ctl("type 123");
  expectHeader("number_03_20_small.png", 240, 42);
  // The band (blue) ends at 42 rows; the edit's dark field starts right under it.
  hs_test::RgbImage shot;
  ASSERT_EQ(hs_test::ctl("screenshot '" + root + "/shot.png'"), 0);
  ASSERT_TRUE(hs_test::readPng(root + "/shot.png", shot));
  auto rgb = [&](int x, int y) {
    const uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)) * 3];
    return p[0] << 16 | p[1] << 8 | p[2];
  };
  EXPECT_GT(rgb(200, headerTop + 41) & 0xFF, 0x60);
  EXPECT_EQ(rgb(200, headerTop + 44), 0);
  ctl("key tap soft1");
  EXPECT_TRUE(logged("done 123 executed 0"));
}

TEST_F(KeypadOnTheScreen, OpeningBeforeTheMainWindowShowsAnErrorAndLeavesTheFlagClear) {
  ASSERT_TRUE(hs_test::install(KEYPAD_PEER, "\\tmp\\keypad.exe"));
  HANDLE program = programs.start(u"\\tmp\\keypad.exe", u"early");
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(logged("opened 0 executed 0"));
  std::string shown;
  ASSERT_EQ(hs_test::ctl("shell shown", &shown), 0);
  EXPECT_NE(shown.find("Main Hwnd is NULL"), std::string::npos) << shown;
}

}  // namespace
