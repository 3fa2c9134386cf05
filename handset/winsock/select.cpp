// Winsock's select over the host's poll, with Winsock's readiness rules: a
// socket that is not connected is never ready; a connect finishing in the
// background makes its socket writable, or puts it in the exception set when
// it failed; the exception set otherwise means out-of-band data.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "host_sockets.h"
#include "socket_table.h"

namespace {

using ws::Phase;

struct Entry {
  SOCKET handle;
  ws::SocketRef sock;
  bool read = false, write = false, except = false;
  bool readable = false, writable = false, exceptional = false;
};

Entry* entryOf(std::vector<Entry>& entries, SOCKET s) {
  for (auto& e : entries)
    if (e.handle == s) return &e;
  return nullptr;
}

// Adds the sockets of a set; false (WSAENOTSOCK or WSAEINVAL) for a bad one.
bool collect(std::vector<Entry>& entries, ws_fd_set* set, bool Entry::*asked) {
  if (!set) return true;
  if (set->fd_count > FD_SETSIZE) return ws::fail(WSAEINVAL), false;
  for (UINT i = 0; i < set->fd_count; ++i) {
    SOCKET s = set->fd_array[i];
    Entry* e = entryOf(entries, s);
    if (!e) {
      ws::SocketRef sock = ws::find(s);
      if (!sock) return false;
      entries.push_back(Entry{s, sock});
      e = &entries.back();
    }
    e->*asked = true;
  }
  return true;
}

int keep(ws_fd_set* set, const std::vector<Entry>& entries, bool Entry::*ready) {
  if (!set) return 0;
  UINT n = 0;
  for (UINT i = 0; i < set->fd_count; ++i) {
    SOCKET s = set->fd_array[i];
    for (const auto& e : entries)
      if (e.handle == s && e.*ready) {
        set->fd_array[n++] = s;
        break;
      }
  }
  set->fd_count = n;
  return static_cast<int>(n);
}

// One look at every socket; true when something is ready.
bool look(std::vector<Entry>& entries, long long nanoseconds, bool& failed) {
  std::vector<hostnet::Wait> waits;
  std::vector<Entry*> polled;
  for (auto& e : entries) {
    std::lock_guard<std::mutex> g(e.sock->lock);
    Phase p = e.sock->phase;
    bool stream = e.sock->type == SOCK_STREAM;
    if (stream && (p == Phase::Fresh || p == Phase::Failed)) continue;
    bool connecting = p == Phase::Connecting;
    waits.push_back({e.sock->fd, e.read, e.write || connecting, e.except, false, false, false, false});
    polled.push_back(&e);
  }
  if (hostnet::wait(waits, nanoseconds) < 0) {
    failed = true;
    return false;
  }
  bool any = false;
  for (size_t i = 0; i < waits.size(); ++i) {
    Entry& e = *polled[i];
    const hostnet::Wait& w = waits[i];
    std::lock_guard<std::mutex> g(e.sock->lock);
    if (e.sock->phase == Phase::Connecting) {
      if (!w.writable && !w.failed) continue;
      int error = hostnet::takeError(e.sock->fd);
      if (error == 0 && !w.failed) {
        e.sock->phase = Phase::Connected;
      } else {
        e.sock->phase = Phase::Failed;
        e.sock->connectError = error > 0 ? error : 0;
        e.exceptional = e.except;
        any |= e.exceptional;
        continue;
      }
    }
    e.readable = e.read && (w.readable || w.failed);
    e.writable = e.write && w.writable;
    e.exceptional = e.except && w.urgent;
    any |= e.readable || e.writable || e.exceptional;
  }
  return any;
}

}  // namespace

int __WSAFDIsSet(SOCKET s, ws_fd_set* set) {
  if (!set) return 0;
  for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

int select(int, ws_fd_set* readfds, ws_fd_set* writefds, ws_fd_set* exceptfds, const struct timeval* timeout) {
  if (!ws::started()) return ws::fail(WSANOTINITIALISED);
  std::vector<Entry> entries;
  entries.reserve(3 * FD_SETSIZE);
  if (!collect(entries, readfds, &Entry::read) || !collect(entries, writefds, &Entry::write) ||
      !collect(entries, exceptfds, &Entry::except))
    return SOCKET_ERROR;
  if (entries.empty()) return ws::fail(WSAEINVAL);
  if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return ws::fail(WSAEINVAL);
  using Clock = std::chrono::steady_clock;
  // A wait longer than a century is a wait without end (and keeps the deadline from overflowing).
  bool forever = !timeout || timeout->tv_sec > 100LL * 365 * 24 * 3600;
  auto deadline = Clock::now() + (!forever ? std::chrono::seconds(timeout->tv_sec) +
                                                std::chrono::microseconds(timeout->tv_usec)
                                          : std::chrono::seconds(0));
  for (;;) {
    long long left = -1;
    if (!forever) left = std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                    deadline - Clock::now()).count());
    bool failed = false;
    if (look(entries, left, failed)) break;
    if (failed) return ws::fail(WSAEINVAL);
    if (!forever && Clock::now() >= deadline) break;
    // Something was seen that Winsock does not report (a hang-up nobody asked
    // about): look again after a moment rather than at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return keep(readfds, entries, &Entry::readable) + keep(writefds, entries, &Entry::writable) +
         keep(exceptfds, entries, &Entry::exceptional);
}
