// The process's sockets. One lock guards the list and every field that the
// worker and the callers share; the worker holds it for a whole pass, and no
// callback runs under it. Handles are numbers that are never given twice:
// a closed socket's handle leaves the table at once, so no later call can
// reach the object the worker frees.
#include "socket_list.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "socket_notice.h"
#include "winsock2.h"

namespace varn {

namespace {

constexpr int kClosed = 0;
constexpr int kCreated = 1;
constexpr int kConnecting = 2;
constexpr int kConnected = 3;
constexpr int kSendBlocked = 4;

constexpr int kPassPauseMs = 50;
constexpr int kEarlyWakePauseMs = 1;
constexpr long kSelectMicroseconds = 5;

struct Callback {
  TNETWORK_SocketCB fn = nullptr;
  intptr_t user = 0;
};

struct Socket {
  int handle = 0;
  bool closeRequested = false;
  SOCKET fd = INVALID_SOCKET;
  int family = 0;
  int type = 0;
  int state = kClosed;
  Socket* next = nullptr;
  bool connectPending = false;
  bool readNotified = false;
  bool listening = false;
  bool acceptNotified = false;
  Callback connect, send, read, accept;
};

struct Layer {
  std::mutex lock;
  Socket* head = nullptr;
  std::unordered_map<int, Socket*> handles;
  int lastHandle = 0;
  uint64_t worker = 0;  // the running worker's token; 0 when none runs
  uint64_t lastWorker = 0;
  // A datagram socket bound to the loopback that the worker waits on beside the sockets: a call that gives a
  // socket something new to await sends it a byte, so the worker's wait takes the socket in at once.
  SOCKET wake = INVALID_SOCKET;
  sockaddr_in wakeAddress{};
  bool wakeSent = false;
};

// Never destroyed: the worker may still run while the process ends.
Layer& layer() {
  static Layer* l = new Layer;
  return *l;
}

using Guard = std::lock_guard<std::mutex>;

// Under the lock. Null for a handle that names no open socket.
Socket* find(Layer& l, int handle) {
  if (handle <= 0) return nullptr;
  auto it = l.handles.find(handle);
  return it == l.handles.end() ? nullptr : it->second;
}

// Under the lock: takes the object out of the list (not out of the handle table).
void unlink(Layer& l, Socket* s) {
  for (Socket** p = &l.head; *p; p = &(*p)->next)
    if (*p == s) {
      *p = s->next;
      return;
    }
}

int newHandle(Layer& l) {
  do {
    l.lastHandle = l.lastHandle == INT32_MAX ? 1 : l.lastHandle + 1;
  } while (l.handles.count(l.lastHandle));
  return l.lastHandle;
}

// Under the lock: a new object at the head of the list, with its handle.
int adopt(Layer& l, Socket* s) {
  s->handle = newHandle(l);
  s->next = l.head;
  l.head = s;
  l.handles.emplace(s->handle, s);
  return s->handle;
}

bool makeNonBlocking(SOCKET fd) {
  u_long on = 1;
  return ioctlsocket(fd, FIONBIO, &on) == 0;
}

sockaddr_in addressRecord(int family, uint32_t address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = static_cast<int16_t>(family);
  a.sin_port = port;
  a.sin_addr.s_addr = address;
  return a;
}

const sockaddr* asAddress(const sockaddr_in* a) { return reinterpret_cast<const sockaddr*>(a); }

// A socket that can take a transfer: open, with a descriptor.
Socket* findUsable(Layer& l, int handle) {
  Socket* s = find(l, handle);
  return s && s->fd != INVALID_SOCKET && s->state != kClosed ? s : nullptr;
}

// Under the lock: the worker's wait ends, to take in what a call just changed.
void wakeWorker(Layer& l) {
  if (l.wake == INVALID_SOCKET || l.wakeSent) return;
  char byte = 0;
  l.wakeSent = ::sendto(l.wake, &byte, 1, 0, asAddress(&l.wakeAddress), sizeof l.wakeAddress) == 1;
}

// Under the lock: a new wake socket for a new worker (the old one, if any, is closed).
void makeWakeSocket(Layer& l) {
  if (l.wake != INVALID_SOCKET) ::closesocket(l.wake);
  l.wake = INVALID_SOCKET;
  l.wakeSent = false;
  SOCKET fd = ::socket(TNETWORK_AF_INET, TNETWORK_SOCK_DGRAM, 0);
  if (fd == INVALID_SOCKET) return;
  sockaddr_in a = addressRecord(TNETWORK_AF_INET, htonl(INADDR_LOOPBACK), 0);
  int size = sizeof a;
  if (!makeNonBlocking(fd) || ::bind(fd, asAddress(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    ::closesocket(fd);
    return;
  }
  l.wake = fd;
  l.wakeAddress = a;
}

// Under the lock: takes the wake bytes sent so far.
void drainWake(Layer& l) {
  if (l.wake == INVALID_SOCKET) return;
  char bytes[16];
  while (::recv(l.wake, bytes, sizeof bytes, 0) > 0) {
  }
  l.wakeSent = false;
}

// The worker's pass, under the lock.
class Pass {
 public:
  explicit Pass(Layer& l) : l_(l) {}

  void run() {
    if (!collect()) return;
    timeval wait{0, kSelectMicroseconds};
    if (::select(0, &read_, &write_, &except_, &wait) <= 0) return;
    for (Socket* s = l_.head; s; s = s->next)
      if (s->fd != INVALID_SOCKET && s->state != kClosed) serve(s);
  }

 private:
  // Frees what was closed and fills the three sets: false when nothing is to be polled.
  bool collect() {
    FD_ZERO(&read_);
    FD_ZERO(&write_);
    FD_ZERO(&except_);
    bool any = false;
    for (Socket** p = &l_.head; *p;) {
      Socket* s = *p;
      if (s->closeRequested) {
        if (s->fd != INVALID_SOCKET) ::closesocket(s->fd);
        *p = s->next;
        delete s;
        continue;
      }
      p = &s->next;
      if (s->fd == INVALID_SOCKET || s->state == kClosed || read_.fd_count >= FD_SETSIZE) continue;
      FD_SET(s->fd, &read_);
      FD_SET(s->fd, &write_);
      FD_SET(s->fd, &except_);
      any = true;
    }
    return any;
  }

  // Posts a notice of the socket; false when it cannot be kept or posted (it is then dropped).
  static bool post(const Socket* s, int kind, int status, const Callback& cb) {
    SocketNotice n;
    n.socket = s->handle;
    n.status = status;
    n.kind = kind;
    n.callback = cb.fn;
    n.user = cb.user;
    return postNotice(n);
  }

  void serve(Socket* s) {
    bool readable = FD_ISSET(s->fd, &read_), writable = FD_ISSET(s->fd, &write_), failed = FD_ISSET(s->fd, &except_);
    if (readable && !serveReadable(s)) return;
    if (writable && !serveWritable(s)) return;
    if (failed) serveFailure(s);
  }

  bool serveReadable(Socket* s) {
    if (s->listening) {
      // A connection waits: one notice until the program accepts.
      if (!s->accept.fn || s->acceptNotified) return true;
      if (!post(s, TNETWORK_NOTICE_ACCEPT, 1, s->accept)) return false;
      s->acceptNotified = true;
      return true;
    }
    if ((s->state != kConnected && s->state != kSendBlocked) || (!s->read.fn && !s->accept.fn)) return true;
    u_long waiting = 0;
    if (ioctlsocket(s->fd, FIONREAD, &waiting) != 0) return true;
    // Readable with nothing to read is the peer's close: the next receive tells it.
    if (waiting == 0 && s->type != TNETWORK_SOCK_STREAM) return true;
    if (!s->readNotified && s->read.fn) {
      if (!post(s, TNETWORK_NOTICE_READ, 1, s->read)) return false;
      s->readNotified = true;
    }
    if (waiting != 0 && s->accept.fn && !post(s, TNETWORK_NOTICE_ACCEPT, 1, s->accept)) return false;
    return true;
  }

  bool serveWritable(Socket* s) {
    if (s->state == kSendBlocked) {
      if (s->send.fn && !post(s, TNETWORK_NOTICE_SEND, 1, s->send)) return false;
      s->state = kConnected;
    } else if (s->state == kConnecting && s->connectPending) {
      // Connected even when nobody asked to hear of it: read and send
      // notices are served only to connected sockets.
      s->state = kConnected;
      if (!s->connect.fn) {
        s->connectPending = false;
      } else if (!post(s, TNETWORK_NOTICE_CONNECT, 1, s->connect)) {
        return false;
      }
    }
    return true;
  }

  void serveFailure(Socket* s) {
    if (s->state == kConnecting) {
      s->state = kClosed;
      if (s->connect.fn && s->connectPending) post(s, TNETWORK_NOTICE_CONNECT, -1, s->connect);
    } else if (s->state == kConnected) {
      s->state = kClosed;
      if (s->read.fn && !post(s, TNETWORK_NOTICE_READ, -1, s->read)) return;
      if (s->send.fn) post(s, TNETWORK_NOTICE_SEND, -1, s->send);
    }
  }

  Layer& l_;
  fd_set read_, write_, except_;
};

// Under the lock: the sockets whose next readiness would make a new notice (a connect ending, a blocked send
// able to go on, data or a connection where no notice is out yet). False when there are none.
bool collectAwaited(Layer& l, fd_set& read, fd_set& write, fd_set& except) {
  FD_ZERO(&read);
  FD_ZERO(&write);
  FD_ZERO(&except);
  bool any = false;
  if (l.wake != INVALID_SOCKET) FD_SET(l.wake, &read);
  for (Socket* s = l.head; s; s = s->next) {
    if (s->closeRequested || s->fd == INVALID_SOCKET || s->state == kClosed || read.fd_count >= FD_SETSIZE ||
        write.fd_count >= FD_SETSIZE)
      continue;
    bool connected = s->state == kConnected || s->state == kSendBlocked;
    if ((s->listening && s->accept.fn && !s->acceptNotified) || (connected && s->read.fn && !s->readNotified)) {
      FD_SET(s->fd, &read);
      any = true;
    }
    if (s->state == kSendBlocked || (s->state == kConnecting && s->connectPending)) {
      FD_SET(s->fd, &write);
      if (s->state == kConnecting) FD_SET(s->fd, &except);
      any = true;
    }
  }
  return any;
}

// Between passes the worker waits, without the lock, for one of the awaited sockets to become ready, at most
// the pass pause: a notice goes out as soon as its cause happens rather than at the next pass. Sockets whose
// notice is out are not awaited, so a program that leaves data unread costs no extra passes; an early wake is
// still followed by a short pause, so a readiness no pass can act on never spins. With nothing awaited the wait is
// on the wake socket alone: a socket that starts to connect or to await data is taken in at once, not after the
// rest of the pause.
void workerMain(uint64_t token) {
  using Clock = std::chrono::steady_clock;
  Layer& l = layer();
  for (;;) {
    fd_set read, write, except;
    bool awaited;
    {
      Guard g(l.lock);
      if (l.worker != token) return;
      drainWake(l);
      Pass(l).run();
      awaited = collectAwaited(l, read, write, except) || l.wake != INVALID_SOCKET;
    }
    auto start = Clock::now();
    timeval wait{0, kPassPauseMs * 1000};
    int ready = awaited ? ::select(0, &read, &write, &except, &wait) : SOCKET_ERROR;
    if (ready == SOCKET_ERROR)
      std::this_thread::sleep_until(start + std::chrono::milliseconds(kPassPauseMs));
    else if (ready > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(kEarlyWakePauseMs));
  }
}

// Under the lock.
void startWorkerIfNone(Layer& l) {
  if (l.worker) return;
  uint64_t token = ++l.lastWorker;
  makeWakeSocket(l);
  try {
    std::thread(workerMain, token).detach();
    l.worker = token;
  } catch (const std::exception&) {
    // No thread: the sockets work, their notices do not come.
  }
}

}  // namespace

void startWinsock() {
  WSADATA data{};
  if (WSAStartup(0x0202, &data) != 0) return;
  if (data.wVersion != 0x0202) WSACleanup();
}

void stopWinsock() { WSACleanup(); }

void resetSocketThreads() {
  Layer& l = layer();
  Guard g(l.lock);
  l.worker = 0;
}

void stopSocketLayer() {
  Layer& l = layer();
  Guard g(l.lock);
  if (!l.head) l.worker = 0;
}

int socketCreate(int family, int type) {
  if (family != TNETWORK_AF_INET || (type != TNETWORK_SOCK_STREAM && type != TNETWORK_SOCK_DGRAM)) return -1;
  auto* s = new (std::nothrow) Socket;
  if (!s) return -1;
  s->family = family;
  s->type = type;
  s->fd = ::socket(family, type, 0);
  if (s->fd == INVALID_SOCKET || !makeNonBlocking(s->fd)) {
    if (s->fd != INVALID_SOCKET) ::closesocket(s->fd);
    delete s;
    return -1;
  }
  s->state = kCreated;
  Layer& l = layer();
  Guard g(l.lock);
  startWorkerIfNone(l);
  return adopt(l, s);
}

int socketClose(int handle) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = find(l, handle);
  if (!s) return -1;
  s->closeRequested = true;
  s->state = kClosed;
  l.handles.erase(handle);
  // Notices still queued for it would be dropped unseen anyway.
  releaseNoticesOf(handle);
  return 1;
}

int socketBind(int handle, uint32_t address, uint16_t port) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = find(l, handle);
  if (!s || s->fd == INVALID_SOCKET) return -1;
  sockaddr_in a = addressRecord(TNETWORK_AF_INET, address, port);
  if (::bind(s->fd, asAddress(&a), sizeof a) == 0) return 1;
  if (::closesocket(s->fd) == 0) {
    unlink(l, s);
    l.handles.erase(handle);
    releaseNoticesOf(handle);
    delete s;
  } else {
    s->state = kClosed;
  }
  return -1;
}

int socketConnect(int handle, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user) {
  Layer& l = layer();
  {
    Guard g(l.lock);
    Socket* s = findUsable(l, handle);
    if (!s) return -1;
    s->connect = Callback{callback, user};
    sockaddr_in a = addressRecord(s->family, address, port);
    if (::connect(s->fd, asAddress(&a), sizeof a) == 0) {
      s->state = kConnected;
    } else {
      int error = WSAGetLastError();
      if (error == WSAEWOULDBLOCK) {
        s->connectPending = true;
        s->state = kConnecting;
        wakeWorker(l);
        return VARN_ERR_PENDING;
      }
      if (error != WSAEISCONN) {
        s->state = kClosed;
        return -1;
      }
    }
  }
  // Connected at once: the callback runs now, outside the lock.
  if (callback) callback(handle, 1, user);
  return 1;
}

int socketListen(int handle, int backlog) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = find(l, handle);
  if (!s || ::listen(s->fd, backlog) != 0) return -1;
  s->listening = true;
  wakeWorker(l);
  return 1;
}

int socketAccept(int handle, uint32_t* address, uint32_t* port) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* listener = find(l, handle);
  if (!listener) return -1;
  listener->acceptNotified = false;
  wakeWorker(l);
  sockaddr_in peer{};
  int size = sizeof peer;
  SOCKET fd = ::accept(listener->fd, reinterpret_cast<sockaddr*>(&peer), &size);
  if (fd == INVALID_SOCKET) return -1;
  auto* s = new (std::nothrow) Socket;
  if (!s || !makeNonBlocking(fd)) {
    ::closesocket(fd);
    delete s;
    return -1;
  }
  // An accepted connection is ready for transfers at once.
  s->fd = fd;
  s->family = TNETWORK_AF_INET;
  s->type = TNETWORK_SOCK_STREAM;
  s->state = kConnected;
  if (address) *address = peer.sin_addr.s_addr;
  if (port) *port = peer.sin_port;
  // The worker may have been reset while the listener stayed open; the new
  // connection's notices need one running.
  startWorkerIfNone(l);
  return adopt(l, s);
}

int setSocketCallback(int handle, SocketCallback which, TNETWORK_SocketCB callback, intptr_t user) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = find(l, handle);
  if (!s) return -1;
  Callback cb{callback, user};
  switch (which) {
    case SocketCallback::Accept:
      s->accept = cb;
      s->acceptNotified = false;
      break;
    case SocketCallback::Connect:
      s->connect = cb;
      break;
    case SocketCallback::Read:
      s->read = cb;
      s->readNotified = false;
      break;
    case SocketCallback::Send:
      s->send = cb;
      break;
  }
  wakeWorker(l);
  return 1;
}

int socketSend(int handle, const void* bytes, int length) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = findUsable(l, handle);
  if (!s) return -1;
  int n = ::send(s->fd, static_cast<const char*>(bytes), length, 0);
  if (n >= 0) return n;
  if (WSAGetLastError() == WSAEWOULDBLOCK) {
    s->state = kSendBlocked;
    wakeWorker(l);
    return VARN_ERR_PENDING;
  }
  s->state = kClosed;
  return -1;
}

int socketSendTo(int handle, const void* bytes, int length, uint32_t address, uint16_t port) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = findUsable(l, handle);
  if (!s) return -1;
  sockaddr_in a = addressRecord(s->family, address, port);
  int n = ::sendto(s->fd, static_cast<const char*>(bytes), length, 0, asAddress(&a), sizeof a);
  if (n >= 0) return n;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
  s->state = kSendBlocked;
  wakeWorker(l);
  return VARN_ERR_PENDING;
}

int socketRecv(int handle, void* buffer, int length) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = findUsable(l, handle);
  if (!s) return -1;
  int n = ::recv(s->fd, static_cast<char*>(buffer), length, 0);
  if (n > 0) {
    // Data ends the read notices until the program asks for them again.
    s->read = Callback{};
    s->state = kConnected;
    s->readNotified = false;
    return n;
  }
  if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
    s->readNotified = false;
    wakeWorker(l);
    return VARN_ERR_PENDING;
  }
  s->state = kClosed;
  return -1;
}

int socketRecvFrom(int handle, void* buffer, int length, uint32_t* address, uint32_t* port) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = findUsable(l, handle);
  if (!s) return -1;
  sockaddr_in from{};
  int size = sizeof from;
  int n = ::recvfrom(s->fd, static_cast<char*>(buffer), length, 0, reinterpret_cast<sockaddr*>(&from), &size);
  if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return VARN_ERR_PENDING;
  if (n < 0) {
    s->state = kClosed;
    return -1;
  }
  if (n > 0) {
    if (address) *address = from.sin_addr.s_addr;
    if (port) *port = from.sin_port;
  }
  return n;
}

namespace {

struct OptionName {
  int option, level, name;
};

const OptionName kOptions[] = {
    {TNETWORK_OPT_REUSEADDR, SOL_SOCKET, SO_REUSEADDR},
    {TNETWORK_OPT_NODELAY, IPPROTO_TCP, TCP_NODELAY},
    {TNETWORK_OPT_LINGER, SOL_SOCKET, SO_LINGER},
};

const OptionName* optionName(int option) {
  for (const auto& o : kOptions)
    if (o.option == option) return &o;
  return nullptr;
}

int optionFailure() { return WSAGetLastError() == WSAEFAULT ? VARN_ERR_BUFFER_SMALL : VARN_ERR_INVALID; }

}  // namespace

int getSocketOption(int handle, int option, void* value, int length) {
  const OptionName* o = optionName(option);
  if (length <= 0 || !value || !o) return VARN_ERR_INVALID;
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = find(l, handle);
  if (!s) return VARN_ERR_INVALID;
  if (option != TNETWORK_OPT_LINGER) {
    int size = length;
    return ::getsockopt(s->fd, o->level, o->name, static_cast<char*>(value), &size) == 0 ? 1 : optionFailure();
  }
  // Lingering is told as its seconds; off is refused with the value cleared.
  if (length < static_cast<int>(sizeof(int32_t))) return VARN_ERR_BUFFER_SMALL;
  linger record{};
  int size = sizeof record;
  if (::getsockopt(s->fd, o->level, o->name, reinterpret_cast<char*>(&record), &size) != 0) return optionFailure();
  int32_t seconds = record.l_onoff ? record.l_linger : 0;
  std::memcpy(value, &seconds, sizeof seconds);
  return record.l_onoff ? 1 : VARN_ERR_INVALID;
}

int setSocketOption(int handle, int option, const void* value, int length) {
  if (length <= 0) return VARN_ERR_BUFFER_SMALL;
  const OptionName* o = optionName(option);
  if (!value || !o) return VARN_ERR_INVALID;
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = find(l, handle);
  if (!s) return VARN_ERR_INVALID;
  return ::setsockopt(s->fd, o->level, o->name, static_cast<const char*>(value), length) == 0 ? 1 : optionFailure();
}

bool socketWantsNotice(int handle, int kind) {
  Layer& l = layer();
  Guard g(l.lock);
  Socket* s = find(l, handle);
  if (!s || s->closeRequested) return false;
  if (kind == TNETWORK_NOTICE_CONNECT) s->connectPending = false;
  return true;
}

}  // namespace varn
