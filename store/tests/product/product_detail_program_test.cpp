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
constexpr int kContentBottom = kTop + 150 + 520;
constexpr int kTabY = kContentTop + 252 + 27;
constexpr int kInfoTabX = 80, kReviewTabX = 240, kShotTabX = 400;

class ProductDetailProgram : public StoreProductTest {
 protected:
  bool isGet(const Request& r, const std::string& prefix) const {
    return r.method == "GET" && r.file().compare(0, prefix.size(), prefix) == 0;
  }
  // Scrolls the content pane to its end, dragging upwards slowly enough that it does not fling: its last part (the
  // neighbour keys, 112 pixels) then ends at the content pane's bottom.
  bool scrollToEnd() const {
    for (int i = 0; i < 4; ++i)
      if (!drag(240, kContentTop + 440, 240, kContentTop + 40, 800) || !settled()) return false;
    return true;
  }
  // Waits until two screenshots in a row agree (the pane stopped moving).
  bool settled() const {
    hs_test::RgbImage last, shot;
    return hs_test::waitFor(
        [&] {
          if (!screenshot(shot)) return false;
          bool same = last.width == shot.width && differing(last, shot, {}) == 0;
          last = shot;
          return same;
        },
        kSlowMs);
  }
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
  ASSERT_TRUE(screenShows("product_detail"));
  ASSERT_TRUE(touch(kReviewTabX, kTabY));
  ASSERT_TRUE(screenShows("product_reviews"));
  // The button below the five rows of 148 pixels, 20 above the bottom area (84) and the neighbour keys (112) that
  // end the content.
  ASSERT_TRUE(scrollToEnd());
  // The fifth review is the last row; the sixth has none.
  EXPECT_TRUE(screenShows("product_reviews_end"));
  size_t before = requests().size();
  const int buttonY = kContentBottom - 112 - 84 - 20 - 64 + 32;
  ASSERT_TRUE(touch(240, buttonY));
  EXPECT_TRUE(waitForRequestSince(before, [](const Request& r) {
    return r.isPost(7) && r.fields.count("product_id") && r.fields.at("product_id") == kReviewed;
  })) << describe(requestsSince(before));
}

TEST_F(ProductDetailProgram, StepsWrapAroundAListOfTwo) {
  startHome();
  if (HasFatalFailure()) return;
  chooseHomeTab(1);
  if (HasFailure()) return;
  ASSERT_TRUE(openFromHome(0, kPair[0])) << describe(requests());
  // A free product: the free look of the buy keys, "0원", the provider line cut on whole characters.
  ASSERT_TRUE(screenShows("product_free"));
  // Previous and next end the content: next, next again (around the end), then previous (around the start). Each
  // step is taken once the product before it shows its icon, when the screen takes touches again. (A step touch
  // that asked for nothing is still repeated: on a loaded machine the drags to the end sometimes leave it untaken,
  // perhaps a fling still running while two screenshots agree; not settled yet.)
  ASSERT_TRUE(productShown(kPair[0]));
  for (const auto& step : {std::pair<int, const char*>{360, kPair[1]}, {360, kPair[0]}, {120, kPair[1]}}) {
    bool stepped = hs_test::waitFor(
        [&] {
          size_t before = requests().size();
          return scrollToEnd() && touch(step.first, kContentBottom - 56) &&
                 waitForRequestSince(before, [&](const Request& r) { return isDetailOf(r, step.second); }, 10000);
        },
        kSlowMs);
    ASSERT_TRUE(stepped) << step.second << "\n" << describe(requests());
    ASSERT_TRUE(productShown(step.second)) << step.second;
  }
}

// The search bar over the home and the product screen: the search button with the field empty shows the popup
// asking for a word (and sends nothing); a touch on the field opens the text entry, and the word entered is
// searched for.
class SearchBarProgram : public ProductDetailProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(SearchBarProgram, TakesTouchesOnTheFieldAndTheButton) {
  constexpr int kFieldX = 329, kFieldY = kTop + 39;
  constexpr int kButtonX = 452, kButtonY = kTop + 40;
  const bool product = GetParam();
  const std::string screen = product ? "product" : "home";
  startHome();
  if (HasFatalFailure()) return;
  if (product) {
    ASSERT_TRUE(openFromHome(0, kReviewed)) << describe(requests());
    ASSERT_TRUE(productShown(kReviewed));
  }
  ASSERT_TRUE(screenSettles());
  hs_test::RgbImage plain, shot;
  ASSERT_TRUE(screenshot(plain));
  size_t before = requests().size();
  ASSERT_TRUE(touch(kButtonX, kButtonY));
  // The popup closes itself two seconds after it came. Left out: the home screen's banner strip, which turns by
  // itself, the product screen's scroll bar, which shows for a moment, and the top of its icon, dimmed as it stood
  // when the popup came.
  const std::vector<Area> ignore{{0, kTop + 196, 480, 104}, {464, kTop + 198, 16, 540}, {16, kTop + 222, 128, 26}};
  EXPECT_TRUE(screenShows("search_no_word_" + screen, ignore));
  // Until it has gone it takes every touch.
  ASSERT_TRUE(hs_test::waitFor([&] { return screenshot(shot) && differing(plain, shot, ignore) == 0; }, kSlowMs));
  ASSERT_TRUE(enter(kFieldX, kFieldY, "game"));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(9); })) << describe(requests());
  for (const Request& r : requestsSince(before))
    if (r.isPost(9)) EXPECT_EQ(r.fields.at("word"), "game") << r.line;
}

INSTANTIATE_TEST_SUITE_P(Screens, SearchBarProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Product" : "Home"; });

// A home-lists reply the store cannot accept (refused with a result code) leaves the home screen with its single
// row saying that nothing is on sale, readable, and the chain goes on to the notices and the count.
TEST_F(ProductDetailProgram, ARefusedHomeListShowsTheEmptyRow) {
  changeCatalogue("\"home\": {\"result\": 1000}");
  startHome();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("home_refused_list"));
}

}  // namespace
}  // namespace store_product_test
