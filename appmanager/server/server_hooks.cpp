// Hooks of the server core for its modules: descriptor watches, periodic timers, close and event listeners.
#include "server_hooks.h"

namespace ambroker {
namespace {

// A period of `seconds` plus `milliseconds` and the time of the last run; a null callback marks a
// free slot. Since lastSec and lastUsec start at zero, the first timerRunDue after timerAdd runs a
// new timer at once.
struct Timer {
  int seconds;
  int milliseconds;
  long long lastSec;
  long long lastUsec;
  TimerCallback callback;
  void* user;
};

// A callback with its user pointer; a null callback marks the slot free.
template <typename Callback>
struct Listener {
  Callback callback;
  void* user;
};

// Fixed tables of kHookSlots entries each; hooks never allocate, and a full table makes an add
// fail.
DescriptorWatch g_watches[kHookSlots];
Timer g_timers[kHookSlots];
Listener<CloseListener> g_close[kHookSlots];
Listener<EventListener> g_events[kHookSlots];
ConnectionListener g_connection[kHookSlots];

// The first free slot's index, -9 for a null callback, -1 when all are taken; the same callback
// added twice takes two slots.
template <typename Callback>
int addListener(Listener<Callback> (&slots)[kHookSlots], Callback callback, void* user) {
  if (!callback) return -9;
  for (int i = 0; i < kHookSlots; ++i) {
    if (!slots[i].callback) {
      slots[i] = Listener<Callback>{callback, user};
      return i;
    }
  }
  return -1;
}

}  // namespace

// Watches get fd -1 through watchInit; every other table is zeroed, which frees all slots.
void hooksReset() {
  for (auto& w : g_watches) watchInit(&w);
  for (auto& t : g_timers) t = Timer{};
  for (auto& l : g_close) l = Listener<CloseListener>{};
  for (auto& l : g_events) l = Listener<EventListener>{};
  for (auto& l : g_connection) l = nullptr;
}

// The returned pointer is into g_watches and is what watchInit takes to free the slot; the same
// descriptor may be watched by more than one slot.
DescriptorWatch* watchAdd(int fd, WatchCallback callback, void* user) {
  if (fd < 0 || !callback) return nullptr;
  for (auto& w : g_watches) {
    if (w.fd < 0) {
      w = DescriptorWatch{fd, callback, user};
      return &w;
    }
  }
  return nullptr;
}

int watchInit(DescriptorWatch* watch) {
  if (!watch) return -9;
  *watch = DescriptorWatch{-1, nullptr, nullptr};
  return 1;
}

void watchCollect(std::vector<xce_pollfd>& polls) {
  for (const auto& w : g_watches)
    if (w.fd >= 0) polls.push_back(xce_pollfd{w.fd, XCE_POLLIN, 0});
}

// Every watch on a polled descriptor with any event set is called, not only on POLLIN; on POLLNVAL
// the slot is freed instead, and its fd -1 keeps it from matching again.
int watchRunReady(const xce_pollfd* polls, size_t count) {
  int dropped = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!polls[i].revents) continue;
    for (auto& w : g_watches) {
      if (w.fd != polls[i].fd) continue;
      if (polls[i].revents & XCE_POLLNVAL) {
        watchInit(&w);
        ++dropped;
      } else if (w.callback) {
        w.callback(w.fd, w.user);
      }
    }
  }
  return dropped;
}

int timerAdd(int seconds, int milliseconds, TimerCallback callback, void* user) {
  if (!callback) return -9;
  for (int i = 0; i < kHookSlots; ++i) {
    if (!g_timers[i].callback) {
      g_timers[i] = Timer{seconds, milliseconds, 0, 0, callback, user};
      return i;
    }
  }
  return -1;
}

int timerRemove(int slot) {
  if (slot < 0 || slot >= kHookSlots) return -9;
  g_timers[slot] = Timer{};
  return 1;
}

void timerRunDue(long long nowSec, long long nowUsec) {
  for (auto& t : g_timers) {
    if (!t.callback) continue;
    // Example: seconds 1, milliseconds 1500, last run at 10 s 600000 us gives 2100000 us, so due
    // at 13 s 100000 us; the callback runs only once now is strictly later, and the next period
    // counts from now.
    long long dueSec = t.lastSec + t.seconds;
    long long dueUsec = t.lastUsec + static_cast<long long>(t.milliseconds) * 1000;
    dueSec += dueUsec / 1000000;
    dueUsec %= 1000000;
    if (nowSec > dueSec || (nowSec == dueSec && nowUsec > dueUsec)) {
      t.lastSec = nowSec;
      t.lastUsec = nowUsec;
      t.callback(t.user);
    }
  }
}

int closeListenerAdd(CloseListener callback, void* user) { return addListener(g_close, callback, user); }
int eventListenerAdd(EventListener callback, void* user) { return addListener(g_events, callback, user); }

void closeListenersFire(int pid) {
  for (auto& l : g_close)
    if (l.callback) l.callback(pid, l.user);
}

// Unlike addListener this does not take duplicates: a callback already held in an earlier slot
// keeps its index.
int connectionListenerAdd(ConnectionListener callback) {
  if (!callback) return -9;
  for (int i = 0; i < kHookSlots; ++i) {
    if (g_connection[i] == callback) return i;
    if (!g_connection[i]) {
      g_connection[i] = callback;
      return i;
    }
  }
  return -1;
}

void connectionListenersFire(int fd) {
  for (auto& l : g_connection)
    if (l) l(fd);
}

// Answers 1 whatever the listeners do.
int eventListenersFire(int a, int b) {
  for (auto& l : g_events)
    if (l.callback) l.callback(a, b, l.user);
  return 1;
}

}  // namespace ambroker
