// The manager's server core: listening socket, connections, packet reading and dispatch, and its hooks.
#pragma once
#include <cstdint>

#include "server_types.h"

namespace ambroker {

struct ServerOptions {
  const char* home = nullptr;  // installation home (handset path, Korean code page)
  // Modules built into the manager, initialised in this order.
  const ModuleInterface* const* modules = nullptr;
  int moduleCount = 0;
  // Process-wide signal handling: on for the manager program, off for a server inside a test.
  bool installSignals = true;
};

// Prepares the server and opens its listening socket; 0, or -1 when the socket cannot be opened.
int serverInit(const ServerOptions& options);
// The server thread's body: passes, a short sleep after a pass that found nothing, and the due timers,
// while the run flag is set.
void serverRun();
// Clears the run flag; the current pass finishes.
void serverStop();
// Closes the socket and every connection and releases everything serverInit made.
void serverShutdown();

// One pass over every connection. timeoutUs: -1 polls, 0 blocks, otherwise microseconds.
// Returns how many descriptors were ready (1 when a queued message was sent instead), 0 when
// nothing was, -1 when the wait failed.
int serverPass(long timeoutUs);
// Runs the periodic timers that are due.
void serverRunTimers();

// Writes one packet (header, then payload); 0, or -1 after which the
// connection of that descriptor is closed at the next safe point.
int serverSendPacket(int fd, int category, int code, int type, int reserved16, int reserved32, int length,
                     const void* data);
// A reply (type 2) on the connection, under the category and code given.
int serverReply(const Connection* conn, int category, int code, const void* data, int length);
int serverReplyInt(const Connection* conn, int category, int code, int32_t value);

// The connection list, in order of acceptance, and the descriptor of the packet being handled.
Connection* serverConnections();
int serverConnectionCount();
int serverCurrentFd();
const char* serverHome();

// The interface record handed to modules.
const ServerInterface* serverInterface();

// Queues a 52-byte message on a connection for a later category-11 delivery.
int serverQueueMessage(Connection* conn, const int32_t words[5]);

}  // namespace ambroker
