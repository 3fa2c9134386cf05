// The widget host with the test widget "popup" (widgethost/tests/widgets/popup, zipped here) on a fresh handset: the
// question the widget shows at its start stands centred with "확인" and "취소" over the dimmed page (the expected
// picture); RIGHT then SELECT answers "CANCEL"; the PIN box that follows takes four digits from the keys and the
// widget prints them. The widget prints the keys its boxes hear.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class PopupOnTheScreen : public WidgetHostTest {
 protected:
  bool press(const std::string& key) {
    return hs_test::ctl("key press " + key) == 0 && hs_test::ctl("key release " + key) == 0;
  }
  // Screenshots until one matches the expected picture within a small tolerance.
  bool screenShows(const std::string& name) {
    hs_test::RgbImage expected;
    if (!hs_test::readPng(std::string(EXPECTED_DIR) + "/" + name + ".png", expected)) {
      screenUntil(root + "/shot.png", root + "/" + name + "-differing.png", [](const hs_test::RgbImage&) { return false; });
      return false;
    }
    const int allowed = expected.width * expected.height / 4000;
    return screenUntil(root + "/shot.png", root + "/" + name + "-differing.png", [&](const hs_test::RgbImage& shot) {
      return hs_test::countDifferingPixels(shot, expected, 24) <= allowed;
    });
  }
};

TEST_F(PopupOnTheScreen, ConfirmAnswersCancelAndThePinBoxTakesFourDigits) {
  ASSERT_TRUE(packWidget(root + "/p", "popup.widget", {},
                         "-j '" + std::string(POPUP_SOURCE) + "/main.xml' '" + POPUP_SOURCE + "/page.xml' '" +
                             POPUP_SOURCE + "/main.js' '" + POPUP_SOURCE + "/widget.manifest'"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/popup.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("popup started")) << hs_test::readFile(out);

  EXPECT_TRUE(screenShows("confirm")) << "the screen is in " << root;

  // The first button has the focus: RIGHT moves it to "취소" (again until the box hears it, as the picture may show
  // before the effect's last tick), SELECT answers.
  ASSERT_TRUE(hs_test::waitFor([&] { return press("right") && hs_test::waitForLine(out, "key ask PRESS RIGHT", 3000); },
                               20000))
      << hs_test::readFile(out);
  ASSERT_TRUE(press("select"));
  ASSERT_TRUE(printed("onButtonSelected ask CANCEL")) << hs_test::readFile(out);

  // The PIN box: four digits close it and reach the handler. Keys are dropped while its opening effect runs: the
  // first digit goes again until the box hears it.
  ASSERT_TRUE(hs_test::waitFor([&] { return press("1") && hs_test::waitForLine(out, "key pin PRESS 1", 3000); }, 20000))
      << hs_test::readFile(out);
  for (const char* digit : {"9", "8", "4"}) ASSERT_TRUE(press(digit));
  EXPECT_TRUE(printed("onButtonSelected pin 1984")) << hs_test::readFile(out);

  ASSERT_TRUE(press("end"));
  EXPECT_TRUE(printed("popup stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
