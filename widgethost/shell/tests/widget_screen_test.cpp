// The widget host with the sample widget on a fresh handset: the package named on the command line opens, the
// window title becomes the manifest's, the screen shows the widget's expected picture, handset keys reach the
// widget's handler and change the screen, and the End key's release closes the widget and ends the program. Without a ".widget" path the host
// ends at once; with a package whose root tag nothing serves it shows nothing and ends on the End key.
#include <gtest/gtest.h>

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

// Takes screenshots until the screen below the indicator strip shows the picture (each channel within 12: the
// screen keeps 5 or 6 bits a channel), or with `same` false until it no longer does; the pixels that differ in the
// last screenshot, -1 for none.
int screenDiffers(const std::string& file, const std::string& expectedFile, bool same = true) {
  hs_test::RgbImage expected;
  if (!hs_test::readPng(expectedFile, expected)) return -1;
  int differing = -1;
  hs_test::waitFor([&] {
    hs_test::RgbImage shot;
    if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
    differing = hs_test::countDifferingPixels(shot, expected, 12, 0, 52);
    return (differing == 0) == same;
  }, 10000);
  return differing;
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
  // The title, the texts, the button, the list and the text field, as make run checks them.
  EXPECT_EQ(screenDiffers(root + "/shot.png", SAMPLE_SCREEN), 0) << "the screen is in " << root;
  // Keys reach the focused button's handler by name; it keeps SELECT and tells the others on the status line.
  ASSERT_EQ(hs_test::ctl("key press select"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "key PRESS SELECT"));
  ASSERT_EQ(hs_test::ctl("key press 4"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "key PRESS 4"));
  ASSERT_EQ(hs_test::ctl("key release 4"), 0);
  EXPECT_TRUE(hs_test::waitForLine(out, "key RELEASE 4"));
  EXPECT_GT(screenDiffers(root + "/keys.png", SAMPLE_SCREEN, false), 0) << "the status line shows no key";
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
