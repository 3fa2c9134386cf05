// The layer's one-shot timers in a test process that runs the platform's
// main loop: ids and slots, expiry, deleting all, and worker threads creating
// and starting timers while the main thread fires and deletes them. Every
// platform timer call is watched: the platform's timer list is the main
// thread's alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "handset_testkit.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "qvlstd.h"
#include "timer_bind.h"
#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace {

std::thread::id g_main = std::this_thread::get_id();
std::atomic<int> g_offMainCalls{0};
std::atomic<int> g_platformStarts{0};

}  // namespace

// The layer's calls of the platform's timers pass here (the link wraps them).
extern "C" {
THandle __real_TTM_SetTimer(uint64_t period, int count, TTM_Callback callback, intptr_t user);
int __real_TTM_CancelTimer(THandle timer);
THandle __wrap_TTM_SetTimer(uint64_t period, int count, TTM_Callback callback, intptr_t user) {
  if (std::this_thread::get_id() != g_main) ++g_offMainCalls;
  ++g_platformStarts;
  return __real_TTM_SetTimer(period, count, callback, user);
}
int __wrap_TTM_CancelTimer(THandle timer) {
  if (std::this_thread::get_id() != g_main) ++g_offMainCalls;
  return __real_TTM_CancelTimer(timer);
}
}

namespace {

class StorePortTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    TKNL_coreInit(GetModuleHandleW(nullptr));
    varn::setEventWindow(varn::createEventWindow());
    if (!varn::timerWindow()) ASSERT_TRUE(varn::createTimerWindow());
    fired().clear();
  }
  void TearDown() override {
    QVLStd_timerDeleteAll();
    EXPECT_EQ(g_offMainCalls.load(), 0);
  }
  // The main loop as the store runs it, until `done` holds or `ms` pass.
  static bool pumpUntil(const std::function<bool()>& done, int ms = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      TKNL_Msg event{};
      if (!TKNL_PeekMessage(&event, 1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (TWIN_DispatchMessage(&event) != 1) TKNL_ProcessDefaultMessage(&event);
    }
    return true;
  }
  struct Fired {
    int id;
    void* user;
    bool runningInCallback;
  };
  static std::vector<Fired>& fired() {
    static std::vector<Fired> list;
    return list;
  }
  static void note(int id, void* user) { fired().push_back({id, user, QVLStd_timerIsRunning(id) == 1}); }
};

TEST_F(StorePortTimer, IdsAreSlotsTakenLowestFirst) {
  for (int i = 1; i <= 30; ++i) ASSERT_EQ(QVLStd_timerCreate(note), i);
  EXPECT_EQ(QVLStd_timerCreate(note), -12);
  QVLStd_timerDelete(5);
  QVLStd_timerDelete(9);
  EXPECT_EQ(QVLStd_timerCreate(note), 5);
  EXPECT_EQ(QVLStd_timerCreate(note), 9);
  EXPECT_EQ(QVLStd_timerCreate(note), -12);
  // Ids outside 1 to 30 and empty slots: nothing happens.
  for (int id : {0, 31, -1}) {
    QVLStd_timerDelete(id);
    QVLStd_timerStart(id, 1, nullptr);
    EXPECT_EQ(QVLStd_timerIsRunning(id), 0);
  }
  EXPECT_EQ(QVLStd_timerCreate(note), -12);
  QVLStd_timerDeleteAll();
  EXPECT_EQ(QVLStd_timerCreate(note), 1);
  EXPECT_EQ(g_platformStarts.load(), 0);
}

TEST_F(StorePortTimer, ATimerFiresOnceAndStaysUntilDeleted) {
  int id = QVLStd_timerCreate(note);
  int value = 7;
  EXPECT_EQ(QVLStd_timerIsRunning(id), 0);
  QVLStd_timerStart(id, 20, &value);
  EXPECT_EQ(QVLStd_timerIsRunning(id), 1);
  ASSERT_TRUE(pumpUntil([] { return !fired().empty(); }));
  EXPECT_EQ(fired()[0].id, id);
  EXPECT_EQ(fired()[0].user, &value);
  EXPECT_FALSE(fired()[0].runningInCallback);
  EXPECT_EQ(QVLStd_timerIsRunning(id), 0);
  // Fired once only; the slot is still taken.
  pumpUntil([] { return false; }, 150);
  EXPECT_EQ(fired().size(), 1u);
  EXPECT_EQ(QVLStd_timerCreate(note), id + 1);
  QVLStd_timerDelete(id);
  EXPECT_EQ(QVLStd_timerCreate(note), id);
}

TEST_F(StorePortTimer, NoCallbackRunsAfterDeletingAll) {
  for (int i = 0; i < 5; ++i) QVLStd_timerStart(QVLStd_timerCreate(note), 30, nullptr);
  QVLStd_timerDeleteAll();
  pumpUntil([] { return false; }, 250);
  EXPECT_TRUE(fired().empty());
  EXPECT_EQ(QVLStd_timerCreate(note), 1);
}

TEST_F(StorePortTimer, WorkersStartTimersThatTheMainThreadFiresAndDeletes) {
  constexpr int kWorkers = 4, kEach = 60;
  static std::mutex lock;
  static std::multiset<intptr_t> arrived;
  arrived.clear();
  // The main thread deletes each timer from its callback, as the secure sockets' owner does.
  auto onFire = [](int id, void* user) {
    {
      std::lock_guard<std::mutex> g(lock);
      arrived.insert(reinterpret_cast<intptr_t>(user));
    }
    QVLStd_timerDelete(id);
  };
  std::atomic<int> done{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  QVLStd_timerPrepare();
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([w, onFire, &done, &stop] {
      for (int i = 0; i < kEach; ++i) {
        int id;
        while ((id = QVLStd_timerCreate(onFire)) < 0 && !stop) std::this_thread::yield();  // all slots busy: wait
        if (id < 0) break;
        QVLStd_timerStart(id, 1 + i % 4, reinterpret_cast<void*>(static_cast<intptr_t>(w * 1000 + i + 1)));
        // Now and then a long timer that the worker deletes again before it fires.
        if (i % 10 == 0) {
          int late;
          while ((late = QVLStd_timerCreate(onFire)) < 0 && !stop) std::this_thread::yield();
          if (late < 0) break;
          QVLStd_timerStart(late, 60000, nullptr);
          QVLStd_timerDelete(late);
        }
      }
      ++done;
    });
  }
  bool all = pumpUntil([&] {
    std::lock_guard<std::mutex> g(lock);
    return done.load() == kWorkers && arrived.size() >= static_cast<size_t>(kWorkers * kEach);
  }, 60000);
  stop = true;
  for (auto& t : workers) t.join();
  ASSERT_TRUE(all) << arrived.size();
  pumpUntil([] { return false; }, 100);
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(arrived.size(), static_cast<size_t>(kWorkers * kEach));
  EXPECT_EQ(arrived.count(0), 0u);  // no deleted long timer fired
  for (int w = 0; w < kWorkers; ++w)
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(arrived.count(w * 1000 + i + 1), 1u) << w << " " << i;
  // Every slot is free again.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(QVLStd_timerCreate(note), i);
  EXPECT_GT(g_platformStarts.load(), kWorkers * kEach - 1);
}

TEST_F(StorePortTimer, AWorkersStartBeforeTheMainThreadIsReadyWaitsForIt) {
  std::thread worker([] {
    int id = QVLStd_timerCreate(note);
    QVLStd_timerStart(id, 5, reinterpret_cast<void*>(intptr_t{42}));
  });
  worker.join();
  EXPECT_EQ(QVLStd_timerIsRunning(1), 1);
  QVLStd_timerPrepare();
  ASSERT_TRUE(pumpUntil([] { return !fired().empty(); }));
  EXPECT_EQ(fired()[0].id, 1);
  EXPECT_EQ(fired()[0].user, reinterpret_cast<void*>(intptr_t{42}));
}

}  // namespace
