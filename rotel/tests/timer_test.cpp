// Toolkit timers firing on the main thread through the real platform loop: TKNL_GetMessage, TWIN_DispatchMessage,
// TKNL_ProcessDefaultMessage, over a fresh handset.
#include <gtest/gtest.h>

#include <vector>

#include "handset_testkit.h"
#include "main_window.h"
#include "object_ref.h"
#include "t_timer.h"
#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace {

// The event code that runLoop counts as a paint, noting the event's window before it is
// dispatched.
constexpr int kPaintEvent = 0x10004;

// Records what the timers call, and ends the loop when told to.
class Recorder : public ITimer {
 public:
  // The parameter is recorded before the action runs, so an action reading calls.size() already
  // counts the current firing.
  void onTimer(void* parameter) override {
    calls.push_back(parameter);
    if (action) action(this, parameter);
  }
  std::vector<void*> calls;
  // Null means the firing is only recorded.
  void (*action)(Recorder*, void*) = nullptr;
  // A raw pointer for an action that re-arms the timer; holder, below, is the owning reference an
  // action may drop.
  TTimer* timer = nullptr;
  TObjectRef<TTimer> holder;
  // How many more times the re-arming action arms the timer before it posts quit.
  int rearm = 0;
};

// Turns a small number into a distinct pointer-sized parameter that is only compared, never
// dereferenced.
void* tag(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

void quit(Recorder*, void*) { PostQuitMessage(0); }

// user carries the address of runLoop's expired flag.
void onWatchdog(THandle, intptr_t user) {
  *reinterpret_cast<bool*>(user) = true;
  PostQuitMessage(0);
}

LRESULT windowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, msg, w, l); }

class TimerLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts on a fresh handset root.
    hs_test::makeRoot();
    // Without the application manager: the answer is the registration of the platform window class.
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  }

  // Runs the platform loop until something posts quit; a watchdog ends a loop that would never end. Returns the
  // windows that received a paint event.
  std::vector<HWND> runLoop() {
    bool expired = false;
    // If nothing posts quit within 10000 ms, the watchdog sets expired and ends the loop; it is
    // cancelled after the loop, since it points at this stack frame.
    THandle watchdog = TTM_SetTimer(10000, 1, onWatchdog, reinterpret_cast<intptr_t>(&expired));
    std::vector<HWND> painted;
    TKNL_Msg e;
    while (TKNL_GetMessage(&e)) {
      if (e.code == kPaintEvent) painted.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(e.window)));
      // Any result other than 1 from TWIN_DispatchMessage sends the event on to the toolkit's
      // default handling.
      if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
    }
    TTM_CancelTimer(watchdog);
    EXPECT_FALSE(expired) << "the loop did not end by itself";
    return painted;
  }
};

TEST_F(TimerLoop, FiresOnceWithItsParameter) {
  Recorder r;
  r.action = quit;
  TObjectRef<TTimer> t(new TTimer(false));
  t->setRunnable(&r);
  t->setTimer(0, tag(7));  // 0 counts as 1 ms
  EXPECT_TRUE(t->isRunning());
  runLoop();
  EXPECT_EQ(r.calls, std::vector<void*>{tag(7)});
  // After its one firing the timer no longer reports itself running.
  EXPECT_FALSE(t->isRunning());
}

TEST_F(TimerLoop, RunnableThatRearmsGetsOneFiringPerArming) {
  Recorder r;
  TObjectRef<TTimer> t(new TTimer(false));
  r.timer = t.get();
  r.rearm = 2;
  // Trace: the first firing sees one call and arms tag(2), with rearm going from 2 to 1; the
  // second sees two calls and arms tag(3), with rearm going to 0; the third finds rearm at 0 and
  // posts quit.
  r.action = [](Recorder* self, void*) {
    if (self->rearm-- > 0)
      self->timer->setTimer(5, tag(static_cast<int>(self->calls.size()) + 1));
    else
      PostQuitMessage(0);
  };
  t->setRunnable(&r);
  t->setTimer(5, tag(1));
  runLoop();
  EXPECT_EQ(r.calls, (std::vector<void*>{tag(1), tag(2), tag(3)}));
}

TEST_F(TimerLoop, SecondArmingBeforeTheFiringReplacesOnlyTheParameter) {
  Recorder r, end;
  end.action = quit;
  TObjectRef<TTimer> t(new TTimer(false)), last(new TTimer(false));
  t->setRunnable(&r);
  last->setRunnable(&end);
  t->setTimer(20, tag(1));
  t->setTimer(20, tag(2));
  // Ends the loop long after the 20 ms mark, so a second firing of t would have been recorded.
  last->setTimer(300, nullptr);
  runLoop();
  EXPECT_EQ(r.calls, std::vector<void*>{tag(2)});
}

TEST_F(TimerLoop, StoppedOrDestroyedTimersNeverCallTheirRunnable) {
  Recorder stopped, destroyed, end;
  end.action = quit;
  TObjectRef<TTimer> a(new TTimer(false)), b(new TTimer(false)), last(new TTimer(false));
  a->setRunnable(&stopped);
  b->setRunnable(&destroyed);
  last->setRunnable(&end);
  a->setTimer(10, nullptr);
  b->setTimer(10, nullptr);
  last->setTimer(100, nullptr);
  a->resetTimer();
  EXPECT_FALSE(a->isRunning());
  // Dropping b's only reference; the test then expects two slots, the stopped a and last.
  b = nullptr;
  EXPECT_EQ(timerSlotCount(), 2);
  runLoop();
  EXPECT_TRUE(stopped.calls.empty());
  EXPECT_TRUE(destroyed.calls.empty());
  EXPECT_EQ(end.calls.size(), 1u);
}

TEST_F(TimerLoop, TimerReleasedByItsOwnRunnableLivesUntilTheFiringEnds) {
  Recorder r;
  // The constructor argument is the repaint flag, as the repaint cases below show.
  r.holder = new TTimer(true);
  r.holder->setRunnable(&r);
  r.action = [](Recorder* self, void*) {
    // The firing must keep the timer alive after its last reference goes here; the slot count
    // reaches 0 only after the firing returns.
    self->holder = nullptr;  // the last holder goes while the timer is firing
    PostQuitMessage(0);
  };
  r.holder->setTimer(1, tag(3));
  runLoop();
  EXPECT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(timerSlotCount(), 0);  // destroyed once the firing was over
}

TEST_F(TimerLoop, RepaintsTheMainWindowAfterTheRunnableWhenAsked) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"rotelTimerTest";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND main = CreateWindowExW(0, u"rotelTimerTest", u"main", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(main, nullptr);
  setMainWindowHandle(main);

  struct Case {
    bool repaint;
    bool runnable;
    bool painted;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    Recorder r, end;
    end.action = quit;
    TObjectRef<TTimer> t(new TTimer(c.repaint)), last(new TTimer(false));
    if (c.runnable) t->setRunnable(&r);
    last->setRunnable(&end);
    t->setTimer(5, nullptr);
    // Each case runs its own loop, ended by last 200 ms in, well after t fires at 5 ms.
    last->setTimer(200, nullptr);
    std::vector<HWND> painted = runLoop();
    EXPECT_EQ(r.calls.size(), c.runnable ? 1u : 0u);
    bool mainPainted = false;
    for (HWND h : painted) mainPainted = mainPainted || h == main;
    EXPECT_EQ(mainPainted, c.painted) << "repaint " << c.repaint << ", runnable " << c.runnable;
  }
  // The main window handle is cleared before the window is destroyed.
  setMainWindowHandle(nullptr);
  DestroyWindow(main);
}

TEST_F(TimerLoop, SlotRefusesUnregisteredAndArmedSlots) {
  TimerSlot loose;
  // A slot never created is refused with -1, a slot that is already armed with -13, and a
  // destroyed slot with -1 again; stopping a slot lets it start once more.
  EXPECT_EQ(startTimerSlot(&loose, 10, nullptr), -1);
  TimerSlot slot;
  createTimerSlot(&slot, [](TimerSlot*, void*) {});
  EXPECT_EQ(startTimerSlot(&slot, 10, nullptr), 0);
  EXPECT_EQ(startTimerSlot(&slot, 10, nullptr), -13);
  stopTimerSlot(&slot);
  EXPECT_EQ(startTimerSlot(&slot, 10, nullptr), 0);
  destroyTimerSlot(&slot);
  EXPECT_EQ(startTimerSlot(&slot, 10, nullptr), -1);
}

}  // namespace
