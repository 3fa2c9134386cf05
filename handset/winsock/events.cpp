// Winsock's event objects and the network events selected on them. The host
// tells readiness only when asked, so the events are recorded while someone
// waits on them or takes them: a wait polls the sockets selected on its
// events in short slices and sets an event when one of its socket's selected
// events is seen.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host_sockets.h"
#include "socket_table.h"
#include "windows.h"

namespace {

using ws::Phase;

struct Selection {
  WSAEVENT event = nullptr;
  long mask = 0;
  long recorded = 0;
  int errors[FD_MAX_EVENTS] = {};
  // As in Winsock, FD_READ and FD_WRITE are recorded once and then only
  // after a receive (read) or a send that would block (write) enabled them again.
  bool readArmed = true, writeArmed = true;
  bool closeSeen = false;  // FD_CLOSE is recorded once per connection
};

struct Selections {
  std::mutex lock;
  std::map<SOCKET, Selection> bySocket;
};

Selections& selections() {
  static Selections* s = new Selections;
  return *s;
}

// How long one look at the sockets lasts before the events are checked again.
constexpr long long kSliceNs = 10LL * 1000 * 1000;

struct Look {
  SOCKET handle;
  ws::SocketRef sock;
  long mask;
};

// The events a socket shows now (its polled readiness `w`), with their errors.
long eventsOf(ws::Socket& sock, const hostnet::Wait& w, int errors[FD_MAX_EVENTS]) {
  std::lock_guard<std::mutex> g(sock.lock);
  long seen = 0;
  if (sock.phase == Phase::Listening) return w.readable ? FD_ACCEPT : 0;
  if (sock.phase == Phase::Connecting) {
    if (!w.writable && !w.failed) return 0;
    int error = hostnet::takeError(sock.fd);
    if (error == 0 && !w.failed) {
      sock.phase = Phase::Connected;
    } else {
      sock.phase = Phase::Failed;
      errors[FD_CONNECT_BIT] = error > 0 ? ws::errorOf(error) : WSAECONNREFUSED;
      return FD_CONNECT;
    }
    seen |= FD_CONNECT;
  }
  if (sock.type == SOCK_STREAM && sock.phase != Phase::Connected) return seen;
  if (w.writable) seen |= FD_WRITE;
  if (w.readable || w.failed) {
    if (sock.type != SOCK_STREAM) return seen | FD_READ;
    char c;
    long n = hostnet::receive(sock.fd, &c, 1, MSG_PEEK);
    if (n > 0) {
      seen |= FD_READ;
    } else if (n == 0) {
      seen |= FD_CLOSE;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      seen |= FD_CLOSE;
      errors[FD_CLOSE_BIT] = ws::errorOf(errno);
    }
  }
  return seen;
}

// Looks at the sockets selected on the events (all events when `events` is
// null) for at most `nanoseconds`, records what they show and sets their
// events. True when something new was recorded or a selected socket is gone.
bool scan(const WSAEVENT* events, DWORD count, SOCKET only, long long nanoseconds, bool* none) {
  Selections& all = selections();
  std::vector<Look> looks;
  bool changed = false;
  DWORD lastError = GetLastError();
  {
    std::lock_guard<std::mutex> g(all.lock);
    for (auto it = all.bySocket.begin(); it != all.bySocket.end();) {
      const Selection& sel = it->second;
      bool wanted = only ? it->first == only : std::find(events, events + count, sel.event) != events + count;
      if (!wanted) {
        ++it;
        continue;
      }
      ws::SocketRef sock = ws::find(it->first);
      if (!sock) {
        // Closed while selected: whoever waits on its event is woken.
        SetEvent(sel.event);
        it = all.bySocket.erase(it);
        changed = true;
        continue;
      }
      looks.push_back({it->first, sock, sel.mask});
      ++it;
    }
  }
  SetLastError(lastError);
  if (none) *none = looks.empty();
  if (looks.empty()) return changed;
  std::vector<hostnet::Wait> waits;
  for (const Look& l : looks) {
    bool connecting;
    {
      std::lock_guard<std::mutex> g(l.sock->lock);
      connecting = l.sock->phase == Phase::Connecting;
    }
    bool read = (l.mask & (FD_READ | FD_CLOSE | FD_ACCEPT)) != 0;
    bool write = (l.mask & FD_WRITE) != 0 || connecting;
    waits.push_back({l.sock->fd, read, write, false, false, false, false, false});
  }
  if (hostnet::wait(waits, nanoseconds) < 0) return changed;
  std::lock_guard<std::mutex> g(all.lock);
  for (size_t i = 0; i < looks.size(); ++i) {
    int errors[FD_MAX_EVENTS] = {};
    long seen = eventsOf(*looks[i].sock, waits[i], errors);
    auto it = all.bySocket.find(looks[i].handle);
    if (it == all.bySocket.end()) continue;
    Selection& sel = it->second;
    if (sel.closeSeen) seen &= ~FD_CLOSE;
    if (!sel.readArmed) seen &= ~FD_READ;
    if (!sel.writeArmed) seen &= ~FD_WRITE;
    long fresh = seen & sel.mask & ~sel.recorded;
    if (!fresh) continue;
    if (fresh & FD_CLOSE) sel.closeSeen = true;
    if (fresh & FD_READ) sel.readArmed = false;
    if (fresh & FD_WRITE) sel.writeArmed = false;
    for (int bit = 0; bit < FD_MAX_EVENTS; ++bit)
      if (fresh & (1L << bit)) sel.errors[bit] = errors[bit];
    sel.recorded |= fresh;
    SetEvent(sel.event);
    changed = true;
  }
  return changed;
}

}  // namespace

namespace ws {

void enableEvents(SOCKET s, long events) {
  Selections& all = selections();
  std::lock_guard<std::mutex> g(all.lock);
  auto it = all.bySocket.find(s);
  if (it == all.bySocket.end()) return;
  if (events & FD_READ) it->second.readArmed = true;
  if (events & FD_WRITE) it->second.writeArmed = true;
}

}  // namespace ws

WSAEVENT WSACreateEvent(void) {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!h) ws::fail(WSA_NOT_ENOUGH_MEMORY);
  return h;
}

BOOL WSACloseEvent(WSAEVENT event) {
  {
    Selections& all = selections();
    std::lock_guard<std::mutex> g(all.lock);
    for (auto it = all.bySocket.begin(); it != all.bySocket.end();)
      it = it->second.event == event ? all.bySocket.erase(it) : std::next(it);
  }
  if (!event || !CloseHandle(event)) return ws::fail(WSA_INVALID_HANDLE), FALSE;
  return TRUE;
}

BOOL WSASetEvent(WSAEVENT event) { return event && SetEvent(event) ? TRUE : (ws::fail(WSA_INVALID_HANDLE), FALSE); }
BOOL WSAResetEvent(WSAEVENT event) {
  return event && ResetEvent(event) ? TRUE : (ws::fail(WSA_INVALID_HANDLE), FALSE);
}

int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (networkEvents != 0 && !event) return ws::fail(WSAEINVAL);
  if (hostnet::setNonBlocking(sock->fd, true) != 0) return ws::fail(ws::errorOf(errno));
  {
    std::lock_guard<std::mutex> g(sock->lock);
    sock->nonBlocking = true;
  }
  Selections& all = selections();
  std::lock_guard<std::mutex> g(all.lock);
  if (networkEvents == 0) {
    all.bySocket.erase(s);
    return 0;
  }
  Selection sel;
  sel.event = event;
  sel.mask = networkEvents;
  all.bySocket[s] = sel;
  return 0;
}

DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD milliseconds, BOOL) {
  if (count == 0 || count > WSA_MAXIMUM_WAIT_EVENTS || !events) {
    ws::fail(WSA_INVALID_PARAMETER);
    return WSA_WAIT_FAILED;
  }
  using Clock = std::chrono::steady_clock;
  bool forever = milliseconds == WSA_INFINITE;
  auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
  for (;;) {
    DWORD r = WaitForMultipleObjects(count, events, waitAll, 0);
    if (r < WAIT_OBJECT_0 + count) return WSA_WAIT_EVENT_0 + (r - WAIT_OBJECT_0);
    if (r == WAIT_FAILED) {
      ws::fail(WSA_INVALID_HANDLE);
      return WSA_WAIT_FAILED;
    }
    long long left = kSliceNs;
    if (!forever) {
      left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
      if (left <= 0) return WSA_WAIT_TIMEOUT;
      left = std::min(left, kSliceNs);
    }
    bool none = false;
    auto sliceEnd = Clock::now() + std::chrono::nanoseconds(left);
    if (scan(events, count, 0, left, &none)) continue;
    // Nothing selected on these events: wait on the events themselves.
    if (none) {
      r = WaitForMultipleObjects(count, events, waitAll, static_cast<DWORD>(left / 1000000 + 1));
      if (r < WAIT_OBJECT_0 + count) return WSA_WAIT_EVENT_0 + (r - WAIT_OBJECT_0);
      continue;
    }
    // A socket that shows something nobody selected (an end already told)
    // answers every poll at once: look again when the slice is over.
    std::this_thread::sleep_until(sliceEnd);
  }
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, LPWSANETWORKEVENTS out) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (!out) return ws::fail(WSAEFAULT);
  scan(nullptr, 0, s, 0, nullptr);
  *out = WSANETWORKEVENTS{};
  Selections& all = selections();
  std::lock_guard<std::mutex> g(all.lock);
  auto it = all.bySocket.find(s);
  if (it != all.bySocket.end()) {
    Selection& sel = it->second;
    out->lNetworkEvents = sel.recorded;
    std::copy(sel.errors, sel.errors + FD_MAX_EVENTS, out->iErrorCode);
    sel.recorded = 0;
    std::fill(sel.errors, sel.errors + FD_MAX_EVENTS, 0);
  }
  if (event) ResetEvent(event);
  return 0;
}
