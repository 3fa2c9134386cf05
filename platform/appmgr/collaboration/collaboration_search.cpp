// Searches for the applications that handle a URI or a MIME type.
#include <cstdint>
#include <cstring>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "client_state.h"
#include "collaboration_internal.h"
#include "exchange_guard.h"

namespace {

// Packs the request as {text[textWidth]; action[24]; int32 capacity} and sends it. The reply is an
// int32 count followed, only when the count is positive, by the ids, which are NUL-separated and
// then joined with ','. For example, "a\0bc\0" with a count of 2 becomes "a,bc". The function
// returns the count that was reported.
int search(int code, const char* text, size_t textWidth, const char* action, char* buffer, int capacity) {
  // Either text or action may be null, but not both. A null field stays zeroed.
  if (!text && !action) return VARN_ERR_INVALID;
  if (!buffer || capacity < 1 || capacity > appmgr::kMaxPayload) return VARN_ERR_INVALID;
  // {text[width]; action[24]; capacity}: the widths of the two searches.
  uint8_t request[sizeof(appmgr::SearchURIRequest)] = {};
  // The request is zeroed and at most textWidth-1 bytes are copied, so the field always ends in a
  // zero byte.
  if (text) std::strncpy(reinterpret_cast<char*>(request), text, textWidth - 1);
  if (action) std::strncpy(reinterpret_cast<char*>(request + textWidth), action, 23);
  int32_t cap = capacity;
  // This uses memcpy because the offset textWidth+24 need not be aligned for int32_t.
  std::memcpy(request + textWidth + 24, &cap, sizeof cap);
  int length = static_cast<int>(textWidth + 24 + sizeof cap);

  int count = VARN_FAILURE;
  {
    ExchangeGuard exchange;
    int32_t value = 0;
    // The guard covers the request and both reads of its reply. If either read fails, the result
    // is VARN_FAILURE.
    if (appmgrRequest(appmgr::kCatCollaboration, code, request, length) &&
        TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, code, &value, sizeof value) ==
            static_cast<int>(sizeof value)) {
      count = value;
      if (count > 0 && TAPPC_tpacket_readTypedExtraData(appmgr::kCatCollaboration, code, buffer, capacity) < 0)
        count = VARN_FAILURE;
    }
  }
  // A zero or negative count is returned without reading or touching the buffer.
  if (count <= 0) return count;
  // The ids, NUL-separated, become one text joined by ",".
  buffer[capacity - 1] = 0;
  char* p = buffer;
  for (int i = 1; i < count; ++i) {
    p += std::strlen(p);
    // The join stops early at the buffer's end or at an empty id, so fewer commas than count-1 may
    // appear.
    if (p + 1 >= buffer + capacity || !p[1]) break;
    *p++ = ',';
  }
  return count;
}

}  // namespace

extern "C" {

int TCLB_SearchURIHandler(const char* uri, const char* action, char* buffer, int capacity) {
  return search(appmgr::kSearchURI, uri, sizeof(appmgr::SearchURIRequest::uri), action, buffer, capacity);
}

int TCLB_SearchMIMEHandler(const char* mime, const char* action, char* buffer, int capacity) {
  return search(appmgr::kSearchMIME, mime, sizeof(appmgr::SearchMIMERequest::mimeType), action, buffer, capacity);
}
}  // extern "C"
