// Winsock's socket options and ioctlsocket commands on the host's sockets.
#include <cerrno>
#include <cstring>

#include "host_sockets.h"
#include "secure.h"
#include "sslsock.h"
#include "socket_table.h"

namespace {

// Maps a Winsock level and option name to the host's Option. Anything else, including TCP options
// other than TCP_NODELAY, gives false.
bool optionOf(int level, int name, hostnet::Option& o) {
  if (level == SOL_SOCKET) {
    switch (name) {
      case SO_REUSEADDR: o = hostnet::Option::ReuseAddress; return true;
      case SO_KEEPALIVE: o = hostnet::Option::KeepAlive; return true;
      case SO_BROADCAST: o = hostnet::Option::Broadcast; return true;
      case SO_SNDBUF: o = hostnet::Option::SendBuffer; return true;
      case SO_RCVBUF: o = hostnet::Option::ReceiveBuffer; return true;
      case SO_ERROR: o = hostnet::Option::Error; return true;
      case SO_TYPE: o = hostnet::Option::Type; return true;
      case SO_ACCEPTCONN: o = hostnet::Option::AcceptConn; return true;
      case SO_LINGER: o = hostnet::Option::Linger; return true;
      default: return false;
    }
  }
  if (level == IPPROTO_TCP && name == TCP_NODELAY) {
    o = hostnet::Option::NoDelay;
    return true;
  }
  return false;
}

}  // namespace

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  // SO_SECURE has no host counterpart, so it is handled before the mapping. It needs a whole int,
  // and makeSecure answers with a Winsock error code or 0.
  if (level == SOL_SOCKET && optname == SO_SECURE) {
    int v;
    if (!optval || optlen < static_cast<int>(sizeof v)) return ws::fail(WSAEFAULT);
    std::memcpy(&v, optval, sizeof v);
    int e = ws::makeSecure(*sock, v);
    return e ? ws::fail(e) : 0;
  }
  hostnet::Option o;
  // Error, Type and AcceptConn can only be read. Like unknown names, they give WSAENOPROTOOPT at
  // the socket and TCP levels and WSAEINVAL at any other level.
  if (!optionOf(level, optname, o) || o == hostnet::Option::Error || o == hostnet::Option::Type ||
      o == hostnet::Option::AcceptConn)
    return ws::fail(level == SOL_SOCKET || level == IPPROTO_TCP ? WSAENOPROTOOPT : WSAEINVAL);
  // TCP_NODELAY is accepted only on stream sockets.
  if (o == hostnet::Option::NoDelay && sock->type != SOCK_STREAM) return ws::fail(WSAENOPROTOOPT);
  int rc;
  // Linger takes the caller's linger record and passes its on/off field and time to the host
  // separately.
  if (o == hostnet::Option::Linger) {
    struct linger l;
    if (!optval || optlen < static_cast<int>(sizeof l)) return ws::fail(WSAEFAULT);
    std::memcpy(&l, optval, sizeof l);
    rc = hostnet::setOption(sock->fd, o, l.l_onoff, l.l_linger);
  } else {
    int v;
    if (!optval || optlen < static_cast<int>(sizeof v)) return ws::fail(WSAEFAULT);
    std::memcpy(&v, optval, sizeof v);
    rc = hostnet::setOption(sock->fd, o, v);
  }
  // On failure the host errno is translated into the matching Winsock error.
  return rc == 0 ? 0 : ws::fail(ws::errorOf(errno));
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  hostnet::Option o;
  if (!optionOf(level, optname, o))
    return ws::fail(level == SOL_SOCKET || level == IPPROTO_TCP ? WSAENOPROTOOPT : WSAEINVAL);
  if (o == hostnet::Option::NoDelay && sock->type != SOCK_STREAM) return ws::fail(WSAENOPROTOOPT);
  // The buffers are checked only after the option itself, so an unknown option reports that before
  // a missing buffer does.
  if (!optval || !optlen) return ws::fail(WSAEFAULT);
  if (o == hostnet::Option::Linger) {
    struct linger l;
    if (*optlen < static_cast<int>(sizeof l)) return ws::fail(WSAEFAULT);
    int on = 0, seconds = 0;
    if (hostnet::getOption(sock->fd, o, &on, &seconds) != 0) return ws::fail(ws::errorOf(errno));
    // Any non-zero host setting is reported as 1.
    l.l_onoff = static_cast<uint16_t>(on != 0);
    l.l_linger = static_cast<uint16_t>(seconds);
    std::memcpy(optval, &l, sizeof l);
    *optlen = sizeof l;
    return 0;
  }
  int v = 0;
  if (*optlen < static_cast<int>(sizeof v)) return ws::fail(WSAEFAULT);
  if (o == hostnet::Option::Error) {
    // A connect that failed in the background left its error here.
    std::lock_guard<std::mutex> g(sock->lock);
    // An error left by a background connect comes first and is cleared once read. Otherwise the
    // host's pending error is taken, and -1 (unreadable) ends up as 0.
    int e = sock->connectError ? sock->connectError : hostnet::takeError(sock->fd);
    sock->connectError = 0;
    v = e > 0 ? ws::errorOf(e) : 0;
  } else if (hostnet::getOption(sock->fd, o, &v) != 0) {
    return ws::fail(ws::errorOf(errno));
  } else if (o == hostnet::Option::Type) {
    v = sock->type;
  }
  std::memcpy(optval, &v, sizeof v);
  *optlen = sizeof v;
  return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (!argp) return ws::fail(WSAEFAULT);
  // Both sides are compared as 32-bit unsigned values, so a command matches whether or not it
  // arrived sign-extended into a wider long.
  switch (static_cast<uint32_t>(cmd)) {
    case static_cast<uint32_t>(FIONBIO): {
      bool on = *argp != 0;
      // The host descriptor is switched first; the socket's flag changes only after that has
      // succeeded.
      if (hostnet::setNonBlocking(sock->fd, on) != 0) return ws::fail(ws::errorOf(errno));
      std::lock_guard<std::mutex> g(sock->lock);
      sock->nonBlocking = on;
      return 0;
    }
    case static_cast<uint32_t>(FIONREAD): {
      unsigned long n = 0;
      {
        // The lock is held only for the phase check and is released before the host ioctl.
        std::lock_guard<std::mutex> g(sock->lock);
        // A listening or unconnected stream socket has nothing to read.
        if (sock->type == SOCK_STREAM && sock->phase != ws::Phase::Connected) {
          *argp = 0;
          return 0;
        }
      }
      // On success, *argp receives the host's count of bytes waiting.
      if (hostnet::pendingBytes(sock->fd, &n) != 0) return ws::fail(ws::errorOf(errno));
      *argp = n;
      return 0;
    }
    default:
      return ws::fail(WSAEINVAL);
  }
}
