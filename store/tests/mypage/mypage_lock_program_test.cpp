// The store lock's settings on my page's third tab, on the handset: setting a PIN asks twice (a mismatching
// repetition asks again, against the first entry; three digits are refused), the record written when the
// confirmation closes is one that Python's PBKDF2 verifies for the PIN with the flag 1; a PIN change asks the
// current PIN and stores the new one after one entry; lock off saves the flag 0; lock on with a PIN asks it once.
#include <cstdio>

#include "mypage_fixture.h"

namespace store_mypage_test {
namespace {

class StoreLockSettingsTest : public StoreMyPageTest {
 protected:
  // Types the digits as keys and presses the entry popup's OK key.
  static bool enter(const std::string& digits) {
    for (char c : digits)
      if (!key(std::string(1, c))) return false;
    return touch(kEntryOkX, kEntryButtonsY);
  }
  std::string lockFile() const { return storeHome() + "/info/lockInfo.txt"; }
  // "<version> <whether the PIN verifies> <flag>" of the lock record, as Python reads it; "" without one.
  std::string verdict(const std::string& pin) const {
    std::string script = "python3 -c 'import hashlib\nv, salt, n, digest, flag = open(\"" + lockFile() +
                         "\").read().split(\";\")\nok = hashlib.pbkdf2_hmac(\"sha256\", b\"" + pin +
                         "\", bytes.fromhex(salt), int(n), 32).hex() == digest\nprint(v, ok, flag, end=\"\")' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(script.c_str(), "r")) {
      char buffer[128];
      size_t n = 0;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }
  bool recordSays(const std::string& pin, const std::string& expected) const {
    return hs_test::waitFor([&] { return verdict(pin) == expected; }, kSlowMs);
  }
};

TEST_F(StoreLockSettingsTest, SetChangeOffAndOnAgain) {
  openMyPage();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(touch(kMyPageTabX[2], kMyPageTabY));
  EXPECT_TRUE(screenShows("settings_off"));
  ASSERT_TRUE(touch(kLockOnX, kLockKeysY));
  EXPECT_TRUE(screenShows("lock_set_first"));
  // Three digits are refused and the same step comes back.
  ASSERT_TRUE(enter("123"));
  EXPECT_TRUE(screenShows("lock_four_digits"));
  ASSERT_TRUE(touch(kPopupOkX, kPopupButtonsY));
  EXPECT_TRUE(screenShows("lock_set_first"));
  ASSERT_TRUE(enter("1234"));
  EXPECT_TRUE(screenShows("lock_repeat"));
  ASSERT_TRUE(enter("9999"));
  EXPECT_TRUE(screenShows("lock_repeat_mismatch"));
  ASSERT_TRUE(enter("1234"));
  EXPECT_TRUE(screenShows("lock_pin_set"));
  EXPECT_FALSE(std::filesystem::exists(lockFile())) << "nothing is written before the confirmation closes";
  ASSERT_TRUE(touch(kPopupOkX, kPopupButtonsY));
  EXPECT_TRUE(recordSays("1234", "2 True 1")) << verdict("1234");
  EXPECT_TRUE(screenShows("settings_on"));

  // The change asks the current PIN (three digits refused), then stores the new one after a single entry.
  ASSERT_TRUE(touch(kChangePinX, kChangePinY));
  EXPECT_TRUE(screenShows("change_current_pin"));
  ASSERT_TRUE(enter("123"));
  EXPECT_TRUE(screenShows("change_four_digits"));
  ASSERT_TRUE(touch(kPopupOkX, kPopupButtonsY));
  EXPECT_TRUE(screenShows("change_current_pin"));
  ASSERT_TRUE(enter("1234"));
  EXPECT_TRUE(screenShows("lock_new_pin"));
  ASSERT_TRUE(enter("5678"));
  EXPECT_TRUE(recordSays("5678", "2 True 1")) << verdict("5678");

  // Off saves the flag 0 at once; on with a PIN set asks it once.
  ASSERT_TRUE(screenSettles());
  ASSERT_TRUE(touch(kLockOffX, kLockKeysY));
  EXPECT_TRUE(recordSays("5678", "2 True 0")) << verdict("5678");
  EXPECT_TRUE(screenShows("settings_turned_off"));
  ASSERT_TRUE(touch(kLockOnX, kLockKeysY));
  EXPECT_TRUE(screenShows("lock_enter_pin"));
  ASSERT_TRUE(enter("5678"));
  EXPECT_TRUE(screenShows("lock_on_done"));
  ASSERT_TRUE(touch(kPopupOkX, kPopupButtonsY));
  EXPECT_TRUE(recordSays("5678", "2 True 1")) << verdict("5678");
}

}  // namespace
}  // namespace store_mypage_test
