// Data connections through the handset's connection manager: requests by profile, their status notices and releases.
#pragma once
#include <cstdint>

#include "varn_kernel.h"
#include "varn_network.h"

namespace varn {

int connectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user);
int disconnectNetwork(int kind);
int32_t disconnectLinger();
void setDisconnectLinger(int32_t linger);
int networkStatus(int kind);

// Clears the connection state and the socket layer's threads, then starts Winsock.
void networkInitialize();
void networkFinalize();

// The connection manager's notices among the events the default processing
// does not translate back into a window message.
void handleConnectionEvent(const TKNL_Msg& event);

}  // namespace varn
