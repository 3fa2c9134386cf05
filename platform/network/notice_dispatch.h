// Notices of the socket worker and the connection manager that reach the default processing.
#pragma once
#include "varn_kernel.h"

namespace varn {

// Event 2048: the Wi-Fi notice (parameter 1 = 4) gives 1; a socket notice runs
// its record's callback and gives 0.
int dispatchStateNotice(const TKNL_Msg& event);
// Any other untranslated event: the connection manager's status notices.
void handleConnectionNotice(const TKNL_Msg& event);

}  // namespace varn
