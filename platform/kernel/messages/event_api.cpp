// Exported message loop of the kernel.
#include "message_callbacks.h"
#include "message_loop.h"
#include "varn_kernel.h"

extern "C" {

int TKNL_GetMessage(TKNL_Msg* event) {
  if (!event) return VARN_FAILURE;
  return varn::getMessage(event);
}

int TKNL_PeekMessage(TKNL_Msg* event, int remove) {
  if (!event) return 0;
  // Only exactly 1 removes the message; any other value, 2 included, leaves it queued. A null
  // record reports no message rather than failure.
  return varn::peekMessage(event, remove == 1);
}

int TKNL_ProcessDefaultMessage(TKNL_Msg* event) {
  if (!event) return VARN_FAILURE;
  return varn::processDefaultMessage(event);
}

int TKNL_RegisterMessageCallback(TKNL_MessageCallback callback, int code, intptr_t user) {
  // A null callback removes instead, and `user` is then ignored.
  if (!callback) return varn::removeMessageCallback(code);
  return varn::addMessageCallback(callback, code, user);
}

}  // extern "C"
