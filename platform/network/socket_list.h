// The process's sockets over Winsock: the socket list, its worker thread and the operations on sockets.
#pragma once
#include <cstdint>

#include "varn_network.h"

namespace varn {

// Winsock for the process, asking for version 2.2; another version is given back at once.
void startWinsock();
void stopWinsock();
// The worker ends after its current pass; the next socket creation starts a new one.
void resetSocketThreads();
// The network stop of the kernel's exit: the worker ends when no socket is left.
void stopSocketLayer();

enum class SocketCallback { Accept, Connect, Read, Send };

int socketCreate(int family, int type);
int socketClose(int socket);
int socketBind(int socket, uint32_t address, uint16_t port);
int socketConnect(int socket, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user);
int socketListen(int socket, int backlog);
int socketAccept(int socket, uint32_t* address, uint32_t* port);
int setSocketCallback(int socket, SocketCallback which, TNETWORK_SocketCB callback, intptr_t user);
int socketSend(int socket, const void* bytes, int length);
int socketSendTo(int socket, const void* bytes, int length, uint32_t address, uint16_t port);
int socketRecv(int socket, void* buffer, int length);
int socketRecvFrom(int socket, void* buffer, int length, uint32_t* address, uint32_t* port);
int getSocketOption(int socket, int option, void* value, int length);
int setSocketOption(int socket, int option, const void* value, int length);

// Whether a dispatched notice of this kind still belongs to an open socket;
// a connect notice also ends the socket's pending connect.
bool socketWantsNotice(int socket, int kind);

}  // namespace varn
