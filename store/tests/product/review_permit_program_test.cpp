// The review list and the handset-not-supported notice on the handset's screen: the store's program with its
// first screen replaced (product_pages_peer.cpp) opens them above a stand-in of the product screen, against the
// loopback store server, and they are compared with their expected pictures; the review list's page buttons are
// touched as a user touches them.
#include <string>
#include <vector>

#include "product_fixture.h"
#include "shop_reviews.h"

namespace store_product_test {
namespace {

// "퍼즐 랜드" in the handset's code page, as hexadecimal digits, and its 23 reviews ("재미있어요 N" by userNN).
constexpr const char* kTitleHex = "C6DBC1F120B7A3B5E5";
constexpr const char* kManyReviews = "R000000023";
constexpr int kReviewCount = 23;

// The review list's page buttons on the screen.
constexpr int kPreviousX = 130, kNextX = 350, kPageButtonY = kTop + 84 + 506 + 40;
// The notice's confirm button on the screen.
constexpr int kConfirmY = kTop + 104 + 470 + 32;

class ReviewPermitScreens : public StoreProductTest {
 protected:
  void SetUp() override {
    StoreProductTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(PAGES_PEER, kPeerPath));
  }

  // The peer started with the words after the store's own.
  void startPeer(const std::string& words) {
    EXPECT_NE(programs_.start(kPeerProgram, store_home_test::wide("VARN_NORMAL_ m100s00301 " + words)), nullptr)
        << words;
  }
  // The review pages asked for so far.
  std::vector<long> reviewPages() const {
    std::vector<long> pages;
    for (const Request& r : requests())
      if (r.isPost(7)) pages.push_back(r.number("page"));
    return pages;
  }
  // Waits until `n` review pages have been asked for; the pages asked for then.
  std::vector<long> waitForReviewPages(size_t n) const {
    std::vector<long> pages;
    hs_test::waitFor([&] { return (pages = reviewPages()).size() >= n; }, kSlowMs);
    return pages;
  }

  // Waits until the screen shows (or no longer shows) the colour at the point.
  bool waitForColourAt(int x, int y, uint32_t colour, bool shown) const {
    hs_test::RgbImage shot;
    return hs_test::waitFor(
        [&] { return screenshot(shot) && hs_test::closeColours(hs_test::pixelAt(shot, x, y), colour, 12) == shown; },
        kSlowMs);
  }

  static constexpr const char* kPeerPath = "\\VARN\\app\\m100s00301\\pagespeer.exe";
  static constexpr const char16_t kPeerProgram[] = u"\\VARN\\app\\m100s00301\\pagespeer.exe";
};

// The product's three pages of reviews: the first page asked for at the opening, previous on it asks for the last
// page, which shows its three reviews as the picture has them, and next on the last page asks for the first again.
TEST_F(ReviewPermitScreens, ReviewPagesWrapOnTheScreen) {
  changeCatalogue("\"products\": [" + store_test::productWithReviews(kManyReviews, store_test::kPuzzleJson, kReviewCount) + "]");
  if (HasFatalFailure()) return;
  startPeer(std::string("reviews ") + kManyReviews + " " + kTitleHex);
  ASSERT_EQ(waitForReviewPages(1), (std::vector<long>{1})) << describe(requests());
  EXPECT_TRUE(screenShows("review_list_first_page"));

  ASSERT_TRUE(touch(kPreviousX, kPageButtonY));
  ASSERT_EQ(waitForReviewPages(2), (std::vector<long>{1, 3})) << describe(requests());
  EXPECT_TRUE(screenShows("review_list_last_page"));

  ASSERT_TRUE(touch(kNextX, kPageButtonY));
  ASSERT_EQ(waitForReviewPages(3), (std::vector<long>{1, 3, 1})) << describe(requests());
  EXPECT_TRUE(screenShows("review_list_first_page"));
}

// The notice names the product and shows the handset's number with its dashes, the operator and the model; its
// confirm button, touched, closes it with the product screen below (the bottom screen shows, without the button).
TEST_F(ReviewPermitScreens, PermitNoticeOnTheScreen) {
  startPeer(std::string("permit ") + kTitleHex);
  // The notice's confirm button is up.
  ASSERT_TRUE(waitForColourAt(160, kConfirmY, 0x34465E, true));
  EXPECT_TRUE(screenShows("permit_notice"));
  ASSERT_TRUE(touch(240, kConfirmY));
  EXPECT_TRUE(waitForColourAt(160, kConfirmY, 0x34465E, false));
}

}  // namespace
}  // namespace store_product_test
