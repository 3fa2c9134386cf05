// Platform sockets, the data connection and host lookups.
#include "dl_net.h"

#include "dl_port.h"
#include "dl_records.h"
#include "dl_session.h"
#include "varn_memory.h"

namespace {

// What a lookup needs to post its answer: never a session or connection address.
struct LookUp {
  uint32_t window;
  int sessionId;
  int connectionId;
};

void onHost(uint32_t address, intptr_t user) {
  LookUp* l = reinterpret_cast<LookUp*>(user);
  if (!l) return;
  DL_PostFromThread(l->window, l->sessionId, TM_EVENT_HOST_FOUND, l->connectionId,
                    address == 0xFFFFFFFFu ? 0 : static_cast<intptr_t>(address));
  TMEM_Free(l);
}

}  // namespace

int DLnet_ConnectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user) {
  return TNETWORK_ConnectNetwork(profile, callback, user);
}

void DLnet_DisconnectNetwork(int, int networkId) { TNETWORK_DisconnectNetwork(networkId); }

intptr_t DLnet_SocketCreate(int, int secure) {
  if (secure) return -1;
  return TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
}

int DLnet_SocketConnect(intptr_t socket, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user) {
  return TNETWORK_SocketConnect(static_cast<int>(socket), address, port, callback, user);
}

int DLnet_SocketClose(int, intptr_t socket) { return TNETWORK_SocketClose(static_cast<int>(socket)); }

int DLnet_Send(int, intptr_t socket, const char* bytes, int count) {
  return TNETWORK_SocketSend(static_cast<int>(socket), bytes, count);
}

int DLnet_Recv(int, intptr_t socket, char* buffer, int size) {
  return TNETWORK_SocketRecv(static_cast<int>(socket), buffer, size);
}

int DLnet_OnWritable(intptr_t socket, TNETWORK_SocketCB callback, intptr_t user) {
  return TNETWORK_SetSendCB(static_cast<int>(socket), callback, user);
}

int DLnet_OnReadable(intptr_t socket, TNETWORK_SocketCB callback, intptr_t user) {
  return TNETWORK_SetReadCB(static_cast<int>(socket), callback, user);
}

int DLnet_LookUp(uint32_t window, int sessionId, int connectionId, const char* host) {
  LookUp* l = static_cast<LookUp*>(TMEM_Calloc(1, sizeof(LookUp)));
  if (!l) {
    DLport_SetAllocFailed(true);
    return -1;
  }
  *l = LookUp{window, sessionId, connectionId};
  if (TNETWORK_GetHostByName(host, onHost, reinterpret_cast<intptr_t>(l)) != 1) {
    TMEM_Free(l);
    return -1;
  }
  return 1;
}
