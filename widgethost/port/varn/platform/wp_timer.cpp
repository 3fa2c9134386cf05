// The script timer table over TTM_SetTimer and TTM_CancelTimer.
#include "wp_timer.h"

#include <mutex>

#include "varn_timer.h"
#include "wp_runtime.h"

namespace {

struct wptimer_t {
  int id;
  THandle platformTimer;
  wptimer_cb callback;
  intptr_t user;
  uint8_t running;
};

std::mutex g_lock;
wptimer_t* g_slots[kWpTimerSlots];

// The record of a valid id, under the lock.
wptimer_t* slotOf(int id) { return id >= 1 && id <= kWpTimerSlots ? g_slots[id - 1] : nullptr; }

void timerExpired(THandle, intptr_t user) {
  wptimer_cb callback = nullptr;
  int id = 0;
  intptr_t value = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // The record may have been freed by a delete since this expiry was posted: it is only compared, never read,
    // until it is found in its slot.
    for (int i = 0; i < kWpTimerSlots; ++i) {
      if (g_slots[i] != reinterpret_cast<wptimer_t*>(user)) continue;
      wptimer_t* t = g_slots[i];
      t->running = 0;
      callback = t->callback;
      id = t->id;
      value = t->user;
      break;
    }
  }
  // Without the lock: the callback creates and deletes timers itself.
  if (callback) callback(id, value);
}

}  // namespace

int wptimer_create(wptimer_cb callback) {
  auto* t = static_cast<wptimer_t*>(wp_malloc(sizeof(wptimer_t)));
  if (!t) return kWpTimerFull;
  t->callback = callback;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    for (int i = 0; i < kWpTimerSlots; ++i) {
      if (g_slots[i]) continue;
      t->id = i + 1;
      g_slots[i] = t;
      return t->id;
    }
  }
  wp_free(t);
  return kWpTimerFull;
}

void wptimer_start(int id, int64_t periodMs, intptr_t user) {
  std::lock_guard<std::mutex> hold(g_lock);
  wptimer_t* t = slotOf(id);
  if (!t) return;
  t->user = user;
  t->running = 1;
  t->platformTimer = TTM_SetTimer(static_cast<uint64_t>(periodMs), 1, timerExpired, reinterpret_cast<intptr_t>(t));
}

void wptimer_delete(int id) {
  wptimer_t* t;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    t = slotOf(id);
    if (!t) return;
    g_slots[id - 1] = nullptr;
  }
  if (t->platformTimer) TTM_CancelTimer(t->platformTimer);
  t->platformTimer = 0;
  t->running = 0;
  wp_free(t);
}

int wptimer_used(void) {
  std::lock_guard<std::mutex> hold(g_lock);
  int n = 0;
  for (wptimer_t* t : g_slots) n += t != nullptr;
  return n;
}
