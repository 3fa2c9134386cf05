// A paid purchase on the phone bill as the handset runs it: page 16 with the member's coupons, page 30 sending the
// payment (kind 17 over TLS), page 21 showing what was paid and starting the download (the descriptor GET, the
// order notice of kind 25 and the downloader's stand-in).
#include <string>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

using store_home_test::kAlternatePath;

// The product screen's buy key (as in the product screens' tests).
constexpr int kBuyX = 128, kBuyY = kTop + 206 + 184 + 28;
// Page 16's pay button of the panel of 1000 and more once the screen is scrolled to its end.
constexpr int kScrollX = 240;
constexpr int kSettlePayX = 128, kSettlePayY = kTop + 224;
// Page 30's pay button; page 21's download button.
constexpr int kPayX = 128, kPayY = kTop + 84 + 300 + 12 + 28;
const store_home_test::Area kOrderIdRow{160, kTop + 84 + 194, 300, 40};
constexpr int kDownloadX = 240, kDownloadY = kTop + 84 + 262 + 12 + 28;

class PhoneBillTest : public StorePurchaseTest {
 protected:
  // From the home screen to page 30 of the paid product: its buy key, page 16 at rest, scrolled to its end, pay.
  void openPhoneBill() {
    startHome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openFromHome(0, kPaid)) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "the product screen does not come to rest";
    const size_t before = requests().size();
    ASSERT_TRUE(touch(kBuyX, kBuyY));
    ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(33); })) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "page 16 does not come to rest";
    ASSERT_TRUE(drag(kScrollX, kTop + 600, kScrollX, kTop + 120));
    ASSERT_TRUE(screenSettles());
    EXPECT_TRUE(screenShows("settle_scrolled_to_pay"));
    ASSERT_TRUE(touch(kSettlePayX, kSettlePayY));
    ASSERT_TRUE(screenSettles());
  }
  static bool isPayment(const Request& r) { return r.isPost(17); }
};

// The first coupon (3,000) covers the price (2,500): the payment carries the full price, the coupon block and
// method 3; page 21 shows "0원"; its download asks for the descriptor, sends the order notice with the reply's
// order id and starts the downloader.
TEST_F(PhoneBillTest, CoveringCouponPaysWithMethodThreeAndDownloads) {
  openPhoneBill();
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

}  // namespace
}  // namespace store_purchase_test
