// Winsock's socket calls over the host's sockets: start-up, creation,
// connecting, listening, sending and receiving, closing.
#include <cerrno>
#include <cstring>

#include "host_sockets.h"
#include "secure.h"
#include "socket_table.h"
#include "windows.h"

namespace {

using ws::fail;
using ws::Phase;

// An IPv4 address record of the caller: family, address and port, or a Winsock error.
int readAddress(const struct sockaddr* name, int namelen, uint32_t& address, uint16_t& port) {
  // A record shorter than sockaddr_in is WSAEFAULT before its family is looked at. Address and
  // port stay in network byte order, as the caller wrote them.
  if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
  sockaddr_in a;
  std::memcpy(&a, name, sizeof a);
  if (a.sin_family != AF_INET) return WSAEAFNOSUPPORT;
  address = a.sin_addr.s_addr;
  port = a.sin_port;
  return 0;
}

// Writes an IPv4 address record for the caller when it has room for one.
void writeAddress(struct sockaddr* out, int* outlen, uint32_t address, uint16_t port) {
  // A missing or short record is left untouched and no error is raised, so accept, getsockname and
  // recvfrom check the length themselves beforehand to report WSAEFAULT.
  if (!out || !outlen || *outlen < static_cast<int>(sizeof(sockaddr_in))) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = port;
  a.sin_addr.s_addr = address;
  std::memcpy(out, &a, sizeof a);
  *outlen = sizeof a;
}

// A null buffer is accepted only with a length of zero; a negative length is WSAEFAULT whatever
// the buffer.
int lengthError(const void* buf, int len) { return len < 0 || (!buf && len > 0) ? WSAEFAULT : 0; }

// A send that would block lets FD_WRITE be recorded again.
int blocked(SOCKET s, int result) {
  // The result passes through unchanged; only a would-block failure re-enables FD_WRITE.
  if (result == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) ws::enableEvents(s, FD_WRITE);
  return result;
}

}  // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
  // The low byte is the major version and the high byte the minor: 0x0101 is 1.1, and 0x0001 is
  // major 1, minor 0, which is refused.
  BYTE major = static_cast<BYTE>(versionRequested & 0xFF), minor = static_cast<BYTE>(versionRequested >> 8);
  if (!data) return WSAEFAULT;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  // The highest version this Winsock has is 2.2.
  bool above = major > 2 || (major == 2 && minor > 2);
  // A request above 2.2 is granted 2.2 (0x0303 gives 0x0202); any other accepted request is given
  // back as asked.
  data->wVersion = above ? 0x0202 : versionRequested;
  data->wHighVersion = 0x0202;
  std::strcpy(data->szDescription, "Winsock 2.2 over host sockets");
  std::strcpy(data->szSystemStatus, "Running");
  // Every successful start raises the count by one, and each must be matched by a WSACleanup
  // before sockets are closed.
  ws::start();
  return 0;
}

// Fails with WSANOTINITIALISED when the count is already zero, as in a cleanup with no start.
int WSACleanup(void) { return ws::stop() ? 0 : fail(WSANOTINITIALISED); }

// The Winsock last error and the thread's Windows last error are one value, so fail and
// SetLastError set the same thing.
int WSAGetLastError(void) { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

SOCKET socket(int af, int type, int protocol) {
  if (!ws::started()) return fail(WSANOTINITIALISED), INVALID_SOCKET;
  if (af != AF_INET) return fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
  if (type != SOCK_STREAM && type != SOCK_DGRAM) return fail(WSAESOCKTNOSUPPORT), INVALID_SOCKET;
  // Protocol 0 lets the type pick it; otherwise only TCP with a stream and UDP with a datagram
  // socket are accepted.
  bool protocolOk = protocol == 0 || (type == SOCK_STREAM && protocol == IPPROTO_TCP) ||
                    (type == SOCK_DGRAM && protocol == IPPROTO_UDP);
  if (!protocolOk) return fail(WSAEPROTONOSUPPORT), INVALID_SOCKET;
  int fd = hostnet::open(type);
  // errno is read at once, before any other call can change it.
  if (fd < 0) return fail(ws::errorOf(errno)), INVALID_SOCKET;
  return ws::add(std::make_shared<ws::Socket>(fd, type));
}

int closesocket(SOCKET s) {
  if (!ws::started()) return fail(WSANOTINITIALISED);
  // The socket leaves the table first, so its handle is refused at once even while its descriptor
  // stays open for another thread.
  ws::SocketRef sock = ws::remove(s);
  if (!sock) return fail(WSAENOTSOCK);
  // A call of another thread that still waits on it is woken; the descriptor
  // is closed with the last reference.
  if (sock.use_count() > 1) hostnet::shutdownBoth(sock->fd);
  return 0;
}

namespace {

int connectHost(SOCKET s, const struct sockaddr* name, int namelen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  uint32_t address;
  uint16_t port;
  if (int e = readAddress(name, namelen, address, port)) return fail(e);
  // The socket's lock is held across the host connect, so a blocking connect keeps select and
  // other calls on this socket waiting until it ends.
  std::lock_guard<std::mutex> g(sock->lock);
  if (sock->phase == Phase::Listening) return fail(WSAEINVAL);
  // Winsock answers a connect on a connected stream socket with WSAEISCONN,
  // also when the first connect finished in the background unseen.
  if (sock->type == SOCK_STREAM && sock->phase == Phase::Connected) return fail(WSAEISCONN);
  if (hostnet::connect(sock->fd, address, port) == 0) {
    // A host connect that succeeds while the phase is still Connecting means the earlier
    // background connect has finished; Winsock reports that second call as WSAEISCONN.
    bool finished = sock->phase == Phase::Connecting;
    sock->phase = Phase::Connected;
    return finished ? fail(WSAEISCONN) : 0;
  }
  int e = errno;
  if (e == EINPROGRESS) {
    sock->phase = Phase::Connecting;
    return fail(WSAEWOULDBLOCK);
  }
  // EALREADY leaves the phase at Connecting, so a later select can still see the background
  // connect finish.
  if (e == EISCONN) sock->phase = Phase::Connected;
  else if (e != EALREADY) sock->phase = Phase::Failed;
  return fail(ws::errorOf(e));
}

}  // namespace

int connect(SOCKET s, const struct sockaddr* name, int namelen) {
  int rc = connectHost(s, name, namelen);
  // Only a connect that finished at once reaches the handshake here; a background connect returns
  // WSAEWOULDBLOCK above and skips it.
  if (rc != 0) return rc;
  // A secure socket's handshake follows its connect unless it was deferred.
  ws::SocketRef sock = ws::find(s);
  // The socket is looked up again because connectHost's reference is gone; a close in between
  // makes find fail with WSAENOTSOCK.
  if (!sock) return SOCKET_ERROR;
  if (int e = ws::afterConnect(*sock)) return fail(e);
  return 0;
}

int bind(SOCKET s, const struct sockaddr* name, int namelen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  uint32_t address;
  uint16_t port;
  if (int e = readAddress(name, namelen, address, port)) return fail(e);
  return hostnet::bind(sock->fd, address, port) == 0 ? 0 : fail(ws::errorOf(errno));
}

int listen(SOCKET s, int backlog) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (sock->type != SOCK_STREAM) return fail(WSAEOPNOTSUPP);
  // The phase changes only after the host listen succeeds, so a failed listen leaves the socket as
  // it was.
  if (hostnet::listen(sock->fd, backlog) != 0) return fail(ws::errorOf(errno));
  std::lock_guard<std::mutex> g(sock->lock);
  sock->phase = Phase::Listening;
  return 0;
}

SOCKET accept(SOCKET s, struct sockaddr* addr, int* addrlen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return INVALID_SOCKET;
  // The caller's address record is checked before anything else, so a short one fails without
  // taking a pending connection.
  if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(sockaddr_in)))) return fail(WSAEFAULT), INVALID_SOCKET;
  bool nonBlocking;
  {
    std::lock_guard<std::mutex> g(sock->lock);
    if (sock->phase != Phase::Listening) return fail(WSAEINVAL), INVALID_SOCKET;
    // The blocking mode is copied under the lock, which is released before the host accept so that
    // a blocking accept does not hold it.
    nonBlocking = sock->nonBlocking;
  }
  uint32_t address = 0;
  uint16_t port = 0;
  int fd = hostnet::accept(sock->fd, &address, &port);
  if (fd < 0) return fail(ws::errorOf(errno)), INVALID_SOCKET;
  // The new socket takes the listening socket's blocking mode, as in Winsock.
  if (nonBlocking) hostnet::setNonBlocking(fd, true);
  auto accepted = std::make_shared<ws::Socket>(fd, SOCK_STREAM);
  accepted->nonBlocking = nonBlocking;
  accepted->phase = Phase::Connected;
  // The peer's address is written only once a connection was taken, and the accepted socket starts
  // Connected so select polls it at once.
  writeAddress(addr, addrlen, address, port);
  return ws::add(accepted);
}

int getsockname(SOCKET s, struct sockaddr* name, int* namelen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in))) return fail(WSAEFAULT);
  uint32_t address = 0;
  uint16_t port = 0;
  if (hostnet::localAddress(sock->fd, &address, &port) != 0) return fail(ws::errorOf(errno));
  // Winsock refuses the name of a socket that is neither bound nor connected.
  if (port == 0) return fail(WSAEINVAL);
  writeAddress(name, namelen, address, port);
  return 0;
}

int send(SOCKET s, const char* buf, int len, int flags) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (int e = lengthError(buf, len)) return fail(e);
  if (ws::isSecure(*sock)) return blocked(s, ws::secureSend(*sock, buf, len));
  // Only MSG_OOB is passed to the host; any other flag bit is dropped.
  long n = hostnet::send(sock->fd, buf, static_cast<size_t>(len), flags & MSG_OOB);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ws::enableEvents(s, FD_WRITE);
  // EPIPE on a stream socket that is not Connected becomes WSAENOTCONN; any other EPIPE goes
  // through errorOf and becomes WSAECONNRESET.
  if (n < 0) return fail(errno == EPIPE && sock->type == SOCK_STREAM && sock->phase != Phase::Connected
                             ? WSAENOTCONN
                             : ws::errorOf(errno));
  return static_cast<int>(n);
}

int sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (int e = lengthError(buf, len)) return fail(e);
  // A null destination turns sendto into a plain send, with its secure path and FD_WRITE handling.
  if (!to) return send(s, buf, len, flags);
  uint32_t address;
  uint16_t port;
  if (int e = readAddress(to, tolen, address, port)) return fail(e);
  // With a destination the host send is direct: no secure path and no FD_WRITE re-enabling.
  long n = hostnet::sendTo(sock->fd, buf, static_cast<size_t>(len), flags & MSG_OOB, address, port);
  return n < 0 ? fail(ws::errorOf(errno)) : static_cast<int>(n);
}

int recv(SOCKET s, char* buf, int len, int flags) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (int e = lengthError(buf, len)) return fail(e);
  // FD_READ is re-enabled before the receive, also when the receive then fails or would block.
  ws::enableEvents(s, FD_READ);
  if (ws::isSecure(*sock)) return ws::secureReceive(*sock, buf, len);
  // Only MSG_OOB and MSG_PEEK reach the host.
  long n = hostnet::receive(sock->fd, buf, static_cast<size_t>(len), flags & (MSG_OOB | MSG_PEEK));
  return n < 0 ? fail(ws::errorOf(errno)) : static_cast<int>(n);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (int e = lengthError(buf, len)) return fail(e);
  // The sender's record is checked before the receive, so a short record fails without using up a
  // datagram.
  if (from && (!fromlen || *fromlen < static_cast<int>(sizeof(sockaddr_in)))) return fail(WSAEFAULT);
  uint32_t address = 0;
  uint16_t port = 0;
  long n = hostnet::receiveFrom(sock->fd, buf, static_cast<size_t>(len), flags & (MSG_OOB | MSG_PEEK), &address,
                                &port);
  if (n < 0) return fail(ws::errorOf(errno));
  writeAddress(from, fromlen, address, port);
  return static_cast<int>(n);
}
