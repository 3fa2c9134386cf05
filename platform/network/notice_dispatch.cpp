// Notices of the socket worker and the connection manager
// that reach the default processing of the main loop.
#include "notice_dispatch.h"

#include "network_connection.h"
#include "socket_list.h"
#include "socket_notice.h"

namespace varn {

namespace {
constexpr int32_t kWifiNotice = 4;
}

int dispatchStateNotice(const TKNL_Msg& event) {
  SocketNotice n;
  // Notice numbers never collide with the Wi-Fi notice's parameters, so a
  // socket's user value may be anything, 4 included.
  if (!takeNotice(event.param2, &n)) return event.param1 == kWifiNotice ? 1 : 0;
  if (n.callback && n.socket > 0 && socketWantsNotice(n.socket, n.kind)) n.callback(n.socket, n.status, n.user);
  return 0;
}

void handleConnectionNotice(const TKNL_Msg& event) { handleConnectionEvent(event); }

}  // namespace varn
