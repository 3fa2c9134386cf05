// Timer slots of the toolkit port: one-shot timers whose callbacks run on the main thread through the platform loop.
#pragma once
#include <cstdint>

struct TimerSlot;
typedef void (*TimerSlotCallback)(TimerSlot* slot, void* argument);

// One slot per toolkit timer, embedded in its owner. The fields belong to the port.
struct TimerSlot {
  TimerSlotCallback callback = nullptr;
  void* argument = nullptr;
  intptr_t platformTimer = 0;  // the platform timer of the current arming, until it is stopped or replaced
  uint32_t key = 0;               // how the platform names this slot back to the port; 0 while not registered
  bool armed = false;
  TimerSlot* next = nullptr;
};

// Registers the slot with its callback, not armed.
void createTimerSlot(TimerSlot* slot, TimerSlotCallback callback);
// Arms the slot for one callback after `period` milliseconds (the low 32 bits count): -1 when the slot is not
// registered, -13 (and nothing changes) when it is armed already, -17 when the platform refuses the timer, else 0.
int startTimerSlot(TimerSlot* slot, int64_t period, void* argument);
// Disarms the slot; its callback does not run for the arming it had.
void stopTimerSlot(TimerSlot* slot);
// Stops the slot and takes it out of the port's list.
void destroyTimerSlot(TimerSlot* slot);
// Number of registered slots (for the port's own bookkeeping and tests).
int timerSlotCount();
