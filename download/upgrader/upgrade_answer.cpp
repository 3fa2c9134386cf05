// The upgrade server's answer read field by field at its fixed offsets, never
// past the body's length, and the decision whether its version is offered.
// A body too short to carry the first item counts as one without version.
#include <cstring>

#include "dl_trace.h"
#include "dl_version.h"
#include "selfrenew.h"
#include "upgrade_record.h"
#include "varn_memory.h"

UpgradeAnswer g_tUpgradeAnswer;

namespace {

uint16_t number(const char* body, int at) {
  uint16_t raw;
  std::memcpy(&raw, body + at, sizeof raw);
  return Util_Swap16(raw);
}

// A text field up to its first NUL, into out (size + 1 bytes).
void text(const char* body, int at, int size, char* out) {
  std::memcpy(out, body + at, static_cast<size_t>(size));
  out[size] = '\0';
}

}  // namespace

extern "C" {

uint16_t Util_Swap16(uint16_t value) { return static_cast<uint16_t>(value << 8 | value >> 8); }

int compareVersion(const char* productId, const char* version) {
  char* installed = GetVersion();
  if (!installed) return 1;
  DL_Trace("compareVersion()_[ProductID:%s, Installed:%s, Offered:%s] \n", productId ? productId : "", installed,
           version ? version : "");
  int newer = Util_CheckContentsVersion(installed, version);
  TMEM_Free(installed);
  if (newer > 0) {
    DL_Trace("=== compareVersion T_E_SUCCESS ===\n");
    return 1;
  }
  DL_Trace("=== compareVersion T_E_ERROR ===\n");
  return -1;
}

int porting_ResponseData(UpgradeAnswer* answer, const char* body, int length) {
  if (!answer) return 0;
  std::memset(answer, 0, sizeof *answer);
  if (!body || length < UPG_ANS_HEADER) return 0;
  answer->command = number(body, UPG_ANS_COMMAND);
  answer->result = number(body, UPG_ANS_RESULT);
  if (length < UPG_ANS_SIZE) {
    DL_Trace("porting_ResponseData()_[short answer:%d] \n", length);
    return 0;
  }
  answer->complete = 1;
  text(body, UPG_ANS_PRODUCT, UPG_ANS_PRODUCT_SIZE, answer->product);
  text(body, UPG_ANS_VERSION, UPG_ANS_VERSION_SIZE, answer->version);
  DL_Trace("porting_ResponseData()_[ProductID:%s, Version:%s] \n", answer->product, answer->version);
  if (answer->version[0] == '\0') return 0;
  return compareVersion(answer->product, answer->version);
}

}  // extern "C"
