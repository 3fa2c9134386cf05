// The phone-bill payment (page 30) on the handset's screen for another carrier's handset: the identity number is
// required before anything is sent and shows as stars, the payment goes with method 0 and the number, and a second
// purchase in the same run finds the number filled in. Any carrier's payment answered with an unreadable reply asks
// to pay again.
#include <fstream>
#include <string>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

// Page 30's identity field (in its area 176 pixels into the content, 84 below the window's top).
constexpr int kIdentityX = 240, kIdentityY = kTop + 84 + 176 + 50 + 25;
// The identity number the member types: the short form lacks its last digit.
constexpr const char* kIdentity = "8001011234567";
constexpr const char* kShortIdentity = "800101123456";
// The first button of a two-button popup.
constexpr int kYesX = 160, kYesY = 471;
// Page 21's order id row, made from the time of the purchase.
const store_home_test::Area kOrderIdRow{160, kTop + 84 + 194, 300, 40};
// The home row of the second product bought (kThousand, the third of the payment store's lists).
constexpr int kSecondRow = 2;

class OtherCarrierTest : public StorePurchaseTest {
 protected:
  // The handset's profile names a carrier other than "MRX" (the model's device file, before the store starts).
  void useOtherCarrier() {
    std::string info = hs_test::readFile(PLATFORM_FIXTURES "/system/SCH-M710/sysinfo.xml");
    const std::string own = "PROVIDER=  MRX  ";
    const size_t at = info.find(own);
    ASSERT_NE(at, std::string::npos);
    info.replace(at, own.size(), "PROVIDER=OTHER");
    std::ofstream(root_ + "/fs/VARN/system/SCH-M710/sysinfo.xml", std::ios::binary) << info;
  }
  // The payments sent from request `before` on.
  std::vector<Request> paymentsSince(size_t before) const {
    std::vector<Request> payments;
    for (const Request& r : requestsSince(before))
      if (isPayment(r)) payments.push_back(r);
    return payments;
  }
};

// Twelve digits give popup 3279 and send nothing; thirteen pay with method 0 and the number over TLS. CLEAR on page
// 21 brings the product screen back, loaded again; the second purchase of the run (another product: the one bought is
// the server's to show as owned) finds the number on page 30 and pays with it untouched.
TEST_F(OtherCarrierTest, IdentityRequiredThenPrefilledOnTheSecondPurchase) {
  useOtherCarrier();
  if (HasFatalFailure()) return;
  useNoCoupons();
  openPhoneBill();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("other_carrier_form"));

  ASSERT_TRUE(enter(kIdentityX, kIdentityY, kShortIdentity));
  ASSERT_TRUE(screenSettles());
  const size_t before = requests().size();
  EXPECT_TRUE(touchShowsPopup(kPayX, kPayY, "other_carrier_identity_short"));
  EXPECT_TRUE(paymentsSince(before).empty()) << describe(requestsSince(before));
  // The entry dialog opens on the digits typed so far: the last one is added.
  ASSERT_TRUE(enter(kIdentityX, kIdentityY, kIdentity + std::string(kShortIdentity).size()));
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  for (const Request& r : paymentsSince(before)) {
    EXPECT_TRUE(r.tls) << r.line;
    EXPECT_EQ(r.number("method"), 0) << r.line;
    EXPECT_EQ(r.number("amount"), kPaidPrice) << r.line;
    EXPECT_EQ(r.fields.at("identity"), kIdentity) << r.line;
  }
  // Page 21 first: CLEAR while the payment's popup stands would be taken by the popup.
  ASSERT_TRUE(screenShows("other_carrier_end_paid", {kOrderIdRow}));

  // Back on the product screen, loaded again, and from it to the home screen.
  size_t back = requests().size();
  ASSERT_TRUE(key("clear"));
  ASSERT_TRUE(waitForRequestSince(back, [](const Request& r) { return isDetailOf(r, kPaid); }))
      << describe(requestsSince(back));
  ASSERT_TRUE(screenSettles()) << "the product screen does not come to rest";
  back = requests().size();
  ASSERT_TRUE(key("clear"));
  const auto second = [](const Request& r) { return isDetailOf(r, kThousand); };
  // A row touch that the home screen, still coming back (its notice line never rests), let go is repeated.
  ASSERT_TRUE(touchHomeRow(kSecondRow));
  if (!waitForRequestSince(back, second, kSlowMs / 4)) ASSERT_TRUE(touchHomeRow(kSecondRow));
  ASSERT_TRUE(waitForRequestSince(back, second)) << describe(requestsSince(back));
  ASSERT_TRUE(screenSettles()) << "the product screen does not come to rest";
  payFromProduct();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("other_carrier_prefilled"));
  const size_t paying = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(paying, isPayment)) << describe(requests());
  for (const Request& r : paymentsSince(paying)) {
    EXPECT_EQ(r.fields.at("product_id"), kThousand) << r.line;
    EXPECT_EQ(r.fields.at("identity"), kIdentity) << r.line;
  }
}

// A payment answered with a reply that does not read asks to pay again; yes sends the payment again. The unreadable
// reply is the payment port's own, so that no other request of the store takes it.
TEST_F(OtherCarrierTest, UnreadableReplyAsksToPayAgain) {
  useNoCoupons();
  openPhoneBill();
  if (HasFatalFailure()) return;
  // Page 30 stands before the pay touch: a touch while page 16 still gives way would be lost.
  ASSERT_TRUE(screenShows("phone_bill_no_coupons"));
  server_->fault({std::string("HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\ngarbage")}, 30, "payment_tls");
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  EXPECT_TRUE(screenShows("phone_bill_pay_again"));
  ASSERT_TRUE(touch(kYesX, kYesY));
  ASSERT_TRUE(hs_test::waitFor([&] { return paymentsSince(before).size() == 2; }, kSlowMs))
      << describe(requestsSince(before));
  const auto payments = paymentsSince(before);
  EXPECT_EQ(payments[1].number("method"), 2) << payments[1].line;
  EXPECT_EQ(payments[1].fields.at("product_id"), kPaid) << payments[1].line;
}

}  // namespace
}  // namespace store_purchase_test
