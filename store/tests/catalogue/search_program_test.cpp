// The search screens through the real programs: the common header's search button opens the search screen, a
// blank word is refused, " 게임 " in " FUN" opens the result screen with the word as typed, whose pages step both
// ways around, whose second sort order shows the first-place badge, whose rows open the product screen under
// "검색 > FUN", and a word over 20 bytes goes out empty and finds nothing.
#include <string>
#include <vector>

#include "catalogue_fixture.h"

namespace store_catalogue_test {
namespace {

// The common header's search and back buttons.
constexpr int kHeaderY = kTop + 670 + 39;
constexpr int kHeaderSearchX = 300;
// The search screen: the category box, its " FUN" item once open, and the field.
constexpr int kRequestBoxX = 240, kRequestBoxY = kTop + 150 + 90;
constexpr int kFunItemX = 240, kFunItemY = 394;
constexpr int kRequestFieldX = 240, kRequestFieldY = kTop + 150 + 180;
// The result screen: the sort buttons, the paging bar's buttons and the first row.
constexpr int kSortY = kTop + 150 + 34;
constexpr int kSortX[2] = {120, 360};
constexpr int kPagingY = kTop + 150 + 468 + 26;
constexpr int kPreviousX = 29, kNextX = 451;
constexpr int kFirstRowY = kTop + 150 + 68 + 53;
constexpr int kResultSearchX = 390, kResultSearchY = kTop + 75;
// The popups' buttons: the network popup's two, a message's one.
constexpr int kPopupButtonY = 472;
constexpr int kPopupFirstX = 160, kPopupSecondX = 320;
// Left out of the comparisons: the screen above a popup, which dims it as it stood when the popup came (its bars
// drawn or not yet), and the product screen's scroll bar, which shows for a moment.
const Area kAbovePopup{0, kTop, 480, 230};
const Area kScrollBar{464, kTop + 198, 16, 540};
// "검색 > FUN" stands on the product screen: its detail request is enough to know it opened.
constexpr const char* kLongWord = "abcdefghijklmnopqrstuvwxy";  // 25 bytes

class StoreSearchTest : public StoreCatalogueTest {
 protected:
  // The search screen from the home screen's header.
  void openSearch() {
    startHome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(screenSettles());
    ASSERT_TRUE(touch(kHeaderSearchX, kHeaderY));
  }
  // Whether a popup comes to be shown (or gone): the screen dimmed around it, at the left edge of the content.
  bool popupShown(bool shown) const {
    hs_test::RgbImage shot;
    return hs_test::waitFor(
        [&] { return screenshot(shot) && (hs_test::pixelAt(shot, 5, kTop + 350) != 0xFFFFFF) == shown; }, kSlowMs);
  }
  // Waits for a search request (kind 9) after the first `before` requests and, when `thumbnail` names one
  // ("/img/p11.png", a thumbnail the store has not cached yet), for its GET after it.
  bool searched(size_t before, const std::string& thumbnail = "") const {
    if (!waitForKindSince(before, 9)) return false;
    return thumbnail.empty() || waitForRequestSince(before, [&](const Request& r) { return r.isGetOf(thumbnail); });
  }
  // Touches (x, y) and waits as `searched` does.
  bool pageAsked(int x, int y, const std::string& thumbnail = "") {
    size_t before = requests().size();
    return touch(x, y) && searched(before, thumbnail);
  }
};

// Blanks are refused with the field emptied; " 게임 " in " FUN" opens the result screen with the word as typed and
// "DP03"; its pages step both ways around, the second order asks for page 1 with the badge on row 0, and a row
// opens the product screen.
TEST_F(StoreSearchTest, SearchFromTheHeaderAndPageThroughTheResult) {
  openSearch();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("search_request"));
  size_t before = requests().size();
  ASSERT_TRUE(enter(kRequestFieldX, kRequestFieldY, "   "));
  ASSERT_TRUE(popupShown(true));
  EXPECT_TRUE(screenShows("search_no_word", {kAbovePopup}));
  // It closes itself; the field is empty.
  ASSERT_TRUE(popupShown(false));
  EXPECT_TRUE(screenShows("search_request"));
  for (const Request& r : requestsSince(before)) EXPECT_FALSE(r.isPost(9)) << r.line;

  ASSERT_TRUE(touch(kRequestBoxX, kRequestBoxY));
  ASSERT_TRUE(touch(kFunItemX, kFunItemY));
  before = requests().size();
  ASSERT_TRUE(enter(kRequestFieldX, kRequestFieldY, " 게임 "));
  ASSERT_TRUE(searched(before, "/img/p11.png")) << describe(requests());
  Request search = lastOfKind(9);
  EXPECT_EQ(search.number("dp"), 3);
  EXPECT_EQ(search.fields["word"], " 게임 ");
  EXPECT_EQ(search.number("order"), 1);
  EXPECT_EQ(search.number("page"), 1);
  EXPECT_EQ(search.number("size"), 10);
  EXPECT_TRUE(screenShows("search_result_page1"));

  // Previous on page 1 asks for the last page (four products), next on it for page 1 again (its thumbnails kept
  // by the store).
  ASSERT_TRUE(pageAsked(kPreviousX, kPagingY, "/img/p25.png")) << describe(requests());
  EXPECT_EQ(lastOfKind(9).number("page"), 3);
  EXPECT_TRUE(screenShows("search_result_page3"));
  ASSERT_TRUE(pageAsked(kNextX, kPagingY)) << describe(requests());
  EXPECT_EQ(lastOfKind(9).number("page"), 1);

  // The second order: page 1 in order 2, the badge on row 0; the word and category stay.
  ASSERT_TRUE(pageAsked(kSortX[1], kSortY)) << describe(requests());
  search = lastOfKind(9);
  EXPECT_EQ(search.number("order"), 2);
  EXPECT_EQ(search.number("page"), 1);
  EXPECT_EQ(search.number("dp"), 3);
  EXPECT_EQ(search.fields["word"], " 게임 ");
  EXPECT_TRUE(screenShows("search_result_order2"));

  // A row opens the product screen under "검색 > FUN".
  before = requests().size();
  ASSERT_TRUE(touch(240, kFirstRowY));
  ASSERT_TRUE(waitForKindSince(before, 6)) << describe(requests());
  EXPECT_TRUE(screenShows("search_product", {kScrollBar}));
}

// A word over 20 bytes goes out empty and finds nothing: the empty-result row and its popup.
TEST_F(StoreSearchTest, LongWordGoesOutEmpty) {
  openSearch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(screenShows("search_request"));
  size_t before = requests().size();
  ASSERT_TRUE(enter(kRequestFieldX, kRequestFieldY, kLongWord));
  ASSERT_TRUE(searched(before)) << describe(requests());
  Request search = lastOfKind(9);
  EXPECT_EQ(search.fields["word"], "");
  EXPECT_EQ(search.number("dp"), 0);
  EXPECT_TRUE(screenShows("search_empty", {kAbovePopup}));
}

// Failures: the network popup's second button shows the empty-result row, its first asks again under the same
// paging code; a reply refused with result 1000 shows the list held, none after a new request: the empty-result
// row and its popup, no error popup.
TEST_F(StoreSearchTest, FailuresShowTheEmptyResultRow) {
  openSearch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(screenShows("search_request"));
  size_t before = requests().size();
  ASSERT_TRUE(enter(kRequestFieldX, kRequestFieldY, " 게임 "));
  ASSERT_TRUE(searched(before, "/img/p11.png")) << describe(requests());
  ASSERT_TRUE(screenSettles());

  // The connection closes unanswered: the network popup; giving up shows the empty-result row and its popup.
  server_->fault({});
  ASSERT_TRUE(touch(kNextX, kPagingY));
  EXPECT_TRUE(screenShows("search_network_popup", {kAbovePopup}));
  ASSERT_TRUE(touch(kPopupSecondX, kPopupButtonY));
  EXPECT_TRUE(screenShows("search_gave_up"));

  // A new search fails the same way; the first button asks again for page 1 of the word.
  server_->fault({});
  before = requests().size();
  ASSERT_TRUE(touch(kResultSearchX, kResultSearchY));
  EXPECT_TRUE(screenShows("search_network_popup", {kAbovePopup}));
  size_t retried = requests().size();
  ASSERT_TRUE(touch(kPopupFirstX, kPopupButtonY));
  ASSERT_TRUE(searched(retried)) << describe(requests());
  Request search = lastOfKind(9);
  EXPECT_EQ(search.number("page"), 1);
  EXPECT_EQ(search.fields["word"], " 게임 ");
  EXPECT_TRUE(screenShows("search_retried"));

  // A reply refused with result 1000: the empty-result row and its popup, no error popup.
  ASSERT_TRUE(screenSettles());
  server_->fault({std::string("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n\x04\x11\x03\xE8", 42)});
  before = requests().size();
  ASSERT_TRUE(touch(kResultSearchX, kResultSearchY));
  ASSERT_TRUE(searched(before)) << describe(requests());
  EXPECT_TRUE(screenShows("search_refused", {kAbovePopup}));
}

}  // namespace
}  // namespace store_catalogue_test
