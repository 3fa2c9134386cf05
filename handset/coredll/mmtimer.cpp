// The multimedia timer service: one thread per timer, which sleeps to the
// next tick on the steady clock and calls back.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "mmsystem.h"

namespace {

struct Timer {
  std::mutex lock;
  std::condition_variable wake;
  bool killed = false;
  std::thread thread;
};

// Never destroyed: timers may still run while the process exits.
std::mutex& g_lock = *new std::mutex;
std::map<UINT, std::shared_ptr<Timer>>& g_timers = *new std::map<UINT, std::shared_ptr<Timer>>;
UINT g_next = 0;

void run(std::shared_ptr<Timer> t, UINT id, UINT delay, LPTIMECALLBACK proc, DWORD_PTR user, bool periodic) {
  auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
  for (;;) {
    {
      std::unique_lock<std::mutex> g(t->lock);
      if (t->wake.wait_until(g, due, [&] { return t->killed; })) return;
    }
    proc(id, 0, user, 0, 0);
    if (!periodic) break;
    due += std::chrono::milliseconds(delay);
    auto now = std::chrono::steady_clock::now();
    if (due < now) due = now;  // a late tick does not bring a burst after it
  }
  // A one-shot timer leaves the table by itself.
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_timers.find(id);
  if (it != g_timers.end() && it->second == t) {
    it->second->thread.detach();
    g_timers.erase(it);
  }
}

}  // namespace

extern "C" {

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags) {
  if (!delay || !proc) return 0;
  auto t = std::make_shared<Timer>();
  std::lock_guard<std::mutex> g(g_lock);
  UINT id;
  do {
    id = ++g_next;
  } while (!id || g_timers.count(id));
  try {
    t->thread = std::thread(run, t, id, delay, proc, user, (flags & TIME_PERIODIC) != 0);
  } catch (...) {
    return 0;
  }
  g_timers[id] = t;
  return id;
}

MMRESULT timeKillEvent(UINT id) {
  std::shared_ptr<Timer> t;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return MMSYSERR_INVALPARAM;
    t = it->second;
    g_timers.erase(it);
  }
  {
    std::lock_guard<std::mutex> g(t->lock);
    t->killed = true;
  }
  t->wake.notify_all();
  if (t->thread.get_id() == std::this_thread::get_id())
    t->thread.detach();
  else if (t->thread.joinable())
    t->thread.join();
  return TIMERR_NOERROR;
}

}  // extern "C"
