// The payment method screen (page 16) on the handset's screen: a paid product's buy key opens it, it asks for the
// member's coupons for that product (kind 33) and shows them as rows, the first chosen, with the amount left to pay
// and the panel of the price; the cancel question's Yes brings the product screen back.
#include <string>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

// The cancel button of the panel of prices from 1000 on, without coupon rows above it.
constexpr int kCancelX = 352, kCancelY = 588 - 66;
// The first coupon row's radio button; the rows are 40 pixels apart.
constexpr int kRadioX = 38, kRadioY = 426;
// The first button of a two-button popup.
constexpr int kYesX = 160, kYesY = 471;

class SettleSystemTest : public StorePurchaseTest {
 protected:
  // Opens home row `row` (product `id`), touches its buy key and waits for page 16's coupon request.
  void openSettle(int row, const std::string& id) {
    startHome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openFromHome(row, id)) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "the product screen does not come to rest";
    const size_t before = requests().size();
    ASSERT_TRUE(touch(kBuyX, kBuyY));
    ASSERT_TRUE(waitForRequestSince(before, [&](const Request& r) {
      return r.isPost(33) && r.fields.count("product_id") && r.fields.at("product_id") == id;
    })) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "page 16 does not come to rest";
  }
};

// Three coupons: rows of 40 pixels, the first chosen; its 3,000 off a price of 2,500 leaves "0원" to pay. The size
// of 524,288 bytes reads "0.5 MB".
TEST_F(SettleSystemTest, ThreeCouponsTheFirstCoveringThePrice) {
  openSettle(0, kPaid);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("settle_three_coupons"));
}

// A price of 999 ("0.1 MB" for 204,800 bytes): choosing the second coupon (500 off) leaves 499 to pay.
TEST_F(SettleSystemTest, PriceBelow1000ShowsItsPanel) {
  openSettle(1, kCheap);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(touch(kRadioX, kRadioY + 40));
  EXPECT_TRUE(screenShows("settle_below_1000"));
}

// Without coupons, a price of 1,000 and 1,048,576 bytes ("1.0 MB"): no rows and no amount line, the panel of 1000
// and more; the cancel question's Yes brings the product screen back.
TEST_F(SettleSystemTest, NoCouponsThenCancelReturnsToTheProduct) {
  useNoCoupons();
  openSettle(2, kThousand);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("settle_no_coupons"));
  ASSERT_TRUE(touch(kCancelX, kCancelY));
  EXPECT_TRUE(screenShows("settle_cancel_question"));
  ASSERT_TRUE(touch(kYesX, kYesY));
  EXPECT_TRUE(screenShows("settle_cancelled_product"));
}

}  // namespace
}  // namespace store_purchase_test
