// "htcWIPIRIL.dll" and "lws_mp_ril.dll": the handset's user-agent text.
#include "oem_profile.h"
#include "profile_text.h"

extern "C" int OEM_GetUAString(char* buffer, int size) {
  return hsoem::give(hsoem::textOf("oem.useragent", "LG"), buffer, size);
}
