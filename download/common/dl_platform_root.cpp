// The platform root as the platform's installer records it, and the store
// client's server-mode file below the platform home.
#include "dl_platform_root.h"

#include <cstdio>
#include <cstring>

#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "windows.h"

namespace {

// The store client's application id, the name of its folder.
constexpr const char* kStoreAppId = "m100s00301";

}  // namespace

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

int porting_StoreStagingSwitch(char* path, int size) {
  if (!path || size < 1) return 0;
  path[0] = 0;
  char home[256] = {};
  if (TKNL_GetVarnHome(home, sizeof home) != 1) return 0;
  int n = std::snprintf(path, static_cast<size_t>(size), "%s/app/%s/info/ServerMode.dat", home, kStoreAppId);
  if (n <= 0 || n >= size) {
    path[0] = 0;
    return 0;
  }
  TfsFileHandle* f = TFS_Fopen(path, "r");
  if (!f) return 0;
  // The store writes the text zero-padded to 32 bytes and reads up to 127.
  char text[128] = {};
  TFS_Fread(text, 1, sizeof text - 1, f);
  TFS_Fclose(f);
  return std::strcmp(text, "SERVER_MODE_DEVELOP") == 0 || std::strcmp(text, "SERVER_MODE_STAGING") == 0 ? 1 : 0;
}

}  // extern "C"
