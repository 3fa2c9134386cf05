// The store program m100s00301 on a handset root of its own, started as the handset starts it: the memory refusal,
// the application manager started when it is missing, one store at a time, the first screen by the lock, the keys
// that end it or do nothing, and the self-upgrade program's signal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "screen_image.h"
#include "varn_window.h"
#include "windows.h"

namespace {

constexpr int kSlowMs = 60000;  // sanitized programs start slowly on a busy machine
const char16_t kProgram[] = u"\\VARN\\app\\m100s00301\\m100s00301.exe";
const char16_t kCommandLine[] = u"VARN_NORMAL_ m100s00301 DEFAULT_ACTION";
constexpr UINT kUpgradeSignal = 0x6FF00;

HWND storeWindow() { return FindWindowW(u"m100s00301", u"Kivo store"); }
HWND managerWindow() { return FindWindowW(u"VARNAPPMGR", u"AppMgr"); }
// The self-upgrade program's signal, posted as it posts it.
bool signalStore(int parameter) {
  return TWIN_PostMessage(static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(storeWindow())), kUpgradeSignal,
                          parameter, 0) == 1;
}
// Whether the last store's timer window has gone with it (the next start waits for its own).
bool storeGone() {
  return hs_test::waitFor([] { return FindWindowW(u"QVLStdTimerWnd", nullptr) == nullptr; }, kSlowMs);
}
std::string shown() { return hs_test::readFile(std::string(HsRoot()) + "/shell/shown"); }

constexpr int kW = 480, kH = 800;
constexpr int kTop = 52;        // the status strip above the store's window
constexpr int kTolerance = 12;  // the screen keeps 5 or 6 bits a channel

// Whether the screen comes to show the lock page's PIN entry popup: its title bar and its white entry field.
bool lockPromptShown() {
  const std::string file = std::string(HsRoot()) + "/shot.png";
  return hs_test::waitFor(
      [&] {
        hs_test::RgbImage shot;
        return hs_test::ctl("screenshot '" + file + "'") == 0 && hs_test::readPng(file, shot) && shot.width == kW &&
               hs_test::closeColours(hs_test::pixelAt(shot, 240, 300), 0x396DA5, kTolerance) &&
               hs_test::closeColours(hs_test::pixelAt(shot, 240, 430), 0xF7FBFF, kTolerance);
      },
      kSlowMs);
}

const char kStoreHome[] = "/fs/VARN/app/m100s00301/";

// The store's lock record, on ("1234;1", the older form the store still reads).
void lockStore() {
  std::filesystem::create_directories(std::string(HsRoot()) + kStoreHome + "info");
  std::ofstream(std::string(HsRoot()) + kStoreHome + "info/lockInfo.txt", std::ios::trunc) << "1234;1";
}

// The exit code once the program has ended, or -1 when it runs on past the deadline.
long exitCode(HANDLE program) {
  if (WaitForSingleObject(program, kSlowMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(program, &code);
  return static_cast<long>(code);
}

class StoreProgram : public ::testing::Test {
 protected:
  void SetUp() override { hs_test::makeProcessRoot("store_program_test"); }
  void TearDown() override {
    programs_.endAll();
    if (HWND manager = managerWindow()) PostMessageW(manager, WM_CLOSE, 0, 0);
    hs_test::waitFor([] { return managerWindow() == nullptr; }, 10000);
  }
  // Starts the store and waits until its application object has started: its window is there before, and what
  // reaches the window earlier finds no application. The object's start readies the store's timer window.
  HANDLE startStore() {
    HANDLE store = programs_.start(kProgram, kCommandLine);
    EXPECT_NE(store, nullptr);
    EXPECT_TRUE(hs_test::waitFor(
        [&] { return storeWindow() != nullptr && FindWindowW(u"QVLStdTimerWnd", nullptr) != nullptr; }, kSlowMs))
        << shown();
    return store;
  }
  hs_test::Programs programs_;
};

// One handset for the whole run. With exactly 10 MiB free the store refuses with the memory text before it starts
// anything; one byte more and it starts the missing application manager and comes up with the home page, which
// refuses a handset without a phone number and ends the store. With the lock on, the lock page is the first screen,
// asking for the PIN in its entry popup. A second store brings the first forward and ends. CLEAR on the only screen
// and the volume keys leave it running; END ends it. The self-upgrade program's 0xFF00 to the window titled "Kivo
// store" ends it (what 0xFF01 lets the home screen do is the home screen's tests').
TEST_F(StoreProgram, StartScreensKeysAndUpgradeSignal) {
  ASSERT_EQ(HsProfileSet("memory.available", "10485760"), 0);
  HANDLE refused = programs_.start(kProgram, kCommandLine);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(exitCode(refused), 0);
  EXPECT_NE(shown().find("메모리가 부족하여 Kivo-Store 을(를) 종료합니다. 다른 애플리케이션을 종료한 후 실행하세요."),
            std::string::npos)
      << shown();
  EXPECT_EQ(managerWindow(), nullptr) << "a refused start starts nothing";

  ASSERT_EQ(HsProfileSet("memory.available", "10485761"), 0);
  HANDLE store = startStore();
  EXPECT_NE(managerWindow(), nullptr) << "the store starts the application manager";
  EXPECT_EQ(exitCode(store), 0) << "the home page's refusal ends the store";
  ASSERT_TRUE(storeGone());

  lockStore();
  store = startStore();
  HWND first = storeWindow();
  EXPECT_TRUE(lockPromptShown());

  HANDLE second = programs_.start(kProgram, kCommandLine);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(exitCode(second), 0);
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_EQ(storeWindow(), first);
  EXPECT_EQ(WaitForSingleObject(store, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  for (const char* key : {"clear", "volumeup", "volumedown"})
    ASSERT_EQ(hs_test::ctl(std::string("key tap ") + key), 0);
  ASSERT_EQ(hs_test::ctl("key tap end"), 0);
  EXPECT_EQ(exitCode(store), 0);
  ASSERT_TRUE(storeGone());

  store = startStore();
  ASSERT_TRUE(signalStore(0xFF00));
  EXPECT_EQ(exitCode(store), 0);
  ASSERT_TRUE(storeGone());

  // The lock page's file taken away shows which file the store opened, and a store without its first screen ends.
  const std::string missing = std::string(HsRoot()) + kStoreHome + "info/noExistResource.dat";
  EXPECT_FALSE(std::filesystem::exists(missing));

  ASSERT_TRUE(std::filesystem::remove(std::string(HsRoot()) + kStoreHome + "resources/QVLockPopupPage.res"));
  store = startStore();
  EXPECT_EQ(exitCode(store), 0) << "the missing file ends the store";
  EXPECT_EQ(hs_test::readFile(missing), "resources/QVLockPopupPage.res");
}

}  // namespace
