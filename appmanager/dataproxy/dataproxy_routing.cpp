// Data-proxy routing: instances that pair a requester with the provider of a named data proxy, and the cursor requests.
//
// Every request is checked against the connection it came on: queries and
// closes come from the instance's requester, results and cursors from its
// provider, and only the application that declares a data proxy may provide
// it. An instance forgets a channel when that connection closes, so nothing
// is ever written to a descriptor a later connection reuses. Whatever the
// manager writes for a client to read unasked is announced to its window.
#include "dataproxy_routing.h"

#include <cstring>
#include <list>
#include <string>

#include "app_id.h"
#include "appmgr_log.h"
#include "dispatch_table.h"
#include "process_registry.h"
#include "server_core.h"
#include "server_hooks.h"
#include "varn_appmgr.h"
#include "varn_dosk.h"
#include "varn_process.h"

namespace ambroker {
namespace {

using namespace appmgr;

constexpr int kProviderAnswer = 128;
constexpr const char* kProviderAction = "SQLDATAPROXY_ACTION";
constexpr const char* kRegisterArgument = "REQ_REG_DATA_PROXY";
constexpr const char* kLibraryHost = "DLL0000002";

struct Instance {
  int32_t id;
  int32_t providerId;  // 0 until a provider registers
  int requesterFd;
  int requesterPid;
  int providerFd;  // 0 until a provider registers
  int providerPid;
  char name[64];
  int32_t value;
};

std::list<Instance> g_instances;  // newest first

template <typename Pred>
Instance* findIf(Pred pred) {
  for (Instance& i : g_instances)
    if (pred(i)) return &i;
  return nullptr;
}

Instance* byId(int32_t id) {
  return id > 0 ? findIf([id](const Instance& i) { return i.id == id; }) : nullptr;
}

Instance* byProvider(int32_t providerId) {
  return providerId > 0 ? findIf([providerId](const Instance& i) { return i.providerId == providerId; }) : nullptr;
}

// The instance a provider's request names, when this connection's process is its provider.
Instance* providedBy(const Connection* conn, int32_t providerId) {
  Instance* i = byProvider(providerId);
  return i && conn->pid > 0 && i->providerPid == conn->pid ? i : nullptr;
}

// The instance a requester's request names, when it came on the instance's own channel.
Instance* requestedOn(const Connection* conn, int32_t instanceId) {
  Instance* i = byId(instanceId);
  return i && i->requesterFd == conn->fd ? i : nullptr;
}

// The instance's requester closed: its request goes through the requester's main channel.
Instance* requestedBy(const Connection* conn, int32_t instanceId) {
  Instance* i = byId(instanceId);
  return i && conn->pid > 0 && i->requesterPid == conn->pid ? i : nullptr;
}

void reply(const Connection* conn, int code, int32_t value) { serverReplyInt(conn, kCatDataProxy, code, value); }

// An event (and the record that follows it, if any) for a client to read unasked, then the announcement.
void sendEvent(int fd, int32_t event, int32_t instanceId, int32_t providerId, int recordCode = -1,
               const void* record = nullptr, int length = 0) {
  if (fd <= 0) return;
  DataProxyEvent e{event, instanceId, providerId};
  if (serverSendPacket(fd, kCatDataProxy, kSDPEvent, kTypeReply, 0, 0, sizeof e, &e) != 0) return;
  if (record) serverSendPacket(fd, kCatDataProxy, recordCode, kTypeReply, 0, 0, length, record);
  registryAnnounce(fd);
}

// The one application that declares the data proxy, into `appId`; false when none does.
bool providerOf(const char* name, char (&appId)[kAppIdSize]) {
  char answer[kProviderAnswer] = {};
  if (dd_query_application_on_sqldataproxy(name, answer, sizeof answer) < 1) return false;
  answer[sizeof answer - 1] = 0;
  if (!isAppIdText(answer, 1, kAppIdSize - 1)) return false;
  putAppId(appId, answer);
  return true;
}

int startProvider(const char* appId, const char* name) {
  char info[sizeof(ContentsInfo)] = {};
  if (dd_query_contentsInfo(appId, info) < 1) return kFail;
  const ContentsInfo& contents = *reinterpret_cast<const ContentsInfo*>(info);
  int pid;
  if (std::strncmp(contents.dataType, TAPPMGR_LIBRARY_HANDLER_TYPE, sizeof contents.dataType) != 0) {
    const char* argv[] = {kRegisterArgument, name};
    pid = TKNL_CreateProcess(appId, kProviderAction, 2, argv, 0);
  } else {
    const char* argv[] = {kRegisterArgument, name, appId};
    pid = TKNL_CreateProcess(kLibraryHost, nullptr, 3, argv, 0);
  }
  AMS_LOG(kLogDataProxy, "provider %s of %s started: %d\n", appId, name, pid);
  return pid > 0 ? kOk : kFail;
}

void onGetInstance(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<GetInstanceRequest>(packet);
  req.name[sizeof req.name - 1] = 0;
  if (conn->pid <= 0 || req.instanceId <= 0 || byId(req.instanceId)) return reply(conn, kSDPGetInstance, kFail);
  int held = 0;
  for (const Instance& i : g_instances) held += i.requesterPid == conn->pid ? 1 : 0;
  if (held >= kInstancesPerProcess) {
    AMS_LOG(kLogAny, "data-proxy instance refused: pid %d holds %d\n", conn->pid, held);
    return reply(conn, kSDPGetInstance, kFail);
  }
  Instance instance{req.instanceId, 0, conn->fd, conn->pid, 0, 0, {}, req.kept};
  std::memcpy(instance.name, req.name, sizeof instance.name);
  g_instances.push_front(instance);
  char provider[kAppIdSize] = {};
  if (!providerOf(req.name, provider)) return reply(conn, kSDPGetInstance, kNotAvailable);
  const ProcessRecord* r = registryByAppId(provider);
  if (r && r->callbackFd > 0) {
    registrySendNotice(r, kNoticeDataProxyWanted, req.name, false);
    return reply(conn, kSDPGetInstance, kOk);
  }
  reply(conn, kSDPGetInstance, startProvider(provider, req.name));
}

void onRegister(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<RegisterDataProxyRequest>(packet);
  req.name[sizeof req.name - 1] = 0;
  char provider[kAppIdSize] = {};
  bool declared = providerOf(req.name, provider) &&
                  (std::strncmp(provider, conn->appId, kAppIdSize) == 0 ||
                   std::strncmp(conn->appId, kLibraryHost, kAppIdSize) == 0);
  // The instance that still waits for a provider: one registration per instance.
  Instance* i = findIf([&](const Instance& x) { return x.providerFd == 0 && std::strcmp(x.name, req.name) == 0; });
  if (!declared || !i || conn->pid <= 0 || req.providerId <= 0 || byProvider(req.providerId))
    return reply(conn, kSDPRegisterDataProxy, kFail);
  i->providerId = req.providerId;
  i->providerFd = conn->fd;
  i->providerPid = conn->pid;
  AMS_LOG(kLogDataProxy, "provider %d (%s) serves instance %d of %s\n", req.providerId, conn->appId, i->id, i->name);
  reply(conn, kSDPRegisterDataProxy, kOk);
}

void confirmProvider(Connection* conn, const uint8_t* packet, int code) {
  auto req = payloadAs<ProviderAnswer>(packet);
  if (req.flag != 1) return;  // not answered at all
  Instance* i = providedBy(conn, req.providerId);
  if (!i) return reply(conn, code, kFail);
  reply(conn, code, kOk);
  sendEvent(conn->fd, kEvInstanceWanted, 0, req.providerId);
}

void onGetInstanceProvider(Connection* conn, const uint8_t* packet) {
  confirmProvider(conn, packet, kSDPGetInstanceProvider);
}
void onRegisterResult(Connection* conn, const uint8_t* packet) {
  confirmProvider(conn, packet, kSDPRegisterDataProxyResult);
}

void onGetInstanceProviderResult(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<ProviderAnswer>(packet);
  Instance* i = providedBy(conn, req.providerId);
  if (!i) return reply(conn, kSDPGetInstanceProviderResult, kFail);
  reply(conn, kSDPGetInstanceProviderResult, kOk);
  sendEvent(i->requesterFd, kEvProviderReady, i->id, 0);
}

// Select, update, insert and delete: answered to the requester, forwarded to the provider.
void forwardQuery(Connection* conn, const uint8_t* packet, int code, int32_t event, bool needsProvider) {
  auto q = payloadAs<QueryRecord>(packet);
  Instance* i = requestedOn(conn, q.instanceId);
  if (!i || (needsProvider && i->providerFd <= 0)) return reply(conn, code, kFail);
  reply(conn, code, kOk);
  if (i->providerFd <= 0) return;
  QueryRecord out{};
  out.instanceId = i->id;
  out.providerId = i->providerId;
  out.isChange = code == kSDPSelect ? 0 : 1;
  auto copy = [](char (&to)[128], const char (&from)[128]) {
    std::memcpy(to, from, sizeof to);
    to[sizeof to - 1] = 0;
  };
  if (code == kSDPDelete) {
    copy(out.text2, q.text2);
    copy(out.text3, q.text3);
  } else {
    copy(out.text1, q.text1);
    copy(out.text2, q.text2);
  }
  sendEvent(i->providerFd, event, 0, i->providerId, code, &out, sizeof out);
}

void onSelect(Connection* conn, const uint8_t* packet) { forwardQuery(conn, packet, kSDPSelect, kEvSelect, true); }
void onUpdate(Connection* conn, const uint8_t* packet) { forwardQuery(conn, packet, kSDPUpdate, kEvUpdate, false); }
void onInsert(Connection* conn, const uint8_t* packet) { forwardQuery(conn, packet, kSDPInsert, kEvInsert, false); }
void onDelete(Connection* conn, const uint8_t* packet) { forwardQuery(conn, packet, kSDPDelete, kEvDelete, false); }

void onSelectResult(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<RegisterDataProxyResult>(packet);
  reply(conn, kSDPSelectResult, providedBy(conn, req.providerId) ? kOk : kFail);
}

// A provider's result or cursor: answered, and the requester told.
void toRequester(Connection* conn, int32_t providerId, int code, int32_t event) {
  Instance* i = providedBy(conn, providerId);
  if (!i) return reply(conn, code, kFail);
  reply(conn, code, kOk);
  sendEvent(i->requesterFd, event, i->id, providerId);
}

void onUpdateResult(Connection* conn, const uint8_t* packet) {
  toRequester(conn, payloadAs<ProviderAnswer>(packet).providerId, kSDPUpdateResult, kEvUpdateDone);
}
void onInsertResult(Connection* conn, const uint8_t* packet) {
  toRequester(conn, payloadAs<ProviderAnswer>(packet).providerId, kSDPInsertResult, kEvInsertDone);
}
void onDeleteResult(Connection* conn, const uint8_t* packet) {
  toRequester(conn, payloadAs<ProviderAnswer>(packet).providerId, kSDPDeleteResult, kEvDeleteDone);
}
void onSendCursor(Connection* conn, const uint8_t* packet) {
  toRequester(conn, payloadAs<ProviderRequest>(packet).providerId, kSDPSendCursor, kEvCursorReady);
}

void onCloseInstance(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<CloseInstanceRequest>(packet);
  Instance* i = requestedBy(conn, req.instanceId);
  if (!i || i->providerFd <= 0) return;
  sendEvent(i->providerFd, kEvCloseInstance, 0, i->providerId, kSDPCloseInstance, &req, sizeof req);
}

void onDeregister(Connection* conn, const uint8_t* packet) {
  int32_t providerId = payloadAs<ProviderRequest>(packet).providerId;
  for (auto it = g_instances.begin(); it != g_instances.end(); ++it)
    if (it->providerId == providerId && providerId > 0 && it->providerPid == conn->pid) {
      g_instances.erase(it);
      return;
    }
}

// ---- Cursors: no cursor engine stands behind the store, so no cursor exists ----

void onCursorInt(Connection* conn, const uint8_t* packet) {
  appmgr::PacketHeader h;
  std::memcpy(&h, packet, sizeof h);
  reply(conn, h.code, kFail);
}

void onCursorFloat(Connection* conn, const uint8_t*) {
  FloatValueReply r{};
  r.value = -1.0;
  serverReply(conn, kCatDataProxy, kSDPCursorGetFloatvalue, &r, sizeof r);
}

void onCursorCreate(Connection* conn, const uint8_t*) {
  CursorCreateReply r{0, 0, kFail};
  serverReply(conn, kCatDataProxy, kSDPCursorCreate, &r, sizeof r);
}

void onCursorClose(Connection*, const uint8_t*) {}

// Instances asked for on (or by) what went are forgotten; those it provided wait for a new provider.
template <typename Gone>
void forget(Gone gone) {
  g_instances.remove_if([&](const Instance& i) { return gone(i.requesterFd, i.requesterPid); });
  for (Instance& i : g_instances) {
    if (!gone(i.providerFd, i.providerPid)) continue;
    i.providerFd = 0;
    i.providerPid = 0;
    i.providerId = 0;
  }
}

// A requester closes its instance with a request on its main channel and then hangs up the instance's own
// channel; the manager may read the hang-up first. An instance that a provider serves therefore outlives its
// requester's channel (nothing is written to that descriptor again) until the provider deregisters, so the close
// still reaches the provider; an instance without one goes at once, as does one left with neither.
void onConnectionClosed(int fd) {
  for (Instance& i : g_instances)
    if (i.requesterFd == fd) i.requesterFd = 0;
  forget([fd](int instanceFd, int) { return instanceFd == fd; });
  g_instances.remove_if([](const Instance& i) { return i.requesterFd == 0 && i.providerFd <= 0; });
}

void onProcessEnded(int pid, void*) {
  if (pid > 0) forget([pid](int, int instancePid) { return instancePid == pid; });
}

}  // namespace

void dataProxyInit() { g_instances.clear(); }
void dataProxyFree() { g_instances.clear(); }
int dataProxyInstanceCount() { return static_cast<int>(g_instances.size()); }

void dataProxyInstallHandlers() {
  const HandlerEntry handlers[] = {
      {kCatDataProxy, kSDPSelect, onSelect},
      {kCatDataProxy, kSDPSelectResult, onSelectResult},
      {kCatDataProxy, kSDPCursorCount, onCursorInt},
      {kCatDataProxy, kSDPCursorGoto, onCursorInt},
      {kCatDataProxy, kSDPCursorNext, onCursorInt},
      {kCatDataProxy, kSDPCursorPrev, onCursorInt},
      {kCatDataProxy, kSDPCursorTell, onCursorInt},
      {kCatDataProxy, kSDPCursorGetColumnName, onCursorInt},
      {kCatDataProxy, kSDPCursorGetColumnDatatype, onCursorInt},
      {kCatDataProxy, kSDPCursorGetIntvalue, onCursorInt},
      {kCatDataProxy, kSDPCursorGetFloatvalue, onCursorFloat},
      {kCatDataProxy, kSDPCursorGetCharvalue, onCursorInt},
      {kCatDataProxy, kSDPCursorCreate, onCursorCreate},
      {kCatDataProxy, kSDPCursorClose, onCursorClose},
      {kCatDataProxy, kSDPSendCursor, onSendCursor},
      {kCatDataProxy, kSDPGetInstance, onGetInstance},
      {kCatDataProxy, kSDPGetInstanceProvider, onGetInstanceProvider},
      {kCatDataProxy, kSDPGetInstanceProviderResult, onGetInstanceProviderResult},
      {kCatDataProxy, kSDPRegisterDataProxy, onRegister},
      {kCatDataProxy, kSDPRegisterDataProxyResult, onRegisterResult},
      {kCatDataProxy, kSDPDeregisterDataProxy, onDeregister},
      {kCatDataProxy, kSDPCursorPutIntResult, onCursorInt},
      {kCatDataProxy, kSDPPutFloatResult, onCursorInt},
      {kCatDataProxy, kSDPPutCharResult, onCursorInt},
      {kCatDataProxy, kSDPAddColumn, onCursorInt},
      {kCatDataProxy, kSDPCursorGetColumnCount, onCursorInt},
      {kCatDataProxy, kSDPCursorAddRow, onCursorInt},
      {kCatDataProxy, kSDPCloseInstance, onCloseInstance},
      {kCatDataProxy, kSDPUpdate, onUpdate},
      {kCatDataProxy, kSDPUpdateResult, onUpdateResult},
      {kCatDataProxy, kSDPInsert, onInsert},
      {kCatDataProxy, kSDPInsertResult, onInsertResult},
      {kCatDataProxy, kSDPDelete, onDelete},
      {kCatDataProxy, kSDPDeleteResult, onDeleteResult},
  };
  dispatchSetHandlers(handlers);
  connectionListenerAdd(onConnectionClosed);
  closeListenerAdd(onProcessEnded, nullptr);
}

}  // namespace ambroker
