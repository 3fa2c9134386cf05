// Collaboration requests, the requester's side: the request built and sent to
// the target's application or library, and its completion handed to the callback.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

std::mutex g_lock;  // the pending requests
std::vector<PendingRequest> g_pending;

void say(const char* text) {
  std::printf("%s", text);
  std::fflush(stdout);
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

int sendRequest(std::vector<uint8_t>& record, const char* uri) {
  CollaborationRecord& h = requestHead(record);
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
  appmgr::endInside(info.data_type);
  h.handlerKind = std::strcmp(info.data_type, TAPPMGR_LIBRARY_HANDLER_TYPE) == 0 ? appmgr::kHandlerLibrary
                                                                                   : appmgr::kHandlerApplication;
  return h.handlerKind == appmgr::kHandlerLibrary ? sendToLibrary(record) : sendToApplication(record);
}

}  // namespace

// A write that failed may have been partly done, and an answer may still be on
// its way: either leaves the channel out of step.
int exchangeInt(int fd, int code, const void* payload, int length, bool* outOfStep) {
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
  CollaborationRecord& h = requestHead(record);
  h.requestId = appmgrNewId();
  appmgr::putAppId(h.requesterAppId, appmgrOwnAppId());
  if (targetAppId) appmgr::putAppId(h.targetAppId, targetAppId);
  appmgr::putText(h.uri, uri);
  appmgr::putText(h.actionType, action);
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

}  // extern "C"
