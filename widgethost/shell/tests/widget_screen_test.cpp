// The widget host with the sample widget on a fresh handset: the package named on the command line opens, the
// window title becomes the manifest's, the screen shows the widget's colours, handset keys reach the widget's
// handler, and the End key's release closes the widget and ends the program. Without a ".widget" path the host
// ends at once; with a package whose root tag nothing serves it shows nothing and ends on the End key.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

bool exited(HANDLE p, int ms) { return WaitForSingleObject(p, static_cast<DWORD>(ms)) == WAIT_OBJECT_0; }

int pixel565(const hs_test::RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return (p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3;
}
int rgb565(uint32_t rgb) { return static_cast<int>((rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x1F)); }

// Takes screenshots until the points show their colours; what still differs when the time is up.
std::string screenDiffers(const std::string& file, const std::vector<std::array<int, 3>>& points) {
  std::string wrong;
  hs_test::waitFor([&] {
    wrong.clear();
    hs_test::RgbImage shot;
    if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) {
      wrong = "no screenshot";
      return false;
    }
    for (const auto& p : points) {
      int got = pixel565(shot, p[0], p[1]);
      if (got != rgb565(static_cast<uint32_t>(p[2]))) wrong += " (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + ")";
    }
    return wrong.empty();
  }, 10000);
  return wrong;
}

TEST(WidgetScreen, SampleShownKeysReachItAndTheEndKeyEndsIt) {
  std::string root = hs_test::makeRoot();
  ASSERT_TRUE(hs_test::install(SAMPLE_PACKAGE, "\\My Storage\\hello.widget"));
  std::string out = root + "/host.out";
  hs_test::Programs programs;
  HANDLE host = startWidgetHost(programs, u"VARN_NORMAL_ /My Storage/hello.widget", out);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(hs_test::waitForLine(out, "hello started", 30000)) << hs_test::readFile(out);
  std::string windows;
  EXPECT_TRUE(hs_test::waitFor([&] {
    hs_test::ctl("windows", &windows);
    return windows.find("Hello Widget") != std::string::npos;
  }, 5000)) << windows;
  // The root's blue around the panel's yellow.
  EXPECT_EQ(screenDiffers(root + "/shot.png", {{10, 120, 0x2060C0}, {470, 780, 0x2060C0}, {240, 320, 0xF0C020},
                                                {45, 205, 0xF0C020}, {35, 320, 0x2060C0}}), "");
  // Keys reach the focused panel's handler by name.
  ASSERT_EQ(hs_test::ctl("key press select"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "key PRESS SELECT"));
  ASSERT_EQ(hs_test::ctl("key press 4"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "key PRESS 4"));
  ASSERT_EQ(hs_test::ctl("key release 4"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "key RELEASE 4"));
  // The End key's release closes the widget, the last one, and so the program.
  ASSERT_EQ(hs_test::ctl("key press end"), 0);
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "hello stopped"));
  EXPECT_TRUE(exited(host, 10000));
  endManager();
}

TEST(WidgetScreen, EndsWithoutAPackageOrWithARootNothingServes) {
  std::string root = hs_test::makeRoot();
  hs_test::Programs programs;
  // No ".widget" path: the program ends at once.
  HANDLE host = startWidgetHost(programs, u"VARN_NORMAL_ /My Storage/hello.txt", root + "/none.out");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(exited(host, 15000));

  // A root tag nothing serves: the start fails, nothing is shown, and the END release ends the program.
  ASSERT_EQ(std::system(("mkdir -p '" + root + "/p' && cd '" + root +
                         "/p' && printf '<?xml version=\"1.0\"?>\\n<screen color=\"#FF0000\"/>\\n' > main.xml && "
                         "printf 'print(\"ran\");\\n' > main.js && zip -q ../bad.widget main.xml main.js")
                            .c_str()),
            0);
  ASSERT_TRUE(hs_test::install(root + "/bad.widget", "\\My Storage\\bad.widget"));
  host = startWidgetHost(programs, u"VARN_NORMAL_ /My Storage/bad.widget", root + "/bad.out");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(u"m100s00302", u"TESSPlayer") != nullptr; }, 30000));
  EXPECT_FALSE(exited(host, 1500));
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  EXPECT_TRUE(exited(host, 10000));
  EXPECT_EQ(hs_test::readFile(root + "/bad.out").find("ran"), std::string::npos);
  endManager();
}

}  // namespace
