// One-shot timers of the layer over the platform's timers.
//
// The platform's timer list belongs to the main thread, but the secure sockets'
// workers create and start timers too. So the table is guarded by one lock, and
// a start or cancel asked off the main thread is handed to the main thread by a
// message to the layer's own window there; the delay counts from that hand-over.
// A start waits in its record, so that a start handed over for a timer that is
// deleted before the main thread gets to it starts nothing.
#include <mutex>
#include <thread>
#include <vector>

#include "qvlstd.h"
#include "varn_timer.h"

namespace {

constexpr int kSlots = 30;
constexpr UINT kHandOver = 1024 + 0x2A1;  // a user message, which the platform's loop dispatches
const WCHAR kWindowClass[] = u"QVLStdTimerWnd";

struct Timer {
  bool used = false;
  QVLStd_TimerCallback callback = nullptr;
  void* user = nullptr;
  bool running = false;
  THandle platform = 0;
  uint32_t delay = 0;
  bool startWaits = false;  // a start to make on the main thread
};

std::mutex g_lock;
Timer g_table[kSlots];
bool g_initialised = false;
std::vector<THandle> g_toCancel;  // platform timers of deleted records, cancelled on the main thread
// The thread that ran the program's start-up, on which the platform's loop runs.
const std::thread::id g_mainThread = std::this_thread::get_id();
HWND g_window = nullptr;  // made on the main thread; read under the lock

bool onMainThread() { return std::this_thread::get_id() == g_mainThread; }

Timer* slotOf(int id) { return id >= 1 && id <= kSlots && g_table[id - 1].used ? &g_table[id - 1] : nullptr; }

void expire(THandle handle, intptr_t user) {
  int id = static_cast<int>(user);
  QVLStd_TimerCallback callback = nullptr;
  void* value = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    Timer* t = slotOf(id);
    // A platform timer of a record that has gone, or been started again since, is not this record's expiry.
    if (!t || t->platform != handle) return;
    t->running = false;
    callback = t->callback;
    value = t->user;
  }
  if (callback) callback(id, value);
}

// On the main thread: cancels what deleted records left and makes the starts that wait. Called with the lock held.
void runHandOvers() {
  for (THandle h : g_toCancel) TTM_CancelTimer(h);
  g_toCancel.clear();
  for (int i = 0; i < kSlots; ++i) {
    Timer& t = g_table[i];
    if (!t.used || !t.startWaits) continue;
    t.startWaits = false;
    if (t.platform) TTM_CancelTimer(t.platform);
    t.platform = TTM_SetTimer(t.delay, 1, expire, i + 1);
  }
}

LRESULT windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kHandOver) return DefWindowProcW(hwnd, msg, wParam, lParam);
  std::lock_guard<std::mutex> g(g_lock);
  runHandOvers();
  return 0;
}

}  // namespace

void QVLStd_timerPrepare() {
  if (g_window || !onMainThread()) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = windowProc;
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);  // registered already when an earlier window went
  HWND window = CreateWindowExW(0, kWindowClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  std::lock_guard<std::mutex> g(g_lock);
  g_window = window;
  // What workers asked before the window was there.
  runHandOvers();
}

namespace {

// Hands the waiting work to the main thread, or does it at once there. Called with the lock held.
void handOver() {
  if (onMainThread()) {
    runHandOvers();
    return;
  }
  // Before the main thread has made its window, the work waits for its next timer call.
  if (g_window && !PostMessageW(g_window, kHandOver, 0, 0))
    QVLStd_debugPrint("[QVLStd_timer] hand-over to the main thread failed\n");
}

// Empties a slot; its platform timer, when one was started, is cancelled. Called with the lock held.
void release(Timer& t) {
  if (t.platform) g_toCancel.push_back(t.platform);
  t = Timer();
}

}  // namespace

int QVLStd_timerCreate(QVLStd_TimerCallback callback) {
  QVLStd_timerPrepare();
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_initialised) {
    for (Timer& t : g_table) t = Timer();
    g_initialised = true;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (g_table[i].used) continue;
    g_table[i] = Timer();
    g_table[i].used = true;
    g_table[i].callback = callback;
    return i + 1;
  }
  return QVLSTD_NO_TIMER;
}

void QVLStd_timerStart(int id, int delayMs, void* user) {
  QVLStd_timerPrepare();
  std::lock_guard<std::mutex> g(g_lock);
  Timer* t = slotOf(id);
  if (!t) return;
  t->user = user;
  t->running = true;
  t->delay = static_cast<uint32_t>(delayMs < 0 ? 0 : delayMs);
  t->startWaits = true;
  handOver();
}

void QVLStd_timerDelete(int id) {
  QVLStd_timerPrepare();
  std::lock_guard<std::mutex> g(g_lock);
  Timer* t = slotOf(id);
  if (!t) return;
  release(*t);
  handOver();
}

int QVLStd_timerIsRunning(int id) {
  std::lock_guard<std::mutex> g(g_lock);
  Timer* t = slotOf(id);
  return t && t->running ? 1 : 0;
}

void QVLStd_timerDeleteAll() {
  QVLStd_timerPrepare();
  std::lock_guard<std::mutex> g(g_lock);
  for (Timer& t : g_table)
    if (t.used) release(t);
  g_initialised = false;
  handOver();
}
