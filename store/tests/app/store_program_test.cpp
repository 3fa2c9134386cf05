// The store program m100s00301 on a handset root of its own, started as the handset starts it: the memory refusal,
// the application manager started when it is missing, one store at a time, the keys that end it or do nothing, and
// the self-upgrade program's signal.
#include <gtest/gtest.h>

#include <string>

#include "handset.h"
#include "handset_testkit.h"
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
std::string shown() { return hs_test::readFile(std::string(HsRoot()) + "/shell/shown"); }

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

// One handset for the whole run of the store. With exactly 10 MiB free the store refuses with the memory text before
// it starts anything; one byte more and it starts the missing application manager and comes up. A second store
// brings the first forward and ends. CLEAR on the only screen and the volume keys leave it running; END ends it. The
// self-upgrade program's signal to the window titled "Kivo store": 0xFF01 lets it go on, 0xFF00 ends it.
TEST_F(StoreProgram, StartKeysAndUpgradeSignal) {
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
  HWND first = storeWindow();

  HANDLE second = programs_.start(kProgram, kCommandLine);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(exitCode(second), 0);
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_EQ(storeWindow(), first);
  EXPECT_EQ(WaitForSingleObject(store, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  for (const char* key : {"clear", "volumeup", "volumedown"})
    ASSERT_EQ(hs_test::ctl(std::string("key tap ") + key), 0);
  ASSERT_TRUE(signalStore(0xFF01));
  EXPECT_EQ(WaitForSingleObject(store, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_EQ(hs_test::ctl("key tap end"), 0);
  EXPECT_EQ(exitCode(store), 0);
  ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(u"QVLStdTimerWnd", nullptr) == nullptr; }, kSlowMs));

  store = startStore();
  ASSERT_TRUE(signalStore(0xFF01));
  ASSERT_TRUE(signalStore(0xFF00));
  EXPECT_EQ(exitCode(store), 0);
}

}  // namespace
