// The network half of the library's porting layer: the data connection,
// sockets chosen by the request's scheme, host lookups whose answer crosses to
// the main thread as a posted step.
#pragma once
#include <cstdint>

#include "varn_network.h"

int DLnet_ConnectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user);
void DLnet_DisconnectNetwork(int connectType, int networkId);
// A socket for the request: a platform socket for "http://"; secure sockets
// are not available yet, so "https://" gets -1.
intptr_t DLnet_SocketCreate(int connectType, int secure);
int DLnet_SocketConnect(intptr_t socket, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user);
int DLnet_SocketClose(int connectType, intptr_t socket);
int DLnet_Send(int connectType, intptr_t socket, const char* bytes, int count);
int DLnet_Recv(int connectType, intptr_t socket, char* buffer, int size);
int DLnet_OnWritable(intptr_t socket, TNETWORK_SocketCB callback, intptr_t user);
int DLnet_OnReadable(intptr_t socket, TNETWORK_SocketCB callback, intptr_t user);
// Starts a lookup whose address comes back as TM_EVENT_HOST_FOUND for the
// connection, posted to the window; 1, or -1 when it cannot start.
int DLnet_LookUp(uint32_t window, int sessionId, int connectionId, const char* host);
