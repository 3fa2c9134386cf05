// Collaboration routing: requests between applications, kept pending until their target completes them.
//
// Who may do what comes from the checked connection, never from the record:
// the manager writes the requester's id and process into every record it
// accepts, hands a request only to a process of its target application (or,
// for a library handler, to the requester's own process), and takes the
// completion only from the process that received the request. A pending
// request is forgotten when the requester's channel closes, so its completion
// can never go to a descriptor that a later connection reuses.
#include "collaboration_routing.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <string>

#include "app_id.h"
#include "appmgr_log.h"
#include "cebase.h"
#include "dispatch_table.h"
#include "process_registry.h"
#include "server_core.h"
#include "server_hooks.h"
#include "varn_dosk.h"
#include "varn_process.h"

namespace ambroker {
namespace {

using namespace appmgr;

struct Pending {
  int32_t id;
  int requesterFd;
  int requesterPid;
  int receiverPid;  // 0 until received
  std::vector<uint8_t> record;

  CollaborationRecord& head() { return *reinterpret_cast<CollaborationRecord*>(record.data()); }
  bool library() const { return record[offsetof(CollaborationRecord, handlerKind)] == kHandlerLibrary; }
};

std::list<Pending> g_pending;  // newest first

// Whether the process may open one more request: each keeps at most
// kCollaborationsPerProcess pending, so no client grows the list at will.
bool underCap(int pid) {
  int n = 0;
  for (const Pending& p : g_pending) n += p.requesterPid == pid ? 1 : 0;
  if (n < kCollaborationsPerProcess) return true;
  AMS_LOG(kLogAny, "collaboration refused: pid %d has %d requests pending\n", pid, n);
  return false;
}

Pending* find(int32_t id) {
  if (id <= 0) return nullptr;
  for (Pending& p : g_pending)
    if (p.id == id) return &p;
  return nullptr;
}

void erase(const Pending* entry) {
  for (auto it = g_pending.begin(); it != g_pending.end(); ++it)
    if (&*it == entry) {
      g_pending.erase(it);
      return;
    }
}

template <size_t N>
void terminate(char (&field)[N]) {
  field[N - 1] = 0;
}

const uint8_t* payloadOf(const uint8_t* packet) { return packet + kHeaderSize; }

// The record of a request as this connection may send it: valid, with the
// requester's identity taken from the connection and texts that end in their fields.
bool acceptRecord(const Connection* conn, const uint8_t* packet, std::vector<uint8_t>& record) {
  int32_t length = payloadLength(packet);
  if (conn->pid <= 0 || !collaborationRecordValid(payloadOf(packet), length)) return false;
  record.assign(payloadOf(packet), payloadOf(packet) + length);
  auto& h = *reinterpret_cast<CollaborationRecord*>(record.data());
  putAppId(h.requesterAppId, conn->appId);
  h.requesterPid = conn->pid;
  terminate(h.targetAppId);
  terminate(h.uri);
  terminate(h.actionType);
  return h.requestId > 0;
}

std::string idText(int32_t id) { return std::to_string(id); }

// {size} and the record on the requester's channel under (12, 2), then the
// announcement to the requester's window.
void sendToRequester(Pending& p) {
  int32_t size = static_cast<int32_t>(p.record.size());
  if (serverSendPacket(p.requesterFd, kCatCollaboration, kCompleteCollaboration, kTypeReply, 0, 0, sizeof size,
                       &size) == 0)
    serverSendPacket(p.requesterFd, kCatCollaboration, kCompleteCollaboration, kTypeReply, 0, 0, size,
                     p.record.data());
  registryAnnouncePid(p.requesterPid);
}

// Starts the target with the request id as its only argument; the process id or a negative result.
int startTarget(const CollaborationRecord& h) {
  std::string id = idText(h.requestId);
  const char* argv[] = {id.c_str()};
  return TKNL_CreateProcess(h.targetAppId, h.actionType[0] ? h.actionType : nullptr, 1, argv, 0);
}

void onRequest(Connection* conn, const uint8_t* packet) {
  std::vector<uint8_t> record;
  if (!acceptRecord(conn, packet, record)) {
    serverReplyInt(conn, kCatCollaboration, kRequestCollaboration, kInvalid);
    return;
  }
  auto& h = *reinterpret_cast<CollaborationRecord*>(record.data());
  h.handlerKind = kHandlerApplication;
  h.result = 0;
  if (!isAppIdText(h.targetAppId, 1, kAppIdSize - 1)) {
    serverReplyInt(conn, kCatCollaboration, kRequestCollaboration, kInvalid);
    return;
  }
  // Two requests of one id could not be told apart.
  if (find(h.requestId)) {
    serverReplyInt(conn, kCatCollaboration, kRequestCollaboration, kAlreadyRunning);
    return;
  }
  if (!underCap(conn->pid)) {
    serverReplyInt(conn, kCatCollaboration, kRequestCollaboration, kNoMemory);
    return;
  }
  g_pending.push_front(Pending{h.requestId, conn->fd, conn->pid, 0, std::move(record)});
  Pending& p = g_pending.front();
  const CollaborationRecord& head = p.head();
  int32_t answer;
  if (const ProcessRecord* target = registryByAppId(head.targetAppId)) {
    answer = registrySendNotice(target, kNoticeCollaboration, idText(head.requestId).c_str(), true);
    if (answer == kInvalid)
      XCE_ERROR_LINE("winhandle: %x, defaultcbFD: %d, szReqID: %x\n", static_cast<unsigned>(target->window),
                     target->callbackFd, static_cast<unsigned>(head.requestId));
  } else {
    int pid = startTarget(head);
    answer = pid > 0 ? kOk : kFail;
    if (pid <= 0) ShowErrorCode("can't execute process %s\n", head.targetAppId);
  }
  AMS_LOG(kLogCollaboration, "collaboration %d from %s to %s: %d\n", head.requestId, head.requesterAppId,
          head.targetAppId, answer);
  // A request its requester was told failed is never completed: it goes.
  if (answer != kOk) erase(&p);
  serverReplyInt(conn, kCatCollaboration, kRequestCollaboration, answer);
}

// Whether this connection's process may take the request: a process of the
// target application, or the requester itself for a library handler; once
// taken, only the process that took it.
bool mayReceive(const Pending& p, const Connection* conn) {
  if (conn->pid <= 0) return false;
  if (p.receiverPid != 0) return p.receiverPid == conn->pid;
  const auto& h = *reinterpret_cast<const CollaborationRecord*>(p.record.data());
  if (p.library()) return conn->pid == p.requesterPid;
  return std::strncmp(conn->appId, h.targetAppId, kAppIdSize) == 0;
}

void onReceive(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<ReceiveCollaborationRequest>(packet);
  Pending* p = find(req.requestId);
  if (!p || !mayReceive(*p, conn)) {
    serverReplyInt(conn, kCatCollaboration, kReceiveCollaboration, kFail);
    return;
  }
  p->receiverPid = conn->pid;
  int32_t size = static_cast<int32_t>(p->record.size());
  if (serverReplyInt(conn, kCatCollaboration, kReceiveCollaboration, size) == 0)
    serverReply(conn, kCatCollaboration, kReceiveCollaboration, p->record.data(), size);
}

// The target's record takes the stored one's place, but what identifies the
// request (id, parties, pouch counts, kind) stays as the manager accepted it.
bool mergeCompletion(Pending& p, const uint8_t* packet) {
  int32_t length = payloadLength(packet);
  if (!collaborationRecordValid(payloadOf(packet), length) || static_cast<size_t>(length) != p.record.size())
    return false;
  CollaborationRecord keep = p.head();
  std::memcpy(p.record.data(), payloadOf(packet), p.record.size());
  CollaborationRecord& h = p.head();
  int32_t result = h.result;
  h = keep;
  h.result = result;
  return true;
}

void onComplete(Connection* conn, const uint8_t* packet) {
  auto head = payloadAs<CollaborationRecord>(packet);
  Pending* p = find(head.requestId);
  if (!p || p->library() || p->receiverPid == 0 || p->receiverPid != conn->pid) {
    serverReplyInt(conn, kCatCollaboration, kCompleteCollaboration, kFail);
    return;
  }
  if (!mergeCompletion(*p, packet)) {
    serverReplyInt(conn, kCatCollaboration, kCompleteCollaboration, kInvalid);
    return;
  }
  AMS_LOG(kLogCollaboration, "collaboration %d completed: %d\n", p->id, p->head().result);
  sendToRequester(*p);
  erase(p);
  serverReplyInt(conn, kCatCollaboration, kCompleteCollaboration, kOk);
}

// A search: {text[width]; action[24]; capacity}.
template <typename Request>
void onSearch(Connection* conn, const uint8_t* packet, int code, bool byMime) {
  auto req = payloadAs<Request>(packet);
  char* text = reinterpret_cast<char*>(&req);
  constexpr size_t kTextWidth = offsetof(Request, action);
  text[kTextWidth - 1] = 0;
  terminate(req.action);
  // The client names the size of the answer: it must fit one packet.
  if (req.capacity < 1 || req.capacity > kMaxPayload) {
    serverReplyInt(conn, kCatCollaboration, code, kFail);
    return;
  }
  std::vector<char> answer(static_cast<size_t>(req.capacity));
  int count = dd_query_application_on_collaboration(req.action, byMime ? nullptr : text, byMime ? text : nullptr,
                                                    answer.data(), req.capacity);
  if (count < 0) {
    serverReplyInt(conn, kCatCollaboration, code, kFail);
    return;
  }
  if (serverReplyInt(conn, kCatCollaboration, code, count) == 0 && count > 0)
    serverReply(conn, kCatCollaboration, code, answer.data(), req.capacity);
}

void onSearchURI(Connection* conn, const uint8_t* packet) {
  onSearch<SearchURIRequest>(conn, packet, kSearchURI, false);
}
void onSearchMIME(Connection* conn, const uint8_t* packet) {
  onSearch<SearchMIMERequest>(conn, packet, kSearchMIME, true);
}

void onCancel(Connection*, const uint8_t*) {}

void onRequestDL(Connection* conn, const uint8_t* packet) {
  std::vector<uint8_t> record;
  if (!acceptRecord(conn, packet, record)) {
    serverReplyInt(conn, kCatCollaboration, kRequestCollaborationDL, kInvalid);
    return;
  }
  auto& h = *reinterpret_cast<CollaborationRecord*>(record.data());
  h.handlerKind = kHandlerLibrary;
  if (find(h.requestId)) {
    serverReplyInt(conn, kCatCollaboration, kRequestCollaborationDL, kAlreadyRunning);
    return;
  }
  if (!underCap(conn->pid)) {
    serverReplyInt(conn, kCatCollaboration, kRequestCollaborationDL, kFail);
    return;
  }
  int32_t id = h.requestId;
  g_pending.push_front(Pending{id, conn->fd, conn->pid, 0, std::move(record)});
  serverReplyInt(conn, kCatCollaboration, kRequestCollaborationDL, kOk);
}

void onCompleteDLL(Connection* conn, const uint8_t* packet) {
  auto head = payloadAs<CollaborationRecord>(packet);
  Pending* p = find(head.requestId);
  if (!p || !p->library() || p->requesterPid != conn->pid) {
    serverReplyInt(conn, kCatCollaboration, kCompleteCollaborationDLL, kNotFound);
    return;
  }
  erase(p);
  serverReplyInt(conn, kCatCollaboration, kCompleteCollaborationDLL, kOk);
}

void onConnectionClosed(int fd) {
  g_pending.remove_if([fd](const Pending& p) { return p.requesterFd == fd; });
}

}  // namespace

bool collaborationRecordValid(const uint8_t* payload, int32_t length) {
  if (!payload || length < kCollaborationHeaderSize) return false;
  CollaborationRecord h;
  std::memcpy(&h, payload, sizeof h);
  return collaborationRecordSize(h.inPouchCount, h.outPouchCount) == length;
}

void collaborationInit() { g_pending.clear(); }
void collaborationFree() { g_pending.clear(); }
int collaborationPendingCount() { return static_cast<int>(g_pending.size()); }

void collaborationProcessEnded(int pid) {
  if (pid <= 0) return;
  for (auto it = g_pending.begin(); it != g_pending.end();) {
    if (it->receiverPid == pid && !it->library()) {
      it->head().result = kResultTargetGone;
      AMS_LOG(kLogCollaboration, "collaboration %d: target %d gone\n", it->id, pid);
      sendToRequester(*it);
      it = g_pending.erase(it);
    } else if (it->requesterPid == pid) {
      it = g_pending.erase(it);  // nobody is left to take the completion
    } else {
      ++it;
    }
  }
}

void collaborationInstallHandlers() {
  const HandlerEntry handlers[] = {
      {kCatCollaboration, kRequestCollaboration, onRequest},
      {kCatCollaboration, kReceiveCollaboration, onReceive},
      {kCatCollaboration, kCompleteCollaboration, onComplete},
      {kCatCollaboration, kSearchURI, onSearchURI},
      {kCatCollaboration, kSearchMIME, onSearchMIME},
      {kCatCollaboration, kRequestCancel, onCancel},
      {kCatCollaboration, kRequestCollaborationDL, onRequestDL},
      {kCatCollaboration, kCompleteCollaborationDLL, onCompleteDLL},
  };
  dispatchSetHandlers(handlers);
  registrySetCleanup(collaborationProcessEnded);
  connectionListenerAdd(onConnectionClosed);
}

}  // namespace ambroker
