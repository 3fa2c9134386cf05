// The widget host with the test widget "gallery" (widgethost/tests/widgets/gallery, zipped here with its
// ImageMagick picture) on a fresh handset: the page of texts and pictures shows as the expected picture; keys
// and touches reach the rows' named handlers with the keys' names; a handler returning true stops focus
// traversal, one returning nothing lets it happen; the frame scrolls with keys and with a swipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class GalleryOnTheScreen : public WidgetHostTest {
 protected:
  // Presses and releases a key, and waits for the line its press prints.
  bool press(const std::string& key, const std::string& line) {
    return hs_test::ctl("key press " + key) == 0 && printed(line) && hs_test::ctl("key release " + key) == 0;
  }
  // The frame's scroll point, as key 9 prints it; -1 when it does not come.
  int scrollPoint() {
    std::string before = hs_test::readFile(out);
    if (hs_test::ctl("key press 9") != 0 || hs_test::ctl("key release 9") != 0) return -1;
    int point = -1;
    hs_test::waitFor([&] {
      std::string now = hs_test::readFile(out);
      size_t at = now.find("scroll ", before.size());
      if (at == std::string::npos || now.find('\n', at) == std::string::npos) return false;
      point = std::stoi(now.substr(at + 7));
      return true;
    }, 20000);
    return point;
  }
  bool screenUntil(const std::function<bool(const hs_test::RgbImage&)>& ok) {
    return ::screenUntil(root + "/shot.png", root + "/differing.png", ok);
  }
};

TEST_F(GalleryOnTheScreen, PageKeysTouchesAndScrolling) {
  ASSERT_TRUE(packTestWidget(root, GALLERY_SOURCE, GALLERY_IMAGES, "gallery.widget"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/gallery.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("gallery started, title sized")) << hs_test::readFile(out);
  ASSERT_TRUE(printed("focus row0 true")) << hs_test::readFile(out);

  // The page as a person sees it: the title, the first ten rows, the first one focused.
  hs_test::RgbImage expected;
  ASSERT_TRUE(hs_test::readPng(std::string(EXPECTED_DIR) + "/page.png", expected));
  const int allowed = expected.width * expected.height / 4000;
  int differing = 0;
  EXPECT_TRUE(screenUntil([&](const hs_test::RgbImage& s) {
    differing = hs_test::countDifferingPixels(s, expected, 24);
    return differing <= allowed;
  })) << differing << " pixels differ; the screen is in " << root << "/differing.png";

  // Keys reach the focused row's handler by name (the handset's keys that the platform hands on).
  const std::pair<const char*, const char*> keys[] = {
      {"select", "key row0 PRESS SELECT"}, {"4", "key row0 PRESS 4"}, {"clear", "key row0 PRESS CLEAR"},
      {"0", "key row0 PRESS 0"},           {"soft1", "key row0 PRESS SOFT1"},
  };
  for (const auto& [key, line] : keys) EXPECT_TRUE(press(key, line)) << key;
  EXPECT_TRUE(printed("key row0 RELEASE 4"));
  // SELECT not kept by the handler is the row's action.
  EXPECT_TRUE(printed("click row0"));

  // Kept keys move no focus; let go, DOWN moves it to the next row.
  EXPECT_TRUE(press("1", "key row0 PRESS 1"));
  EXPECT_TRUE(press("down", "key row0 PRESS DOWN"));
  EXPECT_TRUE(press("5", "key row0 PRESS 5"));
  EXPECT_TRUE(press("2", "key row0 PRESS 2"));
  EXPECT_TRUE(press("down", "focus row1 true"));
  EXPECT_TRUE(printed("focus row0 false"));
  EXPECT_TRUE(press("5", "key row1 PRESS 5"));
  EXPECT_EQ(scrollPoint(), 0);

  // DOWN moves the focus down the rows, and the frame scrolls to follow it.
  int keyed = 0;
  for (int presses = 0; presses < 20 && keyed == 0; ++presses) {
    ASSERT_EQ(hs_test::ctl("key press down"), 0);
    ASSERT_EQ(hs_test::ctl("key release down"), 0);
    keyed = scrollPoint();
  }
  EXPECT_GT(keyed, 0);
  EXPECT_TRUE(printed("focus row9 true"));

  // A touch on a row reaches its handler: the row under the point at the scroll point.
  ASSERT_EQ(hs_test::ctl("touch tap 240 140"), 0);
  EXPECT_TRUE(printed("touch row" + std::to_string((keyed + 30) / 60) + " DOWN")) << keyed;
  // A swipe up scrolls the frame further.
  ASSERT_EQ(hs_test::ctl("touch swipe 240 600 240 200 400 10"), 0);
  int swiped = keyed;
  EXPECT_TRUE(hs_test::waitFor([&] {
    swiped = scrollPoint();
    return swiped > keyed;
  }, 20000)) << keyed << " " << swiped;

  // The End key's release closes the widget and the program.
  ASSERT_EQ(hs_test::ctl("key press end"), 0);
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  EXPECT_TRUE(printed("gallery stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
