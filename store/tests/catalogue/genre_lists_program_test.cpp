// The sub-category screen and the category product list through the real programs: from the FUN menu's ranking
// screen to its three sub-categories, into the category of 47 products (5 pages of 10), the pages stepped both
// ways around, the second sort order with its first-place badge, and back to the sub-categories without a request;
// the product screen opened from a row steps past the ends of its page into the neighbouring pages.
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

// The product screen opened from a row of the category product list, stepping past the ends of its page.
class ProductFromAPagedList : public StoreCatalogueTest {
 protected:
  // The content pane (466 high below the window's 150): its first row, and the tenth at its bottom once scrolled
  // to the end (74 + 9 * 106 into the pane's content of 74 + 1060).
  static constexpr int kPaneTop = kTop + 150, kPaneBottom = kTop + 150 + 466;
  static constexpr int kFirstRowY = kListRowsTop + kGenreRowHeight / 2;
  static constexpr int kLastRowY = kPaneBottom - kGenreRowHeight / 2 - 10;
  // The product screen's content, whose end holds the previous and next keys.
  static constexpr int kProductContentTop = kTop + 150 + 56, kProductContentBottom = kTop + 150 + 520;
  static constexpr int kStepPreviousX = 120, kStepNextX = 360;

  // Drags the pane between `top` and `bottom` upwards slowly (no fling) until it rests at its end.
  bool scrollToEnd(int top, int bottom) {
    for (int i = 0; i < 4; ++i)
      if (!drag(240, bottom - 40, 240, top + 40, 800) || !screenSettles()) return false;
    return true;
  }
  // The category product list on page `page`, each page shown (its last thumbnail fetched, the screen at rest)
  // before the next touch.
  void openPage(int page) {
    startHome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openSubCategories(1)) << describe(requests());
    // The sub-categories shown (the rows take touches from then on).
    ASSERT_TRUE(screenMatches("genre_main"));
    ASSERT_TRUE(pageRequested(240, kGenreRowsTop + kGenreRowHeight / 2)) << describe(requests());
    ASSERT_TRUE(screenMatches("genre_list_page1"));
    for (int p = 2; p <= page; ++p) {
      ASSERT_TRUE(pageRequested(kNextX, kPagingY, thumbnail(p * 10))) << describe(requests());
      ASSERT_EQ(lastOfKind(5).number("page"), p);
      ASSERT_TRUE(screenSettles());
    }
  }
  // Touches the list's row at `y` (the pane scrolled to its end first when `atEnd`) until the product screen asks
  // for `product`: on a loaded machine the list may still be taking its layout when the first touch comes.
  void openProduct(int y, const std::string& product, bool atEnd) {
    bool opened = hs_test::waitFor(
        [&] {
          size_t before = requests().size();
          return (!atEnd || scrollToEnd(kPaneTop, kPaneBottom)) && touch(240, y) &&
                 waitForRequestSince(before, [&](const Request& r) { return isDetailOf(r, product); }, 5000);
        },
        kSlowMs);
    ASSERT_TRUE(opened) << describe(requests());
    ASSERT_TRUE(screenSettles());
  }
  // The product screen's key at `x` (its content scrolled to the end, touched until taken) steps to `product`
  // through a request for `page` of the same category and order, which comes first.
  void stepsThroughPage(int x, const std::string& product, int page) {
    size_t before = 0;
    bool stepped = hs_test::waitFor(
        [&] {
          before = requests().size();
          return scrollToEnd(kProductContentTop, kProductContentBottom) && touch(x, kProductContentBottom - 56) &&
                 waitForRequestSince(before, [&](const Request& r) { return isDetailOf(r, product); }, 10000);
        },
        kSlowMs);
    ASSERT_TRUE(stepped) << describe(requests());
    std::vector<Request> since = requestsSince(before);
    Request asked;
    for (const Request& r : since) {
      if (isDetailOf(r, product)) break;
      if (r.isPost(5)) asked = r;
    }
    ASSERT_TRUE(asked.isPost(5)) << "no page request before the product's\n" << describe(since);
    EXPECT_EQ(asked.fields["code"], kPagedCategory);
    EXPECT_EQ(asked.number("dp"), 3);
    EXPECT_EQ(asked.number("order"), 1);
    EXPECT_EQ(asked.number("page"), page);
    EXPECT_EQ(asked.number("size"), 10);
  }
};

// The tenth row of page 3 (product 30): next asks for page 4 and shows its first product (product 31).
TEST_F(ProductFromAPagedList, NextOnTheLastRowStepsIntoTheNextPage) {
  openPage(3);
  if (HasFatalFailure()) return;
  openProduct(kLastRowY, productId(29), true);
  if (HasFatalFailure()) return;
  stepsThroughPage(kStepNextX, productId(30), 4);
}

// The first row of page 1: previous asks for the last page (page 5, seven products) and shows its last (47).
TEST_F(ProductFromAPagedList, PreviousOnTheFirstRowStepsToTheLastPage) {
  openPage(1);
  if (HasFatalFailure()) return;
  openProduct(kFirstRowY, productId(0), false);
  if (HasFatalFailure()) return;
  stepsThroughPage(kStepPreviousX, productId(kPagedCount - 1), 5);
}

}  // namespace
}  // namespace store_catalogue_test
