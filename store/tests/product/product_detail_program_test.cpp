// The product screen as the user meets it: a home row opens it on the product of the row (the detail request, the
// screen with its title, provider and date, stars, size, price and buy buttons), the reviews tab shows five rows
// of six reviews and the button that opens all reviews, the screenshots tab fetches the list and its four images
// and lays them out two by two, and previous and next wrap around a list of two.
#include <string>
#include <vector>

#include "product_fixture.h"

namespace store_product_test {
namespace {

// Where the product screen's parts stand on the handset's screen: the content below the search bar, the menu and
// the heading line, the tab strip below the product's summary, the neighbour keys below a short panel.
constexpr int kContentTop = kTop + 150 + 56;
constexpr int kTabY = kContentTop + 252 + 27;
constexpr int kInfoTabX = 80, kReviewTabX = 240, kShotTabX = 400;

class ProductDetailProgram : public StoreProductTest {
 protected:
  bool isGet(const Request& r, const std::string& prefix) const {
    return r.method == "GET" && r.file().compare(0, prefix.size(), prefix) == 0;
  }
  // Scrolls the content pane by dragging upwards `pixels`, slowly enough that it does not fling.
  static bool scrollUp(int pixels) { return drag(240, kContentTop + 400, 240, kContentTop + 400 - pixels, 800); }
};

TEST_F(ProductDetailProgram, HomeRowOpensTheProductWithItsTabs) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromHome(0, kReviewed)) << describe(requests());
  EXPECT_TRUE(screenShows("product_detail")) << describe(requests());

  // Reviews: six reviews announced, five rows and the all-reviews button.
  size_t before = requests().size();
  ASSERT_TRUE(touch(kReviewTabX, kTabY));
  EXPECT_TRUE(screenShows("product_reviews"));
  EXPECT_EQ(requestsSince(before).size(), 0u) << describe(requestsSince(before));

  // Screenshots: kind 30, then the four images, two by two.
  before = requests().size();
  ASSERT_TRUE(touch(kShotTabX, kTabY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(30); })) << describe(requests());
  std::vector<Request> log = waitForRequests([&](const std::vector<Request>& l) {
    int n = 0;
    for (size_t i = before; i < l.size(); ++i) n += isGet(l[i], "/img/s");
    return n == 4;
  });
  int shots = 0;
  for (size_t i = before; i < log.size(); ++i) shots += isGet(log[i], "/img/s");
  EXPECT_EQ(shots, 4) << describe(log);
  EXPECT_TRUE(screenShows("product_screenshots"));
}

TEST_F(ProductDetailProgram, AllReviewsOpenTheReviewList) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromHome(0, kReviewed)) << describe(requests());
  ASSERT_TRUE(touch(kReviewTabX, kTabY));
  // The button below the five rows of 148 pixels: in view once the content is scrolled up.
  ASSERT_TRUE(scrollUp(400));
  size_t before = requests().size();
  const int buttonY = kContentTop + 252 + 54 + 5 * 148 + 20 + 32 - 400;
  ASSERT_TRUE(touch(240, buttonY));
  EXPECT_TRUE(waitForRequestSince(before, [](const Request& r) {
    return r.isPost(7) && r.fields.count("product_id") && r.fields.at("product_id") == kReviewed;
  })) << describe(requestsSince(before));
}

TEST_F(ProductDetailProgram, StepsWrapAroundAListOfTwo) {
  startHome();
  if (HasFatalFailure()) return;
  chooseHomeTab(1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromHome(0, kPair[0])) << describe(requests());
  // Previous and next stand below the information panel: scrolled into view.
  ASSERT_TRUE(scrollUp(600));
  const int stepY = kContentTop + 736 + 56 - 600;
  for (const auto& step : {std::pair<int, const char*>{360, kPair[1]}, {360, kPair[0]}, {120, kPair[1]}}) {
    size_t before = requests().size();
    ASSERT_TRUE(touch(step.first, stepY));
    ASSERT_TRUE(waitForRequestSince(before, [&](const Request& r) { return isDetailOf(r, step.second); }))
        << step.second << "\n" << describe(requestsSince(before));
    ASSERT_TRUE(scrollUp(600));
  }
}

}  // namespace
}  // namespace store_product_test
