// Callbacks registered for event codes: a list in registration order, used by
// the main thread only.
#include "message_callbacks.h"

#include "varn_container.h"
#include "varn_memory.h"
#include "varn_types.h"

namespace varn {

namespace {

// One registration. A code may be registered several times, and only the earliest of those records
// is run.
struct CallbackRecord {
  int32_t code;
  TKNL_MessageCallback callback;
  intptr_t user;
};

GSList* g_callbacks = nullptr;

}  // namespace

// The callback is not checked, so a null one is stored; runMessageCallback skips it.
int addMessageCallback(TKNL_MessageCallback callback, int code, intptr_t user) {
  if (code < 1) return VARN_ERR_INVALID;
  auto* record = static_cast<CallbackRecord*>(TMEM_Malloc(sizeof(CallbackRecord)));
  if (!record) return VARN_ERR_NO_MEMORY;
  *record = CallbackRecord{code, callback, user};
  g_callbacks = TSList_append(g_callbacks, record);
  return VARN_SUCCESS;
}

int removeMessageCallback(int code) {
  for (GSList* l = g_callbacks; l; l = l->next) {
    auto* record = static_cast<CallbackRecord*>(l->data);
    // Matches by shared bits, not equality: removing code 3 takes the first record whose code has
    // bit 0 or bit 1 set, such as 1, 2 or 3.
    if ((record->code & code) == 0) continue;
    // Returns right after deleting, so the freed link is never stepped through.
    g_callbacks = TSList_delete_link(g_callbacks, l);
    TMEM_Free(record);
    return VARN_SUCCESS;
  }
  return VARN_ERR_NOT_FOUND;
}

bool runMessageCallback(TKNL_Msg* event) {
  for (GSList* l = g_callbacks; l; l = l->next) {
    auto* record = static_cast<CallbackRecord*>(l->data);
    if (static_cast<uint32_t>(record->code) != event->code || !record->callback) continue;
    record->callback(event, record->user);
    return true;
  }
  return false;
}

void clearMessageCallbacks() {
  // Frees the records first, then the list cells that held them.
  for (GSList* l = g_callbacks; l; l = l->next) TMEM_Free(l->data);
  TSList_free(g_callbacks);
  g_callbacks = nullptr;
}

}  // namespace varn
