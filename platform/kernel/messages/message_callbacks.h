// Callbacks registered for event codes, run by the default processing of the loop.
#pragma once
#include "varn_kernel.h"

namespace varn {

// Appends {code, callback, user}; 1, -9 for a code below 1, -17 without memory.
int addMessageCallback(TKNL_MessageCallback callback, int code, intptr_t user);
// Removes the first record whose code shares a bit with `code`; 1, or -28.
int removeMessageCallback(int code);
// Calls the first record of the event's code; false when none has a callback.
bool runMessageCallback(TKNL_Msg* event);
void clearMessageCallbacks();

}  // namespace varn
