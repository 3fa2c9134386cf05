// Exported sockets, host lookups, byte order and address texts.
#include <cstring>

#include "socket_list.h"
#include "socket_lookup.h"
#include "varn_network.h"
#include "winsock2.h"

extern "C" {

int TNETWORK_SocketCreate(int family, int type) { return varn::socketCreate(family, type); }

// Handles start at 1, so zero and negative ones fail here without reaching the list.
int TNETWORK_SocketClose(int socket) { return socket > 0 ? varn::socketClose(socket) : VARN_FAILURE; }

int TNETWORK_SocketBind(int socket, uint32_t address, uint16_t port) {
  return socket > 0 ? varn::socketBind(socket, address, port) : VARN_FAILURE;
}

// 1 means connected at once, with the callback already run before the return; VARN_ERR_PENDING
// means the callback comes later from a notice with 1 or -1.
int TNETWORK_SocketConnect(int socket, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user) {
  return socket > 0 ? varn::socketConnect(socket, address, port, callback, user) : VARN_FAILURE;
}

int TNETWORK_Listen(int socket, int backlog) { return socket > 0 ? varn::socketListen(socket, backlog) : VARN_FAILURE; }

// Gives the new connection's own handle and its peer address and port in network byte order, and
// lets the listener's next waiting connection be noticed again.
int TNETWORK_Accept(int socket, uint32_t* address, uint32_t* port) {
  return socket > 0 ? varn::socketAccept(socket, address, port) : VARN_FAILURE;
}

// A new accept callback, like a new read one, lets its next notice go out even if one was already
// posted.
int TNETWORK_SetAcceptCB(int socket, TNETWORK_SocketCB callback, intptr_t user) {
  return socket > 0 ? varn::setSocketCallback(socket, varn::SocketCallback::Accept, callback, user) : VARN_FAILURE;
}

int TNETWORK_SetSendCB(int socket, TNETWORK_SocketCB callback, intptr_t user) {
  return socket > 0 ? varn::setSocketCallback(socket, varn::SocketCallback::Send, callback, user) : VARN_FAILURE;
}

int TNETWORK_SetReadCB(int socket, TNETWORK_SocketCB callback, intptr_t user) {
  return socket > 0 ? varn::setSocketCallback(socket, varn::SocketCallback::Read, callback, user) : VARN_FAILURE;
}

// A transfer with no bytes to take or give is refused before it reaches the socket.
int TNETWORK_SocketSend(int socket, const void* bytes, int length) {
  // Negative lengths fail; a null buffer passes only with length 0.
  if (socket <= 0 || length < 0 || (!bytes && length)) return VARN_FAILURE;
  return varn::socketSend(socket, bytes, length);
}

int TNETWORK_SocketSendTo(int socket, const void* bytes, int length, uint32_t address, uint16_t port) {
  if (socket <= 0 || length < 0 || (!bytes && length)) return VARN_FAILURE;
  return varn::socketSendTo(socket, bytes, length, address, port);
}

// Any received data clears the read callback, so further read notices need another
// TNETWORK_SetReadCB.
int TNETWORK_SocketRecv(int socket, void* buffer, int length) {
  if (socket <= 0 || length < 0 || (!buffer && length)) return VARN_FAILURE;
  return varn::socketRecv(socket, buffer, length);
}

// Address and port, in network byte order, are written only when bytes arrived.
int TNETWORK_SocketRecvFrom(int socket, void* buffer, int length, uint32_t* address, uint32_t* port) {
  if (socket <= 0 || length < 0 || (!buffer && length)) return VARN_FAILURE;
  return varn::socketRecvFrom(socket, buffer, length, address, port);
}

int TNETWORK_GetHostByName(const char* name, TNETWORK_HostCB callback, intptr_t user) {
  return varn::lookUpHost(name, callback, user);
}

uint32_t TNETWORK_Htonl(uint32_t value) { return htonl(value); }
uint32_t TNETWORK_Ntohl(uint32_t value) { return ntohl(value); }
uint16_t TNETWORK_Htons(uint16_t value) { return static_cast<uint16_t>(htons(value) & 0xFFFF); }
uint16_t TNETWORK_Ntohs(uint16_t value) { return static_cast<uint16_t>(ntohs(value) & 0xFFFF); }

int TNETWORK_InetAton(const char* text, uint32_t* address) {
  if (!text || !address) return VARN_FAILURE;
  *address = inet_addr(text);
  return *address == INADDR_NONE ? VARN_FAILURE : VARN_SUCCESS;
}

int TNETWORK_InetNtoa(uint32_t address, char* buffer, int size) {
  in_addr a{};
  a.s_addr = address;
  const char* text = inet_ntoa(a);
  if (!text) return VARN_FAILURE;
  size_t length = std::strlen(text);
  if (!buffer || size < 0 || length + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, text, length + 1);
  return VARN_SUCCESS;
}

// Only reuse-address, no-delay and linger are known; linger comes back as whole seconds in an
// int32_t.
int TNETWORK_GetSocketOption(int socket, int option, void* value, int length) {
  return varn::getSocketOption(socket, option, value, length);
}

// A length of 0 or less gives VARN_ERR_BUFFER_SMALL, before the option is even looked up.
int TNETWORK_SetSocketOption(int socket, int option, const void* value, int length) {
  return varn::setSocketOption(socket, option, value, length);
}

}  // extern "C"
