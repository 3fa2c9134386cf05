// The widget host with the test widget "toggles" (widgethost/tests/widgets/toggles, zipped here) on a fresh
// handset: a group of three radio buttons and a check box show as the expected picture with the first button
// selected; a tap on the third button selects it alone (its "onCheckedChanged" printed, the screen as expected),
// and a tap on the check box checks it.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class TogglesOnTheScreen : public WidgetHostTest {
 protected:
  // Takes screenshots until one matches the expected picture; false (that screen kept as "<name>-differing.png")
  // when the time is up. A box's mark differs from the screen in about 60 pixels, so few may differ.
  bool screenShows(const std::string& name) {
    hs_test::RgbImage expected;
    bool known = hs_test::readPng(std::string(EXPECTED_DIR) + "/" + name + ".png", expected);
    const int allowed = 12;
    return screenUntil(root + "/shot.png", root + "/" + name + "-differing.png", [&](const hs_test::RgbImage& s) {
      return known && hs_test::countDifferingPixels(s, expected, 24) <= allowed;
    });
  }
};

TEST_F(TogglesOnTheScreen, RadioGroupSelectsByTouch) {
  ASSERT_EQ(hs_test::run("mkdir -p '" + root + "/p' && cp '" + std::string(TOGGLES_SOURCE) + "'/* '" + root + "/p/'"),
            0);
  ASSERT_TRUE(packWidget(root + "/p", "toggles.widget", {}, "main.xml page.xml main.js widget.manifest"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/toggles.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("toggles started, selected true false false")) << hs_test::readFile(out);
  EXPECT_TRUE(screenShows("first")) << "the screen is in " << root;

  // The group starts at y 100: the third button spans y 260-320.
  ASSERT_EQ(hs_test::ctl("touch tap 120 290"), 0);
  EXPECT_TRUE(printed("onCheckedChanged three true")) << hs_test::readFile(out);
  // The check box spans y 400-460.
  ASSERT_EQ(hs_test::ctl("touch tap 120 430"), 0);
  EXPECT_TRUE(printed("onCheckedChanged box true")) << hs_test::readFile(out);
  EXPECT_TRUE(screenShows("third")) << "the screen is in " << root;
  // The deselected buttons told nothing.
  EXPECT_EQ(hs_test::readFile(out).find("onCheckedChanged one"), std::string::npos);

  ASSERT_EQ(hs_test::ctl("key press end"), 0);
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  EXPECT_TRUE(printed("toggles stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
