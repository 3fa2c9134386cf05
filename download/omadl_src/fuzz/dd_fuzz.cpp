// libFuzzer target: arbitrary bytes as a download descriptor through
// DDParsing (the parse library linked in) and DD_Validate_Check, twice into
// the same record, as a resumed descriptor request would; the records never
// pass the descriptor's bounds.
#include <cstdint>
#include <cstring>
#include <string>

#include "dl_ddparse.h"
#include "fuzz_platform.h"
#include "varn_window.h"

extern "C" int TWIN_PostMessage(TWIN_Handle, uint32_t, int32_t, int32_t) { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  OMAdl_Descriptor d{};
  for (int pass = 0; pass < 2; ++pass) {
    DDParsing(1, text.c_str(), static_cast<int>(text.size()), &d);
    // Whatever the input, the records stay within the descriptor's bounds.
    int objects = 0;
    for (DLNode* p = DLlist_Head(d.products); p; p = p->next)
      objects += DLlist_Count(static_cast<OMAdl_Product*>(p->data)->mediaObjects);
    if (DLlist_Count(d.products) > kDDMaxProducts || objects > kDDMaxMediaObjects) __builtin_trap();
    if (DD_Validate_Check(&d) == 1) {
      // A valid record's texts are terminated and its objectIDs name files.
      for (DLNode* p = DLlist_Head(d.products); p; p = p->next)
        for (DLNode* m = DLlist_Head(static_cast<OMAdl_Product*>(p->data)->mediaObjects); m; m = m->next) {
          const OMAdl_MediaObject* mo = static_cast<const OMAdl_MediaObject*>(m->data);
          if (std::strlen(mo->server) >= sizeof mo->server || !DD_SafeObjectID(mo->objectID)) __builtin_trap();
        }
    }
  }
  DD_FreeProducts(&d);
  return 0;
}
