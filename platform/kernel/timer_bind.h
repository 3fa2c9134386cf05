// Platform timers over the system timers of the hidden timer window.
#pragma once
#include "varn_timer.h"
#include "windows.h"

namespace varn {

// Registers "VARNTimerWnd" and creates the timer window; false when there is none.
bool createTimerWindow();
HWND timerWindow();

THandle setTimer(uint32_t period, int count, TTM_Callback callback, intptr_t user);
// 1, or -1 for a handle that is not a timer of the list.
int cancelTimer(THandle timer);
// Runs the callback of the timer with that id (its expiry reached the loop).
void runTimer(uint32_t id);
// Stops and deletes every timer, then destroys the timer window.
void stopAllTimers();

}  // namespace varn
