// The password check. Failures in a row are counted in the registry; from the
// fifth on, each one makes the next check wait longer, and a check during the
// wait is refused unseen, so the check cannot be asked without end.
#include "status_password.h"

#include <ctime>

#include "regext.h"
#include "text_convert.h"
#include "usersettings.h"
#include "varn_types.h"

namespace varn {

namespace {

const WCHAR kKey[] = u"Software\\Morvane\\VARN";
const WCHAR kFailures[] = u"PasswordFailures";
const WCHAR kRetryAt[] = u"PasswordRetryAt";
constexpr uint32_t kFirstWait = 30;
constexpr uint32_t kMaxDoublings = 5;

uint32_t readValue(const WCHAR* name) {
  DWORD v = 0;
  return RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKey, name, &v) == S_OK ? v : 0;
}

void writeValue(const WCHAR* name, uint32_t v) { RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, name, v); }

uint32_t now() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace

uint32_t passwordWaitSeconds(uint32_t failures) {
  if (failures < kFreePasswordAttempts) return 0;
  uint32_t doublings = failures - kFreePasswordAttempts;
  return kFirstWait << (doublings < kMaxDoublings ? doublings : kMaxDoublings);
}

int confirmPassword(const char* text) {
  uint32_t failures = readValue(kFailures);
  if (failures >= kFreePasswordAttempts && now() < readValue(kRetryAt)) return VARN_FAILURE;
  WideText wide = wideFromNarrow(text);
  if (wide && CheckPassword(wide.get())) {
    if (failures) writeValue(kFailures, 0);
    return VARN_SUCCESS;
  }
  ++failures;
  writeValue(kFailures, failures);
  if (failures >= kFreePasswordAttempts) writeValue(kRetryAt, now() + passwordWaitSeconds(failures));
  return VARN_FAILURE;
}

}  // namespace varn
