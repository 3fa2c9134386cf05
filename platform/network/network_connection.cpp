// Data connections through the handset's connection manager. Everything here
// runs on the main thread: the requests, the status notices (events of the
// main loop) and the callbacks.
#include "network_connection.h"

#include <cstring>

#include "connmgr_status.h"
#include "event_translate.h"
#include "kernel_state.h"
#include "socket_list.h"
#include "status_state.h"
#include "windows.h"

namespace varn {

namespace {

constexpr int kNone = -1;
constexpr int kUp = 1;
constexpr int kLost = VARN_ERR_CONNECTION_LOST;

struct ProfileRow {
  const char* name;
  int kind;
  HANDLE connection;
};

ProfileRow g_profiles[] = {
    {"PROFILE_KR_MRX", TNETWORK_KIND_CELLULAR, nullptr},
    {"PROFILE_WIFI", TNETWORK_KIND_WIFI, nullptr},
};

// The request in progress. Its token travels as the status message's
// parameter and tells the request's own notices from any other.
struct Pending {
  TNETWORK_ConnectCB callback = nullptr;
  int kind = 0;
  intptr_t user = 0;
  UINT message = 0;
  LPARAM token = 0;
};

struct Active {
  int kind = 0;
  TNETWORK_ConnectCB callback = nullptr;
  intptr_t user = 0;
  char profile[40] = {};
  uint32_t generation = 0;  // successful requests so far; survives clearing
};

Pending g_pending;
Active g_active;
int g_lastStatus = kNone;
bool g_alternateSeen = false;
int32_t g_linger = 0;
HANDLE g_mutex = nullptr;
LPARAM g_lastToken = 0;

// The translation of the main loop recognises the status message while one is kept here.
void keepStatusMessage(UINT message) {
  g_pending.message = message;
  setConnectionStatusMessage(message);
}

void clearActive() {
  uint32_t generation = g_active.generation;
  g_active = Active{};
  g_active.generation = generation;
  g_lastStatus = kNone;
}

void clearPending() {
  g_pending = Pending{};
  setConnectionStatusMessage(0);
}

// The named mutex marks a request in progress across the handset; nobody waits on it.
void takeRequestMutex() {
  if (g_mutex) CloseHandle(g_mutex);
  g_mutex = CreateMutexW(nullptr, TRUE, u"NetworkMutex");
}

int releaseRequestMutex(int result) {
  if (g_mutex) ReleaseMutex(g_mutex);
  return result;
}

bool wifiConnected() { return (stateValueOrZero(StateValue::Wifi) & kWifiConnected) != 0; }

// Radio off and no Wi-Fi: the handset's confirmation program tells the person.
void confirmIfRadioOff() {
  uint32_t status = 0;
  if (!readStateValue(StateValue::PhoneStatus, &status) || !(status & kPhoneRadioOff) || wifiConnected()) return;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(u"\\Windows\\CfmDataCon.exe", u"-CMERROR 0x27 -report", nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, nullptr, &pi)) {
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
  }
}

ProfileRow* findProfile(const char* name) {
  for (auto& row : g_profiles)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

// The first cellular connection name the connection manager knows.
bool mapCellularName(GUID* destination) {
  static const WCHAR* const kNames[] = {u"무선 인터넷", u"무선인터넷", u"MRX IE GPRS"};
  for (const WCHAR* name : kNames)
    if (ConnMgrMapConRef(ConRefType_NAP, name, destination) == S_OK) return true;
  return false;
}

// A connection this process still holds for the row is given back first:
// otherwise it would stay up with nobody able to release it.
void releaseRow(ProfileRow& row) {
  if (!row.connection) return;
  ConnMgrReleaseConnection(row.connection, g_linger);
  row.connection = nullptr;
}

// `ownNotice`: the loss comes from a notice of the request itself; any other
// event tells of a connection only once it had been up.
void reportConnectionStatus(int status, LPARAM param, bool ownNotice = true) {
  if (!g_active.callback) return;
  if (status == kUp) {
    if (g_lastStatus == kUp) return;
    if (g_pending.callback && g_pending.token == param) {
      g_lastStatus = kUp;
      g_pending.callback(g_pending.kind, kUp, g_pending.user);
    }
    return;
  }
  int before = g_lastStatus;
  g_lastStatus = kLost;
  if (before != kUp && !ownNotice) return;
  uint32_t generation = g_active.generation;
  bool wifiProfile = std::strcmp(g_active.profile, "PROFILE_WIFI") == 0;
  // A Wi-Fi connection that was up is only reported lost once Wi-Fi itself is
  // gone; a request that never came up always hears of its failure.
  if (before != kUp || !wifiProfile || !wifiConnected()) g_active.callback(g_pending.kind, kLost, g_active.user);
  if (g_active.generation == generation) clearActive();
}

void noticeAlternately(LPARAM param) {
  if (g_alternateSeen) {
    g_alternateSeen = false;
    return;
  }
  reportConnectionStatus(kLost, param);
  g_alternateSeen = true;
}

}  // namespace

int connectNetwork(const char* profile, TNETWORK_ConnectCB callback, intptr_t user) {
  confirmIfRadioOff();
  CONNMGR_CONNECTIONINFO info{};
  info.cbSize = sizeof info;
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.dwFlags = CONNMGR_FLAG_NO_ERROR_MSGS;
  info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
  info.bExclusive = FALSE;
  info.bDisabled = FALSE;
  info.hWnd = eventWindow();

  clearPending();
  clearActive();
  takeRequestMutex();

  if (!profile || !callback) return releaseRequestMutex(VARN_ERR_INVALID);
  ProfileRow* row = findProfile(profile);
  if (!row) return releaseRequestMutex(VARN_ERR_INVALID);
  g_pending.kind = row->kind;

  GUID destination = IID_DestNetInternet;
  if (row->kind == TNETWORK_KIND_CELLULAR) {
    if (stateValueOrZero(StateValue::RadioReady) == 0) return releaseRequestMutex(VARN_FAILURE);
    GUID mapped;
    if (mapCellularName(&mapped)) destination = mapped;
  } else if (!(stateValueOrZero(StateValue::WifiPower) & kWifiPowered) || !wifiConnected()) {
    return releaseRequestMutex(VARN_FAILURE);
  }

  g_pending.user = user;
  g_pending.callback = callback;
  g_pending.token = ++g_lastToken > 0 ? g_lastToken : (g_lastToken = 1);
  keepStatusMessage(RegisterWindowMessageW(CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG));
  if (info.hWnd) ConnMgrRegisterForStatusChangeNotification(TRUE, info.hWnd);
  info.uMsg = g_pending.message;
  info.lParam = g_pending.token;
  info.guidDestNet = destination;

  releaseRow(*row);
  if (ConnMgrEstablishConnection(&info, &row->connection) != S_OK) {
    row->connection = nullptr;
    return releaseRequestMutex(VARN_FAILURE);
  }
  releaseRequestMutex(0);
  g_active.kind = row->kind;
  g_active.callback = callback;
  g_active.user = user;
  std::strncpy(g_active.profile, row->name, sizeof g_active.profile - 1);
  ++g_active.generation;
  return VARN_SUCCESS;
}

int disconnectNetwork(int kind) {
  for (auto& row : g_profiles) {
    if (row.kind != kind) continue;
    releaseRow(row);
    if (kind == TNETWORK_KIND_CELLULAR) clearActive();
    return VARN_SUCCESS;
  }
  return VARN_FAILURE;
}

int32_t disconnectLinger() { return g_linger; }
void setDisconnectLinger(int32_t linger) { g_linger = linger; }

int networkStatus(int kind) {
  if (kind != TNETWORK_KIND_WIFI) return VARN_ERR_NOT_SUPPORTED;
  return wifiConnected() ? TNETWORK_KIND_WIFI : 0;
}

void networkInitialize() {
  clearActive();
  clearPending();
  if (g_mutex) CloseHandle(g_mutex);
  g_mutex = nullptr;
  resetSocketThreads();
  startWinsock();
}

void networkFinalize() { stopWinsock(); }

void handleConnectionEvent(const TKNL_Msg& event) {
  LPARAM param = event.param2;
  DWORD status = static_cast<uint32_t>(event.param1);
  if (g_pending.message && event.code == g_pending.message && param) {
    // A notice of an earlier request is no news of this one.
    if (param != g_pending.token) return;
    switch (status) {
      case CONNMGR_STATUS_CONNECTED:
        g_alternateSeen = false;
        reportConnectionStatus(kUp, param);
        break;
      case CONNMGR_STATUS_DISCONNECTED:
      case CONNMGR_STATUS_CONNECTIONFAILED:
      case CONNMGR_STATUS_CONNECTIONDISABLED:
      case CONNMGR_STATUS_NOPATHTODESTINATION:
        keepStatusMessage(0);
        reportConnectionStatus(kLost, param);
        break;
      case CONNMGR_STATUS_CONNECTIONCANCELED:
      case CONNMGR_STATUS_PHONEOFF:
      case CONNMGR_STATUS_EXCLUSIVECONFLICT:
      case CONNMGR_STATUS_NORESOURCES:
      case CONNMGR_STATUS_CONNECTIONLINKFAILED:
      case CONNMGR_STATUS_AUTHENTICATIONFAILED:
      case CONNMGR_STATUS_NOPATHWITHPROPERTY:
        noticeAlternately(param);
        break;
      default:
        break;
    }
    return;
  }
  if (status != CONNMGR_STATUS_DISCONNECTED && status != CONNMGR_STATUS_CONNECTIONCANCELED) return;
  if (g_alternateSeen) {
    g_alternateSeen = false;
    return;
  }
  if (!param) return;
  // Not recognised as the request's own notice: an event of some other kind
  // that happens to look like a loss must not end a request still on its way.
  reportConnectionStatus(kLost, param, false);
  if (std::strcmp(g_active.profile, "PROFILE_KR_MRX") == 0) g_alternateSeen = true;
}

}  // namespace varn
