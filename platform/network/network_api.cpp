// Exported data connections.
#include "network_connection.h"
#include "varn_network.h"

extern "C" {

// Success means the request is under way; the callback later hears 1 or the connection-lost error,
// on the main thread.
int TNETWORK_ConnectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user) {
  return varn::connectNetwork(profile, callback, user);
}

int TNETWORK_DisconnectNetwork(int kind) { return varn::disconnectNetwork(kind); }

int TNETWORK_GetDisconnectNetworkLinger(intptr_t, int32_t* linger) {
  if (!linger) return VARN_ERR_INVALID;
  *linger = varn::disconnectLinger();
  return VARN_SUCCESS;
}

// Used whenever a held connection is released, by a disconnect or by a new request for that
// profile.
int TNETWORK_SetDisconnectNetworkLinger(intptr_t, int32_t linger) {
  varn::setDisconnectLinger(linger);
  return VARN_SUCCESS;
}

int TNETWORK_GetNetworkStatus(int kind) { return varn::networkStatus(kind); }

void TNETWORK_Initialize(void) { varn::networkInitialize(); }

void TNETWORK_Finalize(void) { varn::networkFinalize(); }

}  // extern "C"
