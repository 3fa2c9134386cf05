// Timer slots over the platform's counted timers: each arming is a platform timer of count 1.
#include "timer_slot.h"

#include "varn_platform.h"

namespace {
TimerSlot* g_slots = nullptr;
int g_slotCount = 0;
uint32_t g_nextKey = 1;

// The platform hands back a 32-bit user word, so slots are named by a small key rather than by their address.
TimerSlot* findSlot(uint32_t key) {
  for (TimerSlot* s = g_slots; s; s = s->next)
    if (s->key == key) return s;
  return nullptr;
}

uint32_t takeKey() {
  for (;;) {
    uint32_t key = g_nextKey++;
    if (g_nextKey == 0) g_nextKey = 1;
    if (key != 0 && !findSlot(key)) return key;
  }
}

void cancelPlatformTimer(TimerSlot* slot) {
  if (!slot->platformTimer) return;
  TTM_CancelTimer(slot->platformTimer);
  slot->platformTimer = 0;
}

void onPlatformTimer(THandle, intptr_t user) {
  TimerSlot* slot = findSlot(static_cast<uint32_t>(user));
  if (!slot) return;
  // The expiry of this arming is spent: drop the platform timer, then call back once.
  cancelPlatformTimer(slot);
  if (!slot->armed) return;
  slot->armed = false;
  if (slot->callback) slot->callback(slot, slot->argument);
}
}  // namespace

void createTimerSlot(TimerSlot* slot, TimerSlotCallback callback) {
  if (!slot) return;
  if (!slot->key) {
    slot->key = takeKey();
    slot->next = g_slots;
    g_slots = slot;
    ++g_slotCount;
  }
  slot->callback = callback;
  slot->armed = false;
}

int startTimerSlot(TimerSlot* slot, int64_t period, void* argument) {
  if (!slot || !slot->key) return -1;
  if (slot->armed) return -13;
  cancelPlatformTimer(slot);
  THandle t = TTM_SetTimer(static_cast<uint64_t>(period), 1, onPlatformTimer, static_cast<intptr_t>(slot->key));
  if (!t) return -17;
  slot->platformTimer = t;
  slot->argument = argument;
  slot->armed = true;
  return 0;
}

void stopTimerSlot(TimerSlot* slot) {
  if (!slot || !slot->key) return;
  cancelPlatformTimer(slot);
  slot->armed = false;
}

void destroyTimerSlot(TimerSlot* slot) {
  if (!slot || !slot->key) return;
  stopTimerSlot(slot);
  for (TimerSlot** p = &g_slots; *p; p = &(*p)->next) {
    if (*p == slot) {
      *p = slot->next;
      --g_slotCount;
      break;
    }
  }
  slot->next = nullptr;
  slot->key = 0;
  slot->callback = nullptr;
}

int timerSlotCount() { return g_slotCount; }
