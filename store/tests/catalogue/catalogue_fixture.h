// The catalogue and search screens as the handset runs them: the product screens' fixture (product_fixture.h, on
// the home fixture store_home_fixture.h: the real store, the application manager, the self-upgrade program and
// upgrade_peer as the downloader) on the catalogue store of catalogue_shop.py instead of the product store, with
// the expected pictures of this folder (CATALOGUE_EXPECTED; STORE_HOME_RECORD records them as there).
//
// The catalogue store: fifty products "0000700001".. (thumbnails p01..p50); menu DP03 (FUN) ranks the first 23,
// DP01 (game) all fifty, DP04 and DP08 none; DP03 and DP01 have three sub-categories ("C0301" with the first 47
// products, "C0302" with 12, "C0303" with 3); the first 25 products carry the word kFoundWord in their description
// (3 pages of 10); the home lists hold the first 30 products with 3 banners.
//
// A test program built on it: store_catalogue_program(NAME SOURCES ...) in this folder's CMakeLists.txt.
#pragma once
#include <string>

#include "product_fixture.h"

namespace store_catalogue_test {

using store_home_test::Area;
using store_home_test::kSlowMs;
using store_home_test::kTop;
using store_test::Request;

constexpr int kProductCount = 50;
constexpr int kFunCount = 23;
constexpr const char* kFunDp = "DP03";
constexpr const char* kGameDp = "DP01";
constexpr const char* kPagedCategory = "C0301";
constexpr int kPagedCount = 47;
constexpr int kFoundCount = 25;
// "게임" (in the handset's code page)
constexpr const char* kFoundWord = "\xB0\xD4\xC0\xD3";
// The top menu's buttons (601 game, 602 FUN, 603 life/location, 607 language/education) on every screen with the
// search bar: 64 pixels square below the bar.
constexpr int kTopMenuX[4] = {46 + 32, 154 + 32, 262 + 32, 370 + 32};
constexpr int kTopMenuY = kTop + 84 + 32;
// The search bar's field and button.
constexpr int kSearchFieldX = 186 + 143, kSearchFieldY = kTop + 14 + 25;
constexpr int kSearchButtonX = 424 + 29, kSearchButtonY = kTop + 14 + 27;

// The ranking screen's button that opens the sub-category screen.
constexpr int kSubCategoryX = 430, kSubCategoryY = kTop + 173;
// The sub-category screen: its rows of 86 pixels below the title band.
constexpr int kGenreRowsTop = kTop + 200;
constexpr int kGenreRowHeight = 86;
// The category product list: the sort strip's two orders, the rows of 106 pixels, the paging bar's buttons.
constexpr int kSortY = kTop + 207;
constexpr int kSortX[2] = {120, 360};
constexpr int kListRowsTop = kTop + 224;
constexpr int kPagingY = kTop + 643;
constexpr int kPreviousX = 28, kNextX = 452;
// The common header's back button.
constexpr int kBackX = 420, kBackY = kTop + 670 + 39;

// The network popup's two buttons (ask again, give up).
constexpr int kPopupButtonX[2] = {140, 340};
constexpr int kPopupButtonY = 472;
// The header's count badge.
constexpr Area kBadgeArea = {195, kTop + 670, 47, 47};

// The id of catalogue product n (from 0).
inline std::string productId(int n) {
  char id[16];
  std::snprintf(id, sizeof id, "00007%05d", n + 1);
  return id;
}

class StoreCatalogueTest : public store_product_test::StoreProductTest {
 protected:
  std::string shopScript() const override { return CATALOGUE_SHOP; }
  std::string expectedScreens() const override { return CATALOGUE_EXPECTED; }

  // The screen compared with its expected picture, the header's count badge left out (its count may come after
  // the screen is built).
  bool screenMatches(const std::string& name) { return screenShows(name, {kBadgeArea}); }
  // Touches top-menu button `menu` (0 to 3) and waits for the ranking request (kind 3) it sends; false when none
  // came.
  bool openMenu(int menu) {
    size_t before = requests().size();
    if (!touch(kTopMenuX[menu], kTopMenuY)) return false;
    return waitForRequestSince(before, [](const Request& r) { return r.isPost(3); });
  }
  // From the ranking screen of menu `menu` (0 to 3): the sub-category screen and its category request (kind 4).
  bool openSubCategories(int menu) {
    if (!openMenu(menu)) return false;
    size_t before = requests().size();
    if (!touch(kSubCategoryX, kSubCategoryY)) return false;
    return waitForKindSince(before, 4);
  }
  // Touches what opens a page of the category product list and waits for its request (kind 5) and, when
  // `thumbnail` names one ("/img/p10.png"), for that thumbnail's GET after it.
  bool pageRequested(int x, int y, const std::string& thumbnail = "") {
    size_t before = requests().size();
    if (!touch(x, y) || !waitForKindSince(before, 5)) return false;
    return thumbnail.empty() || waitForRequestSince(before, [&](const Request& r) { return r.isGetOf(thumbnail); });
  }
  // The last request of `kind` in the server's log (an empty request when there is none).
  Request lastOfKind(int kind) const {
    std::vector<Request> log = requests();
    for (auto r = log.rbegin(); r != log.rend(); ++r)
      if (r->isPost(kind)) return *r;
    return Request();
  }
  // Waits for a request of `kind` after the first `before` requests; false at the deadline.
  bool waitForKindSince(size_t before, int kind) const {
    return waitForRequestSince(before, [kind](const Request& r) { return r.isPost(kind); });
  }
};

}  // namespace store_catalogue_test
