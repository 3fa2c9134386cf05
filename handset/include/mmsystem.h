// The multimedia timer service: periodic and one-shot callbacks on a thread
// of the service.
#pragma once
#include "ce_types.h"

typedef UINT MMRESULT;
typedef uintptr_t DWORD_PTR;
typedef void (*LPTIMECALLBACK)(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIMERR_NOERROR 0
#define MMSYSERR_INVALPARAM 11

extern "C" {
// Starts a timer: `proc` is called after `delay` ms, and every `delay` ms
// after that with TIME_PERIODIC (ticks keep to the schedule, not drifting
// by the callbacks' run time). Returns its id, or 0 for a delay of 0 or when
// it cannot be started. `resolution` (ms) is taken and not needed: the
// service is as exact as the host's clock.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags);
// Ends a timer. Returns only once no tick of it runs (from inside its own
// callback it returns at once: the tick in progress is the caller's).
// MMSYSERR_INVALPARAM for an unknown id.
MMRESULT timeKillEvent(UINT id);
}
