// The membership screens on the handset: a handset the server does not know as a member is asked to join from the
// home screen's start-up, agrees to the two documents on the terms screen (reading them on the document screen),
// joins with the member-join request and then the user-status request, and is told so; a join whose status request
// fails keeps the terms screen with the failure and its code; cancel ends the store after its notice; a handset
// that cannot join sees the cannot-join notice, whose every way out ends the store.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

// Where the screens' parts stand on the handset's screen (the store's window starts below the status strip).
constexpr int kPopupOkX = 240, kPopupOkY = 472;
constexpr int kMarkX = 52, kTermsRowY = kTop + 286, kPrivacyRowY = kTop + 390;
constexpr int kReadX = 400;
constexpr int kConfirmX = 130, kCancelX = 350, kJoinKeysY = kTop + 534;
constexpr int kPreviousX = 80, kNextX = 400, kTurnY = kTop + 624;
constexpr int kBackX = 240, kBackY = kTop + 704;
constexpr int kNoticeOkX = 240, kNoticeOkY = kTop + 434;

constexpr int kStatusKind = 0;
constexpr int kJoinKind = 1;
constexpr int kBadgeKind = 31;
constexpr int kNotMember = 2007;

class StoreMemberTest : public StorePurchaseTest {
 protected:
  // The home screen's start-up asks the handset to join: the popup of status 2007, whose OK opens the terms screen.
  HANDLE openTermsScreen(const std::string& statuses, const std::vector<std::string>& words = {"DEFAULT_ACTION"}) {
    changeCatalogue("\"statuses\": {\"0\": " + statuses + "}");
    HANDLE store = startStore(words);
    EXPECT_TRUE(waitForRequest([](const Request& r) { return r.isPost(kStatusKind); })) << describe(requests());
    EXPECT_TRUE(screenShows("member_not_member_popup"));
    EXPECT_TRUE(shows("member_terms", tap(kPopupOkX, kPopupOkY)));
    return store;
  }
  // Whether the screen comes to show `name` after `act` (touches, a key). In recording mode the picture is taken
  // once the screen has left what it showed before, so that a screen at rest before the act is not taken for it.
  bool shows(const std::string& name, const std::function<bool()>& act = [] { return true; }) {
    hs_test::RgbImage before, shot;
    const bool recording = std::getenv("STORE_HOME_RECORD") != nullptr;
    if (recording && !screenshot(before)) return false;
    if (!act()) return false;
    if (recording && !hs_test::waitFor([&] { return screenshot(shot) && differing(before, shot, {}) != 0; }, kSlowMs))
      return false;
    return screenShows(name);
  }
  static std::function<bool()> tap(int x, int y) {
    return [x, y] { return touch(x, y); };
  }
  // The kinds of the POSTs after the first `before`.
  std::vector<int> postsSince(size_t before) const {
    std::vector<int> kinds;
    for (const Request& r : requestsSince(before))
      if (r.method == "POST") kinds.push_back(r.kind);
    return kinds;
  }
};

// The whole join: confirm with only the privacy policy agreed (the terms mark toggled twice) shows the terms
// notice; both documents read, the terms one turned round from its first page to its last and back; both agreed,
// the join sends kind 1 then kind 0 and the joined notice follows; its OK goes back to the home screen, which loads
// its lists.
TEST_F(StoreMemberTest, JoinsThroughTheTermsScreen) {
  openTermsScreen("[2007, 1000]");
  if (HasFailure()) return;

  // The terms mark checked and unchecked again: only the privacy policy is agreed.
  ASSERT_TRUE(touch(kMarkX, kTermsRowY));
  ASSERT_TRUE(touch(kMarkX, kTermsRowY));
  ASSERT_TRUE(touch(kMarkX, kPrivacyRowY));
  EXPECT_TRUE(shows("member_terms_required", tap(kConfirmX, kJoinKeysY)));  // popup 3274, gone after 2 s
  EXPECT_TRUE(shows("member_privacy_agreed"));

  EXPECT_TRUE(shows("member_terms_document", tap(kReadX, kTermsRowY)));
  EXPECT_TRUE(shows("member_terms_last_page", tap(kPreviousX, kTurnY)));  // "12 / 12"
  EXPECT_TRUE(shows("member_terms_document", tap(kNextX, kTurnY)));  // "1 / 12", the first page's text again
  EXPECT_TRUE(shows("member_privacy_agreed", tap(kBackX, kBackY)));
  EXPECT_TRUE(shows("member_privacy_document", tap(kReadX, kPrivacyRowY)));
  EXPECT_TRUE(shows("member_privacy_agreed", tap(kBackX, kBackY)));

  const size_t before = requests().size();
  ASSERT_TRUE(touch(kMarkX, kTermsRowY));
  EXPECT_TRUE(shows("member_joined", tap(kConfirmX, kJoinKeysY)));
  EXPECT_EQ(postsSince(before), (std::vector<int>{kJoinKind, kStatusKind})) << describe(requestsSince(before));

  const size_t joined = requests().size();
  ASSERT_TRUE(touch(kNoticeOkX, kNoticeOkY));
  EXPECT_TRUE(waitForRequestSince(joined, [](const Request& r) { return r.isPost(kBadgeKind); }))
      << describe(requestsSince(joined));
}

// A store started for a product (no value after the id) joins first; the joined notice's OK opens that product.
TEST_F(StoreMemberTest, JoinedNoticeOpensTheProductTheStoreWasStartedFor) {
  openTermsScreen("[2007, 1000]", {"PRODUCT", kPaid});
  if (HasFailure()) return;
  ASSERT_TRUE(touch(kMarkX, kTermsRowY));
  ASSERT_TRUE(touch(kMarkX, kPrivacyRowY));
  EXPECT_TRUE(shows("member_joined", tap(kConfirmX, kJoinKeysY)));
  const size_t joined = requests().size();
  ASSERT_TRUE(touch(kNoticeOkX, kNoticeOkY));
  EXPECT_TRUE(waitForRequestSince(joined, [](const Request& r) { return isDetailOf(r, kPaid); }))
      << describe(requestsSince(joined));
}

// A join the server accepts whose status request fails keeps the terms screen with the failure and the join's
// result (0); cancel then shows the quit notice, whose closing ends the store.
TEST_F(StoreMemberTest, FailedStatusKeepsTheTermsScreenAndCancelEndsTheStore) {
  HANDLE store = openTermsScreen(std::to_string(kNotMember));
  if (HasFailure()) return;
  ASSERT_TRUE(touch(kMarkX, kTermsRowY));
  EXPECT_TRUE(shows("member_both_agreed", tap(kMarkX, kPrivacyRowY)));
  answerKindWith(kStatusKind, 500);
  const size_t before = requests().size();
  EXPECT_TRUE(shows("member_join_failed", tap(kConfirmX, kJoinKeysY)));  // "회원가입에 실패하였습니다.\n ERROR = 0"
  EXPECT_EQ(postsSince(before), (std::vector<int>{kJoinKind, kStatusKind})) << describe(requestsSince(before));
  EXPECT_TRUE(shows("member_both_agreed", tap(kPopupOkX, kPopupOkY)));

  EXPECT_TRUE(shows("member_quit_notice", tap(kCancelX, kJoinKeysY)));
  ASSERT_TRUE(touch(kPopupOkX, kPopupOkY));
  EXPECT_TRUE(ends(store));
}

// A handset that cannot join (user status 2): the cannot-join notice; its button, and CLEAR, end the store.
TEST_F(StoreMemberTest, CannotJoinNoticeEndsTheStore) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "CLEAR" : "the button");
    changeCatalogue(
        "\"member\": {\"first\": true, \"birth\": \"800101\", \"member_id\": \"member01\", \"name\": \"member\", "
        "\"adult\": true, \"status\": \"US000502\"}");
    HANDLE store = startStore();
    EXPECT_TRUE(waitForRequest([](const Request& r) { return r.isPost(kStatusKind); })) << describe(requests());
    EXPECT_TRUE(screenShows("member_cannot_join"));
    if (byKey) ASSERT_TRUE(key("clear"));
    else ASSERT_TRUE(touch(kNoticeOkX, kNoticeOkY));
    EXPECT_TRUE(ends(store));
  }
}

}  // namespace
}  // namespace store_purchase_test
