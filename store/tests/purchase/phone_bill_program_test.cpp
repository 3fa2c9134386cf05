// A paid purchase on the phone bill as the handset runs it: page 16 with the member's coupons, page 30 sending the
// payment (kind 17 over TLS), page 21 showing what was paid and starting the download (the descriptor GET, the
// order notice of kind 25 and the downloader's stand-in).
#include <string>

#include "covering_window.h"
#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

using store_home_test::kAlternatePath;

// Page 21's order id row and download button.
const store_home_test::Area kOrderIdRow{160, kTop + 84 + 194, 300, 40};
constexpr int kDownloadX = 240, kDownloadY = kTop + 84 + 262 + 12 + 28;

using PhoneBillTest = StorePurchaseTest;

// The first coupon (3,000) covers the price (2,500): the payment carries the full price, the coupon block and
// method 3; page 21 shows "0원"; its download asks for the descriptor, sends the order notice with the reply's
// order id and starts the downloader.
TEST_F(PhoneBillTest, CoveringCouponPaysWithMethodThreeAndDownloads) {
  openPhoneBill("settle_scrolled_to_pay");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("phone_bill_own_carrier"));
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  const auto log = requestsSince(before);
  const Request* pay = nullptr;
  for (const Request& r : log)
    if (isPayment(r)) pay = &r;
  ASSERT_NE(pay, nullptr);
  EXPECT_TRUE(pay->tls && pay->file() == kAlternatePath) << pay->line;
  EXPECT_EQ(pay->number("method"), 3) << pay->line;
  EXPECT_EQ(pay->number("amount"), kPaidPrice) << pay->line;
  EXPECT_NE(pay->line.find(kCouponIds[0]), std::string::npos) << pay->line;
  EXPECT_NE(pay->line.find("3000"), std::string::npos) << pay->line;
  // The order id shown is made from the time of the purchase.
  EXPECT_TRUE(screenShows("phone_bill_end_paid", {kOrderIdRow}));

  const size_t beforeDownload = requests().size();
  ASSERT_TRUE(touch(kDownloadX, kDownloadY));
  ASSERT_TRUE(waitForRequestSince(beforeDownload, [](const Request& r) { return r.isPost(25); }))
      << describe(requests());
  bool descriptor = false;
  for (const Request& r : requestsSince(beforeDownload))
    descriptor |= r.method == "GET" && r.file() == "/INTF/buy.jsp";
  EXPECT_TRUE(descriptor) << describe(requests());
  for (const Request& r : requestsSince(beforeDownload))
    if (r.isPost(25)) EXPECT_EQ(r.fields.at("order_id"), kOrder) << r.line;
  EXPECT_TRUE(hs_test::waitFor([&] { return !downloaderLog().empty(); }, kSlowMs));
}

// The downloader started from page 21 covers the store with its window: when the store comes back the three purchase
// screens have closed and the product screen, loaded again, is on top and shows the product bought (its download
// button, the count one higher).
TEST_F(PhoneBillTest, BackFromTheDownloaderTheProductScreenIsOnTop) {
  openPhoneBill();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("phone_bill_own_carrier"));
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  ASSERT_TRUE(screenShows("phone_bill_end_paid", {kOrderIdRow}));
  ASSERT_TRUE(touch(kDownloadX, kDownloadY));
  ASSERT_TRUE(hs_test::waitFor([&] { return downloaderLog().find("args ") != std::string::npos; }, kSlowMs))
      << describe(requestsSince(before));
  const size_t covered = requests().size();
  EXPECT_TRUE(store_product_test::coverUntil(storeWindow(), [&] {
    return waitForRequestSince(covered, [](const Request& r) { return isDetailOf(r, kPaid); }, store_product_test::kReloadMs);
  })) << describe(requestsSince(covered));
  EXPECT_TRUE(screenShows("phone_bill_back_to_product"));
}

// Without coupons the own carrier pays with method 2 on the payment path over TLS, with no coupon block and no
// identity number.
TEST_F(PhoneBillTest, NoCouponsOwnCarrierPaysWithMethodTwo) {
  useNoCoupons();
  openPhoneBill();
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  for (const Request& r : requestsSince(before)) {
    if (!isPayment(r)) continue;
    EXPECT_TRUE(r.tls) << r.line;
    EXPECT_NE(r.port.find("payment"), std::string::npos) << r.line;
    EXPECT_EQ(r.number("method"), 2) << r.line;
    EXPECT_EQ(r.number("amount"), kPaidPrice) << r.line;
    EXPECT_EQ(r.fields.count("coupon"), 0u) << r.line;
  }
}

// A payment refused by its status shows the authentication error and stays on page 30.
TEST_F(PhoneBillTest, RefusedPaymentShowsTheAuthenticationError) {
  refusePayments();
  openPhoneBill();
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  EXPECT_TRUE(screenShows("phone_bill_refused"));
}

}  // namespace
}  // namespace store_purchase_test
