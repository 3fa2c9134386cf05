// The server's client connections: accepting, reading packets, writing replies, closing.
#pragma once
#include "server_types.h"

namespace ambroker {

// Starts with the listening descriptor; shutting down closes every connection
// and returns the listening descriptor for the caller to close.
void connectionsInit(int listenFd);
int connectionsShutdown();

// The process id of the checked hello on the connection of `fd`; 0 when none.
int serverPidOf(int fd);

// Bytes a client may leave unread before its connection is closed: far more
// than a client that reads its replies ever leaves (one reply is at most 20 KB).
constexpr uint32_t kOutputMax = 256 * 1024;

}  // namespace ambroker
