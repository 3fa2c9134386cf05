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

using store_home_test::kSlowMs;
using store_home_test::kTop;
using store_product_test::StoreProductTest;
using store_test::Request;

constexpr const char* kUpdateSmall = store_product_test::kOwned;  // 512,000 bytes, extra text kOwnedOrder
constexpr const char* kUpdateBig = store_product_test::kBig;      // 10,485,760 bytes
constexpr const char* kJustUnder = store_product_test::kJustUnder;
constexpr int kPurchaseCount = 15;
constexpr int kWishCount = 11;
constexpr const char* kFirstWishEntry = "W0000000000000000001";
// The common header's my-page button (the second of the header's 120-pixel keys, in the strip at y 670, 78 high).
constexpr int kMyPageButtonX = 180;
constexpr int kMyPageButtonY = kTop + 670 + 39;
// My page's parts on the handset's screen: the tabs (purchase, wish, settings) and the page keys of the list panel
// (below the title strip of 84 and the tab bar of 64), the first row, and the settings panel's keys.
constexpr int kMyPageTabX[3] = {80, 240, 400};
constexpr int kMyPageTabY = kTop + 84 + 32;
constexpr int kPanelTop = kTop + 84 + 64;
constexpr int kPreviousPageX = 70;
constexpr int kNextPageX = 410;
constexpr int kPurchasePageKeysY = kPanelTop + 126 + 26;
constexpr int kWishPageKeysY = kPanelTop + 82 + 26;
constexpr int kPurchaseRowsTop = kPanelTop + 178;
constexpr int kWishRowsTop = kPanelTop + 138;
constexpr int kRowHeight = 106;
// A wish row's delete key (in the row), and the two-choice popup's yes key.
constexpr int kDeleteX = 431;
constexpr int kDeleteY = 77;
constexpr int kPopupYesX = 160;
constexpr int kPopupButtonsY = 472;
// A one-choice popup's key; the text-entry popup's OK key.
constexpr int kPopupOkX = 240;
constexpr int kEntryOkX = 160;
constexpr int kEntryButtonsY = 481;
constexpr int kPeriodSearchX = 286;
constexpr int kPeriodX = 100;
constexpr int kPeriodItemsTop = kPanelTop + 118;  // the open drop-down's first item
constexpr int kPeriodItemHeight = 30;
// A purchase row's update key (in the row).
constexpr int kUpdateX = 411;
constexpr int kUpdateY = 83;
constexpr int kPeriodY = kPanelTop + 98;
constexpr int kLockOnX = 135;
constexpr int kLockOffX = 345;
constexpr int kLockKeysY = kPanelTop + 276;
constexpr int kChangePinX = 240;
constexpr int kChangePinY = kPanelTop + 412;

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
  // Touches (x, y) and waits for a request of `kind` after it; false when none came.
  bool touchFor(int x, int y, int kind) {
    size_t before = requests().size();
    return touch(x, y) && waitForRequestSince(before, [&](const Request& r) { return r.isPost(kind); });
  }
  // The last request of `kind` (an empty request when none).
  Request lastOf(int kind) const {
    Request found;
    for (const Request& r : requests())
      if (r.isPost(kind)) found = r;
    return found;
  }
};

}  // namespace store_mypage_test
