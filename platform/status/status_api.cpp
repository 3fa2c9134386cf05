// Exported system status, settings and device information.
#include "devinfo_sysinfo.h"
#include "devinfo_system.h"
#include "status_keys.h"
#include "varn_status.h"

extern "C" {

int TSS_GetSystemStatus(const char* category, const char* key, void* value, int size) {
  // Null arguments are refused here, so the table code below can read category and key without
  // null checks.
  if (!category || !key || !value) return VARN_ERR_INVALID;
  return varn::getSystemStatus(category, key, value, size);
}

int TSS_SetSystemStatus(const char* category, const char* key, const void* value, int size) {
  if (!category || !key || !value) return VARN_ERR_INVALID;
  return varn::setSystemStatus(category, key, value, size);
}

int TSS_GetSystemInfo(char* buffer, int size) {
  if (!buffer) return VARN_ERR_INVALID;
  return varn::systemInfoFile(buffer, size);
}

int TSS_GetPackageVersion(char* buffer, int size) {
  // The summary always writes its zero at buffer[size - 1] or earlier, so it needs at least one
  // byte.
  if (!buffer || size < 1) return VARN_ERR_INVALID;
  varn::packageVersionSummary(buffer, size);
  return VARN_SUCCESS;
}

}  // extern "C"
