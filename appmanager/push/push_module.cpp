// The SMS push module: listeners of notifications, the incoming and routed queues, routing and delivery.
//
// A listener is registered for the application of the connection it arrives
// on, whatever the request names, and it goes when that connection closes:
// a delivery is only ever written to a live listener's own channel, and is
// announced to its window after it was written.
#include "push_module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include <signal.h>
#include <time.h>

#include "aid_mapping.h"
#include "app_id.h"
#include "appmgr_log.h"
#include "cebase.h"
#include "process_registry.h"
#include "push_record.h"
#include "server_core.h"
#include "server_hooks.h"
#include "varn_dosk.h"
#include "varn_process.h"

namespace ambroker {
namespace {

using namespace appmgr;

constexpr const char* kModuleName = "IAppMgr_Base.IAppMgr_ClientHandler.IAppMgr_SMSHandler";
constexpr const char* kServerName = "AppMgr_Base.IAppMgr_IPCServer";
constexpr int kAttempts = 5;
constexpr int kTargetsAnswer = 360;
constexpr int kRouteSeconds = 2;
constexpr int kDeliverSeconds = 1;
constexpr const char* kNotificationAction = "NOTIFICATION_ACTION";
constexpr time_t kStartingSeconds = 30;  // a started target that has not registered by then is started again

struct Target {
  char appId[kAppIdSize];
  bool notified;
  int attempts;
};

struct Push {
  std::vector<uint8_t> record;
  std::list<Target> targets;
};

struct Listener {
  int32_t id;
  int fd;
  int pid;
  char appId[kAppIdSize];
  char producer[30];
  char channel[30];
};

const ServerInterface* g_server = nullptr;
std::mutex g_lock;  // the incoming queue and the mapping entries: the window thread uses them too
std::list<Push> g_incoming;  // newest first
std::vector<AidEntry> g_mapping;
std::list<Push> g_routed;  // server thread only
std::list<Listener> g_listeners;  // newest first; server thread only

const PushRecordHead& headOf(const Push& p) { return *reinterpret_cast<const PushRecordHead*>(p.record.data()); }

// A target started for a push that has not registered yet: further pushes
// for it wait for that instance instead of starting another one.
struct Starting {
  int pid;
  time_t since;
};
std::map<std::string, Starting> g_starting;  // by app id; server thread only

bool stillStarting(const std::string& appId) {
  auto it = g_starting.find(appId);
  if (it == g_starting.end()) return false;
  if (kill(it->second.pid, 0) == 0 && time(nullptr) - it->second.since < kStartingSeconds) return true;
  g_starting.erase(it);  // it ended, or never registered in time: a later push starts it again
  return false;
}

void addTarget(Push& push, const char* appId) {
  Target t{};
  putAppId(t.appId, appId);
  t.attempts = kAttempts;
  if (registryByAppId(t.appId)) {
    g_starting.erase(t.appId);
    push.targets.push_back(t);
    return;
  }
  if (stillStarting(t.appId)) {
    push.targets.push_back(t);
    return;
  }
  int pid = TKNL_CreateProcess(t.appId, kNotificationAction, 0, nullptr, 0);
  AMS_LOG(kLogPush, "push target %s started: %d\n", t.appId, pid);
  if (pid <= 0) return;
  g_starting[t.appId] = Starting{pid, time(nullptr)};
  push.targets.push_back(t);
}

// The applications a push goes to: its own target, or those that subscribe to its producer and channel.
void chooseTargets(Push& push) {
  const PushRecordHead& head = headOf(push);
  if (head.targetAppId[0]) {
    if (isAppIdText(head.targetAppId, kAppIdLength, kAppIdLength)) addTarget(push, head.targetAppId);
    return;
  }
  char answer[kTargetsAnswer] = {};
  int count = dd_query_application_on_notification(head.producer, head.channel, answer, sizeof answer);
  for (size_t at = 0; count > 0 && at < sizeof answer && answer[at]; --count) {
    size_t length = strnlen(answer + at, sizeof answer - at);
    if (at + length >= sizeof answer) break;  // not ended inside the answer
    if (isAppIdText(answer + at, kAppIdLength, kAppIdLength)) addTarget(push, answer + at);
    at += length + 1;
  }
}

Listener* listenerFor(const char* appId) {
  for (Listener& l : g_listeners)
    if (std::strncmp(l.appId, appId, kAppIdSize) == 0) return &l;
  return nullptr;
}

// {record length + 4}, then {listener id; record}, on the listener's channel; then the announcement.
void deliver(const Push& push, const Listener& l) {
  int32_t size = static_cast<int32_t>(push.record.size()) + 4;
  std::vector<uint8_t> delivery(static_cast<size_t>(size));
  std::memcpy(delivery.data(), &l.id, sizeof l.id);
  std::memcpy(delivery.data() + 4, push.record.data(), push.record.size());
  if (serverSendPacket(l.fd, kCatNotification, kDelivery, kTypeReply, 0, 0, sizeof size, &size) == 0 &&
      serverSendPacket(l.fd, kCatNotification, kDelivery, kTypeReply, 0, 0, size, delivery.data()) == 0)
    registryAnnounce(l.fd);
  AMS_LOG(kLogPush, "push delivered to %s (listener %d)\n", l.appId, l.id);
}

// ---- Requests of category 16 ----

void onRegister(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<RegisterListenerRequest>(packet);
  int32_t answer = kOk;
  auto taken = [&](const Listener& l) { return l.id == req.listenerId; };
  // The application of the connection's process record: the one a push's
  // target is looked up by, so a listener always has a record to be delivered to.
  const char* appId = conn->pid > 0 ? registryAppIdOf(conn->pid) : nullptr;
  if (!appId || req.listenerId <= 0) {
    answer = kFail;
  } else if (std::find_if(g_listeners.begin(), g_listeners.end(), taken) != g_listeners.end()) {
    answer = kExists;
  } else if (std::count_if(g_listeners.begin(), g_listeners.end(), [&](const Listener& l) { return l.pid == conn->pid; }) >=
             kListenersPerProcess) {
    answer = kNoMemory;  // bounded per process; its listeners go with its record
  } else {
    Listener l{req.listenerId, conn->fd, conn->pid, {}, {}, {}};
    putAppId(l.appId, appId);  // its own application, whatever the request says
    std::memcpy(l.producer, req.producer, sizeof l.producer);
    std::memcpy(l.channel, req.channel, sizeof l.channel);
    l.producer[sizeof l.producer - 1] = 0;
    l.channel[sizeof l.channel - 1] = 0;
    g_listeners.push_front(l);
  }
  serverReplyInt(conn, kCatNotification, kRegisterListener, answer);
}

void onUnregister(Connection* conn, const uint8_t* packet) {
  int32_t id = payloadAs<UnregisterListenerRequest>(packet).listenerId;
  int32_t answer = kNotFound;
  if (id == 0) {
    answer = kFail;
  } else {
    for (auto it = g_listeners.begin(); it != g_listeners.end(); ++it)
      if (it->id == id && it->pid == conn->pid) {
        g_listeners.erase(it);
        answer = kOk;
        break;
      }
  }
  serverReplyInt(conn, kCatNotification, kUnregisterListener, answer);
}

void onInject(Connection* conn, const uint8_t* packet) {
  int32_t length = payloadLength(packet);
  int32_t announced = payloadAs<IntPayload>(packet).value;
  std::vector<uint8_t> record;
  // The length must name exactly the record that follows it.
  bool ok = conn->pid > 0 && length >= 4 && announced == length - 4 &&
            acceptPushRecord(packet + kHeaderSize + 4, announced, record);
  if (ok) pushQueueIncoming(std::move(record));
  serverReplyInt(conn, kCatNotification, kInjectPush, ok ? kOk : kFail);
}

int dispatch(Connection* conn, int category, int code, const uint8_t* packet) {
  if (category != kCatNotification) return -1;
  switch (code) {
    case kRegisterListener:
      onRegister(conn, packet);
      break;
    case kUnregisterListener:
      onUnregister(conn, packet);
      break;
    case kInjectPush:
      onInject(conn, packet);
      break;
    default:
      break;  // deliveries are the server's; nothing else is answered
  }
  return 1;
}

void onProcessEnded(int pid, void*) {
  g_listeners.remove_if([pid](const Listener& l) { return l.pid == pid; });
}

void onConnectionClosed(int fd) {
  g_listeners.remove_if([fd](const Listener& l) { return l.fd == fd; });
}

void routeTimer(void*) { pushRouteNow(); }
void deliverTimer(void*) { pushDeliverNow(); }

int init(const ServerInterface* server) {
  if (!server || !server->name || std::strcmp(server->name, kServerName) != 0) {
    std::printf("Invalid IPCServer Handle!!!\n");
    return -1;
  }
  g_server = server;
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_incoming.clear();
    const char* home = xcegetenv("VARN");
    g_mapping = loadAidMappingTables(home ? home : "");
  }
  g_routed.clear();
  g_listeners.clear();
  g_starting.clear();
  server->registerModule(kCatNotification, kModuleName);
  server->addTimer(kRouteSeconds, 0, routeTimer, nullptr);
  server->addTimer(kDeliverSeconds, 0, deliverTimer, nullptr);
  server->addCloseListener(onProcessEnded, nullptr);
  connectionListenerAdd(onConnectionClosed);
  return 1;
}

void fini() {
  g_starting.clear();
  g_listeners.clear();
  g_routed.clear();
  std::lock_guard<std::mutex> g(g_lock);
  g_incoming.clear();
  g_mapping.clear();
}

const char* categoryQuery(int category) { return category == kCatNotification ? "vodizo" : nullptr; }

}  // namespace

const ModuleInterface* pushQueryInterface() {
  std::printf("AppMgr_Base_QueryInterface for a sms module... \n");
  static const ModuleInterface kInterface{kModuleName, init, fini, dispatch, categoryQuery};
  return &kInterface;
}

void pushQueueIncoming(std::vector<uint8_t> record) {
  std::lock_guard<std::mutex> g(g_lock);
  g_incoming.push_front(Push{std::move(record), {}});
}

void pushRouteNow() {
  std::list<Push> incoming;
  {
    std::lock_guard<std::mutex> g(g_lock);
    incoming.swap(g_incoming);
  }
  for (Push& push : incoming) {
    if (push.record.empty()) continue;
    chooseTargets(push);
    const PushRecordHead& head = headOf(push);
    AMS_LOG(kLogPush, "push %s to %zu target(s)\n", head.channel, push.targets.size());
    if (!push.targets.empty()) g_routed.push_front(std::move(push));
  }
}

void pushDeliverNow() {
  for (auto push = g_routed.begin(); push != g_routed.end();) {
    for (auto t = push->targets.begin(); t != push->targets.end();) {
      const ProcessRecord* process = registryByAppId(t->appId);
      if (const Listener* l = listenerFor(t->appId)) {
        if (!process) {
          ++t;
          continue;
        }
        deliver(*push, *l);
        t = push->targets.erase(t);
        continue;
      }
      // Only a notice that was written counts: a process that has no callback
      // channel yet is told on a later run.
      if (process && !t->notified &&
          registrySendNotice(process, kNoticeNotification, "", false) == kOk) {
        t->notified = true;
      } else if (--t->attempts <= 0) {
        AMS_LOG(kLogPush, "push to %s given up\n", t->appId);
        t = push->targets.erase(t);
        continue;
      }
      ++t;
    }
    push = push->targets.empty() ? g_routed.erase(push) : std::next(push);
  }
}

int pushIncomingCount() {
  std::lock_guard<std::mutex> g(g_lock);
  return static_cast<int>(g_incoming.size());
}
int pushRoutedCount() { return static_cast<int>(g_routed.size()); }
int pushListenerCount() { return static_cast<int>(g_listeners.size()); }

bool pushRecordFromRaw(const uint8_t* data, int length, std::vector<uint8_t>& record) {
  std::lock_guard<std::mutex> g(g_lock);
  return buildPushRecord(data, length, g_mapping, record);
}

}  // namespace ambroker
