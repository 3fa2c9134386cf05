// The widget host with the test widget "entry" (widgethost/tests/widgets/entry, zipped here) on a fresh handset:
// the note area of thirty lines opens scrolled to its end with the scroll bar at the bottom; UP and DOWN move the
// caret line by line and the text and the bar follow it (each step checked against its expected picture); a tap
// on the search field's submit button reaches "onSubmit"; a tap on the field opens the native text-entry dialog,
// whose typed text comes back through "onTextChanged" and reads back from "text"; the dialog shows over the page with
// the Korean text typed into it.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class EntryOnTheScreen : public WidgetHostTest {
 protected:
  bool tap(const std::string& key, int times) {
    for (int i = 0; i < times; ++i)
      if (hs_test::ctl("key press " + key) != 0 || hs_test::ctl("key release " + key) != 0) return false;
    return true;
  }
  // Takes screenshots until one matches the expected picture (the blinking caret and anti-aliasing may differ in a
  // few pixels); false, with that screen kept as "<name>-differing.png", when the time is up.
  bool screenShows(const std::string& name) {
    hs_test::RgbImage expected;
    bool known = hs_test::readPng(std::string(EXPECTED_DIR) + "/" + name + ".png", expected);
    const int allowed = expected.width * expected.height / 4000;
    return screenUntil(root + "/shot.png", root + "/" + name + "-differing.png", [&](const hs_test::RgbImage& shot) {
      return known && hs_test::countDifferingPixels(shot, expected, 24) <= allowed;
    });
  }
  // Packs the test widget and starts the host with it; null when it does not start.
  HANDLE startEntry() {
    if (!packWidget(root + "/p", "entry.widget", {},
                    "-j '" + std::string(ENTRY_SOURCE) + "/main.xml' '" + ENTRY_SOURCE + "/page.xml' '" + ENTRY_SOURCE +
                        "/main.js' '" + ENTRY_SOURCE + "/widget.manifest'"))
      return nullptr;
    HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/entry.widget");
    if (host && !printed("entry started, 30 lines")) ADD_FAILURE() << hs_test::readFile(out);
    return host;
  }
};

TEST_F(EntryOnTheScreen, NoteAreaScrollsWithItsCaretAndTheSearchFieldSubmitsAndTakesText) {
  HANDLE host = startEntry();
  ASSERT_NE(host, nullptr);

  // The caret at the end: the last lines show and the bar's thumb is at the bottom of its track.
  EXPECT_TRUE(screenShows("end")) << "the screen is in " << root;
  // Twelve lines up: the caret passed the top of the view, which scrolled with it; the thumb moved up.
  ASSERT_TRUE(tap("up", 12));
  EXPECT_TRUE(screenShows("up12")) << "the screen is in " << root;
  // Eight lines down: the caret passed the bottom of the view again; text and thumb moved down.
  ASSERT_TRUE(tap("down", 8));
  EXPECT_TRUE(screenShows("down8")) << "the screen is in " << root;

  // The submit button stands at the field's right end (x 433-460, y 400-450).
  ASSERT_EQ(hs_test::ctl("touch tap 448 425"), 0);
  EXPECT_TRUE(printed("onSubmit query")) << hs_test::readFile(out);

  // A tap on the text opens the native dialog; the typed text comes back with the left soft key.
  ASSERT_EQ(hs_test::ctl("touch tap 150 425"), 0);
  ASSERT_TRUE(hs_test::waitFor([] {
    std::string screen;
    return hs_test::ctl("screen", &screen) == 0 && screen.find("input panel shown") != std::string::npos;
  }, 20000));
  ASSERT_EQ(hs_test::ctl("type 'find me'"), 0);
  ASSERT_EQ(hs_test::ctl("key tap soft1"), 0);
  EXPECT_TRUE(printed("onTextChanged query [find me]")) << hs_test::readFile(out);

  ASSERT_TRUE(tap("end", 1));
  EXPECT_TRUE(printed("entry stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

// The dialog on the screen: a tap on the search field shows "문자 입력" over the page with its input panel, the
// Korean text typed into it shows there, and the left soft key puts it back into the field.
TEST_F(EntryOnTheScreen, TheSearchFieldsDialogShowsTheTypedKoreanTextAndHandsItBack) {
  HANDLE host = startEntry();
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(hs_test::ctl("touch tap 150 425"), 0);
  ASSERT_TRUE(screenShows("dialog")) << "the screen is in " << root;
  ASSERT_EQ(hs_test::ctl("type '한글 입력'"), 0);
  EXPECT_TRUE(screenShows("dialog_typed")) << "the screen is in " << root;
  ASSERT_EQ(hs_test::ctl("key tap soft1"), 0);
  // The widget prints its texts in the handset's code page: "한글 입력" in CP949.
  EXPECT_TRUE(printed("onTextChanged query [\xC7\xD1\xB1\xDB \xC0\xD4\xB7\xC2]")) << hs_test::readFile(out);
  EXPECT_TRUE(screenShows("field_typed")) << "the screen is in " << root;

  ASSERT_TRUE(tap("end", 1));
  EXPECT_TRUE(printed("entry stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
