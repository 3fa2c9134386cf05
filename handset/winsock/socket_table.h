// Winsock's sockets of the process: handles that are never used twice, the
// host descriptor behind each, and what Winsock must remember of a socket
// that the host does not tell (blocking mode, connect in progress).
#pragma once
#include <memory>
#include <mutex>

#include "winsock2.h"

namespace ws {

enum class Phase { Fresh, Connecting, Connected, Listening, Failed };

// A secure socket's settings and TLS session (secure.cpp).
struct Secure;

struct Socket {
  explicit Socket(int fd_, int type_) : fd(fd_), type(type_) {}
  ~Socket();
  const int fd;
  const int type;  // SOCK_STREAM or SOCK_DGRAM
  std::mutex lock;  // guards the fields below
  bool nonBlocking = false;
  Phase phase = Phase::Fresh;
  int connectError = 0;  // the error of a connect that failed in the background
  std::shared_ptr<Secure> secure;  // set once the socket was made secure
};

using SocketRef = std::shared_ptr<Socket>;

// The socket of a handle; null (with WSANOTINITIALISED or WSAENOTSOCK as the
// last error) when Winsock is not started or the handle is not an open socket.
SocketRef find(SOCKET s);
SOCKET add(const SocketRef& socket);
// Takes the socket out of the table: its handle is refused from now on.
SocketRef remove(SOCKET s);
bool started();
bool start();
// The last started use ended: every socket is closed.
bool stop();

// A receive (FD_READ) or a send that would block (FD_WRITE) lets the socket's
// selected event of that kind be recorded again.
void enableEvents(SOCKET s, long events);

// Sets the last error and gives SOCKET_ERROR.
int fail(int wsaError);
// The Winsock error of a host errno value.
int errorOf(int hostErrno);

}  // namespace ws
