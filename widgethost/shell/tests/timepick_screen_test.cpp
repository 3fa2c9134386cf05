// The widget host with the test widget "timepick" (widgethost/tests/widgets/timepick, zipped here) on a fresh
// handset: the picker the widget shows at its start stands over the dimmed page at 9:30 AM with its AM/PM field
// framed (the expected picture); UP turns it to PM, RIGHT four times and DOWN take a minute off, and SELECT on "확인"
// answers "OK" with the time, which the widget prints.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class TimePickOnTheScreen : public WidgetHostTest {
 protected:
  bool press(const std::string& key) {
    return hs_test::ctl("key press " + key) == 0 && hs_test::ctl("key release " + key) == 0;
  }
};

TEST_F(TimePickOnTheScreen, KeysStepTheTimeAndSelectConfirmsIt) {
  ASSERT_EQ(hs_test::run("mkdir -p '" + root + "/p' && cp '" + std::string(TIMEPICK_SOURCE) + "'/* '" + root + "/p/'"),
            0);
  ASSERT_TRUE(packWidget(root + "/p", "timepick.widget", {}, "main.xml page.xml main.js widget.manifest"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/timepick.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("timepick started")) << hs_test::readFile(out);
  EXPECT_TRUE(screenShows(EXPECTED_DIR, "shown")) << "the screen is in " << root;

  // Keys are dropped while the opening effect runs: the first goes again until the picker hears it.
  ASSERT_TRUE(hs_test::waitFor([&] { return press("up") && hs_test::waitForLine(out, "key alarm PRESS UP", 3000); },
                               20000))
      << hs_test::readFile(out);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(press("right"));
  ASSERT_TRUE(press("down"));
  ASSERT_TRUE(printed("key alarm PRESS DOWN")) << hs_test::readFile(out);
  // The OK button has had the focus since the picker opened.
  ASSERT_TRUE(press("select"));
  EXPECT_TRUE(printed("onButtonSelected OK 9:29 PM")) << hs_test::readFile(out);
  EXPECT_EQ(hs_test::readFile(out).find("onButtonSelected CANCEL"), std::string::npos);

  ASSERT_TRUE(press("end"));
  EXPECT_TRUE(printed("timepick stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
