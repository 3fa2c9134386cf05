// Notices of the socket worker and the connection manager. Sockets and data
// connections come with their own families; until then no socket notice or
// connection status is ever posted, and the Wi-Fi notice is all there is.
#include "notice_dispatch.h"

namespace varn {

namespace {
constexpr int32_t kWifiNotice = 4;
}

int dispatchStateNotice(const TKNL_Msg& event) { return event.param1 == kWifiNotice ? 1 : 0; }

void handleConnectionNotice(const TKNL_Msg&) {}

}  // namespace varn
