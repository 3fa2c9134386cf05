// The store lock's prompt as the handset runs it: a store started with the lock on shows the prompt page and asks
// for the PIN; wrong, wrong, right opens the home screen; three wrong entries show the three-error notice and end
// the store; cancel ends it at once. The PIN is typed with the handset's digit keys.
#include <filesystem>
#include <fstream>

#include "mypage_fixture.h"

namespace store_mypage_test {
namespace {

using store_home_test::kSlowMs;
using store_home_test::kTolerance;

constexpr const char* kPin = "2468";
// The prompt popup's OK and cancel keys.
constexpr int kOkX = 160, kCancelX = 320, kPopupKeysY = 481;
// The entry field, whose caret blinks, and the top edge of the three-line text, which fills its area to the last
// row and is drawn from either of two rows.
const std::vector<store_home_test::Area> kEntryCaret = {{140, 412, 200, 40}, {46, 323, 388, 4}};

class StoreLockPromptTest : public StoreMyPageTest {
 protected:
  // The lock record of the PIN with the lock on, in the store's current form, made with Python's own hashlib.
  void lockWithPin(const char* pin) {
    const std::string info = storeHome() + "/info";
    std::filesystem::create_directories(info);
    const std::string script =
        "import hashlib, os\n"
        "salt = os.urandom(16)\n"
        "digest = hashlib.pbkdf2_hmac(\"sha256\", b\"" + std::string(pin) + "\", salt, 10000, 32).hex()\n"
        "open(\"" + info + "/lockInfo.txt\", \"w\").write(\"2;\" + salt.hex() + \";10000;\" + digest + \";1\")\n";
    ASSERT_EQ(hs_test::run(std::string(VARN_PYTHON) + " -c '" + script + "'"), 0);
  }
  // Types the entry with the digit keys and touches the prompt's OK key.
  void enter(const std::string& digits) {
    for (char c : digits) ASSERT_TRUE(key(std::string(1, c)));
    ASSERT_TRUE(touch(kOkX, kPopupKeysY));
  }
  // Waits until the store's window shows the entry popup: its title bar and its white entry field.
  bool promptShown() const {
    hs_test::RgbImage shot;
    bool shown = hs_test::waitFor(
        [&] {
          if (!storeWindow() || !screenshot(shot)) return false;
          return hs_test::closeColours(hs_test::pixelAt(shot, 240, 300), 0x396DA5, kTolerance) &&
                 hs_test::closeColours(hs_test::pixelAt(shot, 240, 430), 0xF7FBFF, kTolerance);
        },
        kSlowMs);
    if (!shown && shot.width > 0) hs_test::writePng(root_ + "/prompt.seen.png", shot);
    return shown;
  }
  bool homeAsked() const {
    auto log = requests();
    return std::any_of(log.begin(), log.end(), [](const Request& r) { return r.isPost(2); });
  }
};

TEST_F(StoreLockPromptTest, WrongWrongRightOpensTheHomeScreen) {
  lockWithPin(kPin);
  if (HasFatalFailure()) return;
  HANDLE store = startStore();
  ASSERT_TRUE(promptShown());
  ASSERT_TRUE(screenShows("lock_prompt", kEntryCaret));
  EXPECT_FALSE(homeAsked());
  enter("1111");
  ASSERT_TRUE(screenShows("lock_prompt_wrong", kEntryCaret));
  enter("8642");
  ASSERT_TRUE(screenShows("lock_prompt_wrong", kEntryCaret));
  EXPECT_FALSE(homeAsked());
  enter(kPin);
  EXPECT_TRUE(waitForRequest([](const Request& r) { return r.isPost(2); })) << describe(requests());
  EXPECT_FALSE(ends(store, 500));
}

TEST_F(StoreLockPromptTest, ThreeWrongEntriesEndTheStore) {
  lockWithPin(kPin);
  if (HasFatalFailure()) return;
  HANDLE store = startStore();
  ASSERT_TRUE(promptShown());
  ASSERT_TRUE(screenShows("lock_prompt", kEntryCaret));
  enter("1111");
  ASSERT_TRUE(screenShows("lock_prompt_wrong", kEntryCaret));
  enter("2222");
  ASSERT_TRUE(screenShows("lock_prompt_wrong", kEntryCaret));
  enter("3333");
  ASSERT_TRUE(screenShows("lock_three_errors"));
  EXPECT_TRUE(ends(store));
  EXPECT_FALSE(homeAsked());
}

TEST_F(StoreLockPromptTest, CancelEndsTheStore) {
  lockWithPin(kPin);
  if (HasFatalFailure()) return;
  HANDLE store = startStore();
  ASSERT_TRUE(promptShown());
  ASSERT_TRUE(screenShows("lock_prompt", kEntryCaret));
  ASSERT_TRUE(touch(kCancelX, kPopupKeysY));
  EXPECT_TRUE(ends(store));
  EXPECT_FALSE(homeAsked());
}

}  // namespace
}  // namespace store_mypage_test
