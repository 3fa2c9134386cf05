// Process queries on the request channel: is an application running, its processes, a process's application, shared memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "client_state.h"
#include "exchange_guard.h"

bool appmgrRequest(int category, int code, const void* payload, int length) {
  // Without a request channel (the manager itself) nothing is reserved: a
  // packet that cannot be sent would only wait in the buffer.
  if (TAPPC_getFD() < 0) return false;
  // The lock is recursive, so callers already holding it (appmgrRequestInt, appmgrFindProcess,
  // appmgrGetAppName) can call in and keep request and reply as one exchange.
  ExchangeGuard exchange;  // reserve, fill and send as one step
  void* data = nullptr;
  if (!TAPPC_tpacket_alloc(category, code, 0, appmgr::kTypeRequest, 0, length, &data)) return false;
  if (length > 0) std::memcpy(data, payload, static_cast<size_t>(length));
  // The send call returns 0 on success.
  return TAPPC_SendMessage() == 0;
}

int appmgrRequestInt(int category, int code, const void* payload, int length) {
  // Taken before the request so the answer read below is this request's and not another thread's.
  ExchangeGuard exchange;
  if (!appmgrRequest(category, code, payload, length)) return -1;
  int32_t value = -1;
  // A short or failed read gives -1, which a caller cannot tell apart from a manager answer of -1.
  return TAPPC_tpacket_readTypedExtraData(category, code, &value, sizeof value) == sizeof value ? value : -1;
}

int appmgrIsRunning(const char* appId) {
  appmgr::AppIdPayload p{};
  appmgr::putAppId(p.appId, appId);
  return appmgrRequestInt(appmgr::kCatProcess, appmgr::kIsRunning, &p, sizeof p);
}

int appmgrFindProcess(const char* appId, int* ids, int capacity) {
  // Bad arguments return kInvalid without touching the channel.
  if (!appId || !ids || capacity < 1) return appmgr::kInvalid;
  appmgr::FindProcessRequest p{};
  appmgr::putAppId(p.appId, appId);
  p.capacity = capacity;
  // Spans the request and both reads: the count head and then the list text.
  ExchangeGuard exchange;
  if (!appmgrRequest(appmgr::kCatProcess, appmgr::kFindProcess, &p, sizeof p)) return -1;
  appmgr::CountReply head{};
  if (TAPPC_tpacket_readTypedExtraData(appmgr::kCatProcess, appmgr::kFindProcess, &head, sizeof head) !=
      sizeof head)
    return -1;
  // A count of 0 or below is returned as it is, without reading the list text.
  if (head.count < 1) return head.count;
  // One byte larger than the read and zeroed, so the text always ends in a NUL.
  char text[appmgr::kListTextMax + 1] = {};
  if (TAPPC_tpacket_readTypedExtraData(appmgr::kCatProcess, appmgr::kFindProcess, text, appmgr::kListTextMax) < 0)
    return -1;
  int slot = 0;
  // Parses comma-separated decimals: with "12,40" and capacity 1, ids[0]=12 and the loop stops;
  // head.count (2) is returned, which can exceed the slots filled.
  for (char* p = text; *p && slot < capacity;) {
    ids[slot++] = static_cast<int>(std::strtol(p, &p, 10));
    if (*p != ',') break;
    ++p;
  }
  return head.count;
}

int appmgrGetAppName(int pid, char* appId) {
  if (pid == 0 || !appId) return appmgr::kInvalid;
  appmgr::IntPayload p{pid};
  ExchangeGuard exchange;
  if (!appmgrRequest(appmgr::kCatProcess, appmgr::kGetAppNameWithProcessID, &p, sizeof p)) return -1;
  appmgr::AppNameReply reply{};
  int n = TAPPC_tpacket_readTypedExtraData(appmgr::kCatProcess, appmgr::kGetAppNameWithProcessID, &reply,
                                           sizeof reply);
  if (n != static_cast<int>(sizeof reply) || reply.result != appmgr::kOk) return -1;
  // Ends the id inside its field before kAppIdSize bytes are copied out.
  appmgr::endInside(reply.appId);
  std::memcpy(appId, reply.appId, appmgr::kAppIdSize);
  return 1;
}

extern "C" int TAPPC_CreateSharedMemory(int size) {
  appmgr::IntPayload p{size};
  int block = appmgrRequestInt(appmgr::kCatState, appmgr::kGetMemory, &p, sizeof p);
  // Only -1 is logged; any other value is passed through as the block.
  if (block == -1) XCE_ERROR_LINE("client: failed to create shared memory \n");
  return block;
}
