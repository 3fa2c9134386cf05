// The server's client connections: accepting, reading packets, writing replies, closing.
#pragma once
#include "server_types.h"
#include "windows.h"

namespace ambroker {

// Releases the platform window objects of a process that left (null: nothing to release).
using WindowRelease = int (*)(HWND window);
void serverSetWindowRelease(WindowRelease release);

// Starts with the listening descriptor; shutting down closes every connection
// and returns the listening descriptor for the caller to close.
void connectionsInit(int listenFd);
int connectionsShutdown();

}  // namespace ambroker
