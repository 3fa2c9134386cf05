// Platform sockets, secure Winsock sockets, the data connection and host lookups.
//
// Threads: the lookup's callback, the secure connect and the secure transfers
// run off the main thread, which never waits for them. None of them touches a
// session: each posts its result with the ids it was given; a transfer works
// on a state record of its own that it shares with the main thread, so a
// worker abandoned after the 10-second limit never reaches freed memory.
#include "dl_net.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dl_port.h"
#include "dl_records.h"
#include "dl_session.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "sslsock.h"
#include "varn_memory.h"
#include "varn_timer.h"
#include "winsock2.h"

namespace {

constexpr int kSecureWaitMs = 10000;

// What a lookup needs to post its answer: never a session or connection address.
struct LookUp {
  uint32_t window;
  int sessionId;
  int connectionId;
};

void onHost(uint32_t address, intptr_t user) {
  LookUp* l = reinterpret_cast<LookUp*>(user);
  if (!l) return;
  DL_PostFromThread(l->window, l->sessionId, TM_EVENT_HOST_FOUND, l->connectionId,
                    address == 0xFFFFFFFFu ? 0 : static_cast<intptr_t>(address));
  TMEM_Free(l);
}

// Accepts a server certificate only when the handset found its chain trusted
// and its name the expected peer's (the request's host).
int certificate_validation_procedure(DWORD type, LPVOID, DWORD chainLength, LPBLOB chain, DWORD flags) {
  if (type != SSL_CERT_X509 || chainLength < 1 || !chain || !chain->pBlobData) return SSL_ERR_BAD_DATA;
  if (flags != 0) {
    DL_FamilyTrace(DLT_SSL, "certificate_validation_procedure():refused [0x%x]\n", static_cast<unsigned>(flags));
    return SSL_ERR_CERT_UNKNOWN;
  }
  return SSL_ERR_OKAY;
}

// Secure transfers never hold the main thread. A send or receive starts a
// worker that calls `send` or `recv` once on the blocking secure socket and
// answers -19; the worker posts TM_EVENT_SECURE_READY when it is done, and a
// 10-second timer on the main thread stands in for it when it is not. Either
// one calls the writable or readable callback the HTTP client registered, and
// the client's next send or receive takes the result. One transfer runs at a
// time; closing its socket abandons it (the close wakes the worker, whose
// late post then finds nothing).
struct Transfer {
  std::mutex lock;
  bool finished = false;
  int result = -1;
  std::vector<char> bytes;
};

// Where a secure socket's worker posts: the window, session and connection
// that connected it.
struct Owner {
  uint32_t window;
  int sessionId;
  int connectionId;
};
std::map<intptr_t, Owner> g_owners;

struct Pending {
  std::shared_ptr<Transfer> transfer;  // null when none
  intptr_t socket = 0;
  bool sending = false;
  int serial = 0;
  bool timedOut = false;
  THandle timer = 0;
  TNETWORK_SocketCB callback = nullptr;
  intptr_t user = 0;
};
Pending g_pending;
int g_lastSerial = 0;

void dropTransfer() {
  if (g_pending.timer) TTM_CancelTimer(g_pending.timer);
  g_pending = Pending{};
}

// The transfer is over (its worker posted, or the time ran out): the
// registered callback runs the client's next step, which takes the result.
void transferOver() {
  if (g_pending.timer) TTM_CancelTimer(g_pending.timer);
  g_pending.timer = 0;
  TNETWORK_SocketCB callback = g_pending.callback;
  g_pending.callback = nullptr;
  if (callback) callback(static_cast<int>(g_pending.socket), 1, g_pending.user);
}

void onTransferTimeout(THandle, intptr_t serial) {
  if (!g_pending.transfer || g_pending.serial != serial) return;
  DL_FamilyTrace(DLT_SSL, "secureTransfer():no answer in %d ms\n", kSecureWaitMs);
  g_pending.timedOut = true;
  transferOver();
}

// The result of the finished transfer of `socket` in that direction; -19
// while it runs, or when a new one was started.
int secureTransfer(intptr_t socket, bool sending, char* buffer, int size) {
  if (g_pending.transfer && g_pending.socket == socket && g_pending.sending == sending) {
    int result;
    {
      std::lock_guard<std::mutex> g(g_pending.transfer->lock);
      if (!g_pending.transfer->finished && !g_pending.timedOut) return VARN_ERR_PENDING;
      result = g_pending.timedOut ? -1 : g_pending.transfer->result;
      if (result > size) result = -1;  // never more than the caller asked for
      if (!sending && result > 0) std::memcpy(buffer, g_pending.transfer->bytes.data(), static_cast<size_t>(result));
    }
    dropTransfer();
    return result < 0 ? -1 : result;
  }
  auto owner = g_owners.find(socket);
  if (owner == g_owners.end()) return -1;
  dropTransfer();
  auto t = std::make_shared<Transfer>();
  if (sending)
    t->bytes.assign(buffer, buffer + size);
  else
    t->bytes.resize(static_cast<size_t>(size));
  g_lastSerial = g_lastSerial == INT32_MAX ? 1 : g_lastSerial + 1;
  int serial = g_lastSerial;
  Owner o = owner->second;
  SOCKET s = static_cast<SOCKET>(socket);
  try {
    std::thread([t, s, sending, o, serial] {
      int n = sending ? send(s, t->bytes.data(), static_cast<int>(t->bytes.size()), 0)
                      : recv(s, t->bytes.data(), static_cast<int>(t->bytes.size()), 0);
      {
        std::lock_guard<std::mutex> g(t->lock);
        t->result = n;
        t->finished = true;
      }
      DL_PostFromThread(o.window, o.sessionId, TM_EVENT_SECURE_READY, o.connectionId, serial);
    }).detach();
  } catch (const std::system_error&) {
    return -1;
  }
  g_pending.transfer = t;
  g_pending.socket = socket;
  g_pending.sending = sending;
  g_pending.serial = serial;
  g_pending.timer = TTM_SetTimer(kSecureWaitMs, 1, onTransferTimeout, serial);
  return VARN_ERR_PENDING;
}

// Registers the callback that the end of the socket's running transfer calls.
int onTransferOver(intptr_t socket, bool sending, TNETWORK_SocketCB callback, intptr_t user) {
  if (!g_pending.transfer || g_pending.socket != socket || g_pending.sending != sending) return -1;
  g_pending.callback = callback;
  g_pending.user = user;
  return 1;
}

}  // namespace

int DLnet_ConnectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user) {
  return TNETWORK_ConnectNetwork(profile, callback, user);
}

void DLnet_DisconnectNetwork(int, int networkId) { TNETWORK_DisconnectNetwork(networkId); }

intptr_t DLnet_SocketCreate(int secure) {
  if (!secure) return TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
  WSADATA data;
  if (WSAStartup(0x0202, &data) != 0) return -1;
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    DL_FamilyTrace(DLT_SSL, "DLnet_SocketCreate():socket() failed [%d]\n", WSAGetLastError());
    WSACleanup();
    return -1;
  }
  int value = SO_SEC_SSL;
  SSLPROTOCOLS protocols{1, {{3, 0, 0}}};
  SSLVALIDATECERTHOOK hook{certificate_validation_procedure, nullptr};
  DWORD flags = SSL_FLAG_DEFER_HANDSHAKE, returned = 0;
  if (setsockopt(s, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&value), sizeof value) != 0 ||
      WSAIoctl(s, SO_SSL_SET_PROTOCOLS, &protocols, sizeof protocols, nullptr, 0, &returned, nullptr, nullptr) != 0 ||
      WSAIoctl(s, SO_SSL_SET_VALIDATE_CERT_HOOK, &hook, sizeof hook, nullptr, 0, &returned, nullptr, nullptr) != 0 ||
      WSAIoctl(s, SO_SSL_SET_FLAGS, &flags, sizeof flags, nullptr, 0, &returned, nullptr, nullptr) != 0) {
    DL_FamilyTrace(DLT_SSL, "DLnet_SocketCreate():secure settings refused [%d]\n", WSAGetLastError());
    closesocket(s);
    WSACleanup();
    return -1;
  }
  return static_cast<intptr_t>(s);
}

int DLnet_SocketConnect(intptr_t socket, uint32_t address, uint16_t port, TNETWORK_SocketCB callback, intptr_t user) {
  return TNETWORK_SocketConnect(static_cast<int>(socket), address, port, callback, user);
}

int DLnet_SecureConnect(uint32_t window, int sessionId, int connectionId, intptr_t socket, uint32_t address,
                        uint16_t port, const char* host) {
  std::string peer = host ? host : "";
  SOCKET s = static_cast<SOCKET>(socket);
  g_owners[socket] = Owner{window, sessionId, connectionId};
  try {
    std::thread([=] {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = port;
      a.sin_addr.s_addr = address;
      DWORD returned = 0;
      bool ok = connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
                WSAIoctl(s, SO_SSL_SET_PEERNAME, const_cast<char*>(peer.c_str()), static_cast<DWORD>(peer.size() + 1),
                         nullptr, 0, &returned, nullptr, nullptr) == 0 &&
                WSAIoctl(s, SO_SSL_PERFORM_HANDSHAKE, nullptr, 0, nullptr, 0, &returned, nullptr, nullptr) == 0;
      DL_PostFromThread(window, sessionId, TM_EVENT_SECURE_CONNECTED, connectionId,
                        static_cast<intptr_t>(s) * 2 + (ok ? 1 : 0));
    }).detach();
  } catch (const std::system_error&) {
    return -1;
  }
  return VARN_ERR_PENDING;
}

int DLnet_SocketClose(int secure, intptr_t socket) {
  if (!secure) return TNETWORK_SocketClose(static_cast<int>(socket));
  if (g_pending.socket == socket) dropTransfer();
  g_owners.erase(socket);
  int rc = closesocket(static_cast<SOCKET>(socket)) == 0 || WSAGetLastError() == WSAENOTSOCK ? 1 : -1;
  WSACleanup();
  return rc;
}

int DLnet_Send(int secure, intptr_t socket, const char* bytes, int count) {
  if (secure) return secureTransfer(socket, true, const_cast<char*>(bytes), count);
  return TNETWORK_SocketSend(static_cast<int>(socket), bytes, count);
}

int DLnet_Recv(int secure, intptr_t socket, char* buffer, int size) {
  if (secure) return secureTransfer(socket, false, buffer, size);
  return TNETWORK_SocketRecv(static_cast<int>(socket), buffer, size);
}

int DLnet_OnWritable(int secure, intptr_t socket, TNETWORK_SocketCB callback, intptr_t user) {
  if (secure) return onTransferOver(socket, true, callback, user);
  return TNETWORK_SetSendCB(static_cast<int>(socket), callback, user);
}

int DLnet_OnReadable(int secure, intptr_t socket, TNETWORK_SocketCB callback, intptr_t user) {
  if (secure) return onTransferOver(socket, false, callback, user);
  return TNETWORK_SetReadCB(static_cast<int>(socket), callback, user);
}

void DLnet_SecureReady(int serial) {
  if (!g_pending.transfer || g_pending.serial != serial) return;
  transferOver();
}

int DLnet_LookUp(uint32_t window, int sessionId, int connectionId, const char* host) {
  LookUp* l = static_cast<LookUp*>(TMEM_Calloc(1, sizeof(LookUp)));
  if (!l) {
    DLport_SetAllocFailed(true);
    return -1;
  }
  *l = LookUp{window, sessionId, connectionId};
  if (TNETWORK_GetHostByName(host, onHost, reinterpret_cast<intptr_t>(l)) != 1) {
    TMEM_Free(l);
    return -1;
  }
  return 1;
}
