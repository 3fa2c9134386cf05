// The network half of the library's porting layer: the data connection,
// platform sockets for "http://" and secure Winsock sockets for "https://",
// host lookups and secure connects whose results cross to the main thread as
// posted steps that name their connection by id.
#pragma once
#include <cstdint>

#include "varn_network.h"

int DLnet_ConnectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user);
void DLnet_DisconnectNetwork(int connectType, int networkId);
// A platform socket, or a secure socket (Winsock started for it); -1 on failure.
intptr_t DLnet_SocketCreate(int secure);
int DLnet_SocketConnect(intptr_t socket, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user);
// Connects a secure socket and shakes hands on a worker of its own, which
// posts TM_EVENT_SECURE_CONNECTED to the window; -19.
int DLnet_SecureConnect(uint32_t window, int sessionId, int connectionId, intptr_t socket, uint32_t address,
                        uint16_t port, const char* host);
int DLnet_SocketClose(int secure, intptr_t socket);
// A secure transfer runs on a worker and answers -19 until it is over; the
// writable or readable callback then comes (at the latest 10 seconds later,
// when the transfer gives -1), and the same call again takes its result.
int DLnet_Send(int secure, intptr_t socket, const char* bytes, int count);
int DLnet_Recv(int secure, intptr_t socket, char* buffer, int size);
int DLnet_OnWritable(int secure, intptr_t socket, TNETWORK_SocketCB callback, intptr_t user);
int DLnet_OnReadable(int secure, intptr_t socket, TNETWORK_SocketCB callback, intptr_t user);
// TM_EVENT_SECURE_READY on the main thread: the transfer's worker is done.
void DLnet_SecureReady(int serial);
// Starts a lookup whose address comes back as TM_EVENT_HOST_FOUND for the
// connection, posted to the window; 1, or -1 when it cannot start.
int DLnet_LookUp(uint32_t window, int sessionId, int connectionId, const char* host);
