// The default skin on a running handset: a program with the toolkit's own start (skin_peer.cpp) shows labels,
// image labels and a button painted by the skin's delegates. The screenshot matches the expected picture within a
// small tolerance; a touch on the button shows its pressed look, and its release fires its action.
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

struct Rgb {
  int r, g, b;
};

Rgb at(const hs_test::RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return {p[0], p[1], p[2]};
}

// Pixels whose colour differs from the expected picture by more than the tolerance in any channel.
int differingPixels(const hs_test::RgbImage& a, const hs_test::RgbImage& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      Rgb p = at(a, x, y), q = at(b, x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance) ++n;
    }
  return n;
}

bool near(Rgb p, uint32_t rgb) {
  return std::abs(p.r - static_cast<int>(rgb >> 16 & 0xFF)) <= 8 && std::abs(p.g - static_cast<int>(rgb >> 8 & 0xFF)) <= 8 &&
         std::abs(p.b - static_cast<int>(rgb & 0xFF)) <= 8;
}

class SkinOnTheScreen : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  // Takes screenshots until the condition holds on one; false when the time is up.
  bool screenUntil(const std::function<bool(const hs_test::RgbImage&)>& ok, hs_test::RgbImage* last) {
    std::string file = root + "/shot.png";
    return hs_test::waitFor([&] {
      hs_test::RgbImage shot;
      if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
      *last = shot;
      return ok(shot);
    }, 10000);
  }
  bool logged(const std::string& line) { return hs_test::waitForLine(root + "/events", line, 10000); }

  std::string root;
};

}  // namespace

TEST_F(SkinOnTheScreen, LabelsImageLabelsAndAButton) {
  hs_test::Programs programs;
  ASSERT_TRUE(hs_test::install(SKIN_PEER, "\\tmp\\skin.exe"));
  ASSERT_TRUE(hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res"));
  HANDLE program = programs.start(u"\\tmp\\skin.exe", u"");
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(logged("started"));
  EXPECT_TRUE(logged("skin"));

  hs_test::RgbImage expected, shot;
  ASSERT_TRUE(hs_test::readPng(std::string(EXPECTED_DIR) + "/scene.png", expected));
  // A few edge pixels of anti-aliased text may fall differently; a missing or moved caption is hundreds.
  const int allowed = expected.width * expected.height / 4000;
  int differing = 0;
  bool same = screenUntil([&](const hs_test::RgbImage& s) {
    differing = differingPixels(s, expected, 24);
    return differing <= allowed;
  }, &shot);
  if (!same) hs_test::writePng(root + "/differing.png", shot);
  ASSERT_TRUE(same) << differing << " pixels differ; the screen is in " << root << "/differing.png";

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
