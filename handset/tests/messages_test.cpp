// Message queues, dispatch, window timers and sent messages between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "region.h"
#include "windows.h"

namespace {

std::vector<UINT> g_seen;

LRESULT recordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_USER) g_seen.push_back(msg);
  if (msg == WM_USER + 9) return static_cast<LRESULT>(wp + lp);
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    return static_cast<LRESULT>(cds->cbData);
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    g_seen.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = u"MsgTest";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, u"MsgTest", u"title", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
  }
  void TearDown() override {
    DestroyWindow(hwnd);
    UnregisterClassW(u"MsgTest", nullptr);
  }
  HWND hwnd = nullptr;
};

// A filtered PeekMessageW with PM_NOREMOVE only looks, so the later GetMessageW loop still sees
// all three user messages in posting order. WM_QUIT from PostQuitMessage comes last, even after
// WM_USER + 3 posted after it, and carries the exit code 5 in wParam.
TEST_F(Messages, PostedInOrderQuitAfterWhatIsQueued) {
  // The window's creation left a paint behind; take it first.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 1, 1, 2));
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 2, 3, 4));
  PostQuitMessage(5);
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 3, 0, 0));
  // A filtered look leaves the others in place.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  std::vector<UINT> order;
  // GetMessageW returns zero only for WM_QUIT, so the loop ends with m holding the quit message
  // and order holding everything dispatched before it.
  while (GetMessageW(&m, nullptr, 0, 0)) {
    order.push_back(m.message);
    DispatchMessageW(&m);
  }
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(g_seen, order);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

// SetTimer returns the timer id 77 for a window timer. The loop counts three WM_TIMER messages for
// this window before KillTimer. A second KillTimer fails because the id is no longer set.
TEST_F(Messages, WindowTimersFireUntilKilled) {
  ASSERT_EQ(SetTimer(hwnd, 77, 20, nullptr), 77u);
  MSG m;
  int timers = 0;
  while (timers < 3 && GetMessageW(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER) {
      EXPECT_EQ(m.hwnd, hwnd);
      EXPECT_EQ(m.wParam, 77u);
      ++timers;
    }
    DispatchMessageW(&m);
  }
  EXPECT_TRUE(KillTimer(hwnd, 77));
  EXPECT_FALSE(KillTimer(hwnd, 77));
  // Sixty milliseconds spans three 20 ms periods, so a timer that kept running would have queued a
  // WM_TIMER for the drain below to catch.
  Sleep(60);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(m.message, static_cast<UINT>(WM_TIMER));
}

// SendMessageW from the sender thread is answered only while this thread pumps its queue. The loop
// keeps calling GetMessageW until the sender is done and its closing post has arrived.
TEST_F(Messages, SendFromAnotherThreadWaitsForTheAnswer) {
  std::atomic<LRESULT> answer{0}, copied{0}, countWithoutData{-1};
  std::atomic<bool> done{false};
  HWND target = hwnd;
  std::thread sender([&] {
    answer = SendMessageW(target, WM_USER + 9, 40, 2);
    const char data[] = "payload";
    COPYDATASTRUCT cds{1, sizeof data, const_cast<char*>(data)};
    copied = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    // The second block claims 64 bytes but has no data pointer. Its send is expected to return 0,
    // not the 64 that recordProc would answer.
    COPYDATASTRUCT countOnly{1, 64, nullptr};
    countWithoutData = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&countOnly));
    done = true;
    // This post wakes the main thread's blocking GetMessageW after the last send, so the loop can
    // see done and break.
    PostMessageW(target, WM_USER + 1, 0, 0);
  });
  MSG m;
  while (!done || PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
    if (done && m.message == WM_USER + 1) break;
  }
  sender.join();
  EXPECT_EQ(answer.load(), 42);
  EXPECT_EQ(copied.load(), 8);
  EXPECT_EQ(countWithoutData.load(), 0);  // refused, never delivered
}

// The receiver holds a copy-data message until its sender gave up waiting.
std::atomic<bool> g_senderGaveUp{false};
// slowProc stores the address of the hs::SentMsg block here, so the test can ask the shared heap
// after the sender left whether the block is still live.
std::atomic<const void*> g_sentBlock{nullptr};

LRESULT slowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_COPYDATA) return DefWindowProcW(hwnd, msg, wp, lp);
  // The message's block in the shared region holds the copied data right after the message.
  g_sentBlock = reinterpret_cast<const char*>(lp) - sizeof(hs::SentMsg);
  // slowProc holds the answer (for at most 30 seconds) until the sender's 50 ms timeout has
  // expired. The reply therefore comes after the sender stopped waiting.
  hs_test::waitFor([] { return g_senderGaveUp.load(); }, 30000);
  return 1;
}

TEST_F(Messages, ASenderThatGaveUpLeavesTheReceiverToFreeTheMessage) {
  SetWindowLongPtrW(hwnd, GWL_WNDPROC, reinterpret_cast<intptr_t>(slowProc));
  g_senderGaveUp = false;
  LRESULT sent = -1;
  DWORD error = 0;
  HWND target = hwnd;
  std::thread sender([&] {
    const char data[] = "late";
    COPYDATASTRUCT cds{2, sizeof data, const_cast<char*>(data)};
    sent = SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), 0, 50, nullptr);
    error = GetLastError();
    g_senderGaveUp = true;
    PostMessageW(target, WM_USER + 1, 0, 0);
  });
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) && m.message != WM_USER + 1) DispatchMessageW(&m);
  sender.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
  ASSERT_NE(g_sentBlock.load(), nullptr);
  // HsSharedSize gives 0 for an address that is not a live block. So the receiver freed the
  // message block once it answered the abandoned send.
  EXPECT_EQ(HsSharedSize(g_sentBlock.load()), 0u);  // answered and given back, not left behind
}

// The receiver thread owns the window's queue but never pumps it. Its end must fail the pending
// send at once with ERROR_INVALID_WINDOW_HANDLE rather than after the 60 second timeout.
TEST_F(Messages, ASenderIsToldWhenTheReceivingThreadEndsWithoutAnswering) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> other{nullptr};
  std::thread receiver([&] {
    other = CreateWindowExW(0, u"MsgTest", u"other", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    WaitForSingleObject(go, INFINITE);  // ends without looking at its queue
  });
  ASSERT_TRUE(hs_test::waitFor([&] { return other.load() != nullptr; }));
  const hs::Queue& q = hs::region()->queues[hs::windowOf(other.load())->queue];
  LRESULT sent = -1;
  DWORD error = 0;
  std::thread sender([&] {
    sent = SendMessageTimeoutW(other.load(), WM_USER + 9, 1, 2, 0, 60000, nullptr);
    error = GetLastError();
  });
  // Waiting until the sent message sits on the receiver queue's sentHead makes sure the receiver
  // ends with the send pending, not before it arrives.
  ASSERT_TRUE(hs_test::waitFor([&] { return __atomic_load_n(&q.sentHead, __ATOMIC_SEQ_CST) != 0; }));
  SetEvent(go);
  receiver.join();
  sender.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(IsWindow(other.load()));
  CloseHandle(go);
}

// Registered messages are numbered from 0xC000 up, and names match without regard to case.
TEST_F(Messages, RegisteredMessagesAreSharedNumbers) {
  UINT a = RegisterWindowMessageW(u"ConnMgrStatus");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(u"connmgrstatus"), a);
  EXPECT_NE(RegisterWindowMessageW(u"Other"), a);
}

}  // namespace

namespace {

// Sums are taken in 32 bits and wrap. Right is (INT32_MAX - 5) + 10, which wraps to INT32_MIN + 4.
// Bottom is (INT32_MIN + 2) + (-4), which wraps to INT32_MAX - 1.
TEST_F(Messages, AWindowAtTheEdgeOfTheCoordinatesWrapsLikeThe32BitSums) {
  ASSERT_TRUE(MoveWindow(hwnd, INT32_MAX - 5, INT32_MIN + 2, 10, -4, FALSE));
  RECT r{};
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  EXPECT_EQ(r.left, INT32_MAX - 5);
  EXPECT_EQ(r.right, INT32_MIN + 4);
  EXPECT_EQ(r.bottom, INT32_MAX - 1);
}

}  // namespace
