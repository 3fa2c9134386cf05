// Registry watches of one process: closing a watch while, or from inside, its
// callback runs, and the typed string read.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "handset_testkit.h"
#include "regext.h"
#include "windows.h"

namespace {

const char16_t* const kKey = u"System\\State\\Hardware";
const char16_t* const kValue = u"WiFi";

// What the callbacks see; the callbacks are plain functions, so it is shared.
struct Seen {
  std::atomic<int> calls{0}, sentinelCalls{0};
  std::atomic<bool> inside{false};
  std::atomic<HRESULT> closeResult{1};
  std::shared_future<void> gate;
};
Seen* g_seen = nullptr;

class RegistryWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    g_seen = &seen;
  }
  void TearDown() override { g_seen = nullptr; }
  void change(DWORD v) { ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, kValue, v), S_OK); }
  HREGNOTIFY watch(REGISTRYNOTIFYCALLBACK cb) {
    HREGNOTIFY h = nullptr;
    EXPECT_EQ(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kKey, kValue, cb, 0, nullptr, &h), S_OK);
    return h;
  }
  // Changes the value once more and waits for a watch made after the close:
  // notices of one change come in the order of the watches, so a call of the
  // closed watch would come first.
  void expectNoMoreCalls(int before) {
    HREGNOTIFY sentinel = watch([](HREGNOTIFY, DWORD, const BYTE*, UINT) { ++g_seen->sentinelCalls; });
    change(7);
    ASSERT_TRUE(hs_test::waitFor([&] { return seen.sentinelCalls > 0; }));
    EXPECT_EQ(seen.calls.load(), before);
    RegistryCloseNotification(sentinel);
  }
  Seen seen;
};

TEST_F(RegistryWatch, CloseReturnsOnlyAfterTheRunningCallback) {
  std::promise<void> open;
  seen.gate = open.get_future().share();
  HREGNOTIFY h = watch([](HREGNOTIFY, DWORD, const BYTE*, UINT) {
    if (g_seen->calls++ > 0) return;
    g_seen->inside = true;
    g_seen->gate.wait();
    g_seen->inside = false;
  });
  change(1);
  ASSERT_TRUE(hs_test::waitFor([&] { return seen.inside.load(); }));
  std::atomic<bool> closed{false}, insideAtClose{false};
  HRESULT rc = E_FAIL;
  std::thread closer([&] {
    rc = RegistryCloseNotification(h);
    insideAtClose = seen.inside.load();
    closed = true;
  });
  // A close that does not wait returns at once, with the callback still running.
  hs_test::waitFor([&] { return closed.load(); }, 300);
  open.set_value();
  closer.join();
  EXPECT_EQ(rc, S_OK);
  EXPECT_FALSE(insideAtClose);
  expectNoMoreCalls(1);
}

TEST_F(RegistryWatch, CloseFromInsideItsOwnCallbackDoesNotWaitForItself) {
  watch([](HREGNOTIFY self, DWORD, const BYTE*, UINT) {
    ++g_seen->calls;
    g_seen->closeResult = RegistryCloseNotification(self);
  });
  change(2);
  ASSERT_TRUE(hs_test::waitFor([&] { return seen.closeResult != 1; }));
  EXPECT_EQ(seen.closeResult.load(), S_OK);
  expectNoMoreCalls(1);
}

TEST_F(RegistryWatch, StringOfAnotherTypeGivesAnEmptyText) {
  change(0x41414141);
  WCHAR text[8];
  std::fill(std::begin(text), std::end(text), u'x');
  EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, kValue, text, 8), E_INVALIDARG);
  EXPECT_EQ(text[0], 0);
}

}  // namespace
