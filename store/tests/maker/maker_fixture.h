// The handset maker's section as the handset runs it: the product screens' fixture (product_fixture.h on the home
// screens' fixture: the real store, the application manager, upgrade_peer at the downloader's path) on the store of
// maker_shop.py, on a handset of the maker's model (model code "SSMF" in the store's "info/model.dat"), with the
// expected pictures of this folder (MAKER_EXPECTED; STORE_HOME_RECORD records them as there).
//
// The section's menu has two entries (kMenuCode first); the first holds five banners (products 1 to 5) and four
// categories: DP01 with 23 products, DP03 with 12, DP02 with 3 and DP12 with 1.
//
// A test program built on it: store_maker_program(NAME SOURCES ...) in this folder's CMakeLists.txt.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "product_fixture.h"

namespace store_maker_test {

using store_home_test::Area;
using store_home_test::kSlowMs;
using store_home_test::kTop;
using store_test::Request;

constexpr const char* kMenuCode = "MALL0001";
// The header's search button, which opens the section on the maker's models.
constexpr int kSearchButtonX = 300, kSearchButtonY = kTop + 670 + 39;
// The main screen: the banner arrows over the banner pane, the category rows of 86 pixels.
constexpr int kArrowY = kTop + 150 + 45 + 30;
constexpr int kBannerY = kTop + 150 + 16 + 59;
constexpr int kPreviousBannerX = 20, kNextBannerX = 460;
constexpr int kCategoryRowsTop = kTop + 150 + 176;
constexpr int kCategoryRowHeight = 86;
// The list screen: the category box, the rows of 106 pixels, the paging bar's buttons.
constexpr int kCategoryBoxX = 240, kCategoryBoxY = kTop + 92 + 26;
constexpr int kListRowsTop = kTop + 150 + 74;
constexpr int kListRowHeight = 106;
constexpr int kPagingY = kTop + 150 + 466 + 27;
constexpr int kPreviousPageX = 28, kNextPageX = 452;
// The header's back button.
constexpr int kBackX = 420, kBackY = kTop + 670 + 39;
// The header's count badge.
constexpr Area kBadgeArea = {195, kTop + 670, 47, 47};

// The id of shop product n (from 0).
inline std::string productId(int n) {
  char id[16];
  std::snprintf(id, sizeof id, "00008%05d", n + 1);
  return id;
}

class StoreMakerTest : public store_product_test::StoreProductTest {
 protected:
  std::string shopScript() const override { return MAKER_SHOP; }
  std::string expectedScreens() const override { return MAKER_EXPECTED; }

  // The maker's model, then the store and its home screen.
  void startOnMakersModel() {
    std::filesystem::create_directories(storeHome() + "/info");
    std::ofstream(storeHome() + "/info/model.dat", std::ios::binary) << "SSMF";
    startHome();
  }
  // The screen compared with its expected picture, the header's count badge left out.
  bool screenMatches(const std::string& name) { return screenShows(name, {kBadgeArea}); }
  // Touches (x, y) and waits for a request of `kind` after it; false when none came.
  bool touchFor(int x, int y, int kind) {
    size_t before = requests().size();
    if (!touch(x, y)) return false;
    return waitForRequestSince(before, [kind](const Request& r) { return r.isPost(kind); });
  }
  // The last request of `kind` in the server's log (an empty request when there is none).
  Request lastOfKind(int kind) const {
    std::vector<Request> log = requests();
    for (auto r = log.rbegin(); r != log.rend(); ++r)
      if (r->isPost(kind)) return *r;
    return Request();
  }
};

}  // namespace store_maker_test
