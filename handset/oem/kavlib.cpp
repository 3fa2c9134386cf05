// "Kavlib.dll": the operator's profile text and, while roaming, the four
// bytes of the roaming network (profile "oem.irm", "RM01" when unset).
#include <cstring>

#include "handset.h"
#include "oem_profile.h"
#include "profile_text.h"

extern "C" {

int KavDOMESTICGetPROFILEURI(char* buffer, int size) {
  return hsoem::give(hsoem::textOf("oem.profileuri", "SS"), buffer, size);
}

int KavRSIMGetIRM(char* buffer, int size) {
  if (!buffer || size < 4) return -1;
  char irm[64];
  if (HsProfileGet("oem.irm", irm, sizeof irm) < 4) std::memcpy(irm, "RM01", 5);
  std::memcpy(buffer, irm, 4);
  return 4;
}

}  // extern "C"
