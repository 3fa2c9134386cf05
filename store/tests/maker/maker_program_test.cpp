// The handset maker's section through the real programs, on one road: the header's search button on the maker's
// model opens the section's main screen (menu, then banners and categories of the first menu entry), its banner
// arrows wrap around at both ends; a category opens its product list, whose next page, category box and rows are
// used in turn, the last opening the product screen under the section's heading; going back shows both screens
// as they were without asking again, and the banner shown opens its product.
#include <string>
#include <vector>

#include "maker_fixture.h"

namespace store_maker_test {
namespace {

TEST_F(StoreMakerTest, SectionBannersCategoriesAndPages) {
  startOnMakersModel();
  if (HasFatalFailure()) return;

  // The section: the menu (kind 27), then the first entry's banners and categories (kind 28), and the banners'
  // pictures.
  size_t before = requests().size();
  ASSERT_TRUE(touchFor(kSearchButtonX, kSearchButtonY, 28)) << describe(requests());
  std::vector<Request> since = requestsSince(before);
  ASSERT_GE(since.size(), 2u);
  EXPECT_TRUE(since[since.size() - 2].isPost(27)) << describe(since);
  EXPECT_EQ(lastOfKind(28).fields["menu"], kMenuCode);
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isGetOf("/img/mb5.png"); }))
      << describe(requests());
  // Banner 1, the four categories "name (count)" with the icons of DP numbers 1 and 3; DP 2 has none, nor DP 12,
  // which is outside the icon table.
  EXPECT_TRUE(screenMatches("mall_main"));

  // Previous on the first banner shows the fifth (x 1920); next on the fifth the first again (x 0).
  ASSERT_TRUE(touch(kPreviousBannerX, kArrowY));
  EXPECT_TRUE(screenMatches("mall_main_banner5"));
  ASSERT_TRUE(touch(kNextBannerX, kArrowY));
  EXPECT_TRUE(screenMatches("mall_main"));
  // Next steps one banner on.
  ASSERT_TRUE(touch(kNextBannerX, kArrowY));
  EXPECT_TRUE(screenMatches("mall_main_banner2"));

  // The second category (DP03, 12 products): page 1 of 2 in order 1, with the section's DP code and the menu code.
  ASSERT_TRUE(touchFor(240, kCategoryRowsTop + kCategoryRowHeight + kCategoryRowHeight / 2, 29))
      << describe(requests());
  Request page = lastOfKind(29);
  EXPECT_EQ(page.number("section_dp"), 3);
  EXPECT_EQ(page.fields["display_code"], "");
  EXPECT_EQ(page.fields["menu"], kMenuCode);
  EXPECT_EQ(page.number("order"), 1);
  EXPECT_EQ(page.number("page"), 1);
  EXPECT_EQ(page.number("size"), 10);
  EXPECT_TRUE(screenMatches("mall_list_dp3"));

  // Its page 2; then the first category in the box (its items of 30 pixels below it): page 1 of it, whose
  // thumbnails the home screen's list has put into the image cache already.
  ASSERT_TRUE(touchFor(kNextPageX, kPagingY, 29)) << describe(requests());
  EXPECT_EQ(lastOfKind(29).number("page"), 2);
  EXPECT_TRUE(screenMatches("mall_list_dp3_page2"));
  ASSERT_TRUE(touch(kCategoryBoxX, kCategoryBoxY));
  EXPECT_TRUE(screenMatches("mall_list_box_open"));
  ASSERT_TRUE(touchFor(kCategoryBoxX, kCategoryBoxY + 26 + 15, 29)) << describe(requests());
  page = lastOfKind(29);
  EXPECT_EQ(page.number("section_dp"), 1);
  EXPECT_EQ(page.number("page"), 1);
  EXPECT_EQ(page.fields["menu"], kMenuCode);
  EXPECT_TRUE(screenMatches("mall_list_dp1"));

  // The third row: the product screen under "삼성 Apps > 게임".
  before = requests().size();
  ASSERT_TRUE(touch(240, kListRowsTop + 2 * kListRowHeight + kListRowHeight / 2));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return isDetailOf(r, productId(2)); }))
      << describe(requests());
  EXPECT_TRUE(screenMatches("mall_product"));

  // Back to the list, whose page is kept, and the header's search button back from it to the main screen, whose
  // banners and categories are kept: nothing asked but the header's count.
  before = requests().size();
  ASSERT_TRUE(touch(kBackX, kBackY));
  EXPECT_TRUE(screenMatches("mall_list_dp1"));
  ASSERT_TRUE(touch(kSearchButtonX, kSearchButtonY));
  EXPECT_TRUE(screenMatches("mall_main_banner2"));
  for (const Request& r : requestsSince(before)) EXPECT_TRUE(r.method != "POST" || r.isPost(31)) << r.line;

  // The banner shown (the second) opens its product under "MALL > 배너".
  before = requests().size();
  ASSERT_TRUE(touch(240, kBannerY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return isDetailOf(r, productId(1)); }))
      << describe(requests());
  EXPECT_TRUE(screenMatches("mall_banner_product"));
}

}  // namespace
}  // namespace store_maker_test
