// The downloader's port hooks used by the start and the end and its small
// device services: the network kind, the staging servers, time and tick
// count, and the hooks this handset has nothing to do for.
#include <cstring>
#include <initializer_list>

#include "dl_instance.h"
#include "dl_platform_root.h"
#include "dl_screen.h"
#include "dl_trace.h"
#include "varn_fs.h"
#include "varn_kernel.h"
#include "varn_status.h"
#include "windows.h"

namespace {

// Reads a string value under HKEY_LOCAL_MACHINE into out as ASCII, writing each non-ASCII unit as
// '?' and cutting the text to size-1 bytes. It returns false, with keyFound left false, when the
// key is missing or the value is not REG_SZ.
bool readText(const char16_t* path, const char16_t* name, char* out, size_t size, bool* keyFound) {
  HKEY key = nullptr;
  *keyFound = false;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS) return false;
  char16_t value[64] = {};
  // One unit is held back from the byte count, so the zeroed last unit always stays a terminator
  // after the value.
  DWORD type = 0, bytes = sizeof value - sizeof(char16_t);
  bool ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
            type == REG_SZ;
  RegCloseKey(key);
  if (!ok) return false;
  *keyFound = true;
  size_t n = 0;
  for (const char16_t* c = value; *c && n + 1 < size; ++c) out[n++] = *c < 0x80 ? static_cast<char>(*c) : '?';
  out[n] = 0;
  return true;
}

}  // namespace

extern "C" {

int porting_IsWiFiConnected(void) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0, 0, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0, type = 0, bytes = sizeof value;
  bool ok = RegQueryValueExW(key, u"WiFi", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) == ERROR_SUCCESS &&
            type == REG_DWORD;
  RegCloseKey(key);
  // Only bit 0x10 of the WiFi value counts: 0x13 gives 1 and 0x03 gives 0. A missing key or a
  // non-DWORD value gives 0.
  return ok && (value & 0x10) ? 1 : 0;
}

int porting_CheckStagingServer(void) {
  char server[64] = {};
  bool found = false;
  // When the registry value exists it decides alone, and only exactly "ST" means staging; "PR"
  // gives 0 without looking at any file.
  if (readText(u"Software\\Morvane\\Package", u"SERVER", server, sizeof server, &found)) {
    DL_Trace("1.porting_CheckStagingServer Reg key value = %s\n", server);
    return std::strcmp(server, "ST") == 0 ? 1 : 0;
  }
  // The store's switch moves the downloader with it; the downloader's own marker files come next.
  char storeFile[300];
  if (porting_StoreStagingSwitch(storeFile, sizeof storeFile) == 1) {
    DL_Trace("2.porting_CheckStagingServer File name = %s\n", storeFile);
    return 1;
  }
  // Either marker file only needs to exist; its content is not read.
  for (const char* name : {"ServerMode.dat", "Server.dat"}) {
    if (TfsFileHandle* f = TFS_Fopen(name, "r")) {
      TFS_Fclose(f);
      DL_Trace("2.porting_CheckStagingServer File name = %s\n", name);
      return 1;
    }
  }
  return 0;
}

void porting_GetLocalTime(void*, int32_t* out) {
  if (!out) return;
  SYSTEMTIME t{};
  GetLocalTime(&t);
  // Nine fields in tm-like order, except that the year is the full year; the month runs from 0, so
  // March gives 2, and the last two fields are 0. out needs room for nine int32 values.
  int32_t fields[9] = {t.wSecond, t.wMinute, t.wHour, t.wDay, t.wMonth - 1, t.wYear, t.wDayOfWeek, 0, 0};
  std::memcpy(out, fields, sizeof fields);
}

// Widens the 32-bit tick count, which still wraps where the DWORD does.
uint64_t porting_GetTickCount(void) { return static_cast<uint64_t>(GetTickCount()); }

// These hooks have nothing to do on this handset; each reports success.
int porting_Foreground(void) { return 1; }
int porting_Background(void) { return 1; }
int porting_RunEFSManager(void) { return 1; }
int porting_EndEFSManager(void) { return 1; }
int porting_InstallContents(void) { return 1; }
int porting_CheckHeap(void) { return 1; }
int porting_AfterInstDD(void) { return 1; }
int porting_GetProperty(void) { return 1; }

}  // extern "C"
