// The callback channel's reader: the manager's notices become messages to the program's event window.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ambrolink.h"
#include "handset.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "client_state.h"

namespace {

// The copy travels in an event word of 32 bits, so it lives in the handset's
// shared region, whose addresses fit; the receiver frees it with TMEM_Free.
char* copyOf(const char* text) {
  size_t n = std::strlen(text);
  if (n == 0) return nullptr;
  char* copy = static_cast<char*>(HsSharedAlloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

void post(UINT message, char* copy) {
  if (!PostMessageW(appmgrEventWindow(), message, reinterpret_cast<WPARAM>(copy), 0)) HsSharedFree(copy);
}

WPARAM decimal(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<WPARAM>(static_cast<LPARAM>(v));
}

}  // namespace

int appmgrReadNotice(int fd, int, int) {
  appmgr::Notice notice{};
  if (TAPPC_tpacket_readTypedExtraDataEx(appmgr::kCatProcess, appmgr::kNotice, &notice, fd, sizeof notice) < 0)
    return -1;
  appmgr::endInside(notice.text);
  char* copy = copyOf(notice.text);
  switch (notice.kind) {
    case appmgr::kNoticeCollaboration:
      post(appmgr::kMsgCollaborationRequest, copy);
      break;
    case appmgr::kNoticeDataProxyWanted:
      post(appmgr::kMsgDataProxyWanted, copy);
      break;
    case appmgr::kNoticeNotification:
      HsSharedFree(copy);
      post(appmgr::kMsgNotificationWaiting, nullptr);
      break;
    case appmgr::kNoticeServiceControl:
      post(appmgr::kMsgServiceControl, copy);
      break;
    case appmgr::kNoticeNumeric:
      HsSharedFree(copy);
      PostMessageW(appmgrEventWindow(), appmgr::kMsgNumericEvent, decimal(notice.text), 0);
      break;
    default:
      HsSharedFree(copy);
      break;
  }
  appmgrMonitorAdd(fd, kMonitorReadable | kMonitorError, appmgrReadNotice);
  return 1;
}
