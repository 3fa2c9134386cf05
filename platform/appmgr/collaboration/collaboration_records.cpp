// The target's side of a collaboration request: the record it receives, kept
// in a box of its own, read through the accessors and completed once.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "cebase.h"
#include "client_state.h"
#include "collaboration_internal.h"
#include "exchange_guard.h"

namespace collab {

namespace {

using appmgr::CollaborationRecord;

// Guards g_received.
std::mutex g_lock;  // the records handed out
// Records handed to the target; only these are completed and freed.
std::set<TCLB_Record*> g_received;

// Placed in front of each record: the record pointer is box+1, and sizeOf steps back
// sizeof(RecordBox) bytes to find its length.
struct RecordBox {
  size_t size;
  size_t reserved;
};

uint8_t* bytesOf(TCLB_Record* record) { return reinterpret_cast<uint8_t*>(record); }
// Valid only for pointers made by newRecord.
size_t sizeOf(TCLB_Record* record) { return reinterpret_cast<RecordBox*>(bytesOf(record) - sizeof(RecordBox))->size; }

TCLB_Record* newRecord(size_t size) {
  // calloc zeroes the box, so bytes a short read leaves untouched are 0.
  auto* box = static_cast<RecordBox*>(std::calloc(1, sizeof(RecordBox) + size));
  if (!box) return nullptr;
  box->size = size;
  auto* record = reinterpret_cast<TCLB_Record*>(box + 1);
  std::lock_guard<std::mutex> g(g_lock);
  // Registered at once, so readRecord can drop a bad record through freeRecord like any other.
  g_received.insert(record);
  return record;
}

bool isReceived(TCLB_Record* record) {
  std::lock_guard<std::mutex> g(g_lock);
  // A null pointer or one not made here gives false; the set is searched by address only.
  return record && g_received.count(record) != 0;
}

CollaborationRecord* receivedHead(TCLB_Record* record) {
  return isReceived(record) ? reinterpret_cast<CollaborationRecord*>(record) : nullptr;
}

TCLB_Pouch* pouchAt(TCLB_Record* record, int index) {
  // Header first, then the in-pouches, then the out-pouches, each kPouchSize long; index 2 lies at
  // kCollaborationHeaderSize + 2 * kPouchSize.
  return reinterpret_cast<TCLB_Pouch*>(bytesOf(record) + appmgr::kCollaborationHeaderSize +
                                       static_cast<size_t>(index) * appmgr::kPouchSize);
}

// "123" and nothing else: a request id above 0.
int32_t parseId(const char* text) {
  // Null or empty text gives 0, which callers take as no id.
  if (!text || !*text) return 0;
  long long v = 0;
  for (const char* p = text; *p; ++p) {
    // The test runs before the multiply: v is then at most INT32_MAX, so v * 10 + 9 fits a long
    // long. "2147483648" reaches 2147483648 on its last digit and is refused below.
    if (*p < '0' || *p > '9' || v > INT32_MAX) return 0;
    v = v * 10 + (*p - '0');
  }
  // "0" also gives 0, as does any value above INT32_MAX.
  return v > 0 && v <= INT32_MAX ? static_cast<int32_t>(v) : 0;
}

}  // namespace

void freeRecord(TCLB_Record* record) {
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_received.erase(record);
  }
  std::free(bytesOf(record) - sizeof(RecordBox));
}

// Reads a record announced by `size` into a new box: counts, length and texts checked.
TCLB_Record* readRecord(int fd, int code, int32_t size) {
  // A record must hold at least its header so that its counts can be read, and kMaxPayload bounds
  // the allocation.
  if (size < appmgr::kCollaborationHeaderSize || size > appmgr::kMaxPayload) return nullptr;
  TCLB_Record* record = newRecord(static_cast<size_t>(size));
  if (!record) return nullptr;
  int n = fd < 0 ? TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, code, record, size)
                 : TAPPC_tpacket_readTypedExtraDataEx(appmgr::kCatCollaboration, code, record, fd, size);
  auto* h = reinterpret_cast<CollaborationRecord*>(record);
  // The read must be whole and the size must match the pouch counts, so the accessors below never
  // reach past the box.
  if (n != size || appmgr::collaborationRecordSize(h->inPouchCount, h->outPouchCount) != size) {
    freeRecord(record);
    return nullptr;
  }
  // Each text is ended inside its own field, so the accessors return bounded strings.
  appmgr::endInside(h->requesterAppId);
  appmgr::endInside(h->targetAppId);
  appmgr::endInside(h->uri);
  appmgr::endInside(h->actionType);
  return record;
}

}  // namespace collab

using namespace collab;

extern "C" {

TCLB_Record* TCLB_ReceiveCollaboration(const char* requestId) {
  // The caller's process id goes with the request id.
  appmgr::ReceiveCollaborationRequest request{parseId(requestId), xcegetpid()};
  if (request.requestId <= 0) return nullptr;
  // The exchange lock is held across the request and both reads, so no other exchange slips in
  // between.
  ExchangeGuard exchange;
  int32_t size = 0;
  // A failed request, a short read or a size of 0 or below gives null.
  if (appmgrRequest(appmgr::kCatCollaboration, appmgr::kReceiveCollaboration, &request, sizeof request) &&
      TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, appmgr::kReceiveCollaboration, &size,
                                       sizeof size) == static_cast<int>(sizeof size) &&
      size > 0)
    return readRecord(-1, appmgr::kReceiveCollaboration, size);
  return nullptr;
}

int TCLB_CompleteCollaboration(TCLB_Record* record, int result) {
  CollaborationRecord* h = receivedHead(record);
  if (!h) return VARN_ERR_INVALID;
  // The result goes into the record itself, which is sent back whole.
  h->result = result;
  int answer;
  if (h->handlerKind == appmgr::kHandlerLibrary) {
    // The library's completion runs first in this process: the requester's callback, then the
    // library's close call. A local failure replaces the manager's answer.
    int local = completeLibraryRequest(h->requestId, result);
    answer = exchangeInt(-1, appmgr::kCompleteCollaborationDLL, record, static_cast<int>(sizeOf(record)));
    if (local != VARN_SUCCESS) answer = local;
  } else {
    answer = exchangeInt(-1, appmgr::kCompleteCollaboration, record, static_cast<int>(sizeOf(record)));
  }
  // Freed on every path; the caller's pointer is invalid afterwards.
  freeRecord(record);
  return answer;
}

const char* TCLB_GetRequesterApp(TCLB_Record* record) {
  CollaborationRecord* h = receivedHead(record);
  return h ? h->requesterAppId : nullptr;
}

const char* TCLB_GetActionType(TCLB_Record* record) {
  CollaborationRecord* h = receivedHead(record);
  return h ? h->actionType : nullptr;
}

const char* TCLB_GetRequestURI(TCLB_Record* record) {
  CollaborationRecord* h = receivedHead(record);
  return h ? h->uri : nullptr;
}

TCLB_Pouch* TCLB_GetInPouch(TCLB_Record* record, int i) {
  CollaborationRecord* h = receivedHead(record);
  // readRecord made the size agree with the counts, so an index within range stays inside the
  // record.
  return h && i >= 0 && i < h->inPouchCount ? pouchAt(record, i) : nullptr;
}

TCLB_Pouch* TCLB_GetOutPouch(TCLB_Record* record, int i) {
  CollaborationRecord* h = receivedHead(record);
  // Out-pouches follow all the in-pouches, so out-pouch i is slot inPouchCount + i.
  return h && i >= 0 && i < h->outPouchCount ? pouchAt(record, h->inPouchCount + i) : nullptr;
}

int TCLB_GetInPouchCount(TCLB_Record* record) {
  CollaborationRecord* h = receivedHead(record);
  return h ? h->inPouchCount : VARN_ERR_INVALID;
}

int TCLB_GetOutPouchCount(TCLB_Record* record) {
  CollaborationRecord* h = receivedHead(record);
  return h ? h->outPouchCount : VARN_ERR_INVALID;
}

}  // extern "C"
