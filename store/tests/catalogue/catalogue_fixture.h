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

  // Touches top-menu button `menu` (0 to 3) and waits for the ranking request (kind 3) it sends; false when none
  // came.
  bool openMenu(int menu) {
    size_t before = requests().size();
    if (!touch(kTopMenuX[menu], kTopMenuY)) return false;
    return waitForRequestSince(before, [](const Request& r) { return r.isPost(3); });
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
