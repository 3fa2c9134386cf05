// Secure sockets over the handset's Winsock and its secure-socket provider.
//
// The provider's calls block, so each wait runs on a worker thread, one at a
// time: "Lock" (manual reset) lets a worker begin, "Mutex" (auto reset) is
// held while it works. A worker never calls the store: it leaves its outcome
// in the report record and starts a layer timer whose expiry, on the main
// thread, delivers it. Close wakes a waiting worker by closing the socket
// (Winsock wakes every call blocked on it) and joins it, so no worker ever
// runs past the socket's close, and the main thread never waits for a timeout.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "qvlstd.h"
#include "sslsock.h"
#include "winsock2.h"

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr int kConnectReportMs = 50, kWaitReportMs = 10;
constexpr int kWantWritable = 1, kWantReadable = 2;

struct Report {
  int timer = 0;
  int socket = 0;
  int event = 0;
  int result = 0;
};

struct State {
  SOCKET current = 0;
  QVLStd_SecureCallback callback = nullptr;
  void* user = nullptr;
  addrinfo hints{};
  addrinfo* answers = nullptr;  // the whole lookup, kept until close
  WSAEVENT netEvent = WSA_INVALID_EVENT;  // written by the connect worker, read after it ended
  std::thread worker;
  std::atomic<bool> active{false};
  HANDLE lock = nullptr, mutex = nullptr;
  std::mutex reportLock;
  Report report;
};

State& state() {
  static State* s = new State;
  return *s;
}

// Accepts a chain only on the handset's clean verdict: a trusted root and the host's name.
int validate(DWORD type, LPVOID, DWORD chainLength, LPBLOB chain, DWORD flags) {
  if (type != SSL_CERT_X509 || chainLength < 1 || !chain || flags != 0) return SSL_ERR_CERT_UNKNOWN;
  return SSL_ERR_OKAY;
}

int lastError() { return QVLStd_mapResult(WSAGetLastError()); }

void deliver(int id, void* user);

// Worker thread: leaves the outcome and has the main thread deliver it after `delayMs`.
void report(int socket, int event, int result, int delayMs) {
  State& st = state();
  int timer = QVLStd_timerCreate(deliver);
  if (timer < 0) {
    QVLStd_debugPrint("[QVLStd_secureSocket] no timer for the report of event %d\n", event);
    return;
  }
  {
    std::lock_guard<std::mutex> g(st.reportLock);
    st.report = Report{timer, socket, event, result};
  }
  QVLStd_timerStart(timer, delayMs, nullptr);
}

int connectWork(SOCKET s, const sockaddr* address, int length) {
  State& st = state();
  if (connect(s, address, length) != 0 && WSAGetLastError() != WSAEISCONN) return lastError();
  WSAEVENT ev = WSACreateEvent();
  if (ev == WSA_INVALID_EVENT) return lastError();
  st.netEvent = ev;
  return WSAEventSelect(s, ev, FD_READ | FD_WRITE | FD_CLOSE) == 0 ? 0 : lastError();
}

int waitWork(SOCKET s, WSAEVENT ev, int mode) {
  long wanted = mode == kWantWritable ? FD_WRITE : FD_READ;
  int bit = mode == kWantWritable ? FD_WRITE_BIT : FD_READ_BIT;
  for (;;) {
    DWORD r = WSAWaitForMultipleEvents(1, &ev, FALSE, kWaitMs, FALSE);
    if (r == WSA_WAIT_TIMEOUT) return QVLSTD_UNREACHABLE;
    if (r == WSA_WAIT_FAILED) return lastError();
    if (r != WSA_WAIT_EVENT_0) return QVLSTD_FAIL;
    WSANETWORKEVENTS seen;
    if (WSAEnumNetworkEvents(s, ev, &seen) != 0) return lastError();
    if (seen.lNetworkEvents & wanted) return seen.iErrorCode[bit] ? QVLStd_mapResult(seen.iErrorCode[bit]) : 0;
    // The peer's end: a reader finds it at its next receive (0 bytes) at
    // once, and a writer can write no more.
    if (seen.lNetworkEvents & FD_CLOSE) {
      if (mode == kWantReadable) return 0;
      int e = seen.iErrorCode[FD_CLOSE_BIT];
      return QVLStd_mapResult(e ? e : WSAECONNRESET);
    }
  }
}

void work(int mode, SOCKET s, addrinfo* address, WSAEVENT ev) {
  State& st = state();
  WaitForSingleObject(st.lock, INFINITE);
  WaitForSingleObject(st.mutex, INFINITE);
  if (st.active) {
    if (mode == 0) {
      int result = connectWork(s, address->ai_addr, static_cast<int>(address->ai_addrlen));
      report(static_cast<int>(s), 0, result, kConnectReportMs);
    } else {
      report(static_cast<int>(s), mode, waitWork(s, ev, mode), kWaitReportMs);
    }
  }
  SetEvent(st.mutex);
}

void joinWorker() {
  State& st = state();
  if (st.worker.joinable()) st.worker.join();
}

void startWorker(int mode) {
  State& st = state();
  // One worker at a time: the one before has reported, so it has ended or is ending.
  joinWorker();
  st.worker = std::thread(work, mode, st.current, st.answers, st.netEvent);
}

// Main thread: the report timer's expiry.
void deliver(int id, void*) {
  State& st = state();
  QVLStd_timerDelete(id);
  bool started = st.worker.joinable();
  if (started) {
    ResetEvent(st.lock);
    WaitForSingleObject(st.mutex, INFINITE);  // the worker that reported has ended its work
  }
  Report r;
  bool pass = false;
  {
    std::lock_guard<std::mutex> g(st.reportLock);
    if (st.report.timer == id) {
      r = st.report;
      st.report = Report();
      pass = st.active && r.socket == static_cast<int>(st.current);
    }
  }
  SetEvent(st.mutex);
  SetEvent(st.lock);
  if (started) joinWorker();
  if (pass && st.callback) st.callback(r.event, r.socket, r.result, st.user);
}

bool isCurrent(int socket) {
  State& st = state();
  return st.current != 0 && socket == static_cast<int>(st.current);
}

}  // namespace

int QVLStd_secureSocketCreate(int family, int type, QVLStd_SecureCallback callback) {
  State& st = state();
  static bool started = [] {
    WSADATA data;
    return WSAStartup(0x0202, &data) == 0;
  }();
  (void)started;
  st.hints = addrinfo{};
  st.hints.ai_family = family;
  st.hints.ai_socktype = type;
  SOCKET s = socket(family, type, 0);
  if (s == INVALID_SOCKET) return lastError();
  if (!st.lock) st.lock = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (!st.mutex) st.mutex = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  st.active = true;
  st.callback = callback;
  st.current = s;
  return static_cast<int>(s);
}

int QVLStd_secureSocketConnect(int socket, const char* host, int port, void* user) {
  State& st = state();
  if (!host) return QVLSTD_INVALID;
  if (!isCurrent(socket)) return QVLSTD_INVALID;
  char portText[16];
  std::snprintf(portText, sizeof portText, "%d", port);
  if (st.answers) freeaddrinfo(st.answers);
  st.answers = nullptr;
  if (getaddrinfo(host, portText, &st.hints, &st.answers) != 0 || !st.answers) {
    st.answers = nullptr;
    return QVLSTD_FAIL;
  }
  st.user = user;
  int secure = SO_SEC_SSL;
  if (setsockopt(st.current, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&secure), sizeof secure) != 0)
    return lastError();
  // The provider checks the server's name only against a name it was given.
  char peer[256];
  std::snprintf(peer, sizeof peer, "%s", host);
  DWORD returned = 0;
  if (WSAIoctl(st.current, SO_SSL_SET_PEERNAME, peer, static_cast<DWORD>(std::strlen(peer) + 1), nullptr, 0, &returned,
               nullptr, nullptr) != 0)
    return lastError();
  SSLVALIDATECERTHOOK hook{validate, nullptr};
  if (WSAIoctl(st.current, SO_SSL_SET_VALIDATE_CERT_HOOK, &hook, sizeof hook, nullptr, 0, &returned, nullptr,
               nullptr) != 0)
    return lastError();
  startWorker(0);
  return QVLSTD_PENDING;
}

int QVLStd_secureSocketSend(int socket, const void* data, int length) {
  if (!isCurrent(socket)) return QVLSTD_INVALID;
  int n = send(state().current, static_cast<const char*>(data), length, 0);
  if (n >= 0) return n;
  if (WSAGetLastError() == WSAEWOULDBLOCK) {
    startWorker(kWantWritable);
    return QVLSTD_PENDING;
  }
  return lastError();
}

int QVLStd_secureSocketRecv(int socket, void* buffer, int size) {
  if (!isCurrent(socket)) return QVLSTD_INVALID;
  if (size <= 0) return 0;
  int n = recv(state().current, static_cast<char*>(buffer), size, 0);
  if (n >= 0) return n;
  if (WSAGetLastError() == WSAEWOULDBLOCK) {
    startWorker(kWantReadable);
    return QVLSTD_PENDING;
  }
  return lastError();
}

int QVLStd_secureSocketClose(int socket) {
  State& st = state();
  if (socket <= 0 || st.current == 0) return 0;
  SOCKET s = st.current;
  // No worker does anything from here on; one that waits is woken by the close.
  st.active = false;
  closesocket(s);
  joinWorker();
  int timer;
  {
    std::lock_guard<std::mutex> g(st.reportLock);
    timer = st.report.timer;
    st.report = Report();
  }
  // Only the report's own timer: other layer timers (the transport's delivery) stay.
  if (timer > 0) QVLStd_timerDelete(timer);
  if (st.answers) freeaddrinfo(st.answers);
  st.answers = nullptr;
  if (st.netEvent != WSA_INVALID_EVENT && WSACloseEvent(st.netEvent)) st.netEvent = WSA_INVALID_EVENT;
  QVLStd_SecureCallback callback = st.callback;
  st.callback = nullptr;
  st.user = nullptr;
  st.current = 0;
  SetEvent(st.mutex);
  SetEvent(st.lock);
  if (callback) callback(3, static_cast<int>(s), 0, nullptr);
  return 0;
}
