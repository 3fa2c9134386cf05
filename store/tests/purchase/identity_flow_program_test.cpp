// The identity roads on the handset's screen, from the product screen to their end: a member whose age the store
// does not know confirms name and registration number (kind 18 over TLS); the confirmed birth date makes a member of
// 13 ask the guardian (page 27: kind 20, a code of five digits refused, the six sent as kind 21 with the tokens of
// kind 20's reply), and once the consent is given the free purchase goes on by itself on the product screen; a
// member of 18 who confirms for an adult product is told that adult content is closed, and the two screens close.
// What was typed (numbers, phone, code) is never written below the handset's root.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

using store_home_test::Area;
using store_home_test::kTolerance;
using store_home_test::kW;

// Pages 26 and 29 share their layout: the name field, the two parts of the number and the confirm key.
const Area kName{140, kTop + 194, 320, 50};
const Area kFront{140, kTop + 254, 140, 50}, kBack{300, kTop + 254, 160, 50};
constexpr int kConfirmX = 135, kConfirmY = kTop + 412 + 32;
// Page 27: the guardian's name, number and phone, the number request key, the code field and the confirm key.
const Area kGuardianName{160, kTop + 174, 300, 50};
const Area kGuardianFront{160, kTop + 234, 130, 50}, kGuardianBack{310, kTop + 234, 150, 50};
const Area kGuardianPhone{160, kTop + 354, 180, 50};
constexpr int kRequestNumberX = 405, kRequestNumberY = kTop + 354 + 25;
const Area kCodeField{160, kTop + 414, 180, 50};
constexpr int kGuardianConfirmX = 135, kGuardianConfirmY = kTop + 574 + 32;
// The product screen's scroll bar fading and its menu's mark sliding; the home screen's notice line turning over.
const Area kScrollBar{464, kTop + 198, 16, 540};
const Area kMenuMark{0, 118, kW, 18};
const Area kHomeNoticeLine{0, kTop + 150, kW, 54};

// What the member and the guardian type (the member's front part is the birth date of the age wanted).
constexpr const char* kMemberBack = "3234567";
constexpr const char* kGuardian = "Kim";
constexpr const char* kGuardianNumber[] = {"700101", "1234567"};
constexpr const char* kPhone = "01098765432";
constexpr const char* kCode = "739251";

class IdentityFlowTest : public StorePurchaseTest {
 protected:
  // The member's age unknown; `first` first in the home lists; more top-level parts of the catalogue.
  void ageUnknownWithFirst(const std::string& first, const std::string& more = "") {
    std::string products;
    for (const char* id : kProducts)
      if (first != id) products += std::string(", \"") + id + "\"";
    changeCatalogue("\"member\": {\"first\": false, \"birth\": \"\", \"member_id\": \"member01\", \"name\": "
                    "\"member\", \"adult\": false, \"status\": \"US000501\"}, \"home\": {\"banners\": [\"" +
                    std::string(kPaid) + "\"], \"products\": [\"" + first + "\"" + products + "]}" + more);
  }
  // Name and number typed on page 26 or 29 and confirmed: the kind-18 request sent over TLS with them.
  void confirmIdentity(const std::string& front) {
    ASSERT_TRUE(enterInto(kName, "Hong"));
    ASSERT_TRUE(enterInto(kFront, front));
    ASSERT_TRUE(enterInto(kBack, kMemberBack));
    const size_t before = requests().size();
    ASSERT_TRUE(touch(kConfirmX, kConfirmY));
    ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(18); })) << describe(requests());
    for (const Request& r : requestsSince(before))
      if (r.isPost(18)) {
        EXPECT_TRUE(r.tls) << r.line;
        EXPECT_EQ(r.fields.at("identity"), front + kMemberBack) << r.line;
      }
  }
  // Which file below the handset's root holds one of the texts ("" for none).
  std::string fileHolding(const std::vector<std::string>& secrets) const {
    namespace fs = std::filesystem;
    std::error_code ec;  // the store's files may come and go while they are read
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      // The test's server keeps what it was sent; the rest is the handset's (files, registry, run folder).
      if (it->path() == work_) it.disable_recursion_pending();
      if (!it->is_regular_file(ec)) continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const std::string& secret : secrets)
        if (content.find(secret) != std::string::npos) return it->path().string() + " holds " + secret;
    }
    return "";
  }
  // Text entered into the field as `enter` does, and whether the field comes to show it. On a loaded machine the
  // entry dialog may let the text go: an entry the field does not show is made once more.
  bool enterInto(const Area& field, const std::string& text) const {
    hs_test::RgbImage before, shot;
    const auto changed = [&] {
      if (!screenshot(shot)) return false;
      int n = 0;  // more than a cursor's pixels
      for (int y = field.y; y < field.y + field.h; ++y)
        for (int x = field.x; x < field.x + field.w; ++x)
          n += !hs_test::closeColours(hs_test::pixelAt(before, x, y), hs_test::pixelAt(shot, x, y), kTolerance);
      return n > 60;
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!screenshot(before) || !enter(field.x + field.w / 2, field.y + field.h / 2, text)) return false;
      if (hs_test::waitFor(changed, 3000)) return true;
    }
    return false;
  }
  // Waits until the screen no longer shows the popup of the picture `name` (the areas left out): it closed itself.
  bool popupGoes(const std::string& name, const std::vector<Area>& ignore = {}) const {
    const char* record = std::getenv("STORE_HOME_RECORD");
    hs_test::RgbImage popup, shot;
    return hs_test::readPng((record ? std::string(record) : expectedScreens()) + "/" + name + ".png", popup) &&
           hs_test::waitFor([&] { return screenshot(shot) && differing(popup, shot, ignore) > 1000; }, kSlowMs);
  }
  static std::string hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
    return out;
  }
};

// A member of 13 buying the free product: page 26, the confirmed number makes page 27 replace it; the number
// request (kind 20), a code of five digits refused with nothing sent, the six digits sent with the tokens (kind 21);
// the consent closes page 27 and the product screen sends the free payment by itself.
TEST_F(IdentityFlowTest, MinorConfirmsThenTheGuardianConsentsAndTheFreePurchaseGoesOn) {
  // A code no program file holds by chance, for the look for it below the handset's root.
  ageUnknownWithFirst(kFree, std::string(", \"guardian\": {\"code\": \"") + kCode + "\", \"token1\": \"" + kTokens[0] +
                                 "\", \"token2\": \"" + kTokens[1] +
                                 "\", \"server_text\": \"SRV0001\", \"server_code\": \"0001\"}");
  buyFirstRow(kFree);
  if (HasFatalFailure()) return;
  const std::string born = bornYearsAgo(13);
  confirmIdentity(born);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("identity_confirmed"));
  // The success popup closes itself, and page 27 takes page 26's place.
  ASSERT_TRUE(popupGoes("identity_confirmed")) << "the popup stays";
  EXPECT_TRUE(screenShows("guardian_form"));

  size_t before = requests().size();
  ASSERT_TRUE(enterInto(kGuardianName, kGuardian));
  ASSERT_TRUE(enterInto(kGuardianFront, kGuardianNumber[0]));
  ASSERT_TRUE(enterInto(kGuardianBack, kGuardianNumber[1]));
  ASSERT_TRUE(enterInto(kGuardianPhone, kPhone));
  ASSERT_TRUE(touch(kRequestNumberX, kRequestNumberY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(20); })) << describe(requests());
  for (const Request& r : requestsSince(before))
    if (r.isPost(20)) {
      EXPECT_TRUE(r.tls) << r.line;
      EXPECT_EQ(r.fields.at("name"), kGuardian) << r.line;
      EXPECT_EQ(r.fields.at("identity"), std::string(kGuardianNumber[0]) + kGuardianNumber[1]) << r.line;
      EXPECT_EQ(r.fields.at("guardian_phone"), kPhone) << r.line;
    }
  EXPECT_TRUE(screenShows("guardian_code_sent"));
  ASSERT_TRUE(popupGoes("guardian_code_sent")) << "the popup stays";

  // Five digits: the popup, and no code request.
  before = requests().size();
  ASSERT_TRUE(enterInto(kCodeField, std::string(kCode).substr(0, 5)));
  EXPECT_TRUE(touchShowsPopup(kGuardianConfirmX, kGuardianConfirmY, "guardian_short_code_refused"));
  for (const Request& r : requestsSince(before)) EXPECT_FALSE(r.isPost(21)) << r.line;

  // The entry dialog opens on the digits typed so far: the sixth is added.
  ASSERT_TRUE(enter(kCodeField.x + kCodeField.w / 2, kCodeField.y + kCodeField.h / 2, std::string(kCode).substr(5)));
  ASSERT_TRUE(touch(kGuardianConfirmX, kGuardianConfirmY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(21); })) << describe(requests());
  for (const Request& r : requestsSince(before))
    if (r.isPost(21)) {
      EXPECT_TRUE(r.tls) << r.line;
      EXPECT_EQ(r.fields.at("code"), kCode) << r.line;
      EXPECT_EQ(r.fields.at("token1"), hex(kTokens[0])) << r.line;
      EXPECT_EQ(r.fields.at("token2"), hex(kTokens[1])) << r.line;
      EXPECT_EQ(r.fields.at("guardian_phone"), kPhone) << r.line;
    }
  EXPECT_TRUE(screenShows("guardian_consent_given"));
  ASSERT_TRUE(popupGoes("guardian_consent_given")) << "the popup stays";

  // The popup closes itself; back on the product screen the free payment goes out with nothing touched.
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requestsSince(before));
  for (const Request& r : requestsSince(before))
    if (isPayment(r)) {
      EXPECT_EQ(r.fields.at("product_id"), kFree) << r.line;
      EXPECT_EQ(r.number("method"), 0) << r.line;
      EXPECT_EQ(r.number("amount"), 0) << r.line;
    }
  EXPECT_EQ(fileHolding({born + kMemberBack, std::string(kGuardianNumber[0]) + kGuardianNumber[1], kPhone, kCode}), "");
}

// A member of 18 opening the adult product: the adult check (page 29), the confirmed birth date under 19 gives the
// minor text, and page 29 closes with the product screen beneath it.
TEST_F(IdentityFlowTest, AdultCheckTurnsAwayAMemberOfEighteen) {
  ageUnknownWithFirst(kAdult);
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromHome(0, kAdult)) << describe(requests());
  // The product screen's notice (its screen still moving below it) closes itself, and page 29 opens.
  EXPECT_TRUE(screenShows("adult_check_notice", {kScrollBar, kMenuMark}));
  ASSERT_TRUE(popupGoes("adult_check_notice", {kScrollBar, kMenuMark})) << "the popup stays";
  EXPECT_TRUE(screenShows("adult_form"));
  const std::string born = bornYearsAgo(18);
  confirmIdentity(born);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("adult_minor_refused"));
  ASSERT_TRUE(popupGoes("adult_minor_refused")) << "the popup stays";
  EXPECT_TRUE(screenShows("adult_minor_home", {kHomeNoticeLine}));
  EXPECT_EQ(fileHolding({born + kMemberBack}), "");
}

}  // namespace
}  // namespace store_purchase_test
