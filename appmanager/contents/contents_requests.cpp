// Requests about applications and their state (category 14) and the contents queries (category 15).
//
// Every contents answer has the fixed size of its request, whatever the client
// asks for: a client never sizes an allocation of the manager, and a capacity
// beyond the answer is refused.
#include "contents_requests.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "appmgr_log.h"
#include "dispatch_table.h"
#include "process_registry.h"
#include "server_core.h"
#include "varn_dosk.h"

namespace ambroker {
namespace {

using namespace appmgr;

// Allocates the answer zero-filled, lets `query` fill it and give the result
// for its last int, and replies the whole of it; an empty payload when there is
// no memory for it.
template <typename Answer, typename Query>
void answer(const Connection* conn, int code, Query query) {
  auto* a = static_cast<Answer*>(std::calloc(1, sizeof(Answer)));
  if (!a) {
    serverReply(conn, kCatContents, code, nullptr, 0);
    return;
  }
  a->result = query(a->data);
  serverReply(conn, kCatContents, code, a, sizeof(Answer));
  std::free(a);
}

std::string requestedApp(const uint8_t* packet) {
  auto p = payloadAs<AppIdPayload>(packet);
  terminateAppId(p.appId);
  return p.appId;
}

// ---- Category 14 ----

void onGetAppId(Connection* conn, const uint8_t* packet) {
  ProcessRecord* r = registryByPid(payloadAs<IntPayload>(packet).value);
  AppNameReply reply{};
  if (r) putAppId(reply.appId, r->appId);
  reply.result = r ? kOk : kFail;
  serverReply(conn, kCatState, kGetAppID, &reply, sizeof reply);
}

// A process sets its own state only: the id must be the one checked at the
// hello of this connection.
void onSetAppState(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<SetAppStateRequest>(packet);
  ProcessRecord* r = req.processId > 0 && req.processId == conn->pid ? registryByPid(req.processId) : nullptr;
  if (r) r->appState = req.state;
  serverReplyInt(conn, kCatState, kSetAppState, r ? kOk : kFail);
}

// The system-status store is empty in this system: settings are accepted and
// every status is answered as not found.
void onSetSystemStatus(Connection* conn, const uint8_t*) {
  serverReplyInt(conn, kCatState, kSetSystemStatus, kOk);
}
void onSetSystemStatusListener(Connection* conn, const uint8_t*) {
  serverReplyInt(conn, kCatState, kSetSystemStatusListener, kOk);
}
void onGetSystemStatus(Connection* conn, const uint8_t*) {
  SystemStatusReply reply{};
  serverReply(conn, kCatState, kGetSystemStatus, &reply, sizeof reply);
}

// ---- Category 15, contents queries ----

void onContentsList(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<ContentsListRequest>(packet);
  answer<ContentsListReply>(conn, kGetContentsList, [&](char* data) {
    if (req.capacity < 0 || req.capacity > static_cast<int32_t>(sizeof(ContentsListReply::data))) {
      AMS_LOG(kLogContents, "contents list of %d bytes refused\n", req.capacity);
      return static_cast<int>(kInvalid);
    }
    return dd_query_contentsList(req.kind, data, req.capacity);
  });
}

void onContentsInfo(Connection* conn, const uint8_t* packet) {
  std::string id = requestedApp(packet);
  answer<ContentsInfoReply>(conn, kGetContentsInfo, [&](char* data) { return dd_query_contentsInfo(id.c_str(), data); });
}

template <typename Answer>
void perApplication(Connection* conn, const uint8_t* packet, int code, int (*query)(const char*, char*)) {
  std::string id = requestedApp(packet);
  answer<Answer>(conn, code, [&](char* data) { return query(id.c_str(), data); });
}

void onCollaborationInfo(Connection* conn, const uint8_t* packet) {
  perApplication<CollaborationInfoReply>(conn, packet, kGetCollaborationInfo, dd_query_collaborationInfo);
}
void onSDPInfo(Connection* conn, const uint8_t* packet) {
  perApplication<SDPInfoReply>(conn, packet, kGetSDPInfo, dd_query_sdpInfo);
}
void onNotiInfo(Connection* conn, const uint8_t* packet) {
  perApplication<NotiInfoReply>(conn, packet, kGetNotiInfo, dd_query_notiInfo);
}
void onInterfaceList(Connection* conn, const uint8_t* packet) {
  perApplication<InterfaceListReply>(conn, packet, kGetInterfaceList, dd_query_interfaceInfo);
}

// Two texts of at most 63 characters, the second at 64.
struct SearchInterfaceRequest {
  char text1[kSearchInterfaceText2Offset];
  char text2[64];
};

void onSearchInterface(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<SearchInterfaceRequest>(packet);
  req.text1[sizeof req.text1 - 1] = 0;
  req.text2[sizeof req.text2 - 1] = 0;
  answer<SearchInterfaceReply>(conn, kSearchInterface,
                               [&](char* data) { return dd_search_interfaceInfo(req.text1, req.text2, data); });
}

void onGetServices(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<GetServicesRequest>(packet);
  answer<ContentsListReply>(conn, kGetServices, [&](char* data) { return dd_query_serviceList(data, req.value); });
}

// The image store is absent in this system.
void onLoadImageInfo(Connection* conn, const uint8_t*) {
  answer<ImageInfoReply>(conn, kLoadImageInfo, [](char*) { return 0; });
}

}  // namespace

void contentsInstallHandlers() {
  const HandlerEntry handlers[] = {
      {kCatState, kGetAppID, onGetAppId},
      {kCatState, kSetAppState, onSetAppState},
      {kCatState, kSetSystemStatus, onSetSystemStatus},
      {kCatState, kGetSystemStatus, onGetSystemStatus},
      {kCatState, kSetSystemStatusListener, onSetSystemStatusListener},
      {kCatContents, kGetContentsList, onContentsList},
      {kCatContents, kGetContentsInfo, onContentsInfo},
      {kCatContents, kGetCollaborationInfo, onCollaborationInfo},
      {kCatContents, kGetSDPInfo, onSDPInfo},
      {kCatContents, kGetNotiInfo, onNotiInfo},
      {kCatContents, kGetServices, onGetServices},
      {kCatContents, kGetInterfaceList, onInterfaceList},
      {kCatContents, kSearchInterface, onSearchInterface},
      {kCatContents, kLoadImageInfo, onLoadImageInfo},
  };
  dispatchSetHandlers(handlers);
}

}  // namespace ambroker
