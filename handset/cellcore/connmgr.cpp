// The connection manager over the handset's simulated network: connection
// requests of this process, their status notices, the registered status
// windows and the detailed status list. From the first connection on, a watch
// on the profile (where handsetctl keeps the network state) brings them in
// line with every change; it stays until the process ends, since ending an
// inotify watch waits for the kernel's grace period (over 10 ms), which a
// program that connects once per download would pay every time.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "connmgr_status.h"
#include "file_watch.h"
#include "handset.h"
#include "internal.h"
#include "network_state.h"
#include "windows.h"

namespace {

enum class Path { None, Cellular, Wifi };

struct Connection {
  uintptr_t id;
  bool known;         // a destination this handset has
  bool cellularOnly;  // a named cellular connection rather than "The Internet"
  HWND window;
  UINT message;
  LPARAM param;
  DWORD status;
  Path path;
};

struct Notice {
  HWND window;
  UINT message;
  WPARAM status;
  LPARAM param;
};

struct Manager {
  std::mutex lock;
  std::vector<Connection> connections;
  std::vector<HWND> watchers;
  uintptr_t nextId = 0x4000;
  std::unique_ptr<hswatch::FileWatch> watch;
};

// Never destroyed: it outlives every watch.
Manager& manager() {
  static Manager* m = new Manager;
  return *m;
}

bool isFinal(DWORD status) {
  return status != CONNMGR_STATUS_CONNECTED && status != CONNMGR_STATUS_WAITINGFORPATH;
}

std::vector<std::u16string> knownNames() {
  std::string list = hs::profile("connmgr.names");
  if (list.empty()) list = "MRX IE GPRS";
  std::vector<std::u16string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (bar > start) names.push_back(hs::utf8ToUtf16(list.substr(start, bar - start)));
    start = bar + 1;
  }
  return names;
}

// A named connection's destination: stable for the name across processes.
GUID destinationOf(const std::u16string& name) {
  uint32_t h = 2166136261u;
  for (char16_t c : name) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    h = (h ^ c) * 16777619u;
  }
  return GUID{h, 0x4D52, 0x4E43, {'H', 'S', 'C', 'O', 'N', 'N', 'M', 'G'}};
}

Path availablePath(const Connection& c, const hsnet::State& s) {
  if (!c.known) return Path::None;
  bool cellular = s.radio && s.network == hsnet::Network::Up;
  if (c.cellularOnly) return cellular ? Path::Cellular : Path::None;
  if (s.wifi == hsnet::Wifi::On) return Path::Wifi;
  return cellular ? Path::Cellular : Path::None;
}

// The status a connection moves to in the state; 0 when it stays.
DWORD nextStatus(Connection& c, const hsnet::State& s) {
  if (c.status == CONNMGR_STATUS_WAITINGFORPATH) {
    Path p = availablePath(c, s);
    if (p == Path::None) return 0;
    c.path = p;
    return CONNMGR_STATUS_CONNECTED;
  }
  if (c.status != CONNMGR_STATUS_CONNECTED) return 0;
  if (c.path == Path::Wifi) return s.wifi == hsnet::Wifi::On ? 0 : CONNMGR_STATUS_DISCONNECTED;
  if (!s.radio) return CONNMGR_STATUS_PHONEOFF;
  if (s.network == hsnet::Network::Lost) return CONNMGR_STATUS_CONNECTIONLINKFAILED;
  if (s.network == hsnet::Network::Down) return CONNMGR_STATUS_DISCONNECTED;
  return 0;
}

UINT statusMessage() { return RegisterWindowMessageW(CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG); }

// Under the lock: records the change and the notices it gives.
void changeStatus(Manager& m, Connection& c, DWORD status, std::vector<Notice>& out) {
  c.status = status;
  if (isFinal(status)) c.path = Path::None;
  if (c.window) out.push_back({c.window, c.message, status, c.param});
  UINT msg = statusMessage();
  for (HWND w : m.watchers) out.push_back({w, msg, status, 0});
}

void post(const std::vector<Notice>& notices) {
  for (const auto& n : notices) PostMessageW(n.window, n.message, n.status, n.param);
}

// Brings every connection of the process in line with the network state.
void recheck() {
  Manager& m = manager();
  hsnet::State s = hsnet::current();
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> g(m.lock);
    for (auto& c : m.connections)
      if (DWORD next = nextStatus(c, s)) changeStatus(m, c, next, notices);
  }
  post(notices);
}

// Ends the watch: its thread is waited for outside the lock, since its
// callback takes the lock.
void stopWatching() {
  std::unique_ptr<hswatch::FileWatch> ending;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> g(m.lock);
    ending = std::move(m.watch);
  }
}

// A process that ends with connections still open stops its watch first,
// while the services the watch calls are still there: this object is made
// after the first request used them, so it is destroyed before them.
struct StopAtExit {
  ~StopAtExit() { stopWatching(); }
};

void startWatching() {
  static StopAtExit stopAtExit;
  Manager& m = manager();
  const char* root = HsRoot();
  {
    std::lock_guard<std::mutex> g(m.lock);
    if (m.watch || !root || m.connections.empty()) return;
    m.watch = std::make_unique<hswatch::FileWatch>(root, "profile", recheck);
  }
  recheck();  // whatever changed before the watch began
}

}  // namespace

extern "C" {

HRESULT ConnMgrMapConRef(ConnMgrConRefTypeEnum type, LPCWSTR conRef, GUID* destination) {
  if ((type != ConRefType_NAP && type != ConRefType_PROXY) || !conRef || !destination) return E_INVALIDARG;
  for (const auto& name : knownNames()) {
    if (hs::u16equalNoCase(name.c_str(), conRef)) {
      *destination = destinationOf(name);
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection) {
  if (!info || !connection || !(info->dwParams & CONNMGR_PARAM_GUIDDESTNET)) return E_INVALIDARG;
  if (info->hWnd && !IsWindow(info->hWnd)) return E_INVALIDARG;
  Connection c{};
  if (IsEqualGUID(info->guidDestNet, IID_DestNetInternet)) {
    c.known = true;
  } else {
    for (const auto& name : knownNames())
      if (IsEqualGUID(info->guidDestNet, destinationOf(name))) c.known = c.cellularOnly = true;
  }
  c.window = info->hWnd;
  c.message = info->uMsg;
  c.param = info->lParam;
  c.status = CONNMGR_STATUS_WAITINGFORPATH;
  hsnet::State s = hsnet::current();
  Manager& m = manager();
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> g(m.lock);
    c.id = m.nextId;
    m.nextId += 4;
    m.connections.push_back(c);
    Connection& added = m.connections.back();
    DWORD first = !added.known ? static_cast<DWORD>(CONNMGR_STATUS_NOPATHTODESTINATION) : nextStatus(added, s);
    changeStatus(m, added, first ? first : static_cast<DWORD>(CONNMGR_STATUS_WAITINGFORPATH), notices);
    *connection = reinterpret_cast<HANDLE>(added.id);
  }
  post(notices);
  startWatching();
  return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG) {
  Manager& m = manager();
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> g(m.lock);
    auto id = reinterpret_cast<uintptr_t>(connection);
    auto it = m.connections.begin();
    while (it != m.connections.end() && it->id != id) ++it;
    if (it == m.connections.end()) return E_HANDLE;
    // The request's own window hears no more of it; registered windows do.
    if (it->status == CONNMGR_STATUS_CONNECTED) {
      UINT msg = statusMessage();
      for (HWND w : m.watchers) notices.push_back({w, msg, CONNMGR_STATUS_DISCONNECTED, 0});
    }
    m.connections.erase(it);
  }
  post(notices);
  return S_OK;
}

HRESULT ConnMgrRegisterForStatusChangeNotification(BOOL enable, HWND window) {
  Manager& m = manager();
  std::lock_guard<std::mutex> g(m.lock);
  auto& w = m.watchers;
  for (auto it = w.begin(); it != w.end(); ++it)
    if (*it == window) {
      // A window already destroyed is taken off too: its handle may come back
      // as another window's.
      if (!enable) w.erase(it);
      return enable && !IsWindow(window) ? E_HANDLE : S_OK;
    }
  if (!IsWindow(window)) return E_HANDLE;
  if (enable) w.push_back(window);
  return S_OK;
}

HRESULT ConnMgrQueryDetailedStatus(CONNMGR_CONNECTION_DETAILED_STATUS* buffer, DWORD* bufferSize) {
  if (!bufferSize) return E_INVALIDARG;
  hsnet::State s = hsnet::current();
  struct Entry {
    DWORD type, subtype, status;
    const char16_t* description;
  };
  DWORD cellular = !s.radio                                ? CONNMGR_STATUS_PHONEOFF
                   : s.network == hsnet::Network::Up   ? CONNMGR_STATUS_CONNECTED
                   : s.network == hsnet::Network::Lost ? CONNMGR_STATUS_CONNECTIONLINKFAILED
                                                       : CONNMGR_STATUS_DISCONNECTED;
  DWORD wifi = s.wifi == hsnet::Wifi::On        ? CONNMGR_STATUS_CONNECTED
               : s.wifi == hsnet::Wifi::Powered ? CONNMGR_STATUS_WAITINGFORPATH
                                                : CONNMGR_STATUS_DISCONNECTED;
  const Entry entries[] = {
      {CM_CONNTYPE_CELLULAR, hsnet::cellularSubtype(), cellular, u"Cellular"},
      {CM_CONNTYPE_NIC, CM_CONNSUBTYPE_NIC_WIFI, wifi, u"Wi-Fi"},
  };
  constexpr size_t kCount = sizeof entries / sizeof entries[0];
  size_t needed = kCount * sizeof(CONNMGR_CONNECTION_DETAILED_STATUS);
  for (const auto& e : entries) needed += (hs::u16len(e.description) + 1) * sizeof(WCHAR);
  if (!buffer || *bufferSize < needed) {
    *bufferSize = static_cast<DWORD>(needed);
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memset(buffer, 0, needed);
  auto* text = reinterpret_cast<WCHAR*>(buffer + kCount);
  for (size_t i = 0; i < kCount; ++i) {
    CONNMGR_CONNECTION_DETAILED_STATUS& d = buffer[i];
    d.pNext = i + 1 < kCount ? &buffer[i + 1] : nullptr;
    d.dwVer = 1;
    d.dwParams = CONNMGRDETAILEDSTATUS_PARAM_TYPE | CONNMGRDETAILEDSTATUS_PARAM_SUBTYPE |
                 CONNMGRDETAILEDSTATUS_PARAM_DESCRIPTION | CONNMGRDETAILEDSTATUS_PARAM_CONNSTATUS;
    d.dwType = entries[i].type;
    d.dwSubtype = entries[i].subtype;
    d.guidDestNet = IID_DestNetInternet;
    d.dwConnectionStatus = entries[i].status;
    d.szDescription = text;
    size_t n = hs::u16len(entries[i].description) + 1;
    std::memcpy(text, entries[i].description, n * sizeof(WCHAR));
    text += n;
  }
  return S_OK;
}

}  // extern "C"
