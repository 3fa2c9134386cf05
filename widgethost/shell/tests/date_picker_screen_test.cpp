// The widget host with the test widget "datepicker" (widgethost/tests/widgets/datepicker, zipped here) on a fresh
// handset: the calendar the widget shows at its start stands with March 2010's grid, the 15th marked (the expected
// picture); RIGHT, DOWN and SELECT answer "OK" with the date eight days later.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class DatePickerOnTheScreen : public WidgetHostTest {
 protected:
  bool press(const std::string& key) {
    return hs_test::ctl("key press " + key) == 0 && hs_test::ctl("key release " + key) == 0;
  }
};

TEST_F(DatePickerOnTheScreen, KeysStepTheDateAndSelectAnswersIt) {
  ASSERT_TRUE(packWidget(root + "/p", "datepicker.widget", {},
                         "-j '" + std::string(DATE_PICKER_SOURCE) + "/main.xml' '" + DATE_PICKER_SOURCE +
                             "/page.xml' '" + DATE_PICKER_SOURCE + "/main.js' '" + DATE_PICKER_SOURCE +
                             "/widget.manifest'"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/datepicker.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("datepicker started")) << hs_test::readFile(out);

  EXPECT_TRUE(screenShows(EXPECTED_DIR, "march")) << "the screen is in " << root;

  // Keys are dropped while the opening effect runs: RIGHT goes again until the calendar hears it.
  ASSERT_TRUE(hs_test::waitFor([&] { return press("right") && hs_test::waitForLine(out, "key pick PRESS RIGHT", 3000); },
                               20000))
      << hs_test::readFile(out);
  ASSERT_TRUE(press("down"));
  ASSERT_TRUE(press("select"));
  EXPECT_TRUE(printed("onButtonSelected pick OK 2010-3-23 TUE 0208")) << hs_test::readFile(out);

  ASSERT_TRUE(press("end"));
  EXPECT_TRUE(printed("datepicker stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
