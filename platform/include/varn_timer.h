/* Platform timers: periodic or counted callbacks that run on the main thread's loop. */
#ifndef VARN_TIMER_H
#define VARN_TIMER_H

#include "varn_types.h"

VARN_BEGIN_DECLS

typedef void (*TTM_Callback)(THandle timer, intptr_t user);

/* count: expiries to come (a negative count never ends); 0 is refused with 0.
   Only the low 32 bits of the period (milliseconds) are used. */
THandle TTM_SetTimer(uint64_t period, int count, TTM_Callback callback, intptr_t user);
int TTM_CancelTimer(THandle timer);

VARN_END_DECLS

#endif
