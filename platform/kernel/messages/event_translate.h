// Translation between native window messages and platform events, both ways.
#pragma once
#include "varn_kernel.h"
#include "windows.h"

namespace varn {

// Message -> event. Returns 1 when a row applied; 0 leaves the code as it was
// (the other fields are copied either way).
int mapWindowMessageToEvent(const MSG& msg, TKNL_Msg* event);
// Event -> message. Returns 1 when a row applied; 0 gives the code as the
// message number.
int mapEventToWindowMessage(const TKNL_Msg& event, MSG* msg);

// The connection manager's registered status message, kept as its own number
// in both directions while registered (0: none).
UINT connectionStatusMessage();
void setConnectionStatusMessage(UINT message);

}  // namespace varn
