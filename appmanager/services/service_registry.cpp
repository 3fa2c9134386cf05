// Service applications: registered, started, paused, resumed and stopped for their clients.
//
// Control reaches only processes that the manager checked at their hello: a
// service is paused or stopped through the callback channel of its process
// record, and resumed by a signal to that record's process, never to a
// process id that no checked record holds (a stored id may have been reused).
#include "service_registry.h"

#include <cstring>
#include <string>
#include <vector>

#include "appmgr_log.h"
#include "cebase.h"
#include "dispatch_table.h"
#include "manager_files.h"
#include "process_registry.h"
#include "server_core.h"
#include "server_hooks.h"
#include "varn_dosk.h"
#include "varn_process.h"

namespace ambroker {
namespace {

using namespace appmgr;

constexpr int kResumeSignal = 18;
constexpr int kNameBuffer = 1024;
constexpr int kLoadAttempts = 5;

struct Service {
  int32_t pid;  // 0 until started or found
  char appId[16];
  int32_t state;
};

std::vector<Service> g_services;  // in order of registration

Service* find(const char* appId) {
  for (Service& s : g_services)
    if (std::strncmp(s.appId, appId, sizeof s.appId) == 0) return &s;
  return nullptr;
}

int registerService(const char* appId) {
  if (!installedApplication(serverHome(), appId) || find(appId)) return kFail;
  Service s{};
  std::strncpy(s.appId, appId, sizeof s.appId - 1);
  g_services.push_back(s);
  AMS_LOG(kLogService, "service %s registered\n", appId);
  return kOk;
}

int startService(Service& s) {
  if (s.pid != 0) return kOk;
  int pid = TKNL_CreateProcess(s.appId, TKNL_DEFAULT_ACTION, 0, nullptr, 0);
  if (pid <= 0) {
    AMS_LOG(kLogService, "service %s did not start (%d)\n", s.appId, pid);
    return kFail;
  }
  s.pid = pid;
  s.state = kServiceRunning;
  AMS_LOG(kLogService, "service %s started as %d\n", s.appId, pid);
  return kOk;
}

// The checked process of a service, or null; the stored id comes from the
// first record of the application when none is stored yet.
ProcessRecord* controlled(Service& s) {
  if (s.pid == 0) s.pid = registryPidOfApp(s.appId);
  if (s.pid <= 0) return nullptr;
  ProcessRecord* r = registryByPid(s.pid);
  return r && std::strncmp(r->appId, s.appId, kAppIdSize) == 0 ? r : nullptr;
}

int sendControl(const ProcessRecord* r, int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(code));
  return r && registrySendNotice(r, kNoticeServiceControl, text, false) == kOk ? kOk : kFail;
}

// The app id of a request, always terminated.
std::string requestedApp(const uint8_t* packet) {
  auto p = payloadAs<AppIdPayload>(packet);
  terminateAppId(p.appId);
  return p.appId;
}

ProcessRecord* sender(const Connection* conn) { return conn->pid > 0 ? registryByPid(conn->pid) : nullptr; }

void reply(const Connection* conn, int code, int32_t value) { serverReplyInt(conn, kCatContents, code, value); }

void onRegister(Connection* conn, const uint8_t* packet) {
  std::string id = requestedApp(packet);
  reply(conn, kServiceRegister, registerService(id.c_str()));
}

void onUnregister(Connection* conn, const uint8_t* packet) {
  std::string id = requestedApp(packet);
  for (auto it = g_services.begin(); it != g_services.end(); ++it)
    if (std::strncmp(it->appId, id.c_str(), sizeof it->appId) == 0) {
      g_services.erase(it);
      break;
    }
  reply(conn, kServiceUnregister, kOk);
}

// The requests of a registered sender about a listed service.
template <typename Act>
void withService(Connection* conn, const uint8_t* packet, int code, int32_t unlisted, Act act) {
  if (!sender(conn)) return reply(conn, code, 0);
  std::string id = requestedApp(packet);
  Service* s = find(id.c_str());
  reply(conn, code, s ? act(*s) : unlisted);
}

void onStart(Connection* conn, const uint8_t* packet) {
  withService(conn, packet, kServiceStart, kFail, [](Service& s) { return startService(s); });
}

int32_t control(Service& s, int32_t code, int32_t stateAfter) {
  ProcessRecord* r = controlled(s);
  if (s.pid <= 0) return kNotAvailable;
  if (sendControl(r, code) != kOk) return kFail;
  s.state = stateAfter;
  AMS_LOG(kLogService, "service %s (%d) control 0x%x\n", s.appId, s.pid, static_cast<unsigned>(code));
  return kOk;
}

void onStop(Connection* conn, const uint8_t* packet) {
  withService(conn, packet, kServiceStop, kNotAvailable,
              [](Service& s) { return control(s, kControlStop, kServiceStopped); });
}

void onPause(Connection* conn, const uint8_t* packet) {
  withService(conn, packet, kServicePause, kNotAvailable,
              [](Service& s) { return control(s, kControlPause, kServicePaused); });
}

void onResume(Connection* conn, const uint8_t* packet) {
  withService(conn, packet, kServiceResume, kNotAvailable, [](Service& s) {
    ProcessRecord* r = controlled(s);
    if (!r) return kNotAvailable;
    xcekill(r->pid, kResumeSignal);
    s.state = kServiceRunning;
    AMS_LOG(kLogService, "service %s (%d) resumed\n", s.appId, s.pid);
    return kOk;
  });
}

void onGetState(Connection* conn, const uint8_t* packet) {
  withService(conn, packet, kGetServiceState, kFail, [](Service& s) { return s.state; });
}

void onStateChange(Connection* conn, const uint8_t* packet) {
  ProcessRecord* r = sender(conn);
  if (!r) return reply(conn, kServiceStateChange, 0);
  char id[kAppIdSize + 1] = {};
  std::memcpy(id, r->appId, kAppIdSize);
  Service* s = find(id);
  if (s) s->state = payloadAs<IntPayload>(packet).value;
  reply(conn, kServiceStateChange, s ? kOk : kFail);
}

// A service whose process left runs no more: a later start starts it again,
// and control reaches whichever process of it runs then, never the old id.
void onProcessLeft(int pid, void*) {
  for (Service& s : g_services) {
    if (s.pid != pid) continue;
    s.pid = 0;
    s.state = kServiceStopped;
    AMS_LOG(kLogService, "service %s (%d) ended\n", s.appId, pid);
  }
}

// Calls `each` for every app id of a NUL-separated list of `count` ids inside `size` bytes.
template <typename Each>
void forEachListed(const std::vector<char>& list, int count, Each each) {
  size_t at = 0;
  for (int i = 0; i < count && at < list.size(); ++i) {
    const char* id = &list[at];
    size_t len = strnlen(id, list.size() - at);
    if (len == list.size() - at) break;  // not terminated inside the buffer
    each(id);
    at += len + 1;
  }
}

}  // namespace

void servicesReset() { g_services.clear(); }

int servicesLoad() {
  for (int attempt = 0, size = kNameBuffer; attempt < kLoadAttempts; ++attempt, size += kNameBuffer) {
    std::vector<char> list(static_cast<size_t>(size));
    int n = dd_query_application_on_servicetype("PASSIVE", list.data(), size);
    if (n == kTooSmall) continue;
    forEachListed(list, n, [](const char* id) { registerService(id); });
    n = dd_query_application_on_servicetype("ACTIVE", list.data(), size);
    if (n == kTooSmall) continue;
    forEachListed(list, n, [](const char* id) {
      registerService(id);
      if (Service* s = find(id)) startService(*s);
    });
    return kOk;
  }
  AMS_LOG(kLogService, "service names do not fit %d bytes\n", kNameBuffer * kLoadAttempts);
  return kFail;
}

bool serviceState(const char* appId, int32_t* state, int32_t* pid) {
  Service* s = appId ? find(appId) : nullptr;
  if (!s) return false;
  if (state) *state = s->state;
  if (pid) *pid = s->pid;
  return true;
}

void servicesInstallHandlers() {
  const HandlerEntry handlers[] = {
      {kCatContents, kServiceRegister, onRegister},   {kCatContents, kServiceUnregister, onUnregister},
      {kCatContents, kServiceStart, onStart},         {kCatContents, kServiceStop, onStop},
      {kCatContents, kServicePause, onPause},         {kCatContents, kServiceResume, onResume},
      {kCatContents, kGetServiceState, onGetState},   {kCatContents, kServiceStateChange, onStateChange},
  };
  dispatchSetHandlers(handlers);
  closeListenerAdd(onProcessLeft, nullptr);
}

}  // namespace ambroker
