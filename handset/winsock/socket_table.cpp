// The process's Winsock sockets and its start count.
#include "socket_table.h"

#include <cerrno>
#include <map>

#include "host_sockets.h"
#include "windows.h"

namespace ws {

namespace {

// One mutex guards all three fields, so a handle is taken, a socket is added or removed, and the
// start count is read or changed under the same lock. starts counts successful WSAStartup calls
// not yet matched by a WSACleanup.
struct Table {
  std::mutex lock;
  std::map<SOCKET, SocketRef> sockets;
  // Handles begin at 1024 and step by four (1024, 1028, 1032, ...), so every handle given out is a
  // multiple of four.
  SOCKET next = 1024;
  int starts = 0;
};

// Never destroyed: sockets may be in use while the process ends.
Table& table() {
  static Table* t = new Table;
  return *t;
}

}  // namespace

// Runs when the last SocketRef goes away, not when the handle leaves the table, so a call still
// holding a reference keeps the descriptor open until it returns.
Socket::~Socket() { hostnet::close(fd); }

SocketRef find(SOCKET s) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // The start count is checked before the lookup, so after the last WSACleanup every handle, even
  // one still open before it, gives WSANOTINITIALISED rather than WSAENOTSOCK.
  if (t.starts == 0) {
    SetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  auto it = t.sockets.find(s);
  if (it == t.sockets.end()) {
    SetLastError(WSAENOTSOCK);
    return nullptr;
  }
  return it->second;
}

SOCKET add(const SocketRef& socket) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // Handles grow by four and are never given twice; the count would take
  // centuries of sockets to wrap.
  SOCKET s = t.next;
  t.next += 4;
  t.sockets[s] = socket;
  return s;
}

SocketRef remove(SOCKET s) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.sockets.find(s);
  // Unlike find, sets no last error and does not look at the start count; callers report the
  // failure themselves.
  if (it == t.sockets.end()) return nullptr;
  SocketRef r = it->second;
  t.sockets.erase(it);
  return r;
}

bool started() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.starts > 0;
}

bool start() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  ++t.starts;
  return true;
}

bool stop() {
  std::map<SOCKET, SocketRef> closing;
  {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    if (t.starts == 0) return false;
    if (--t.starts == 0) closing.swap(t.sockets);
  }
  // Calls still running on these sockets return; the descriptors close with
  // their last reference.
  for (auto& s : closing)
    if (s.second.use_count() > 1) hostnet::shutdownBoth(s.second->fd);
  return true;
}

int fail(int wsaError) {
  SetLastError(static_cast<DWORD>(wsaError));
  return SOCKET_ERROR;
}

int errorOf(int e) {
  // Any errno not listed falls to WSAEINVAL, and EPIPE is reported as a reset, as ECONNRESET is.
  switch (e) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

}  // namespace ws
