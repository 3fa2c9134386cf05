// The widget host with the test widget "values" (widgethost/tests/widgets/values, zipped here with its ImageMagick
// picture) on a fresh handset: the slider in the skin's look and the progress bar filled with the widget's picture
// show as the expected picture, and a swipe along the slider reaches "onValueChanged" with rising values, which
// the progress bar follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class ValuesOnTheScreen : public WidgetHostTest {
 protected:
  // The values of the "onValueChanged" lines printed so far.
  std::vector<int> changes() {
    std::vector<int> values;
    std::string text = hs_test::readFile(out);
    const std::string mark = "onValueChanged ";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      values.push_back(std::stoi(text.substr(at + mark.size())));
    }
    return values;
  }
};

TEST_F(ValuesOnTheScreen, SliderSwipeRaisesRisingValues) {
  ASSERT_TRUE(packTestWidget(root, VALUES_SOURCE, VALUES_IMAGES, "values.widget"));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/values.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("values started 0 30")) << hs_test::readFile(out);

  // The slider at its minimum, the thumb at its left end; the bar a third filled with the widget's picture.
  EXPECT_TRUE(screenShows(EXPECTED_DIR, "start")) << "the screen is in " << root;

  // Along the slider (x 40-440 at y 200-260) from the thumb to the right end, in steps shorter than the thumb so
  // that the finger stays on it: the value rises with the thumb and reaches the maximum at the end.
  ASSERT_EQ(hs_test::ctl("touch swipe 48 230 436 230 1500 97"), 0);
  ASSERT_TRUE(printed("onValueChanged 100 100")) << hs_test::readFile(out);
  std::vector<int> values = changes();
  EXPECT_GE(values.size(), 3u) << hs_test::readFile(out);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]) << hs_test::readFile(out);
  EXPECT_TRUE(screenShows(EXPECTED_DIR, "full")) << "the screen is in " << root;

  // The End key's release closes the widget and the program.
  ASSERT_TRUE(hs_test::ctl("key press end") == 0 && hs_test::ctl("key release end") == 0);
  EXPECT_TRUE(printed("values stopped"));
  EXPECT_EQ(WaitForSingleObject(host, 10000), WAIT_OBJECT_0);
}

}  // namespace
