// The pages no screen of the store opens on the purchase road, on the handset's screen: the store's program with
// its first screen replaced (purchase_pages_peer.cpp) opens page 16 for the paid product, as the product screen
// hands it over, and, once page 16 shows the member's coupons, the older phone-bill page 20 or the card company
// page 17 above it through the page manager; the pages are compared with their expected pictures and driven by
// touches, keys and typed text as a user drives them; the payments they send are read from the server's log.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

using store_home_test::kAlternatePath;

// "퍼즐 랜드 골드" in the handset's code page, as hexadecimal digits.
constexpr const char* kTitleHex = "C6DBC1F120B7A3B5E520B0F1B5E5";
constexpr int kPaidSize = 524288;
// A well-formed identity number (13 digits) and one a digit short.
constexpr const char* kIdentity = "8001011234567";
constexpr const char* kShortIdentity = "800101123456";
// The customer centre the store's settings name for page 20's mismatch notice.
constexpr const char* kCentre = "MRX Pay 1588-0000";

// Page 20: the identity field and the pay button (the body starts 84 pixels below the window's top).
constexpr int kIdentityX = 240, kIdentityY = kTop + 84 + 226 + 25;
constexpr int kPayX = 128, kPayY = kTop + 84 + 300 + 12 + 28;
// The card road: page 17's next button; page 18's fields (inside its scroll area, from 204 pixels below the
// window's top) and its pay button.
constexpr int kCardNextX = 135, kCardNextY = kTop + 574 + 32;
constexpr int kCardNumberX = 315, kCardNumberY = kTop + 204 + 25;
constexpr int kValidity1X = 210, kValidity2X = 340, kValidityY = kTop + 264 + 25;
constexpr int kPasswordX = 210, kPasswordY = kTop + 324 + 25;
constexpr int kIdentityFrontX = 235, kIdentityBackX = 390, kIdentityPartsY = kTop + 384 + 25;
constexpr int kCardPayX = 135, kCardPayY = kTop + 534 + 32;
// A price the member's first coupon (3,000 off) does not cover, so the card pays the rest.
constexpr int kCardPrice = 5000;
// What the card road's user types.
constexpr const char* kCardNumber = "1234567890123456";
constexpr const char* kValidity1 = "12";
constexpr const char* kValidity2 = "14";
constexpr const char* kCardPassword = "12";
constexpr const char* kIdentityFront = "800101";
constexpr const char* kIdentityBack = "1234567";

class PurchasePagesTest : public StorePurchaseTest {
 protected:
  void SetUp() override {
    StorePurchaseTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(PAGES_PEER, kPeerPath));
  }

  // The peer started for the paid product at `price` and `page`, page 16's coupons asked for and the page at rest.
  void openPage(int page, int price = kPaidPrice) {
    const size_t before = requests().size();
    ASSERT_NE(programs_.start(kPeerProgram, store_home_test::wide("VARN_NORMAL_ m100s00301 page " + std::to_string(page) +
                                                                 " " + kPaid + " " + kTitleHex + " " +
                                                                 std::to_string(price) + " " +
                                                                 std::to_string(kPaidSize))),
              nullptr);
    ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(33); })) << describe(requests());
    ASSERT_TRUE(screenSettles()) << "page " << page << " does not come to rest";
  }

  // Types the digits into the text field at the point as a user does: a touch focuses it, the keypad's keys type.
  static bool typeInto(int x, int y, const std::string& digits) {
    if (!touch(x, y)) return false;
    for (char c : digits)
      if (!key(std::string(1, c))) return false;
    return true;
  }

  // The payments (kind 17) sent since `before`.
  std::vector<Request> paymentsSince(size_t before) const {
    std::vector<Request> out;
    for (const Request& r : requestsSince(before))
      if (r.isPost(17)) out.push_back(r);
    return out;
  }

  // The payment body the protocol's encoder (encode.py) makes of the card road's values, in hexadecimal digits;
  // what the store makes itself (the order id and its time, the member's name, the handset's model and carrier)
  // is taken from what the server decoded of `sent`.
  std::string encodedCardPayment(const Request& sent) const {
    auto field = [&](const char* name) {
      auto it = sent.fields.find(name);
      return it == sent.fields.end() ? std::string() : it->second;
    };
    auto quoted = [](const std::string& s) {
      std::string out = "\"";
      for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      return out + "\"";
    };
    const std::string values = root_ + "/card_payment.json";
    {
      std::ofstream out(values);
      out << "{\"v\": {\"method\": 1, \"order_id\": " << quoted(field("order_id")) << ", \"product_id\": \"" << kPaid
          << "\", \"title\": \"\\ud37c\\uc990 \\ub79c\\ub4dc \\uace8\\ub4dc\", \"amount\": " << kCardPrice
          << ", \"member_name\": " << quoted(field("member_name")) << ", \"date\": " << quoted(field("date"))
          << ", \"time\": " << quoted(field("time")) << ", \"card\": \"" << kCardNumber << "\", \"expiry1\": "
          << kValidity2 << ", \"expiry2\": " << kValidity1 << ", \"identity\": \"" << kIdentityFront << kIdentityBack
          << "\", \"password\": \"" << kCardPassword << "\", \"coupon\": {\"id\": \"" << kCouponIds[0]
          << "\", \"amount\": " << kCouponAmounts[0] << ", \"type\": 1, \"discount\": 0}}, "
          << "\"dev\": {\"phone\": \"" << store_home_test::kPhoneNumber << "\", \"model\": " << quoted(field("model"))
          << ", \"carrier\": " << quoted(field("carrier")) << "}}";
    }
    const std::string command = std::string("python3 -c 'import json, sys; sys.path.insert(0, sys.argv[1]); import encode; "
                                            "a = json.load(open(sys.argv[2])); print(encode.payment(a[\"v\"], a[\"dev\"]).hex())' ") +
                                PROTOCOL_ENCODER_DIR + " " + values;
    std::string hex;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      while (std::fgets(buffer, sizeof buffer, pipe)) hex += buffer;
      pclose(pipe);
    }
    std::remove(values.c_str());
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    return hex;
  }
  // The body of a logged request, in hexadecimal digits.
  static std::string bodyOf(const Request& r) {
    store_test::Json line;
    size_t at = 0;
    if (!store_test::Json::parse(r.line, at, line)) return "";
    const store_test::Json* body = line.member("body");
    return body ? body->str() : "";
  }

  static constexpr const char* kPeerPath = "\\VARN\\app\\m100s00301\\pagespeer.exe";
  static constexpr const char16_t kPeerProgram[] = u"\\VARN\\app\\m100s00301\\pagespeer.exe";
};

// Page 20 above page 16: the product, its full price and the handset's number; paying with an identity number a
// digit short is refused with its popup and sends nothing.
TEST_F(PurchasePagesTest, PhoneInfoPageRefusesAShortIdentityNumber) {
  openPage(20);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("phone_info_page"));
  ASSERT_TRUE(typeInto(kIdentityX, kIdentityY, kShortIdentity));
  ASSERT_TRUE(screenSettles());
  EXPECT_TRUE(screenShows("phone_info_short_identity_typed"));
  const size_t before = requests().size();
  hs_test::RgbImage form, shot;
  ASSERT_TRUE(screenshot(form));
  ASSERT_TRUE(touch(kPayX, kPayY));
  // The popup closes itself after two seconds: it is caught while it stands.
  ASSERT_TRUE(hs_test::waitFor([&] { return screenshot(shot) && differing(form, shot, {}) > 1000; }, kSlowMs))
      << "no popup";
  EXPECT_TRUE(screenShows("phone_info_identity_refused", {}, 1500));
  EXPECT_TRUE(paymentsSince(before).empty()) << describe(requests());
}

// A full identity number pays the full price with method 0, the identity number and no coupon block, over TLS on
// the payment path; page 21 opens with the product and the reply's order text.
TEST_F(PurchasePagesTest, PhoneInfoPagePaysWithMethodZero) {
  openPage(20);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(typeInto(kIdentityX, kIdentityY, kIdentity));
  ASSERT_TRUE(screenSettles());
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(17); })) << describe(requests());
  const std::vector<Request> pays = paymentsSince(before);
  ASSERT_EQ(pays.size(), 1u) << describe(requests());
  const Request& pay = pays[0];
  EXPECT_TRUE(pay.tls && pay.file() == kAlternatePath) << pay.line;
  EXPECT_EQ(pay.number("method"), 0) << pay.line;
  EXPECT_EQ(pay.number("amount"), kPaidPrice) << pay.line;
  EXPECT_EQ(pay.fields.at("product_id"), kPaid) << pay.line;
  EXPECT_EQ(pay.line.find(kCouponIds[0]), std::string::npos) << "no coupon on page 20: " << pay.line;
  EXPECT_NE(pay.line.find(kIdentity), std::string::npos) << pay.line;
  // Page 21's order row shows the reply's first result text.
  EXPECT_TRUE(screenShows("phone_info_paid_end"));
}

// A payment refused for the member's data: the notice ends with the customer centre of the store's settings, and
// the page stays under it.
TEST_F(PurchasePagesTest, PhoneInfoRefusalNamesTheCustomerCentre) {
  refusePayments();
  setRegistry("HKLM\\Software\\Morvane\\Store", "PhoneBillCentre", kCentre);
  openPage(20);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(typeInto(kIdentityX, kIdentityY, kIdentity));
  ASSERT_TRUE(screenSettles());
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kPayX, kPayY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(17); })) << describe(requests());
  EXPECT_TRUE(screenShows("phone_info_refused_centre"));
}

// Page 17 above page 16: the product, its price and the card companies.
TEST_F(PurchasePagesTest, SelectCardPageOnTheScreen) {
  openPage(17);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("select_card_page"));
}

// The card road from page 17: the first company, next; page 18 takes the card's data as typed on the keypad and
// pays with method 1 and the coupon chosen on page 16, the body byte for byte what the protocol's encoder makes
// of the same values; page 19 shows the card number with only its first six digits, the card company of the
// reply's second result text and the approval number of its third.
TEST_F(PurchasePagesTest, CardRoadPaysWithMethodOneAndMasksTheCardNumber) {
  openPage(17, kCardPrice);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(touch(kCardNextX, kCardNextY));
  ASSERT_TRUE(screenSettles()) << "page 18 does not come to rest";
  EXPECT_TRUE(screenShows("card_info_page"));
  ASSERT_TRUE(typeInto(kCardNumberX, kCardNumberY, kCardNumber));
  ASSERT_TRUE(typeInto(kValidity1X, kValidityY, kValidity1));
  ASSERT_TRUE(typeInto(kValidity2X, kValidityY, kValidity2));
  ASSERT_TRUE(typeInto(kPasswordX, kPasswordY, kCardPassword));
  ASSERT_TRUE(typeInto(kIdentityFrontX, kIdentityPartsY, kIdentityFront));
  ASSERT_TRUE(typeInto(kIdentityBackX, kIdentityPartsY, kIdentityBack));
  ASSERT_TRUE(screenSettles());
  EXPECT_TRUE(screenShows("card_info_typed"));
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kCardPayX, kCardPayY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(17); })) << describe(requests());
  const std::vector<Request> pays = paymentsSince(before);
  ASSERT_EQ(pays.size(), 1u) << describe(requests());
  const Request& pay = pays[0];
  EXPECT_TRUE(pay.tls && pay.file() == kAlternatePath) << pay.line;
  EXPECT_EQ(pay.number("method"), 1) << pay.line;
  const std::string encoded = encodedCardPayment(pay);
  ASSERT_FALSE(encoded.empty()) << "the encoder made no body";
  EXPECT_EQ(bodyOf(pay), encoded);
  EXPECT_TRUE(screenShows("card_settle_end"));
}

}  // namespace
}  // namespace store_purchase_test
