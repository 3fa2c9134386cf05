// My page, the store lock and the update screen as the handset runs them: the product screens' fixture
// (product_fixture.h on the home screens' fixture: the real store, the application manager, upgrade_peer at the
// downloader's path writing "peer.log") on my page's store of mypage_shop.py, with the expected pictures of this
// folder (MYPAGE_EXPECTED; STORE_HOME_RECORD records them as there).
//
// The store's purchase list holds 15 entries (two pages of ten) whose update flag is set on kUpdateSmall (page 1,
// row 0), kUpdateBig (page 1, row 2) and kJustUnder (page 2, row 1); its wish list holds 11 entries (two pages).
//
// A test program built on it: store_mypage_program(NAME SOURCES ...) in this folder's CMakeLists.txt.
#pragma once
#include <string>

#include "product_fixture.h"

namespace store_mypage_test {

using store_home_test::kTop;
using store_test::Request;

constexpr const char* kUpdateSmall = store_product_test::kOwned;  // 512,000 bytes, extra text kOwnedOrder
constexpr const char* kUpdateBig = store_product_test::kBig;      // 10,485,760 bytes
constexpr const char* kJustUnder = store_product_test::kJustUnder;
constexpr int kPurchaseCount = 15;
constexpr int kWishCount = 11;
constexpr const char* kFirstWishEntry = "W0000000000000000001";
// The common header's my-page button (the second of the header's 120-pixel keys, 78 high).
constexpr int kMyPageButtonX = 180;
constexpr int kMyPageButtonY = kTop + 39;

class StoreMyPageTest : public store_product_test::StoreProductTest {
 protected:
  std::string shopScript() const override { return MYPAGE_SHOP; }
  std::string expectedScreens() const override { return MYPAGE_EXPECTED; }

  // Starts the store on its home screen and opens my page with the header's button; waits for the purchase list.
  void openMyPage() {
    startHome();
    if (HasFatalFailure()) return;
    size_t before = requests().size();
    ASSERT_TRUE(touch(kMyPageButtonX, kMyPageButtonY));
    ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(10); })) << describe(requests());
  }
};

}  // namespace store_mypage_test
