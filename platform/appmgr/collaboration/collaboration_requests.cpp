// Collaboration requests: the requester's side (send, completion, callback), library handlers, and the target's side.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "cebase.h"
#include "client_state.h"
#include "collaboration_internal.h"
#include "exchange_guard.h"
#include "varn_appmgr.h"
#include "varn_registrydb.h"
#include "varn_window.h"

namespace collab {

namespace {

using appmgr::CollaborationRecord;

constexpr int kMaxLibraries = 5;
constexpr uint32_t kLibraryRequestEvent = 262;

// An out-pouch of shared memory as the requester made it: where the target's
// data goes when the request completes. Kept here, so that nothing in the
// returned record can redirect or enlarge the copy.
struct OutMemory {
  int32_t key;
  int32_t size;
  void* data;
};

struct PendingRequest {
  int32_t id;
  void* user;
  TCLB_Callback callback;
  std::vector<OutMemory> outs;
  // Keys of the in-pouches of shared memory made here: the carriers the target
  // may have left (one opened for writing is not removed when its stream closes).
  std::vector<int32_t> inKeys;
};

// A loaded library handler. It is in use while any request handed to it is
// open: such an entry is never released, so its code stays loaded while the
// handler works and until its close call has returned.
struct LibraryEntry {
  std::vector<int32_t> ids;  // the open requests, oldest first
  void* module;
  CollaborationRecord head;
  bool inUse() const { return !ids.empty(); }
};

std::mutex g_lock;  // the pending requests and the library entries
std::vector<PendingRequest> g_pending;
std::vector<LibraryEntry> g_libraries;

// Records handed to the target; only these are completed and freed.
std::set<TCLB_Record*> g_received;

void say(const char* text) {
  std::printf("%s", text);
  std::fflush(stdout);
}

CollaborationRecord& headOf(std::vector<uint8_t>& record) { return *reinterpret_cast<CollaborationRecord*>(record.data()); }

// One request on `fd` (-1: the request channel) and its one-int answer, under
// the collaboration lock; -1 after the error line of the failed step, with
// `outOfStep` set when the channel can no longer be trusted to sit at a packet
// boundary (a write that failed may have been partly done, an answer may still
// be on its way).
int exchangeInt(int fd, int code, const void* payload, int length, bool* outOfStep = nullptr) {
  ExchangeGuard exchange;
  int answer = -1;
  void* data = nullptr;
  if (!TAPPC_tpacket_alloc(appmgr::kCatCollaboration, code, 0, appmgr::kTypeRequest, 0, length, &data)) {
    say("client: MakeRequestMessage error \n");
  } else {
    std::memcpy(data, payload, static_cast<size_t>(length));
    if ((fd < 0 ? TAPPC_SendMessage() : TAPPC_SendMessageEx(fd)) != 0) {
      say("client: SendMessageEx error \n");
      if (outOfStep) *outOfStep = true;
    } else {
      int32_t value = 0;
      int n = fd < 0 ? TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, code, &value, sizeof value)
                     : TAPPC_tpacket_readTypedExtraDataEx(appmgr::kCatCollaboration, code, &value, fd, sizeof value);
      if (n == static_cast<int>(sizeof value)) {
        answer = value;
      } else {
        say("client: ReceiveMessageEx error \n");
        if (outOfStep) *outOfStep = true;
      }
    }
  }
  return answer;
}

bool takePending(int32_t id, PendingRequest& out) {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto it = g_pending.begin(); it != g_pending.end(); ++it)
    if (it->id == id) {
      out = std::move(*it);
      g_pending.erase(it);
      return true;
    }
  return false;
}

// Copies the target's data of one out-pouch into the block and the caller's memory; false without data.
bool fillOutPouch(const OutMemory& out) {
  FILE* f = openExchangeFile(out.key, false);
  if (!f) {
    std::printf("can't open file(%s) for memory pouch\n", exchangePath(out.key).c_str());
    std::fflush(stdout);
    return false;
  }
  std::vector<char> data(static_cast<size_t>(out.size));
  size_t n = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  removeExchangeFile(out.key);
  if (n == 0) return true;  // an empty block: nothing to copy
  VARN_SharedMemory memory;
  if (VARN_OpenSharedMemory(static_cast<uint32_t>(out.key), static_cast<uint32_t>(out.size), &memory) == 1) {
    std::memcpy(memory.address, data.data(), n);
    VARN_CloseSharedMemory(&memory);
  }
  std::memcpy(out.data, data.data(), n);
  return true;
}

// ---- Building and sending a request ----

// The pouches of one argument: an array of `count` pouch pointers, or (count
// below 1) one pouch or none.
bool collectPouches(int count, void* argument, std::vector<TCLB_Pouch*>& out) {
  if (count < 1) {
    if (argument) out.push_back(static_cast<TCLB_Pouch*>(argument));
    return true;
  }
  if (!argument) return false;
  auto** array = static_cast<TCLB_Pouch**>(argument);
  for (int i = 0; i < count; ++i) {
    if (!array[i]) return false;
    out.push_back(array[i]);
  }
  return true;
}

int sendToApplication(std::vector<uint8_t>& record) {
  int fd = appmgrTakePoolChannel();
  if (fd < 0) {
    say("get socket error\n");
    return appmgr::kAlreadyRunning;
  }
  bool outOfStep = false;
  int answer = exchangeInt(fd, appmgr::kRequestCollaboration, record.data(), static_cast<int>(record.size()), &outOfStep);
  if (answer > 0) {
    appmgrMonitorAdd(fd, kMonitorReadable | kMonitorError, appmgrReadCompletion);
    // Asked from another thread than the event window's, the target may have
    // completed (and the manager announced it) before the channel was listed:
    // that announcement found nothing, so the channel is announced once more.
    // Serving the list never waits, so an announcement with nothing to read is harmless.
    if (HWND window = appmgrEventWindow()) PostMessageW(window, appmgr::kServerEventMessage, 0, 0);
  } else if (outOfStep) {
    appmgrReplacePoolChannel(fd);
  } else {
    appmgrReleasePoolChannel(fd);
  }
  return answer;
}

LibraryEntry* libraryFor(const char* targetAppId) {
  for (LibraryEntry& e : g_libraries)
    if (std::strncmp(e.head.targetAppId, targetAppId, appmgr::kAppIdSize) == 0) return &e;
  return nullptr;
}

LibraryEntry* libraryById(int32_t id) {
  for (LibraryEntry& e : g_libraries)
    for (int32_t open : e.ids)
      if (open == id) return &e;
  return nullptr;
}

// The request is no longer open on its library's entry.
void closeLibraryRequest(int32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  if (LibraryEntry* e = libraryById(id))
    for (auto it = e->ids.begin(); it != e->ids.end(); ++it)
      if (*it == id) {
        e->ids.erase(it);
        return;
      }
}

// Libraries not in use are released until fewer than the limit remain.
void evictLibraries() {
  for (auto it = g_libraries.begin(); it != g_libraries.end() && g_libraries.size() >= kMaxLibraries;) {
    if (it->inUse()) {
      ++it;
      continue;
    }
    TKNL_FreeLibrary(it->module);
    it = g_libraries.erase(it);
  }
}

int sendToLibrary(std::vector<uint8_t>& record) {
  CollaborationRecord& h = headOf(record);
  void* module = nullptr;
  {
    // A loaded handler is taken for this request at once, so that no other
    // thread releases it while it is being called.
    std::lock_guard<std::mutex> g(g_lock);
    if (LibraryEntry* e = libraryFor(h.targetAppId)) {
      module = e->module;
      e->ids.push_back(h.requestId);
    }
  }
  bool loaded = false;
  if (!module) {
    module = TKNL_LoadLibrary(h.targetAppId);
    loaded = module != nullptr;
  }
  auto giveUp = [&] {
    if (loaded)
      TKNL_FreeLibrary(module);
    else if (module)
      closeLibraryRequest(h.requestId);
  };
  auto init = reinterpret_cast<TCLB_DllInit>(module ? TKNL_GetProcAddress(module, "TCLB_dllInit") : nullptr);
  if (!init) {
    giveUp();
    return VARN_FAILURE;
  }
  init();
  int answer = exchangeInt(-1, appmgr::kRequestCollaborationDL, record.data(), static_cast<int>(record.size()));
  if (answer != 1) {
    giveUp();
    return answer;
  }
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (LibraryEntry* e = loaded ? nullptr : libraryById(h.requestId)) {
      e->head = h;
    } else {
      evictLibraries();
      g_libraries.push_back(LibraryEntry{{h.requestId}, module, h});
    }
  }
  // The program learns of the request through its own queue; the event window is where the rest of its
  // manager notices arrive too.
  TWIN_PostMessage(static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(appmgrEventWindow())), kLibraryRequestEvent,
                   h.requestId, 0);
  return answer;
}

int sendRequest(std::vector<uint8_t>& record, const char* uri) {
  CollaborationRecord& h = headOf(record);
  if (!h.targetAppId[0]) {
    if (!uri || !*uri) return VARN_ERR_INVALID;
    int rc = findAppForUriOrMime(uri, h.targetAppId);
    if (rc != 1) return rc;
  } else if (!h.uri[0]) {
    char uriFound[64] = {}, mime[48] = {};
    int rc = queryAppCollaborationOpen(h.targetAppId, uriFound, mime);
    if (rc != 1) return rc;
    std::memcpy(h.uri, uriFound, sizeof h.uri);
  }
  h.requesterPid = xcegetpid();
  TAPPMGR_ContentsInfo info{};
  queryApplicationRecord(h.targetAppId, reinterpret_cast<char*>(&info));
  info.data_type[sizeof info.data_type - 1] = 0;
  h.handlerKind = std::strcmp(info.data_type, TAPPMGR_LIBRARY_HANDLER_TYPE) == 0 ? appmgr::kHandlerLibrary
                                                                                   : appmgr::kHandlerApplication;
  return h.handlerKind == appmgr::kHandlerLibrary ? sendToLibrary(record) : sendToApplication(record);
}

// ---- Records the target holds ----

struct RecordBox {
  size_t size;
  size_t reserved;
};

uint8_t* bytesOf(TCLB_Record* record) { return reinterpret_cast<uint8_t*>(record); }
size_t sizeOf(TCLB_Record* record) { return reinterpret_cast<RecordBox*>(bytesOf(record) - sizeof(RecordBox))->size; }

TCLB_Record* newRecord(size_t size) {
  auto* box = static_cast<RecordBox*>(std::calloc(1, sizeof(RecordBox) + size));
  if (!box) return nullptr;
  box->size = size;
  auto* record = reinterpret_cast<TCLB_Record*>(box + 1);
  std::lock_guard<std::mutex> g(g_lock);
  g_received.insert(record);
  return record;
}

bool isReceived(TCLB_Record* record) {
  std::lock_guard<std::mutex> g(g_lock);
  return record && g_received.count(record) != 0;
}

void freeRecord(TCLB_Record* record) {
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_received.erase(record);
  }
  std::free(bytesOf(record) - sizeof(RecordBox));
}

CollaborationRecord* headOf(TCLB_Record* record) {
  return isReceived(record) ? reinterpret_cast<CollaborationRecord*>(record) : nullptr;
}

TCLB_Pouch* pouchAt(TCLB_Record* record, int index) {
  return reinterpret_cast<TCLB_Pouch*>(bytesOf(record) + appmgr::kCollaborationHeaderSize +
                                       static_cast<size_t>(index) * appmgr::kPouchSize);
}

// Reads a record announced by `size` into a new box: counts, length and texts checked.
TCLB_Record* readRecord(int fd, int code, int32_t size) {
  if (size < appmgr::kCollaborationHeaderSize || size > appmgr::kMaxPayload) return nullptr;
  TCLB_Record* record = newRecord(static_cast<size_t>(size));
  if (!record) return nullptr;
  int n = fd < 0 ? TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, code, record, size)
                 : TAPPC_tpacket_readTypedExtraDataEx(appmgr::kCatCollaboration, code, record, fd, size);
  auto* h = reinterpret_cast<CollaborationRecord*>(record);
  if (n != size || appmgr::collaborationRecordSize(h->inPouchCount, h->outPouchCount) != size) {
    freeRecord(record);
    return nullptr;
  }
  h->requesterAppId[appmgr::kAppIdSize - 1] = 0;
  h->targetAppId[appmgr::kAppIdSize - 1] = 0;
  h->uri[sizeof h->uri - 1] = 0;
  h->actionType[sizeof h->actionType - 1] = 0;
  return record;
}

// "123" and nothing else: a request id above 0.
int32_t parseId(const char* text) {
  if (!text || !*text) return 0;
  long long v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || v > INT32_MAX) return 0;
    v = v * 10 + (*p - '0');
  }
  return v > 0 && v <= INT32_MAX ? static_cast<int32_t>(v) : 0;
}

int search(int code, const char* text, size_t textWidth, const char* action, char* buffer, int capacity) {
  if (!text && !action) return VARN_ERR_INVALID;
  if (!buffer || capacity < 1 || capacity > appmgr::kMaxPayload) return VARN_ERR_INVALID;
  // {text[width]; action[24]; capacity}: the widths of the two searches.
  uint8_t request[sizeof(appmgr::SearchURIRequest)] = {};
  if (text) std::strncpy(reinterpret_cast<char*>(request), text, textWidth - 1);
  if (action) std::strncpy(reinterpret_cast<char*>(request + textWidth), action, 23);
  int32_t cap = capacity;
  std::memcpy(request + textWidth + 24, &cap, sizeof cap);
  int length = static_cast<int>(textWidth + 24 + sizeof cap);

  int count = VARN_FAILURE;
  {
    ExchangeGuard exchange;
    int32_t value = 0;
    if (appmgrRequest(appmgr::kCatCollaboration, code, request, length) &&
        TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, code, &value, sizeof value) ==
            static_cast<int>(sizeof value)) {
      count = value;
      if (count > 0 && TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, code, buffer, capacity) < 0)
        count = VARN_FAILURE;
    }
  }
  if (count <= 0) return count;
  // The ids, NUL-separated, become one text joined by ",".
  buffer[capacity - 1] = 0;
  char* p = buffer;
  for (int i = 1; i < count; ++i) {
    p += std::strlen(p);
    if (p + 1 >= buffer + capacity || !p[1]) break;
    *p++ = ',';
  }
  return count;
}

}  // namespace

int dispatchCompletion(int32_t id, int32_t result) {
  PendingRequest request;
  if (!takePending(id, request)) return 0;
  for (const OutMemory& out : request.outs)
    // A target that left no data is an error, not the end of the program; one
    // that ended before completing is reported as such, whatever it left.
    if (!fillOutPouch(out) && result != TCLB_RESULT_TARGET_GONE) result = VARN_ERR_NO_FILE;
  for (int32_t key : request.inKeys) removeExchangeFile(key);
  if (request.callback) request.callback(id, result, request.user);
  return 1;
}

}  // namespace collab

using namespace collab;

int appmgrReadCompletion(int fd, int, int) {
  int32_t size = 0;
  int n;
  TCLB_Record* record;
  {
    ExchangeGuard exchange;
    n = TAPPC_tpacket_readTypedExtraDataEx(appmgr::kCatCollaboration, appmgr::kCompleteCollaboration, &size, fd,
                                           sizeof size);
    record = n == static_cast<int>(sizeof size) && size >= 0 ? readRecord(fd, appmgr::kCompleteCollaboration, size)
                                                             : nullptr;
  }
  if (n == static_cast<int>(sizeof size) && size < 0) {
    appmgrReleasePoolChannel(fd);
    return size;
  }
  if (!record) {
    appmgrReplacePoolChannel(fd);
    return VARN_FAILURE;
  }
  auto* h = reinterpret_cast<CollaborationRecord*>(record);
  dispatchCompletion(h->requestId, h->result);
  freeRecord(record);
  appmgrReleasePoolChannel(fd);
  return VARN_SUCCESS;
}

extern "C" {

int TCLB_RequestCollaboration(const char* targetAppId, const char* uri, TCLB_Pouch* inPouch, TCLB_Pouch* outPouch,
                              const char* action, TCLB_Callback callback, void* reserved, void* user) {
  return TCLB_RequestCollaborationWithMutiPouch(targetAppId, uri, -1, inPouch, -1, outPouch, action, callback,
                                                reserved, user);
}

int TCLB_RequestCollaborationWithMutiPouch(const char* targetAppId, const char* uri, int inCount, void* inPouches,
                                           int outCount, void* outPouches, const char* action,
                                           TCLB_Callback callback, void*, void* user) {
  std::vector<TCLB_Pouch*> ins, outs;
  if (!collectPouches(inCount, inPouches, ins) || !collectPouches(outCount, outPouches, outs))
    return VARN_ERR_INVALID;
  int32_t size = appmgr::collaborationRecordSize(static_cast<int32_t>(ins.size()), static_cast<int32_t>(outs.size()));
  if (size < 0) return VARN_ERR_INVALID;
  std::vector<uint8_t> record(static_cast<size_t>(size), 0);
  CollaborationRecord& h = headOf(record);
  h.requestId = appmgrNewId();
  appmgr::putAppId(h.requesterAppId, appmgrOwnAppId());
  if (targetAppId) appmgr::putAppId(h.targetAppId, targetAppId);
  if (uri) std::strncpy(h.uri, uri, sizeof h.uri - 1);
  if (action) std::strncpy(h.actionType, action, sizeof h.actionType - 1);
  h.inPouchCount = static_cast<int32_t>(ins.size());
  h.outPouchCount = static_cast<int32_t>(outs.size());
  PendingRequest pending{h.requestId, user, callback, {}, {}};
  size_t at = appmgr::kCollaborationHeaderSize;
  for (TCLB_Pouch* p : ins) {
    std::memcpy(&record[at], &p->wire, appmgr::kPouchSize);
    at += appmgr::kPouchSize;
    if (ownedPouch(p) && p->wire.kind == appmgr::kPouchMemory && p->wire.sharedKey > 0)
      pending.inKeys.push_back(p->wire.sharedKey);
  }
  for (TCLB_Pouch* p : outs) {
    std::memcpy(&record[at], &p->wire, appmgr::kPouchSize);
    at += appmgr::kPouchSize;
    OwnedPouch* owned = ownedPouch(p);
    if (owned && owned->data && p->wire.kind == appmgr::kPouchMemory && p->wire.sharedKey > 0)
      pending.outs.push_back(OutMemory{p->wire.sharedKey, p->wire.size, owned->data});
  }
  int32_t id = h.requestId;
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_pending.push_back(std::move(pending));
  }
  int answer = sendRequest(record, uri);
  if (answer > 0) return id;
  PendingRequest dropped;
  takePending(id, dropped);
  return answer < 0 ? answer : VARN_FAILURE;
}

int TCLB_SearchURIHandler(const char* uri, const char* action, char* buffer, int capacity) {
  return search(appmgr::kSearchURI, uri, sizeof(appmgr::SearchURIRequest::uri), action, buffer, capacity);
}

int TCLB_SearchMIMEHandler(const char* mime, const char* action, char* buffer, int capacity) {
  return search(appmgr::kSearchMIME, mime, sizeof(appmgr::SearchMIMERequest::mimeType), action, buffer, capacity);
}

TCLB_Record* TCLB_ReceiveCollaboration(const char* requestId) {
  appmgr::ReceiveCollaborationRequest request{parseId(requestId), xcegetpid()};
  if (request.requestId <= 0) return nullptr;
  ExchangeGuard exchange;
  int32_t size = 0;
  if (appmgrRequest(appmgr::kCatCollaboration, appmgr::kReceiveCollaboration, &request, sizeof request) &&
      TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, appmgr::kReceiveCollaboration, &size,
                                       sizeof size) == static_cast<int>(sizeof size) &&
      size > 0)
    return readRecord(-1, appmgr::kReceiveCollaboration, size);
  return nullptr;
}

int TCLB_CompleteCollaboration(TCLB_Record* record, int result) {
  CollaborationRecord* h = headOf(record);
  if (!h) return VARN_ERR_INVALID;
  h->result = result;
  int answer;
  if (h->handlerKind == appmgr::kHandlerLibrary) {
    int local = VARN_SUCCESS;
    void* module = nullptr;
    {
      std::lock_guard<std::mutex> g(g_lock);
      LibraryEntry* e = libraryById(h->requestId);
      if (e)
        module = e->module;
      else
        local = VARN_ERR_NOT_FOUND;
    }
    if (module) {
      dispatchCompletion(h->requestId, result);
      auto close = reinterpret_cast<TCLB_DllClose>(TKNL_GetProcAddress(module, "TCLB_dllClose"));
      if (close)
        close();
      else
        local = VARN_FAILURE;
      // Only now may the handler be released.
      closeLibraryRequest(h->requestId);
    }
    answer = exchangeInt(-1, appmgr::kCompleteCollaborationDLL, record, static_cast<int>(sizeOf(record)));
    if (local != VARN_SUCCESS) answer = local;
  } else {
    answer = exchangeInt(-1, appmgr::kCompleteCollaboration, record, static_cast<int>(sizeOf(record)));
  }
  freeRecord(record);
  return answer;
}

const char* TCLB_GetRequesterApp(TCLB_Record* record) {
  CollaborationRecord* h = headOf(record);
  return h ? h->requesterAppId : nullptr;
}

const char* TCLB_GetActionType(TCLB_Record* record) {
  CollaborationRecord* h = headOf(record);
  return h ? h->actionType : nullptr;
}

const char* TCLB_GetRequestURI(TCLB_Record* record) {
  CollaborationRecord* h = headOf(record);
  return h ? h->uri : nullptr;
}

TCLB_Pouch* TCLB_GetInPouch(TCLB_Record* record, int i) {
  CollaborationRecord* h = headOf(record);
  return h && i >= 0 && i < h->inPouchCount ? pouchAt(record, i) : nullptr;
}

TCLB_Pouch* TCLB_GetOutPouch(TCLB_Record* record, int i) {
  CollaborationRecord* h = headOf(record);
  return h && i >= 0 && i < h->outPouchCount ? pouchAt(record, h->inPouchCount + i) : nullptr;
}

int TCLB_GetInPouchCount(TCLB_Record* record) {
  CollaborationRecord* h = headOf(record);
  return h ? h->inPouchCount : VARN_ERR_INVALID;
}

int TCLB_GetOutPouchCount(TCLB_Record* record) {
  CollaborationRecord* h = headOf(record);
  return h ? h->outPouchCount : VARN_ERR_INVALID;
}

}  // extern "C"
