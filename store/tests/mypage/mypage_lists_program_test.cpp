// My page's lists on the handset: the header's my-page key opens the purchase list (kind 10 on the alternate path,
// the period "1개월" and page 1), the page keys wrap at either end, the purchase tab chosen while shown sends
// nothing; the wish tab asks for kind 11, and a row's delete key asks first and deletes with kind 12.
#include "mypage_fixture.h"

namespace store_mypage_test {
namespace {

TEST_F(StoreMyPageTest, PurchaseListPagesWrap) {
  openMyPage();
  if (HasFatalFailure()) return;
  Request first = lastOf(10);
  EXPECT_EQ(first.number("period"), 2) << first.line;
  EXPECT_EQ(first.number("page"), 1) << first.line;
  EXPECT_EQ(first.number("size"), 10) << first.line;
  EXPECT_EQ(first.file(), store_home_test::kAlternatePath) << first.line;
  EXPECT_TRUE(screenShows("purchase_page1"));

  ASSERT_TRUE(touchFor(kNextPageX, kPurchasePageKeysY, 10)) << describe(requests());
  EXPECT_EQ(lastOf(10).number("page"), 2);
  EXPECT_TRUE(screenShows("purchase_page2"));
  ASSERT_TRUE(touchFor(kNextPageX, kPurchasePageKeysY, 10)) << describe(requests());
  EXPECT_EQ(lastOf(10).number("page"), 1) << "next on the last page goes to the first";
  ASSERT_TRUE(touchFor(kPreviousPageX, kPurchasePageKeysY, 10)) << describe(requests());
  EXPECT_EQ(lastOf(10).number("page"), 2) << "previous on the first page goes to the last";

  // The purchase tab while it is shown asks for nothing.
  size_t before = requests().size();
  ASSERT_TRUE(touch(kMyPageTabX[0], kMyPageTabY));
  EXPECT_FALSE(waitForRequestSince(before, [](const Request& r) { return r.isPost(10); }, 1500));
}

// The wish list: kind 11, ten rows then one; deleting the only entry of page 2 asks for page 1, and deleting every
// entry of the list leaves the empty row.
TEST_F(StoreMyPageTest, WishDeletesStepBackAndEmpty) {
  openMyPage();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(touchFor(kMyPageTabX[1], kMyPageTabY, 11)) << describe(requests());
  EXPECT_EQ(lastOf(11).number("page"), 1);
  EXPECT_TRUE(screenShows("wish_page1"));
  ASSERT_TRUE(touchFor(kNextPageX, kWishPageKeysY, 11)) << describe(requests());
  EXPECT_EQ(lastOf(11).number("page"), 2);
  ASSERT_TRUE(screenSettles());
  // The delete key of the only row asks first, naming the product.
  ASSERT_TRUE(touch(kDeleteX, kWishRowsTop + kDeleteY));
  EXPECT_TRUE(screenShows("wish_delete_question"));
  ASSERT_TRUE(touchFor(kPopupYesX, kPopupButtonsY, 12)) << describe(requests());
  Request deletion = lastOf(12);
  EXPECT_EQ(deletion.fields["product_id"], "0000600011") << deletion.line;
  EXPECT_EQ(deletion.fields["order_id"], "W0000000000000000011") << deletion.line;
  size_t before = requests().size();
  ASSERT_TRUE(waitForRequestSince(before - 1, [](const Request& r) { return r.isPost(11); })) << describe(requests());
  EXPECT_EQ(lastOf(11).number("page"), 1) << "the emptied last page steps back";
}

// Deleting the only entry of the list asks for page 1 (page 0 sent as 1) and shows the empty row.
TEST_F(StoreMyPageTest, DeletingTheLastEntryShowsTheEmptyRow) {
  changeCatalogue("\"wishes\": [{\"entry\": \"W0000000000000000001\", \"product\": \"0000600001\"}]");
  openMyPage();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(touchFor(kMyPageTabX[1], kMyPageTabY, 11)) << describe(requests());
  ASSERT_TRUE(screenSettles());
  ASSERT_TRUE(touch(kDeleteX, kWishRowsTop + kDeleteY));
  ASSERT_TRUE(screenSettles());
  ASSERT_TRUE(touchFor(kPopupYesX, kPopupButtonsY, 12)) << describe(requests());
  size_t before = requests().size();
  ASSERT_TRUE(waitForRequestSince(before - 1, [](const Request& r) { return r.isPost(11); })) << describe(requests());
  EXPECT_EQ(lastOf(11).number("page"), 1);
  EXPECT_TRUE(screenShows("wish_empty"));
}

// The period: "6개월" sends 4 and "12개월 이전" sends 7 with the period search; an update key opens the update
// screen on the product of its row (its detail asked for).
TEST_F(StoreMyPageTest, PeriodDigitsAndUpdateKey) {
  openMyPage();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(screenSettles());
  struct Step {
    int index;
    long digit;
  };
  for (Step step : {Step{4, 4}, Step{6, 7}}) {
    ASSERT_TRUE(touch(kPeriodX, kPeriodY));
    if (step.index == 4) EXPECT_TRUE(screenShows("period_open"));  // the seven periods, "1개월" chosen
    ASSERT_TRUE(touch(kPeriodX, kPeriodItemsTop + kPeriodItemHeight * step.index + kPeriodItemHeight / 2));
    ASSERT_TRUE(screenSettles());
    ASSERT_TRUE(touchFor(kPeriodSearchX, kPeriodY, 10)) << describe(requests());
    EXPECT_EQ(lastOf(10).number("period"), step.digit) << lastOf(10).line;
    EXPECT_EQ(lastOf(10).number("page"), 1);
  }
  ASSERT_TRUE(screenSettles());
  size_t before = requests().size();
  ASSERT_TRUE(touch(kUpdateX, kPurchaseRowsTop + kUpdateY));
  EXPECT_TRUE(waitForRequestSince(before, [](const Request& r) { return isDetailOf(r, kUpdateSmall); }))
      << describe(requests());
}

}  // namespace
}  // namespace store_mypage_test
