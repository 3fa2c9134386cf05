// The platform root as the platform's installer records it.
#include "dl_platform_root.h"

#include <cstring>

#include "varn_memory.h"
#include "windows.h"

extern "C" {

char* porting_GetPlatformRoot(void) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return nullptr;
  char16_t value[128] = {};
  DWORD type = 0, bytes = sizeof value - sizeof(char16_t);
  LONG rc = RegQueryValueExW(key, u"PATH", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return nullptr;
  char narrow[512] = {};
  int n = WideCharToMultiByte(0, 0, value, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
  if (n <= 0) return nullptr;
  size_t length = std::strlen(narrow);
  char* copy = static_cast<char*>(TMEM_Calloc(length + 1, 1));
  if (copy) std::memcpy(copy, narrow, length);
  return copy;
}

}  // extern "C"
