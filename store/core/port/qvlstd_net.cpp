// The data connection and the plain sockets of the layer over the platform's.
// Every platform callback comes through one of the layer's, which maps the
// result and calls the store's; all of it on the main thread.
#include <atomic>
#include <mutex>

#include "qvlstd.h"
#include "varn_network.h"

namespace {

const char kWifiProfile[] = "PROFILE_WIFI";
const char kCellularProfile[] = "PROFILE_KR_MRX";

struct Connection {
  int kind = -1;  // 7 Wi-Fi, 3 cellular
  int handle = 0;  // the platform's network kind of the connection, once reported
  QVLStd_NetCallback callback = nullptr;
  void* user = nullptr;
  bool delivered = false;
} g_net;

struct StoreCallback {
  QVLStd_SocketCallback callback = nullptr;
  void* user = nullptr;
};

struct Sockets {
  int current = -1;
  StoreCallback read, send, connect;
  bool connecting = false;
} g_sock;

void onConnection(int handle, int status, intptr_t) {
  int code = QVLStd_mapResult(status);
  if (g_net.callback) {
    if (code == QVLSTD_NET_DOWN || !g_net.delivered) {
      g_net.delivered = true;
      g_net.callback(code, g_net.user);
    }
  }
  // A late report after the store let go keeps nothing.
  if (g_net.callback) g_net.handle = handle;
}

// Tries the Wi-Fi connection: the kind becomes 7 when the platform has it up already.
void tryWifi() {
  g_net.kind = TNETWORK_ConnectNetwork(kWifiProfile, onConnection, 0) == 1 ? QVLSTD_NET_WIFI : QVLSTD_NET_CELLULAR;
}

// A platform socket notice for the store's callback of that kind, current socket only.
void deliver(StoreCallback& target, int socket, int status) {
  if (socket != g_sock.current || !target.callback) return;
  target.callback(socket, QVLStd_mapResult(status), target.user);
}

void onRead(int socket, int status, intptr_t) { deliver(g_sock.read, socket, status); }
void onSend(int socket, int status, intptr_t) { deliver(g_sock.send, socket, status); }
void onConnect(int socket, int status, intptr_t) {
  if (socket == g_sock.current) g_sock.connecting = false;
  deliver(g_sock.connect, socket, status);
}

int setCallback(StoreCallback& target, int (*platform)(int, TNETWORK_SocketCB, intptr_t), TNETWORK_SocketCB layer,
                int socket, QVLStd_SocketCallback callback, void* user) {
  if (socket < 0) return QVLSTD_BAD_HANDLE;
  if (!callback) return QVLSTD_INVALID;
  target = StoreCallback{callback, user};
  return QVLStd_mapResult(platform(socket, layer, 0));
}

}  // namespace

// ---- data connection ----

int QVLStd_getNetworkKind() { return g_net.kind; }
void QVLStd_setNetworkKind(int kind) { g_net.kind = kind; }

void QVLStd_initNetworkKind(int wish) {
  if (wish == QVLSTD_NET_WIFI) {
    int status = TNETWORK_GetNetworkStatus(TNETWORK_KIND_WIFI);
    if (status == 3 || status == 4)
      tryWifi();
    else
      g_net.kind = QVLSTD_NET_CELLULAR;
    return;
  }
  if (g_net.kind == QVLSTD_NET_WIFI) tryWifi();
}

int QVLStd_connectNetwork(QVLStd_NetCallback callback, void* user) {
  if (!callback) return QVLSTD_FAIL;
  g_net.callback = callback;
  g_net.user = user;
  g_net.delivered = false;
  const char* profile = g_net.kind == QVLSTD_NET_WIFI ? kWifiProfile : kCellularProfile;
  return QVLStd_mapResult(TNETWORK_ConnectNetwork(profile, onConnection, 0));
}

void QVLStd_disconnectNetwork() {
  if (g_net.handle) {
    TNETWORK_SetDisconnectNetworkLinger(0, 0);
    TNETWORK_DisconnectNetwork(g_net.handle);
  }
  g_net.handle = 0;
  g_net.callback = nullptr;
  g_net.user = nullptr;
}

// ---- plain sockets ----

int QVLStd_socketCreate(int family, int type) {
  if (family < 1 || type < 1) return QVLSTD_UNSUPPORTED;
  int socket = TNETWORK_SocketCreate(family, type);
  if (socket <= 0) return QVLStd_mapResult(socket);
  g_sock = Sockets();
  g_sock.current = socket;
  return socket;
}

int QVLStd_socketSend(int socket, const void* data, int length) {
  if (socket < 0) return QVLSTD_BAD_HANDLE;
  if (length < 0) return QVLSTD_INVALID;
  int n = TNETWORK_SocketSend(socket, data, length);
  return n > 0 ? n : QVLStd_mapResult(n);
}

int QVLStd_socketRecv(int socket, void* buffer, int size) {
  if (socket < 0) return QVLSTD_BAD_HANDLE;
  if (size < 0) return QVLSTD_INVALID;
  int n = TNETWORK_SocketRecv(socket, buffer, size);
  return n > 0 ? n : QVLStd_mapResult(n);
}

int QVLStd_socketSetReadCallback(int socket, QVLStd_SocketCallback callback, void* user) {
  return setCallback(g_sock.read, TNETWORK_SetReadCB, onRead, socket, callback, user);
}

int QVLStd_socketSetSendCallback(int socket, QVLStd_SocketCallback callback, void* user) {
  return setCallback(g_sock.send, TNETWORK_SetSendCB, onSend, socket, callback, user);
}

int QVLStd_socketConnect(int socket, uint32_t address, uint16_t port, QVLStd_SocketCallback callback, void* user) {
  if (socket < 0) return QVLSTD_BAD_HANDLE;
  if (!callback) return QVLSTD_INVALID;
  // A connect the platform completes at once calls the layer's callback
  // before it answers; the store hears of it only through the answer.
  g_sock.connect = StoreCallback{};
  g_sock.connecting = true;
  int rc = TNETWORK_SocketConnect(socket, address, port, onConnect, 0);
  if (rc == 1) {
    g_sock.connecting = false;
    g_sock.connect = StoreCallback{callback, user};
    return QVLSTD_OK;
  }
  if (rc != QVLSTD_PENDING_SOCKET) g_sock.connecting = false;
  g_sock.connect = StoreCallback{callback, user};
  return QVLStd_mapResult(rc);
}

int QVLStd_socketClose(int socket) {
  if (socket < 0) return QVLSTD_BAD_HANDLE;
  int rc = TNETWORK_SocketClose(socket);
  if (socket == g_sock.current) g_sock = Sockets();
  return rc == 1 ? QVLSTD_OK : QVLSTD_BAD_HANDLE;
}

// ---- host lookup ----

namespace {

// The lookup in progress: its generation tells a late answer from the current one.
struct Lookup {
  std::mutex lock;
  unsigned generation = 0;
  QVLStd_LookupCallback callback = nullptr;
  void* user = nullptr;
  uint32_t address = 0;
  int timer = 0;
};

Lookup& lookup() {
  static Lookup* l = new Lookup;
  return *l;
}

// Main thread: the answer's timer.
void lookupDone(int id, void* user) {
  Lookup& l = lookup();
  QVLStd_timerDelete(id);
  QVLStd_LookupCallback callback = nullptr;
  void* value = nullptr;
  uint32_t address;
  {
    std::lock_guard<std::mutex> g(l.lock);
    if (l.timer != id || reinterpret_cast<uintptr_t>(user) != l.generation) return;
    l.timer = 0;
    callback = l.callback;
    value = l.user;
    address = l.address;
    l.callback = nullptr;
  }
  if (callback) callback(address, address == 0xFFFFFFFFu ? QVLSTD_FAIL : QVLSTD_OK, value);
}

// The lookup's own thread: hands the answer to the main thread.
void lookupAnswered(uint32_t address, intptr_t generation) {
  Lookup& l = lookup();
  int timer = QVLStd_timerCreate(lookupDone);
  if (timer < 0) return;
  {
    std::lock_guard<std::mutex> g(l.lock);
    if (static_cast<unsigned>(generation) != l.generation || !l.callback) {
      timer = -timer;
    } else {
      l.address = address;
      l.timer = timer;
    }
  }
  if (timer < 0) QVLStd_timerDelete(-timer);
  else QVLStd_timerStart(timer, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(generation)));
}

}  // namespace

int QVLStd_lookupHost(const char* name, QVLStd_LookupCallback callback, void* user) {
  if (!name || !*name || !callback) return QVLSTD_INVALID;
  Lookup& l = lookup();
  unsigned generation;
  {
    std::lock_guard<std::mutex> g(l.lock);
    generation = ++l.generation;
    l.callback = callback;
    l.user = user;
  }
  int rc = TNETWORK_GetHostByName(name, lookupAnswered, static_cast<intptr_t>(generation));
  if (rc < 0) {
    QVLStd_cancelLookup();
    return QVLStd_mapResult(rc);
  }
  return QVLSTD_OK;
}

void QVLStd_cancelLookup() {
  Lookup& l = lookup();
  int timer;
  {
    std::lock_guard<std::mutex> g(l.lock);
    ++l.generation;
    l.callback = nullptr;
    timer = l.timer;
    l.timer = 0;
  }
  if (timer > 0) QVLStd_timerDelete(timer);
}

uint16_t QVLStd_htons(uint16_t port) { return TNETWORK_Htons(port); }

int QVLStd_inetAddress(const char* text, uint32_t* address) {
  uint32_t a = 0;
  int rc = TNETWORK_InetAton(text, &a);
  if (rc != 1) return QVLStd_mapResult(rc);
  *address = a;
  return QVLSTD_OK;
}
