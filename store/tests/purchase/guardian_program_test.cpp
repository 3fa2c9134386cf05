// The guardian's consent screen (page 27) on the handset's screen: a member of 13 who buys is sent to it; the
// form is empty, and a code of the wrong length is refused with its popup before anything is sent.
#include <string>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

// Page 27's confirm key: the content starts 104 pixels below the window's top.
constexpr int kConfirmX = 135, kConfirmY = kTop + 104 + 470 + 32;

TEST_F(StorePurchaseTest, MinorGoesToTheGuardianAndAnEmptyCodeIsRefused) {
  // Age known, 13, and no consent yet.
  changeCatalogue("\"member\": {\"first\": true, \"birth\": \"" + bornYearsAgo(13) +
                  "\", \"member_id\": \"member01\", \"name\": \"member\", \"adult\": false, \"status\": \"US000501\"}");
  buyFirstRow(kPaid);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("guardian_form"));
  const size_t before = requests().size();
  hs_test::RgbImage form, shot;
  ASSERT_TRUE(screenshot(form));
  ASSERT_TRUE(touch(kConfirmX, kConfirmY));
  // The popup closes itself after two seconds: it is caught while it stands.
  ASSERT_TRUE(hs_test::waitFor([&] { return screenshot(shot) && differing(form, shot, {}) > 1000; }, kSlowMs))
      << "no popup";
  EXPECT_TRUE(screenShows("guardian_code_refused", {}, 1500));
  for (size_t i = before; i < requests().size(); ++i)
    EXPECT_FALSE(requests()[i].isPost(21)) << "no code request for a code of the wrong length";
}

}  // namespace
}  // namespace store_purchase_test
