// The sub-category screen and the category product list through the real programs: from the FUN menu's ranking
// screen to its three sub-categories, into the category of 47 products (5 pages of 10), the pages stepped both
// ways around, the second sort order with its first-place badge, and back to the sub-categories without a request;
// the product screen opened from the list's last row steps on into the next page.
#include <string>
#include <vector>

#include "catalogue_fixture.h"

namespace store_catalogue_test {
namespace {

std::string thumbnail(int n) { return "/img/p" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".png"; }

TEST_F(StoreCatalogueTest, SubCategoriesAndTheirPages) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openSubCategories(1)) << describe(requests());
  EXPECT_EQ(lastOfKind(4).number("dp"), 3);
  // Three categories with their counts, the title of the FUN menu.
  EXPECT_TRUE(screenMatches("genre_main"));

  // The first category: page 1 in order 1, ten to a page; the indicator reads "1 /5 (총 47 건)". (The thumbnails
  // of the first ten products come from the image cache, filled by the home screen.)
  ASSERT_TRUE(pageRequested(240, kGenreRowsTop + kGenreRowHeight / 2)) << describe(requests());
  Request page = lastOfKind(5);
  EXPECT_EQ(page.fields["code"], kPagedCategory);
  EXPECT_EQ(page.number("dp"), 3);
  EXPECT_EQ(page.number("order"), 1);
  EXPECT_EQ(page.number("page"), 1);
  EXPECT_EQ(page.number("size"), 10);
  EXPECT_TRUE(screenMatches("genre_list_page1"));

  // Previous on page 1 asks for the last page (seven products), next on it for page 1 again.
  ASSERT_TRUE(pageRequested(kPreviousX, kPagingY, thumbnail(47))) << describe(requests());
  EXPECT_EQ(lastOfKind(5).number("page"), 5);
  EXPECT_TRUE(screenMatches("genre_list_page5"));
  ASSERT_TRUE(pageRequested(kNextX, kPagingY)) << describe(requests());
  EXPECT_EQ(lastOfKind(5).number("page"), 1);

  // The second order asks for its page 1 and shows the badge on row 0.
  ASSERT_TRUE(pageRequested(kSortX[1], kSortY)) << describe(requests());
  EXPECT_EQ(lastOfKind(5).number("order"), 2);
  EXPECT_EQ(lastOfKind(5).number("page"), 1);
  EXPECT_TRUE(screenMatches("genre_list_order2"));

  // Back: the sub-categories as they were, nothing asked.
  size_t before = requests().size();
  ASSERT_TRUE(touch(kBackX, kBackY));
  EXPECT_TRUE(screenMatches("genre_main"));
  for (const Request& r : requestsSince(before)) EXPECT_NE(r.method, "POST") << r.line;
}

// A page the transport fails: the network popup over the indicator's zeros; its second button shows the empty-list
// row, its first asks again.
TEST_F(StoreCatalogueTest, CategoryPageNetworkFailure) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openSubCategories(1)) << describe(requests());
  ASSERT_TRUE(screenMatches("genre_main"));
  answerKindWith(5, 500);
  ASSERT_TRUE(pageRequested(240, kGenreRowsTop + kGenreRowHeight / 2)) << describe(requests());
  EXPECT_TRUE(screenMatches("genre_list_network_popup"));
  ASSERT_TRUE(touch(kPopupButtonX[1], kPopupButtonY));
  EXPECT_TRUE(screenMatches("genre_list_gave_up"));

  // The second order fails too; the server mended, the popup's first button asks again and the page shows.
  ASSERT_TRUE(pageRequested(kSortX[1], kSortY)) << describe(requests());
  EXPECT_TRUE(screenMatches("genre_list_network_popup_order2"));
  answerKindWith(5, 0);
  ASSERT_TRUE(pageRequested(kPopupButtonX[0], kPopupButtonY)) << describe(requests());
  EXPECT_EQ(lastOfKind(5).number("order"), 2);
  EXPECT_TRUE(screenMatches("genre_list_order2"));
}

// The tenth row of page 3 opens the product screen on product 30; its next key asks for page 4 of the same list
// (kind 5) and shows page 4's first product (its detail request, kind 6).
TEST_F(StoreCatalogueTest, NextOnTheLastRowOfAPageStepsIntoTheNextPage) {
  // The content pane (466 high below the window's 150) scrolled to its end puts the tenth row (74 + 9 * 106 into
  // the pane's content of 74 + 1060) at its bottom; the product screen's next key ends its content.
  constexpr int kLastRowY = kTop + 150 + 466 - kGenreRowHeight / 2 - 10;
  constexpr int kProductContentTop = kTop + 150 + 56, kProductContentBottom = kTop + 150 + 520;
  constexpr int kStepNextX = 360;
  auto scrollToEnd = [&](int top, int bottom) {
    for (int i = 0; i < 4; ++i)
      if (!drag(240, bottom - 40, 240, top + 40, 800) || !screenSettles()) return false;
    return true;
  };
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openSubCategories(1)) << describe(requests());
  ASSERT_TRUE(pageRequested(240, kGenreRowsTop + kGenreRowHeight / 2)) << describe(requests());
  for (int page = 2; page <= 3; ++page) {
    ASSERT_TRUE(pageRequested(kNextX, kPagingY)) << describe(requests());
    ASSERT_EQ(lastOfKind(5).number("page"), page);
  }
  ASSERT_TRUE(screenSettles());
  ASSERT_TRUE(scrollToEnd(kTop + 150, kTop + 150 + 466));
  size_t before = requests().size();
  ASSERT_TRUE(touch(240, kLastRowY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return isDetailOf(r, productId(29)); }))
      << describe(requestsSince(before));
  ASSERT_TRUE(screenSettles());

  // Next (the content scrolled to its end, until the key is taken): page 4 of the same category and order, then
  // its first product.
  bool stepped = hs_test::waitFor(
      [&] {
        before = requests().size();
        return scrollToEnd(kProductContentTop, kProductContentBottom) &&
               touch(kStepNextX, kProductContentBottom - 56) &&
               waitForRequestSince(before, [](const Request& r) { return isDetailOf(r, productId(30)); }, 10000);
      },
      kSlowMs);
  ASSERT_TRUE(stepped) << describe(requests());
  std::vector<Request> since = requestsSince(before);
  Request page;
  for (const Request& r : since)
    if (r.isPost(5)) page = r;
  ASSERT_TRUE(page.isPost(5)) << describe(since);
  EXPECT_EQ(page.fields["code"], kPagedCategory);
  EXPECT_EQ(page.number("page"), 4);
  EXPECT_EQ(page.number("order"), 1);
  EXPECT_EQ(page.number("size"), 10);
  // The page's request comes before the product's.
  bool pageFirst = false;
  for (const Request& r : since) {
    if (r.isPost(5)) pageFirst = true;
    if (isDetailOf(r, productId(30))) break;
  }
  EXPECT_TRUE(pageFirst) << describe(since);
}

}  // namespace
}  // namespace store_catalogue_test
