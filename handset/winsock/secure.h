// TLS on Winsock's secure sockets, over OpenSSL: settings through WSAIoctl,
// the handshake with its certificate check and hook, and the transfers.
#pragma once
#include <string>
#include <vector>

#include "socket_table.h"

namespace ws {

// setsockopt(SOL_SOCKET, SO_SECURE): 0, or a Winsock error.
int makeSecure(Socket& socket, int value);
// After a connect: the handshake unless it is deferred. 0, or a Winsock error.
int afterConnect(Socket& socket);
// Transfers of a secure socket whose handshake is done; the bytes count or SOCKET_ERROR.
bool isSecure(Socket& socket);
int secureSend(Socket& socket, const char* buf, int len);
int secureReceive(Socket& socket, char* buf, int len);

// The subject of every certificate of a PEM text, in order; empty when the
// text holds none or is not PEM.
std::vector<std::string> certificateSubjects(const std::string& pem);

}  // namespace ws
