// The widget host with the test widget "bars" (widgethost/tests/widgets/bars, zipped here with its ImageMagick
// pictures) on a fresh handset: the page's title, sub-title with its spin, tab strip and menu bar show as the
// expected picture, and with five items the tab shows a spin in place of its strip; RIGHT on the tab reaches
// "onTabChanged" with 1, a tap on the spin's right arrow steps it, and a tap on the menu bar's third button reaches
// "onButtonSelected" with 2.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class BarsOnTheScreen : public WidgetHostTest {
 protected:
  bool press(const std::string& key) {
    return hs_test::ctl("key press " + key) == 0 && hs_test::ctl("key release " + key) == 0;
  }
};

TEST_F(BarsOnTheScreen, TitleSpinTabAndMenubar) {
  ASSERT_TRUE(packTestWidget(root, BARS_SOURCE, BARS_IMAGES, "bars.widget"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/bars.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("bars started, tab of 3")) << hs_test::readFile(out);

  // The title, the sub-title with its spin, the strip of three tabs (the first selected) and the menu bar.
  EXPECT_TRUE(screenShows(EXPECTED_DIR, "strip")) << "the screen is in " << root;

  // RIGHT on the focused tab selects the second one.
  ASSERT_TRUE(press("right"));
  EXPECT_TRUE(printed("onTabChanged 1")) << hs_test::readFile(out);

  // Five items: the tab shows a spin in place of its strip, the new items' first selected.
  ASSERT_TRUE(press("5"));
  ASSERT_TRUE(printed("tab of 5")) << hs_test::readFile(out);
  EXPECT_TRUE(screenShows(EXPECTED_DIR, "spin")) << "the screen is in " << root;

  // The spin's right arrow (the sub-title's spin spans x 140-340 at y 130-170) steps it to its second item.
  ASSERT_EQ(hs_test::ctl("touch tap 335 150"), 0);
  EXPECT_TRUE(printed("onItemSelected 1 1")) << hs_test::readFile(out);

  // The menu bar's four cells are 120 pixels wide: the third button is under x 300.
  ASSERT_EQ(hs_test::ctl("touch tap 300 760"), 0);
  EXPECT_TRUE(printed("onButtonSelected 2")) << hs_test::readFile(out);

  // The End key's release closes the widget and the program.
  ASSERT_TRUE(press("end"));
  EXPECT_TRUE(printed("bars stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
