// The payment, identity and membership screens as the handset runs them: the product screens' fixture
// (product_fixture.h: the real store, the application manager, upgrade_peer at the downloader's path writing
// "peer.log") on the payment store of payment_shop.py, with the expected pictures of this folder
// (PURCHASE_EXPECTED; STORE_HOME_RECORD records them as there).
//
// The payment store's home lists hold the five products below in this order; the member is an adult whose age is
// known, with three coupons, the first of which covers the paid product's price. A test changes what the server
// answers before it starts the store, as on the product fixture (changeCatalogue, useMember, serveFile,
// answerKindWith), and with the payment store's parts below.
//
// A test program built on it: store_purchase_program(NAME SOURCES ...) in this folder's CMakeLists.txt.
#pragma once
#include <cstdlib>
#include <string>

#include "product_fixture.h"

namespace store_purchase_test {

using store_home_test::kSlowMs;
using store_home_test::kTop;
using store_test::Request;

// The products of payment_shop.py, by their place in the home lists.
constexpr const char* kPaid = "0000700001";      // paid, 2,500, 524,288 bytes
constexpr const char* kCheap = "0000700002";     // paid, 999
constexpr const char* kThousand = "0000700003";  // paid, 1,000, 1,048,576 bytes
constexpr const char* kFree = "0000700004";      // free
constexpr const char* kAdult = "0000700005";     // paid, 3,000, restricted to adults
constexpr const char* kProducts[] = {kPaid, kCheap, kThousand, kFree, kAdult};
constexpr int kPaidPrice = 2500;
// The member's coupons, in the reply's order: the first (3,000 off) is preselected and covers kPaid's price.
constexpr const char* kCouponIds[] = {"CP0000000001", "CP0000000002", "CP0000000003"};
constexpr int kCouponAmounts[] = {3000, 500, 1000};
// What an accepted payment answers; the status of a payment refused for the member's identity.
constexpr const char* kOrder = "M0000000020000000001";
constexpr int kRefusedStatus = 3002;
// The guardian's consent: the code the server accepts and the tokens it hands out.
constexpr const char* kGuardianCode = "123456";
constexpr const char* kTokens[] = {"guardian-token-one", "guardian-token-two"};
// The product screen's buy key (as in the product screens' tests).
constexpr int kBuyX = 128, kBuyY = kTop + 206 + 184 + 28;
// Page 16's pay button of the panel of 1000 and more once the screen is scrolled to its end.
constexpr int kScrollX = 240;
constexpr int kSettlePayX = 128, kSettlePayY = kTop + 224;
// Page 30's pay button.
constexpr int kPayX = 128, kPayY = kTop + 84 + 300 + 12 + 28;

class StorePurchaseTest : public store_product_test::StoreProductTest {
 protected:
  std::string shopScript() const override { return PAYMENT_SHOP; }
  std::string expectedScreens() const override { return PURCHASE_EXPECTED; }

  // ---- what the server answers (before the store starts)

  // The member has no coupons.
  void useNoCoupons() { changeCatalogue("\"coupons\": []"); }
  // Payments are refused with this status (a code the payment screens show).
  void refusePayments(int status = kRefusedStatus) {
    changeCatalogue("\"payment\": {\"code\": " + std::to_string(status) + "}");
  }

  // ---- the store

  static bool isPayment(const Request& r) { return r.isPost(17); }
  // From the home screen, home row 0 (product `id`) and its buy key: the screen that comes of it at rest.
  void buyFirstRow(const std::string& id) {
    startHome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openFromHome(0, id)) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "the product screen does not come to rest";
    ASSERT_TRUE(touch(kBuyX, kBuyY));
    ASSERT_TRUE(screenSettles()) << "the screen after the buy key does not come to rest";
  }
  // Touches (x, y) and whether the popup that comes shows the picture `name` while it stands, then whether it goes
  // again (a field's blinking cursor aside). The popup closes itself two seconds after it opens, and its opening
  // effect takes a share of them that grows with the machine's load: every screenshot from the touch until the popup
  // has gone is compared with the picture.
  bool touchShowsPopup(int x, int y, const std::string& name) {
    hs_test::RgbImage form, shot, expected, closest;
    if (std::getenv("STORE_HOME_RECORD")) {
      if (!screenshot(form) || !touch(x, y)) return false;
      if (!hs_test::waitFor([&] { return screenshot(shot) && differing(form, shot, {}) > 1000; }, kSlowMs)) return false;
      return screenShows(name, {}, 1500);
    }
    if (!hs_test::readPng(expectedScreens() + "/" + name + ".png", expected)) {
      ADD_FAILURE() << "no expected picture " << name;
      return false;
    }
    if (!screenshot(form) || !touch(x, y)) return false;
    bool came = false, shown = false;
    int fewest = -1;
    const bool gone = hs_test::waitFor(
        [&] {
          if (!screenshot(shot)) return false;
          const int count = differing(shot, expected, {});
          if (fewest < 0 || count < fewest) fewest = count, closest = shot;
          shown = shown || count == 0;
          const bool popup = differing(form, shot, {}) >= 1000;
          came = came || popup;
          return came && !popup;
        },
        kSlowMs);
    if (!shown) {
      const std::string seen = root_ + "/" + name + ".seen.png";
      hs_test::writePng(seen, closest);
      ADD_FAILURE() << name << (came ? "" : " never came") << ": " << fewest
                    << " pixels differ at the closest; that screen is in " << seen;
    }
    return gone && shown;
  }

  // From the home screen to page 30 of the paid product: its buy key, page 16 at rest, scrolled to its end, pay.
  // `scrolled` names the picture page 16 shows scrolled to its end ("" for none).
  void openPhoneBill(const std::string& scrolled = "") {
    startHome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openFromHome(0, kPaid)) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "the product screen does not come to rest";
    payFromProduct(scrolled);
  }
  // From the product screen at rest to page 30: its buy key, page 16 at rest, scrolled to its end, pay.
  void payFromProduct(const std::string& scrolled = "") {
    const size_t before = requests().size();
    const auto coupons = [](const Request& r) { return r.isPost(33); };
    // On a loaded machine the product screen may still be taking its last answers (all over TLS on another
    // carrier's handset) when it looks at rest, and lets the touch go: a touch that asked for nothing is repeated.
    ASSERT_TRUE(touch(kBuyX, kBuyY));
    if (!waitForRequestSince(before, coupons, kSlowMs / 4)) ASSERT_TRUE(touch(kBuyX, kBuyY));
    ASSERT_TRUE(waitForRequestSince(before, coupons)) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "page 16 does not come to rest";
    // Drags whose finger rests before it lifts until one leaves the screen as it was: the content's end. A fling
    // would still be moving, however still a loaded machine's screen may look, when the pay touch comes, and a press
    // on moving content only stops it.
    hs_test::RgbImage rest = steadyScreenshot(), next;
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(restingDrag(kScrollX, kTop + 600, kScrollX, kTop + 120));
      next = steadyScreenshot();
      if (differing(rest, next, {}) == 0) break;
      rest = next;
    }
    if (!scrolled.empty()) EXPECT_TRUE(screenShows(scrolled));
    // Page 30 opens without a request: a pay touch that left page 16 as it stood (a loaded machine may let it go
    // the way it lets the buy touch go) is repeated once.
    hs_test::RgbImage settle, shot;
    ASSERT_TRUE(screenshot(settle));
    const auto changed = [&] { return screenshot(shot) && differing(settle, shot, {}) > 1000; };
    ASSERT_TRUE(touch(kSettlePayX, kSettlePayY));
    if (!hs_test::waitFor(changed, kSlowMs / 4)) ASSERT_TRUE(touch(kSettlePayX, kSettlePayY));
    ASSERT_TRUE(hs_test::waitFor(changed, kSlowMs)) << "page 16 does not give way to page 30";
    ASSERT_TRUE(screenSettles());
  }
};

}  // namespace store_purchase_test
