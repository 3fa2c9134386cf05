// The widget port's network layer over the platform's TNETWORK_ functions.
#include "wp_network.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "regext.h"
#include "varn_kernel.h"
#include "varn_network.h"
#include "varn_status.h"
#include "windows.h"
#include "wp_runtime.h"
#include "wp_timer.h"

namespace {

// ---- The data connection. ----

struct NetState {
  // 0 while no connection is up or being set up. Otherwise it holds the kind the platform
  // reported, or TNETWORK_KIND_CELLULAR until that report arrives.
  int profile = 0;
  wpnet_cb callback = nullptr;
  intptr_t user = 0;
  // The holder whose wpnet_connect stored callback and user. Its release drops both, so the report
  // never reaches a holder that has left.
  const void* requester = nullptr;
  // Each holder appears once, and the connection is torn down when the list empties.
  std::vector<const void*> holders;
};

// Allocated once and never destroyed, so it stays usable from code that runs during static
// destruction.
NetState& net() {
  static NetState* state = new NetState;
  return *state;
}

// A holder already listed is not added again, so repeated connects by one holder need only one
// release.
void hold(const void* holder) {
  NetState& n = net();
  if (std::find(n.holders.begin(), n.holders.end(), holder) == n.holders.end()) n.holders.push_back(holder);
}

// The platform's status 1 is success and reaches the callback as 0; any other status passes
// through. The profile takes the kind the platform reports.
void connectReported(int kind, int status, intptr_t) {
  NetState& n = net();
  if (n.holders.empty()) {
    // Every holder let go while the request was pending: nobody wants the connection it brought.
    if (status == 1) TNETWORK_DisconnectNetwork(kind);
    n.profile = 0;
    return;
  }
  n.profile = kind;
  if (n.callback) n.callback(status == 1 ? 0 : status, n.user);
}

// ---- One-shot socket callbacks and deferred steps. ----

// The platform and the timer table are handed a ticket, never a record: a record detached by wpsock_forget or
// freed with its socket is simply not found when a late notice comes.
enum class Kind { Connect, Read, Send, Later };

struct Pending {
  // Given to the platform or timer as the callback's value. It starts at 1 and only grows, so a
  // spent ticket is never matched again.
  intptr_t ticket;
  Kind kind;
  int socket;
  wpsock_cb callback;
  intptr_t user;
  // Set only for Kind::Later entries, so wpsock_forget can delete the timer.
  int timer;
  int64_t deadline;  // connect, read and send notices: when the wait ends in failure
};

std::vector<Pending>& pendings() {
  static auto* list = new std::vector<Pending>;
  return *list;
}

intptr_t g_nextTicket = 1;

// One timer watches the notices awaited from the platform: a peer that never accepts, never answers or stops
// taking bytes would otherwise keep its exchange (and its handle) for ever.
int g_watch = 0;

void watchStalls(int id, intptr_t);

// Arms the watch for the earliest deadline, unless it is armed; a full timer table leaves the waits unwatched.
void armWatch() {
  // An armed watch is not moved earlier. An entry added later with an earlier deadline waits until
  // the current timer fires.
  if (g_watch > 0) return;
  int64_t earliest = INT64_MAX;
  for (const Pending& p : pendings())
    if (p.kind != Kind::Later) earliest = std::min(earliest, p.deadline);
  if (earliest == INT64_MAX) return;
  int id = wptimer_create(watchStalls);
  if (id < 0) return;
  g_watch = id;
  // The delay is at least 10 ms, so a deadline 3 ms ahead or already past fires after 10 ms.
  wptimer_start(id, std::max<int64_t>(10, earliest - wpsock_now_ms()), 0);
}

// The timer fires once and is deleted here. g_watch is cleared only if it still names this timer,
// and the earliest deadline left is armed afterwards.
void watchStalls(int id, intptr_t) {
  wptimer_delete(id);
  if (g_watch == id) g_watch = 0;
  int64_t now = wpsock_now_ms();
  std::vector<Pending> expired;
  auto& list = pendings();
  for (auto it = list.begin(); it != list.end();) {
    // Later entries carry deadline 0 and have their own timers, so they are skipped.
    if (it->kind != Kind::Later && it->deadline <= now) {
      expired.push_back(*it);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  // Each callback may close sockets and forget other waits: the expired ones were taken out first.
  for (const Pending& p : expired) p.callback(p.socket, kWpsockFailed, p.user);
  armWatch();
}

intptr_t addPending(Kind kind, int socket, wpsock_cb callback, intptr_t user) {
  auto& list = pendings();
  // The platform keeps one read and one send callback per socket: a new one replaces the old.
  if (kind == Kind::Read || kind == Kind::Send)
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Pending& p) { return p.kind == kind && p.socket == socket; }),
               list.end());
  intptr_t ticket = g_nextTicket++;
  bool watched = kind != Kind::Later;
  // Example: with the default limit of 60000 ms, a read wait registered at 5000 ms fails at 65000
  // ms unless its notice comes first.
  list.push_back({ticket, kind, socket, callback, user, 0, watched ? wpsock_now_ms() + wpsock_idle_limit_ms() : 0});
  if (watched) armWatch();
  return ticket;
}

// The entry is copied out and removed, so a ticket acts at most once. An unknown ticket gives
// false: one already run, forgotten, or dropped with its socket.
bool takePending(intptr_t ticket, Pending* out) {
  auto& list = pendings();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->ticket != ticket) continue;
    *out = *it;
    list.erase(it);
    return true;
  }
  return false;
}

void dropPending(intptr_t ticket) {
  Pending p;
  takePending(ticket, &p);
}

// Platform status 1 becomes 0 for the caller; other statuses pass through.
void runOneShot(int socket, int status, intptr_t ticket) {
  Pending p;
  if (!takePending(ticket, &p)) return;
  p.callback(socket, status == 1 ? 0 : status, p.user);
}

void sockConnectCB(int socket, int status, intptr_t ticket) {
  wp_printf("_varn_sockConnectCB\n");
  runOneShot(socket, status, ticket);
}

void sockReadCB(int socket, int status, intptr_t ticket) {
  wp_printf("_varn_sockReadCB\n");
  runOneShot(socket, status, ticket);
}

// The ticket is the timer's value. A step removed by wpsock_forget is not found, so nothing runs.
// A step that runs always gets status 0.
void laterCB(int id, intptr_t ticket) {
  wptimer_delete(id);
  Pending p;
  if (!takePending(ticket, &p)) return;
  p.callback(p.socket, 0, p.user);
}

// The step runs once, 300 ms later, from the timer with the given socket. A failed timer create
// returns its negative id and queues nothing.
int later(int socket, wpsock_cb step, intptr_t user) {
  if (!step) return kWpsockInvalidArgument;
  int id = wptimer_create(laterCB);
  if (id < 0) return id;
  intptr_t ticket = addPending(Kind::Later, socket, step, user);
  // addPending appends, so the new entry is the last.
  pendings().back().timer = id;
  wptimer_start(id, 300, ticket);
  return 0;
}

// ---- Host-name lookups. ----

constexpr UINT kLookupMessage = WM_USER + 0x3C5;
// Uses the same offset from the platform's user event base as kLookupMessage does from WM_USER.
constexpr int kLookupEvent = TKNL_EV_USER_BASE + 0x3C5;

struct Lookup {
  int32_t ticket;
  wpsock_host_cb callback;
  intptr_t user;
  uint32_t address;
};

// Answers arrive on the lookup's thread, so the list and g_nextLookup change only under this lock.
std::mutex g_lookupLock;
std::vector<Lookup>& lookups() {
  static auto* list = new std::vector<Lookup>;
  return *list;
}
// Wraps from INT32_MAX back to 1, so tickets stay positive.
int32_t g_nextLookup = 1;
// The main thread's window that lookup answers are posted to.
HWND g_lookupWindow = nullptr;

// On the lookup's thread: the answer is noted and the main thread told.
void lookupAnswered(uint32_t address, intptr_t ticket) {
  {
    std::lock_guard<std::mutex> hold(g_lookupLock);
    auto& list = lookups();
    auto it = std::find_if(list.begin(), list.end(), [&](const Lookup& l) { return l.ticket == ticket; });
    // An answer for a lookup that was forgotten or failed to start is dropped without a post.
    if (it == list.end()) return;
    it->address = address;
  }
  // The ticket travels in lParam, and the post happens after the lock is released.
  PostMessageW(g_lookupWindow, kLookupMessage, 0, static_cast<LPARAM>(ticket));
}

// On the main thread: the answer goes to its own callback.
void deliver(int32_t ticket) {
  Lookup found{};
  {
    std::lock_guard<std::mutex> hold(g_lookupLock);
    auto& list = lookups();
    auto it = std::find_if(list.begin(), list.end(), [&](const Lookup& l) { return l.ticket == ticket; });
    if (it == list.end()) return;
    found = *it;
    list.erase(it);
  }
  // The callback runs outside the lock, so it may start or forget lookups itself.
  found.callback(found.address, found.user);
}

// A loop that dispatches its events reaches the window; one that only gives them the default processing reaches
// the message callback. Either way the answer is delivered once.
LRESULT lookupWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kLookupMessage) return DefWindowProcW(hwnd, msg, wParam, lParam);
  deliver(static_cast<int32_t>(lParam));
  return 0;
}

// The ticket is the event's param2, and returning 1 reports the event handled.
int lookupEvent(TKNL_Msg* event, intptr_t) {
  deliver(event->param2);
  return 1;
}

// The window is made once, and a class already registered by an earlier attempt is accepted. The
// platform message callback is registered only once the window exists.
bool lookupWindowReady() {
  if (g_lookupWindow) return true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = lookupWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"WidgetLookupWnd";
  if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  g_lookupWindow = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  if (!g_lookupWindow) return false;
  TKNL_RegisterMessageCallback(lookupEvent, kLookupEvent, 0);
  return true;
}

}  // namespace

// Read on every call, so a changed value applies to waits registered afterwards. A missing value,
// zero, or one beyond INT32_MAX gives 60000 ms.
int wpsock_idle_limit_ms(void) {
  DWORD value = 0;
  if (RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"NetworkIdleLimitMs", &value) == S_OK &&
      value > 0 && value <= INT32_MAX)
    return static_cast<int>(value);
  return 60000;
}

// steady_clock does not jump with the wall clock, so deadlines hold across clock changes.
int64_t wpsock_now_ms(void) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Example: with the default limit, sinceMs 1000 and now 61000 gives true; at 60999 it gives false.
bool wpsock_idle_too_long(int64_t sinceMs) { return wpsock_now_ms() - sinceMs >= wpsock_idle_limit_ms(); }

// A failed status query counts as not roaming; only the first status byte is read.
int wp_is_roaming(void) {
  uint8_t status[8] = {};
  if (TSS_GetSystemStatus("DEV_PHONE", "Roaming", status, sizeof status) != 1) return 0;
  return status[0] != 0 ? 1 : 0;
}

// A missing value counts as off; only bit 0x10 is tested.
int wp_is_wifi_on(void) {
  DWORD value = 0;
  if (RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"WiFi", &value) != S_OK) return 0;
  return (value & 0x10) != 0 ? 1 : 0;
}

// While a connection is up or being set up, the caller only joins as a holder and gets
// kWpnetAlreadyUp. Its callback is not stored, so only the first requester hears the report.
int wpnet_connect(wpnet_cb callback, intptr_t user, const void* holder) {
  NetState& n = net();
  if (n.profile != 0) {
    hold(holder);
    return kWpnetAlreadyUp;
  }
  n.callback = callback;
  n.user = user;
  n.requester = holder;
  int rc = TNETWORK_ConnectNetwork(wp_is_wifi_on() ? "PROFILE_WIFI" : "PROFILE_KR_MRX", connectReported, 0);
  // The kind is set before the report so that further connects join as holders; connectReported
  // replaces it.
  if (rc == 1) {
    n.profile = TNETWORK_KIND_CELLULAR;
    hold(holder);
    return 0;
  }
  n.callback = nullptr;
  n.requester = nullptr;
  // On failure nothing is held. -10, -7 and -19 pass through, and every other code becomes -1.
  return rc == -10 || rc == -7 || rc == -19 ? rc : -1;
}

// An unknown holder is ignored. The last holder leaving disconnects the current profile and resets
// it to 0.
void wpnet_release(const void* holder) {
  NetState& n = net();
  auto it = std::find(n.holders.begin(), n.holders.end(), holder);
  if (it == n.holders.end()) return;
  n.holders.erase(it);
  if (n.requester == holder) {
    n.callback = nullptr;
    n.requester = nullptr;
  }
  if (!n.holders.empty() || n.profile == 0) return;
  TNETWORK_DisconnectNetwork(n.profile);
  n.profile = 0;
}

int wpnet_profile(void) { return net().profile; }

int wpnet_holders(void) { return static_cast<int>(net().holders.size()); }

// Values below 1 are refused before the platform is asked, and the platform's -1 becomes
// kWpsockFailed.
int wpsock_create(int family, int type) {
  if (family < 1 || type < 1) return kWpsockInvalidKind;
  int s = TNETWORK_SocketCreate(family, type);
  return s == -1 ? kWpsockFailed : s;
}

// The wait is registered before the platform call, so a notice that arrives during the call finds
// its ticket. -19 keeps the wait and reports kWpsockWouldBlock. A result of 0 or more keeps it
// too. Other failures drop it.
int wpsock_connect(int socket, uint32_t address, uint16_t port, wpsock_cb callback, intptr_t user) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (!callback) return kWpsockInvalidArgument;
  intptr_t ticket = addPending(Kind::Connect, socket, callback, user);
  int rc = TNETWORK_SocketConnect(socket, address, port, sockConnectCB, ticket);
  if (rc == -19) return kWpsockWouldBlock;
  if (rc >= 0) return rc;
  dropPending(ticket);
  return kWpsockFailed;
}

int wpsock_send(int socket, const void* bytes, int length) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (length < 0 || !bytes) return kWpsockInvalidArgument;
  int rc = TNETWORK_SocketSend(socket, bytes, length);
  // -19 comes back as the platform's own number, not as kWpsockWouldBlock.
  return rc >= 0 || rc == -19 ? rc : kWpsockFailed;
}

int wpsock_recv(int socket, void* buffer, int length) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (length < 0 || !buffer) return kWpsockInvalidArgument;
  int rc = TNETWORK_SocketRecv(socket, buffer, length);
  if (rc >= 0 || rc == -19) return rc;
  // A platform -1 comes back as 0.
  return rc == -1 ? 0 : kWpsockFailed;
}

int wpsock_sendto(int socket, const void* bytes, int length, uint32_t address, uint16_t port) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (length < 0 || !bytes) return kWpsockInvalidArgument;
  int rc = TNETWORK_SocketSendTo(socket, bytes, length, address, port);
  return rc >= 0 || rc == -19 ? rc : kWpsockFailed;
}

int wpsock_recvfrom(int socket, void* buffer, int length, uint32_t* address, uint16_t* port) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (length < 0 || !buffer) return kWpsockInvalidArgument;
  uint32_t from = 0, fromPort = 0;
  int rc = TNETWORK_SocketRecvFrom(socket, buffer, length, &from, &fromPort);
  // The out values are written on every path that reached the platform, failures included.
  if (address) *address = from;
  if (port) *port = static_cast<uint16_t>(fromPort);
  // -2, -14 and -19 pass through unchanged; other failures become kWpsockFailed.
  if (rc >= 0 || rc == -2 || rc == -14 || rc == -19) return rc;
  return kWpsockFailed;
}

int wpsock_close(int socket) {
  if (socket < 0) return kWpsockInvalidSocket;
  // Nothing of a closed socket is called any more.
  auto& list = pendings();
  for (auto it = list.begin(); it != list.end();) {
    // Deferred steps for the socket are kept and still run on their timers.
    if (it->socket == socket && it->kind != Kind::Later) {
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  int rc = TNETWORK_SocketClose(socket);
  // Platform success (1) becomes 0; other codes pass through, as in bind and the accept setup.
  return rc == 1 ? 0 : rc;
}

int wpsock_bind(int socket, uint32_t address, uint16_t port) {
  if (socket < 0) return kWpsockInvalidSocket;
  int rc = TNETWORK_SocketBind(socket, address, port);
  return rc == 1 ? 0 : rc;
}

int wpsock_set_accept_cb(int socket, wpsock_cb callback, intptr_t user) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (!callback) return kWpsockInvalidArgument;
  // Accept notices repeat, so the caller's own function and value go to the platform as they are.
  int rc = TNETWORK_SetAcceptCB(socket, callback, user);
  return rc == 1 ? 0 : rc;
}

int wpsock_set_read_cb(int socket, wpsock_cb callback, intptr_t user) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (!callback) return kWpsockInvalidArgument;
  intptr_t ticket = addPending(Kind::Read, socket, callback, user);
  // This replaces any earlier read wait on the socket. The platform's code is returned as it is,
  // so success here is 1, not 0. Any other code drops the wait.
  int rc = TNETWORK_SetReadCB(socket, sockReadCB, ticket);
  if (rc != 1) dropPending(ticket);
  return rc;
}

int wpsock_set_send_cb(int socket, wpsock_cb callback, intptr_t user) {
  if (socket < 0) return kWpsockInvalidSocket;
  if (!callback) return kWpsockInvalidArgument;
  intptr_t ticket = addPending(Kind::Send, socket, callback, user);
  // Send notices share the connect trampoline; both run the waiting callback once through
  // runOneShot.
  int rc = TNETWORK_SetSendCB(socket, sockConnectCB, ticket);
  if (rc != 1) dropPending(ticket);
  return rc;
}

// The unsigned 16-bit result is returned as int16_t, so values above 32767 read as negative.
int16_t wpsock_htons(uint16_t value) { return static_cast<int16_t>(TNETWORK_Htons(value)); }
int16_t wpsock_ntohs(uint16_t value) { return static_cast<int16_t>(TNETWORK_Ntohs(value)); }
uint32_t wpsock_htonl(uint32_t value) { return TNETWORK_Htonl(value); }
uint32_t wpsock_ntohl(uint32_t value) { return TNETWORK_Ntohl(value); }

uint32_t wpsock_inet_aton(const char* text) {
  // Starts as all ones, and that value comes back whenever the platform leaves it unwritten.
  uint32_t address = 0xFFFFFFFFu;
  TNETWORK_InetAton(text, &address);
  return address;
}

int wpsock_inet_ntoa(uint32_t address, char* buffer) { return TNETWORK_InetNtoa(address, buffer, 16); }

// The lookup is recorded before the platform call, so an answer that comes at once finds its
// entry. Status 1 and -19 both give 0. Any other code removes the entry and is returned.
int wpsock_gethostbyname(const char* name, wpsock_host_cb callback, intptr_t user) {
  if (!name || !callback) return kWpsockInvalidArgument;
  if (!lookupWindowReady()) return kWpsockFailed;
  int32_t ticket;
  {
    std::lock_guard<std::mutex> hold(g_lookupLock);
    ticket = g_nextLookup;
    g_nextLookup = g_nextLookup == INT32_MAX ? 1 : g_nextLookup + 1;
    lookups().push_back({ticket, callback, user, 0xFFFFFFFFu});
  }
  int rc = TNETWORK_GetHostByName(name, lookupAnswered, ticket);
  if (rc == 1 || rc == -19) return 0;
  std::lock_guard<std::mutex> hold(g_lookupLock);
  auto& list = lookups();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Lookup& l) { return l.ticket == ticket; }),
             list.end());
  return rc;
}

// Drops every deferred step, socket wait and lookup registered with this user value, and deletes
// the timers of deferred steps. Notices that arrive later find nothing, while the platform's own
// registrations remain.
void wpsock_forget(intptr_t user) {
  auto& list = pendings();
  for (auto it = list.begin(); it != list.end();) {
    if (it->user != user) {
      ++it;
      continue;
    }
    if (it->kind == Kind::Later) wptimer_delete(it->timer);
    it = list.erase(it);
  }
  std::lock_guard<std::mutex> hold(g_lookupLock);
  auto& found = lookups();
  found.erase(std::remove_if(found.begin(), found.end(), [&](const Lookup& l) { return l.user == user; }),
              found.end());
}

// Both deferred calls are the same 300 ms step; read and write differ only in the name.
int wpsock_read_later(int socket, wpsock_cb step, intptr_t user) { return later(socket, step, user); }

int wpsock_write_later(int socket, wpsock_cb step, intptr_t user) { return later(socket, step, user); }

int wpsock_lookup_event(void) { return kLookupEvent; }
