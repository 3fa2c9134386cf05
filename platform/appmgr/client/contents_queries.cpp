// Contents queries on the request channel: the installed contents and one application's record.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ambrolink.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "exchange_guard.h"
#include "varn_appmgr.h"

namespace {

// Lets unique_ptr free the calloc'd reply buffers with std::free, so each early return below
// releases them.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// One request and its fixed-size answer; 1, or -1 after the error line of the failed step.
int exchange(int code, const void* payload, int length, void* answer, int answerSize) {
  // Held from reserving to reading the answer, so no other thread reuses the shared packet buffer
  // or takes this reply off the request channel.
  ExchangeGuard guard;
  void* data = nullptr;
  // A missing request channel and a failed reservation log the same line and both return -1.
  if (TAPPC_getFD() < 0 ||
      !TAPPC_tpacket_alloc(appmgr::kCatContents, code, 0, appmgr::kTypeRequest, 0, length, &data)) {
    XCE_ERROR_LINE("client: TAPPC_MakeRequestMessage error\n");
    return -1;
  }
  std::memcpy(data, payload, static_cast<size_t>(length));
  if (TAPPC_SendMessage() != 0) {
    XCE_ERROR_LINE("client: TAPPC_SendMessage error\n");
    return -1;
  }
  // An empty answer (the manager had no memory for it) is a failed exchange too.
  if (TAPPC_tpacket_readTypedExtraData(appmgr::kCatContents, code, answer, answerSize) != answerSize) {
    XCE_ERROR_LINE("client: TAPPC_ReceiveMessage error\n");
    return -1;
  }
  return 1;
}

}  // namespace

extern "C" {

int TAPPMGR_GetContentsList(char* buffer, int capacity, int kind) {
  // Checked before the null and negative tests, so an oversized capacity gives -11 even with a
  // null buffer.
  if (capacity > TAPPMGR_CONTENTS_LIST_MAX) return -11;
  if (!buffer || capacity < 0) return VARN_ERR_INVALID;
  // The reply starts zeroed and lives on the heap; FreeDeleter frees it on every return path.
  std::unique_ptr<appmgr::ContentsListReply, FreeDeleter> answer(
      static_cast<appmgr::ContentsListReply*>(std::calloc(1, sizeof(appmgr::ContentsListReply))));
  if (!answer) return VARN_ERR_NO_MEMORY;
  appmgr::ContentsListRequest request{kind, capacity};
  if (exchange(appmgr::kGetContentsList, &request, sizeof request, answer.get(), sizeof *answer) != 1)
    return VARN_FAILURE;
  // Exactly `capacity` bytes are copied whatever `result` says; the caller gets the manager's
  // result value, not a byte count.
  std::memcpy(buffer, answer->data, static_cast<size_t>(capacity));
  return answer->result;
}

int TAPPMGR_GetContentsInfo(const char* appId, char* record) {
  if (!appId || !record) return VARN_ERR_INVALID;
  std::unique_ptr<appmgr::ContentsInfoReply, FreeDeleter> answer(
      static_cast<appmgr::ContentsInfoReply*>(std::calloc(1, sizeof(appmgr::ContentsInfoReply))));
  if (!answer) return VARN_ERR_NO_MEMORY;
  appmgr::AppIdPayload request{};
  appmgr::putAppId(request.appId, appId);
  if (exchange(appmgr::kGetContentsInfo, &request, sizeof request, answer.get(), sizeof *answer) != 1)
    return VARN_FAILURE;
  // A whole record is copied; the static_asserts below keep the caller's record and the protocol
  // record the same size.
  std::memcpy(record, answer->data, TAPPMGR_CONTENTS_INFO_SIZE);
  return answer->result;
}

}  // extern "C"

// Fails the build if either side's record layout changes size.
static_assert(sizeof(TAPPMGR_ContentsInfo) == TAPPMGR_CONTENTS_INFO_SIZE, "contents-information record");
static_assert(sizeof(TAPPMGR_ContentsInfo) == sizeof(appmgr::ContentsInfo), "one record on both sides");
