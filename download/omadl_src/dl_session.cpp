// Sessions, posted steps, the state machine, the media object's file and failure routing.
//
// Records handed to the caller's window are issued under a small handle: the
// handle, not the record's address, is what the window receives (the window's
// parameters are 32 bits) and what OMAdl_EventHandler takes back. A handle is
// run once, only while it is outstanding, so a record that any other process
// posts to the window, or one handed back twice, is dropped.
#include "dl_session.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "dl_ddparse.h"
#include "dl_net.h"
#include "dl_port.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_network.h"
#include "varn_timer.h"

#define DL_SOURCE ".\\Src\\dl_session"

namespace {

// Library-wide state behind DL_Lib. It starts zeroed, so `sessions` is null and DL_CreateSession
// returns null until DL_InitSessions has built the list.
DLLibrary g_lib = {};

// The media object's file stays open while its response arrives: opening a
// file resolves its virtual path, which costs more than writing a piece.
// Each piece is still flushed, so the file holds every byte counted as
// received; the file is closed when the response ends, fails or pauses and
// with its session. One download runs at a time.
struct MoFile {
  // The id of the session whose file is open. It is 0, with `file` null, when no file is open.
  int sessionId = 0;
  TfsFileHandle* file = nullptr;
};
// Only one media-object file is open at a time. DLmo_Append closes another session's file before
// it opens its own.
MoFile g_moFile;

// Outstanding posted records by handle.
std::unordered_map<int32_t, OMAdl_EventRecord*>& outstanding() {
  // A function-local static, so the table is built on its first call from whichever thread reaches
  // it first.
  static std::unordered_map<int32_t, OMAdl_EventRecord*> records;
  return records;
}
// The last handle issued, read and written only under g_recordsLock. It wraps from INT32_MAX to 1,
// so every handle is positive, which is the range DL_HandleRecord accepts.
int32_t g_lastHandle = 0;
// The table is also filled from the lookup thread.
std::mutex g_recordsLock;

// A closed session's queued records can only be dropped when their messages
// arrive; a program that ends first would leave them allocated.
void dropRecordsOf(int sessionId) {
  // Non-positive ids are skipped, so records posted under such an id stay in the table until they
  // are handed back.
  if (sessionId <= 0) return;
  std::lock_guard<std::mutex> g(g_recordsLock);
  for (auto it = outstanding().begin(); it != outstanding().end();) {
    if (it->second->session == sessionId) {
      TMEM_Free(it->second);
      // erase returns the next iterator, so the walk goes on without touching the freed entry.
      it = outstanding().erase(it);
    } else {
      ++it;
    }
  }
}

// The caller must hold g_recordsLock. A handle still outstanding is skipped: after a wrap to 1
// with handle 1 still queued, the next handle issued is 2.
int32_t nextHandle() {
  for (;;) {
    g_lastHandle = g_lastHandle == INT32_MAX ? 1 : g_lastHandle + 1;
    if (!outstanding().count(g_lastHandle)) return g_lastHandle;
  }
}

// With this default, State_handler's start and resume fail, and the session gets a posted failure
// instead of a request.
bool defaultRequestStart(OMAdl_Session*, OMAdl_Connection*) {
  DL_FamilyTrace(DLT_STATE, "State_handler():no HTTP client to start the request\n");
  return false;
}
void defaultNetworkStep(OMAdl_Session*, int code, OMAdl_Connection*, intptr_t) {
  DL_FamilyTrace(DLT_EVENT, "DLEventProc():step 0x%x has no handler\n", code);
}
void defaultScenario(OMAdl_Session* session) {
  // dispatch stores the step in the descriptor before calling this, so the traced step is the one
  // just posted.
  DL_FamilyTrace(DLT_SCENARIO, "DLScenario():step %d has no handler\n", session->descriptor->scenarioStep);
}
void defaultAfterInstall(OMAdl_Session*, int verdict) {
  DL_FamilyTrace(DLT_INSTALL, "DLInstall():verdict %d has no handler\n", verdict);
}
void defaultEndSecureWorker() {}
// The default close forwards the secure flag and the socket to the network layer.
int defaultCloseSocket(int secure, intptr_t socket) { return DLnet_SocketClose(secure, socket); }

// Takes the field's address so the owner's pointer ends null; a null descriptor is left alone. The
// products are freed first, then both bodies, then the record.
void freeDescriptor(OMAdl_Descriptor** descriptor) {
  OMAdl_Descriptor* d = *descriptor;
  if (!d) return;
  DD_FreeProducts(d);
  DLport_Free(d->ddBody);
  DLport_Free(d->insddBody);
  DLport_Free(d);
  *descriptor = nullptr;
}

// Frees a connection's records, leaving the connection record itself.
void freeConnectionParts(OMAdl_Connection* c) {
  // Each helper takes the field's address and nulls it, so running this twice on one connection
  // frees nothing twice.
  DL_FreeRequest(&c->request);
  DLstream_Free(&c->requestStream);
  DLbuf_Free(&c->responseStream);
  DL_FreeResponse(&c->response);
}

// A socket of 0 means none. Zeroing it after the close lets State_Pause and a later HttpClose both
// call this without a second close.
void closeSocketOf(const OMAdl_Session* session, OMAdl_Connection* c) {
  if (c->socket == 0) return;
  (void)session;
  g_dlSteps.closeSocket(c->secureSocket, c->socket);
  c->socket = 0;
}

// Connections are not freed here. CloseAllConnection and DL_CreateSession's failure path free or
// drop the connection list first.
void freeSession(OMAdl_Session* session) {
  DLport_Free(session->callbacks);
  session->callbacks = nullptr;
  freeDescriptor(&session->descriptor);
  DLport_Free(session);
}

// Works on a copy whose record is already freed. The session and connection are looked up again
// because either may have closed since the post.
void dispatch(const OMAdl_EventRecord& r) {
  OMAdl_Session* session = DL_FindSession(r.session);
  if (!session || DL_GetState(session) == eDL_STAT_NONE) {
    DL_FamilyTrace(DLT_EVENT, "OMAdl_EventHandler():no session %d for event 0x%x\n", r.session, r.code);
    return;
  }
  switch (r.code) {
    case TM_EVENT_DNS:
    case TM_EVENT_HOST_FOUND:
    case TM_EVENT_SECURE_CONNECTED:
    case TM_EVENT_CONNECT:
    case TM_EVENT_SEND:
    case TM_EVENT_RECV:
    case TM_EVENT_READ:
    case TM_EVENT_SECURE_READY: {
      // Network events carry the connection id in parameter 1 and the step's own value in
      // parameter 2.
      OMAdl_Connection* c = DL_FindConnection(session, static_cast<int>(r.param1));
      if (!c) {
        DL_FamilyTrace(DLT_EVENT, "OMAdl_EventHandler():no connection %ld for event 0x%x\n",
                       static_cast<long>(r.param1), r.code);
        return;
      }
      g_dlSteps.networkStep(session, r.code, c, r.param2);
      return;
    }
    case TM_EVENT_ERROR:
      // Parameter 1 is the failure code; parameter 2 is the connection id, or 0 when DL_Fail was
      // given no connection.
      DL_ReportFailure(session, static_cast<int>(r.param1),
                       r.param2 ? DL_FindConnection(session, static_cast<int>(r.param2)) : nullptr);
      return;
    case TM_EVENT_CLOSE_ALL:
      CloseAllConnection(session, 1);
      return;
    case TM_EVENT_STATE:
    case TM_STAT_STATE:
      // The state-machine event travels in parameter 1, so it is passed both as the event and as
      // the first parameter.
      State_handler(r.session, static_cast<int>(r.param1), r.param1, r.param2);
      return;
    case TM_EVENT_SIGNED:
      g_dlSteps.afterInstall(session, static_cast<int>(r.param1));
      return;
    case TM_STAT_SCENARIO:
      // The step and its parameter go into the descriptor, where the scenario reads them.
      session->descriptor->scenarioStep = static_cast<int32_t>(r.param1);
      session->descriptor->scenarioParam = static_cast<int32_t>(r.param2);
      g_dlSteps.scenario(session);
      return;
    case TM_HTTP_SESSION_CLOSE: {
      OMAdl_Connection* c = DL_FindConnection(session, static_cast<int>(r.param1));
      // A connection already closed is ignored.
      if (c) HttpClose(session, c);
      return;
    }
    default:
      return;
  }
}

// Issues a handle for the record and posts it; the record is freed when the post fails.
int issue(uint32_t window, OMAdl_EventRecord* r) {
  int32_t handle;
  {
    // Choosing the handle and inserting the record happen under one lock, so the lookup thread and
    // the main thread never issue the same handle.
    std::lock_guard<std::mutex> g(g_recordsLock);
    handle = nextHandle();
    try {
      outstanding().emplace(handle, r);
    } catch (const std::bad_alloc&) {
      // A failed insert frees the record here. The -17 tells DL_Post to raise the
      // allocation-failed flag.
      TMEM_Free(r);
      return -17;
    }
  }
  // Read before posting: once posted, the window may take and free the record, so only its address
  // is compared afterwards.
  int code = r->code;
  // The window receives only the handle; the second parameter is always 0.
  int rc = g_dlPort.post(window, OMADL_EVENT, handle, 0);
  if (rc < 0) {
    DL_ErrTrace(DL_SOURCE, __LINE__, "DL_Post():TWIN_PostMessage(0x%x) failed [%d]\n", code, rc);
    std::lock_guard<std::mutex> g(g_recordsLock);
    auto it = outstanding().find(handle);
    // The record is freed only if the handle still maps to it. If the window already ran the
    // record, nothing is left to free.
    if (it != outstanding().end() && it->second == r) {
      outstanding().erase(it);
      TMEM_Free(r);
    }
  }
  return rc;
}

}  // namespace

DL_Steps DL_DefaultSteps() {
  return DL_Steps{defaultRequestStart, defaultNetworkStep, defaultScenario, defaultAfterInstall,
                  defaultEndSecureWorker, defaultCloseSocket, DLnet_DisconnectNetwork};
}
// Starts with the defaults. The HTTP client, the scenario and the installation step overwrite
// their own members.
DL_Steps g_dlSteps = DL_DefaultSteps();

DLLibrary& DL_Lib() { return g_lib; }

void DL_SetScenario(void (*step)(OMAdl_Session*), void (*afterInstall)(OMAdl_Session*, int)) {
  // Only the scenario step and the installation verdict are replaced; the other members keep what
  // they had.
  g_dlSteps.scenario = step;
  g_dlSteps.afterInstall = afterInstall;
}

// ---- sessions ----

int DL_InitSessions() {
  if (g_lib.sessions) {
    // The earlier list's sessions are freed; their queued records find nothing.
    while (g_lib.sessions->head) CloseAllConnection(static_cast<OMAdl_Session*>(g_lib.sessions->head->data), 1);
    // false leaves the node data alone, since each session was already freed.
    DLlist_Free(&g_lib.sessions, false);
  }
  g_lib.sessions = DLlist_Create();
  return g_lib.sessions ? 1 : -1;
}

OMAdl_Session* DL_CreateSession(const OMAdl_Callbacks* callbacks, uint32_t window, int connectType) {
  if (!g_lib.sessions) return nullptr;
  OMAdl_Session* s = static_cast<OMAdl_Session*>(DLport_Calloc(1, sizeof(OMAdl_Session)));
  if (!s) return nullptr;
  s->callbacks = static_cast<OMAdl_Callbacks*>(DLport_Calloc(1, sizeof(OMAdl_Callbacks)));
  s->descriptor = static_cast<OMAdl_Descriptor*>(DLport_Calloc(1, sizeof(OMAdl_Descriptor)));
  s->connections = DLlist_Create();
  // Short-circuit order means the session joins the list only when all three allocations succeeded
  // and the append returned 1.
  if (!s->callbacks || !s->descriptor || !s->connections || DLlist_Append(g_lib.sessions, s) != 1) {
    DLlist_Free(&s->connections, false);
    freeSession(s);
    return nullptr;
  }
  // Without callbacks every member stays zero, so DL_Callbacks yields no end callback and failures
  // are only traced.
  if (callbacks) *s->callbacks = *callbacks;
  // Ids run 1, 2, … and wrap from INT32_MAX to 1. They are never 0, which DL_FindSession rejects.
  s->descriptor->sessionId = g_lib.lastSessionId == INT32_MAX ? 1 : g_lib.lastSessionId + 1;
  g_lib.lastSessionId = s->descriptor->sessionId;
  s->window = window;
  s->connectType = connectType;
  s->state = eDL_STAT_INITIATE;
  // Each session starts with one connection. If that fails, CloseAllConnection takes the session
  // out of the list and frees it.
  if (!DL_NewConnection(s)) {
    CloseAllConnection(s, 1);
    return nullptr;
  }
  return s;
}

OMAdl_Session* DL_FindSession(int id) {
  if (id <= 0) return nullptr;
  for (DLNode* n = DLlist_Head(g_lib.sessions); n; n = n->next) {
    OMAdl_Session* s = static_cast<OMAdl_Session*>(n->data);
    // A session without a descriptor never matches.
    if (s->descriptor && s->descriptor->sessionId == id) return s;
  }
  return nullptr;
}

int DL_SessionId(const OMAdl_Session* session) {
  return session && session->descriptor ? session->descriptor->sessionId : 0;
}

// Null or descriptor-less sessions read as state 0.
int DL_GetState(const OMAdl_Session* session) { return session && session->descriptor ? session->state : 0; }

void DL_SetState(OMAdl_Session* session, int state) {
  if (session && session->descriptor) session->state = state;
}

OMAdl_Product* DL_FirstProduct(const OMAdl_Descriptor* d) {
  return d ? static_cast<OMAdl_Product*>(DLlist_DataAt(d->products, 0)) : nullptr;
}
OMAdl_MediaObject* DL_FirstMediaObject(const OMAdl_Descriptor* d) {
  OMAdl_Product* p = DL_FirstProduct(d);
  return p ? static_cast<OMAdl_MediaObject*>(DLlist_DataAt(p->mediaObjects, 0)) : nullptr;
}

OMAdl_Callbacks DL_Callbacks(const OMAdl_Session* session) {
  // Returns a copy, so a caller can still use it after a callback has freed the session.
  return session && session->callbacks ? *session->callbacks : OMAdl_Callbacks{};
}

bool DL_CallEnd(int sessionId, int state, int code, bool withDescriptor) {
  OMAdl_Session* s = DL_FindSession(sessionId);
  OMAdl_Callbacks callbacks = DL_Callbacks(s);
  // DL_Callbacks gives an empty set for a null session, so reaching the call means `s` was found.
  if (!callbacks.end) return s != nullptr;
  callbacks.end(sessionId, state, code, withDescriptor ? s->descriptor : nullptr, 0, 0, nullptr);
  // The end callback may close the session. The result tells the caller whether it still exists.
  return DL_FindSession(sessionId) != nullptr;
}

OMAdl_Connection* DL_NewConnection(OMAdl_Session* session) {
  if (!session || !session->connections) return nullptr;
  OMAdl_Connection* c = static_cast<OMAdl_Connection*>(DLport_Calloc(1, sizeof(OMAdl_Connection)));
  if (!c) return nullptr;
  c->request = static_cast<OMAdl_Request*>(DLport_Calloc(1, sizeof(OMAdl_Request)));
  if (c->request) c->request->headers = DLlist_Create();
  if (!c->request || !c->request->headers || DLlist_Append(session->connections, c) != 1) {
    freeConnectionParts(c);
    DLport_Free(c);
    return nullptr;
  }
  // Connection ids come from one library-wide counter, not one per session, with the same wrap as
  // session ids.
  c->request->eDLType = DL_TYPE_PLAIN;
  c->sessionId = DL_SessionId(session);
  c->actionState = DL_ACT_NEW;
  g_lib.lastConnectionId = g_lib.lastConnectionId == INT32_MAX ? 1 : g_lib.lastConnectionId + 1;
  c->id = g_lib.lastConnectionId;
  return c;
}

OMAdl_Connection* DL_NewestConnection(const OMAdl_Session* session) {
  // DL_NewConnection appends, so the tail is the connection created last; pause, resume and close
  // act on it.
  return session ? static_cast<OMAdl_Connection*>(DLlist_TailData(session->connections)) : nullptr;
}

OMAdl_Connection* DL_FindConnection(const OMAdl_Session* session, int connectionId) {
  if (!session || connectionId <= 0) return nullptr;
  for (DLNode* n = DLlist_Head(session->connections); n; n = n->next) {
    OMAdl_Connection* c = static_cast<OMAdl_Connection*>(n->data);
    if (c->id == connectionId) return c;
  }
  return nullptr;
}

void DL_FreeRequest(OMAdl_Request** request) {
  if (!request || !*request) return;
  DLlist_Free(&(*request)->headers, true);
  // The body is freed only when the request owns it; the header list is freed with its data.
  if ((*request)->bodyOwned) DLport_Free((*request)->body);
  DLport_Free(*request);
  *request = nullptr;
}

void DL_FreeResponse(OMAdl_Response** response) {
  if (!response || !*response) return;
  DLlist_Free(&(*response)->headers, true);
  DLport_Free((*response)->content);
  DLport_Free(*response);
  *response = nullptr;
}

// ---- posted records ----

int DL_Post(int sessionId, int code, intptr_t param1, intptr_t param2) {
  OMAdl_Session* session = DL_FindSession(sessionId);
  // Only sessions still listed can post; the result is -1 otherwise.
  if (!session) {
    DL_FamilyTrace(DLT_EVENT, "DL_Post():no session %d for event 0x%x\n", sessionId, code);
    return -1;
  }
  OMAdl_EventRecord* r = static_cast<OMAdl_EventRecord*>(DLport_Calloc(1, sizeof(OMAdl_EventRecord)));
  if (!r) return -17;
  r->session = sessionId;
  r->code = code;
  r->param1 = param1;
  r->param2 = param2;
  int rc = issue(session->window, r);
  // Only issue's table-insert failure sets the flag here. The next DL_ReportFailure then reports
  // OMADL_E_MEMORY.
  if (rc == -17) DLport_SetAllocFailed(true);
  return rc;
}

int DL_PostStep(int sessionId, int step, intptr_t parameter) {
  // Scenario steps travel as TM_STAT_SCENARIO, with the step in parameter 1 and its parameter in
  // parameter 2.
  return DL_Post(sessionId, TM_STAT_SCENARIO, step, parameter);
}

int DL_PostFromThread(uint32_t window, int sessionId, int code, intptr_t param1, intptr_t param2) {
  // Plain platform memory: the allocation-failure flag belongs to the main thread.
  OMAdl_EventRecord* r = static_cast<OMAdl_EventRecord*>(TMEM_Calloc(1, sizeof(OMAdl_EventRecord)));
  if (!r) return -17;
  *r = OMAdl_EventRecord{sessionId, code, param1, param2};
  // The session list is not read here, since it belongs to the main thread.
  return issue(window, r);
}

int DL_Fail(OMAdl_Session* session, int code, const OMAdl_Connection* connection) {
  // Failures are posted, not reported at once, so DL_ReportFailure runs on a later turn of the
  // window's loop.
  return DL_Post(DL_SessionId(session), TM_EVENT_ERROR, code, connection ? connection->id : 0);
}

void DL_HandleRecord(intptr_t record) {
  OMAdl_EventRecord* taken = nullptr;
  {
    std::lock_guard<std::mutex> g(g_recordsLock);
    // Handles are positive 32-bit values. Anything outside that range counts as not found, without
    // a lookup.
    auto it = record > 0 && record <= INT32_MAX ? outstanding().find(static_cast<int32_t>(record)) : outstanding().end();
    if (it != outstanding().end()) {
      taken = it->second;
      outstanding().erase(it);
    }
  }
  if (!taken) {
    DL_FamilyTrace(DLT_EVENT, "OMAdl_EventHandler():record %ld was not issued or came back before: dropped\n",
                   static_cast<long>(record));
    return;
  }
  OMAdl_EventRecord r = *taken;
  // The record leaves the table and is freed before dispatch. A session closed by its callbacks,
  // through dropRecordsOf, cannot free it a second time.
  TMEM_Free(taken);
  dispatch(r);
}

int DL_OutstandingRecords() {
  std::lock_guard<std::mutex> g(g_recordsLock);
  return static_cast<int>(outstanding().size());
}

// ---- state machine ----

void DL_CancelTimer(THandle* timer) {
  // A zero timer means none. Zeroing it after the cancel makes a second cancel do nothing.
  if (timer && *timer) {
    TTM_CancelTimer(*timer);
    *timer = 0;
  }
}

void DL_StopReadTimer() {
  DL_CancelTimer(&g_lib.readTimer);
  // The read timer is shared by all sessions, so clearing it also clears which connection's read
  // was posted.
  g_lib.readPosted = 0;
}

namespace {

// The state machine's events a state takes (bit 1 << event); any other is dropped.
constexpr int kTakesStart = 1 << DL_SM_START, kTakesPause = 1 << DL_SM_PAUSE, kTakesResume = 1 << DL_SM_RESUME,
              kTakesClose = 1 << DL_SM_CLOSE;
// A media object resumes from the byte where it stopped.
constexpr int kResumesWithRange = 1 << 8;

// For example, eDL_STAT_INSTALL takes only close, and any state not listed takes nothing, so every
// event sent to it is dropped.
int eventsTaken(int state) {
  switch (state) {
    case eDL_STAT_INITIATE:
    case eDL_STAT_DD_REQUEST:
    case eDL_STAT_DD_RESPONSE:
      return kTakesStart | kTakesPause | kTakesResume | kTakesClose;
    case eDL_STAT_MO_REQUEST:
    case eDL_STAT_MO_RESPONSE:
    case eDL_STAT_MO_PROGRESS:
      return kTakesPause | kTakesResume | kResumesWithRange | kTakesClose;
    case eDL_STAT_MO_DONE:
    case eDL_STAT_SUCCESS_SR:
      return kTakesPause | kTakesClose;
    case eDL_STAT_INSTALL:
      return kTakesClose;
    default:
      return 0;
  }
}

}  // namespace

int State_handler(int sessionId, int event, intptr_t, intptr_t) {
  if (sessionId == 0) return -1;
  OMAdl_Session* s = DL_FindSession(sessionId);
  if (!s) {
    DL_FamilyTrace(DLT_STATE, "State_handler():no session %d\n", sessionId);
    return -1;
  }
  int state = DL_GetState(s);
  OMAdl_Connection* c = DL_NewestConnection(s);
  DL_FamilyTrace(DLT_STATE, "State_handler():session %d state %d event %d\n", sessionId, state, event);
  int taken = eventsTaken(state);
  // The range check comes before the shift. Dropped events still return 1, as do handled ones;
  // only a missing session gives -1.
  if (event < DL_SM_START || event > DL_SM_CLOSE || !(taken & (1 << event))) return 1;
  switch (event) {
    case DL_SM_START:
      if (!c || !g_dlSteps.requestStart(s, c)) {
        if (c) DL_CancelTimer(&c->timer);
        // A start that fails while initiating over Wi-Fi is reported as a dropped Wi-Fi
        // connection; any other is reported as a failed send.
        int code = state == eDL_STAT_INITIATE && (s->connectType & OMADL_CONNECT_WIFI) ? OMADL_E_WIFI_DROPPED
                                                                                    : OMADL_E_SEND_START;
        DL_Fail(s, code, c);
      }
      break;
    case DL_SM_PAUSE:
      State_Pause(s);
      break;
    case DL_SM_RESUME:
      // Media-object states rewrite Range before restarting, so the download continues from the
      // first byte not yet received.
      if ((taken & kResumesWithRange) && c && c->response && State_SetRange(s, c) < 0) {
        DL_Fail(s, OMADL_E_SEND_START, c);
        break;
      }
      State_Resume(s);
      break;
    case DL_SM_CLOSE:
      State_Close(s);
      break;
    default:
      break;
  }
  return 1;
}

// The connection and its response are kept, so a later resume can compute the range from the
// response's counts.
void State_Pause(OMAdl_Session* session) {
  g_dlSteps.endSecureWorker();
  DLmo_CloseFile(DL_SessionId(session));
  OMAdl_Connection* c = DL_NewestConnection(session);
  if (!c) return;
  closeSocketOf(session, c);
  // A paused exchange waits for nothing: it must not time out while it is held.
  DL_CancelTimer(&c->timer);
}

int State_Resume(OMAdl_Session* session) {
  OMAdl_Connection* c = DL_NewestConnection(session);
  // On failure the error is posted and -1 returned, so the session hears of it through
  // DL_ReportFailure.
  if (c && g_dlSteps.requestStart(session, c)) return 1;
  DL_Fail(session, OMADL_E_SEND_START, c);
  return -1;
}

int State_SetRange(OMAdl_Session*, OMAdl_Connection* connection) {
  if (!connection || !connection->request) return -1;
  // A request without a Range header is resumed as it stands.
  if (!DLhdr_Value(connection->request->headers, "Range")) return 1;
  const OMAdl_Response* r = connection->response;
  if (!r || r->remaining < 0) return -1;
  char value[64];
  // With contentLength 1000 and remaining 400, the header becomes "bytes=600-999".
  std::snprintf(value, sizeof value, "bytes=%lld-%lld", static_cast<long long>(r->contentLength) - r->remaining,
                static_cast<long long>(r->contentLength) - 1);
  return DLhdr_SetValue(connection->request->headers, "Range", value);
}

void State_Close(OMAdl_Session* session) {
  OMAdl_Connection* c = DL_NewestConnection(session);
  if (c) HttpClose(session, c);
}

// After this the connection pointer is freed and out of the session's list.
void HttpClose(OMAdl_Session* session, OMAdl_Connection* connection) {
  if (!session || !connection) return;
  closeSocketOf(session, connection);
  // The file is closed only if this session holds it.
  DLmo_CloseFile(DL_SessionId(session));
  DL_CancelTimer(&connection->timer);
  freeConnectionParts(connection);
  connection->actionState = DL_ACT_CLOSED;
  DLlist_RemoveData(session->connections, connection, false);
  DLport_Free(connection);
}

void CloseAllConnection(OMAdl_Session* session, int freeAll) {
  if (!session) return;
  g_dlSteps.endSecureWorker();
  DLmo_CloseFile(DL_SessionId(session));
  while (session->connections && session->connections->head) {
    OMAdl_Connection* c = static_cast<OMAdl_Connection*>(session->connections->head->data);
    if (freeAll) {
      // HttpClose removes the connection from the list, so the loop moves on to the new head.
      HttpClose(session, c);
    } else {
      // With freeAll 0, each connection loses its socket and header lists and leaves the list
      // through this path.
      closeSocketOf(session, c);
      DLlist_Free(&c->request->headers, true);
      if (c->response) DLlist_Free(&c->response->headers, true);
      DLlist_RemoveData(session->connections, c, false);
    }
  }
  DLlist_Free(&session->connections, false);
  // The data connection is library-wide, so closing any session releases it.
  if (g_lib.networkId != 0) {
    g_dlSteps.disconnectNetwork(session->connectType, g_lib.networkId);
    g_lib.networkId = 0;
  }
  DLlist_RemoveData(g_lib.sessions, session, false);
  // Records still queued for this id are freed, since their messages would find no session.
  dropRecordsOf(DL_SessionId(session));
  freeSession(session);
}

// ---- the media object's file ----

const char* DLmo_File(const OMAdl_Session* s) {
  // The stored path wins; otherwise the first media object's id is used, or "" when there is none.
  if (s->moPath[0]) return s->moPath;
  OMAdl_MediaObject* m = DL_FirstMediaObject(s->descriptor);
  return m ? m->objectID : "";
}

int DLmo_Append(OMAdl_Session* s, const char* bytes, int count) {
  int id = DL_SessionId(s);
  if (g_moFile.file && g_moFile.sessionId != id) DLmo_CloseFile(0);
  if (!g_moFile.file) {
    // Append mode keeps the bytes already written, so a resumed download adds to them.
    g_moFile.file = TFS_Fopen(DLmo_File(s), "ab");
    if (!g_moFile.file) {
      DL_FamilyTrace(DLT_STORAGE, "MOData():TFS_Fopen(%s) failed\n", DLmo_File(s));
      return -1;
    }
    g_moFile.sessionId = id;
  }
  if (TFS_Fwrite(bytes, 1, static_cast<size_t>(count), g_moFile.file) != count || TFS_Fflush(g_moFile.file) < 0) {
    // A short write or a failed flush closes the file, so the next piece opens it again.
    DLmo_CloseFile(0);
    return -1;
  }
  return 1;
}

void DLmo_SetComplete(OMAdl_Session* s, bool complete) { s->moComplete = complete ? 1 : 0; }

void DLmo_StartOver(OMAdl_Session* s) {
  DLmo_CloseFile(DL_SessionId(s));
  // Truncates the file to empty, so the next append starts at byte 0.
  DLsm_SaveFile(DLmo_File(s), "wb", "", 0);
}

void DLmo_CloseFile(int sessionId) {
  // A sessionId of 0 closes whichever file is open; any other id closes only that session's file.
  if (!g_moFile.file || (sessionId != 0 && g_moFile.sessionId != sessionId)) return;
  if (TFS_Fclose(g_moFile.file) < 0) DL_FamilyTrace(DLT_STORAGE, "DLmo_CloseFile():TFS_Fclose failed\n");
  // The record is reset even when the close fails.
  g_moFile = MoFile{};
}

// ---- failures ----

bool DL_IsResumable(int code) {
  return (code >= OMADL_E_SEND_START && code <= OMADL_E_LITERAL) || code == OMADL_E_TIMEOUT ||
         code == OMADL_E_CELL_DROPPED || code == OMADL_E_WIFI_DROPPED || code == OMADL_E_RESERVED;
}

// The session must not be null, since its descriptor is read for the trace.
void DL_ReportFailure(OMAdl_Session* session, int code, OMAdl_Connection* connection) {
  int sessionId = DL_SessionId(session);
  int connectionId = connection ? connection->id : 0;
  int state = DL_GetState(session);
  int reported = code;
  // A pending allocation failure replaces the reported code and clears the flag, but resumability
  // is still judged on the original code.
  if (DLport_AllocFailed()) {
    reported = OMADL_E_MEMORY;
    DLport_SetAllocFailed(false);
  }
  DL_FamilyTrace(DLT_STATE, "DLErrorProc():scenario step %d state %d failed [%d]\n",
                 session->descriptor->scenarioStep, state, reported);
  DL_StopReadTimer();
  if (connection) {
    // A failed exchange waits for nothing more: neither its timer nor a
    // socket notice that arrives late reports it a second time.
    DL_CancelTimer(&connection->timer);
    connection->actionState = DL_ACT_NEW;
  }
  if (DL_IsResumable(code)) {
    session->resume = 0;
    // Goes through State_handler, so the pause happens only in states that take it; in
    // eDL_STAT_INSTALL nothing is paused.
    State_handler(sessionId, DL_SM_PAUSE, 0, 0);
  }
  OMAdl_Callbacks callbacks = DL_Callbacks(session);
  // The caller sees the state from before the failure and no descriptor.
  if (callbacks.end) callbacks.end(sessionId, state, reported, nullptr, 0, 0, nullptr);
  if (DL_IsResumable(code)) return;
  // The callback may have closed the session: look both up again.
  session = DL_FindSession(sessionId);
  connection = DL_FindConnection(session, connectionId);
  // After a non-resumable failure, the connection is closed only if it still has an open socket.
  if (connection && connection->socket != 0) HttpClose(session, connection);
}
