// The identity confirmation (page 26) on the handset's screen: a member whose age the store does not know who takes a
// free product confirms name and resident registration number first; a blank name and a number of 6 + 6 digits are
// refused with their popups before anything is sent, the full number goes as kind 18 over TLS.
#include <string>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

// Page 26's fields and confirm key (window pixels of its resource, below the status strip).
constexpr int kNameX = 300, kNameY = kTop + 194 + 25;
constexpr int kFrontX = 210, kBackX = 380, kNumberY = kTop + 254 + 25;
constexpr int kConfirmX = 135, kConfirmY = kTop + 412 + 32;

TEST_F(StorePurchaseTest, UnknownAgeConfirmsNameAndNumberBeforeTheFreePurchase) {
  // The free product first in the home lists; the member's age unknown.
  changeCatalogue(std::string("\"member\": {\"first\": false, \"birth\": \"\", \"member_id\": \"member01\", ") +
                  "\"name\": \"member\", \"adult\": false, \"status\": \"US000501\"}, \"home\": {\"banners\": [\"" +
                  kPaid + "\"], \"products\": [\"" + kFree + "\", \"" + kPaid + "\", \"" + kCheap + "\", \"" +
                  kThousand + "\", \"" + kAdult + "\"]}");
  buyFirstRow(kFree);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("identity_form"));
  const size_t before = requests().size();
  EXPECT_TRUE(touchShowsPopup(kConfirmX, kConfirmY, "identity_name_refused"));
  ASSERT_TRUE(enter(kNameX, kNameY, "Hong"));
  ASSERT_TRUE(enter(kFrontX, kNumberY, "800101"));
  ASSERT_TRUE(enter(kBackX, kNumberY, "123456"));
  EXPECT_TRUE(touchShowsPopup(kConfirmX, kConfirmY, "identity_number_refused"));
  for (const Request& r : requestsSince(before)) EXPECT_FALSE(r.isPost(18)) << r.line;

  // The entry dialog opens on the digits typed so far: the last one is added.
  ASSERT_TRUE(enter(kBackX, kNumberY, "7"));
  ASSERT_TRUE(touch(kConfirmX, kConfirmY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(18); })) << describe(requests());
  for (const Request& r : requestsSince(before)) {
    if (!r.isPost(18)) continue;
    EXPECT_TRUE(r.tls) << r.line;
    EXPECT_EQ(r.fields.at("name"), "Hong") << r.line;
    EXPECT_EQ(r.fields.at("identity"), "8001011234567") << r.line;
  }
}

}  // namespace
}  // namespace store_purchase_test
