// Exported platform window functions.
#include "message_loop.h"
#include "varn_window.h"
#include "window_bind.h"

extern "C" {

// A null message yields 0 before the loop sees it; otherwise the loop's result is returned
// unchanged.
int TWIN_DispatchMessage(TKNL_Msg* event) {
  if (!event) return 0;
  return varn::dispatchMessage(event);
}

int TWIN_TranslateMessage(TKNL_Msg* event) {
  if (!event) return 0;
  return varn::translateMessage(event);
}

// Arguments pass through unchecked.
int TWIN_PostMessage(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2) {
  return varn::postEvent(window, code, param1, param2);
}

}  // extern "C"
