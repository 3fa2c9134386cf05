// Exported telephony and short messages.
#include "phone_calls.h"
#include "varn_phone.h"

extern "C" {

int TTAPI_GetPhoneState(void) { return varn::phoneState(); }

int TTAPI_CallPlace(const char* number, int kind) {
  // Any kind other than voice is refused before the number is checked, so a null number with
  // another kind gets not-supported.
  if (kind != TTAPI_CALL_VOICE) return VARN_ERR_NOT_SUPPORTED;
  if (!number) return VARN_FAILURE;
  return varn::placeVoiceCall(number);
}

// The four unnamed arguments are ignored.
int TSMS_Send(intptr_t, intptr_t, const char* number, const char* text, intptr_t, intptr_t) {
  return varn::sendShortMessage(number, text);
}

}  // extern "C"
