// Exported platform timers.
#include "timer_bind.h"
#include "varn_timer.h"

extern "C" {

// A count of 0 makes no timer and gives handle 0; a negative count repeats endlessly; the period
// keeps only its low 32 bits.
THandle TTM_SetTimer(uint64_t period, int count, TTM_Callback callback, intptr_t user) {
  if (count == 0) return 0;
  return varn::setTimer(static_cast<uint32_t>(period), count, callback, user);
}

int TTM_CancelTimer(THandle timer) {
  if (!timer) return VARN_FAILURE;
  return varn::cancelTimer(timer);
}

}  // extern "C"
