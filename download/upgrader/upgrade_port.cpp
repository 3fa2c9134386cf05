// The upgrader's port layer: the store package's registry values and the
// edition they stand for, the handset fields of the check request, the
// network and server choice, the signals to the store client and the
// downloader's start. The servers, their ports and the store's session value
// are settings (see the tables below); tests point them at loopback servers.
//
// The store client is signalled only through a "Kivo store" window that its
// own program owns: a window of that title from any other program could
// otherwise learn of the upgrade and hold the real store open or shut.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "dl_platform_root.h"
#include "dl_trace.h"
#include "regext.h"
#include "selfrenew.h"
#include "upgrade_record.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "varn_status.h"
#include "qvlstd_settings.h"
#include "windows.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\AutoPort";
const char16_t kPackage[] = u"Software\\Morvane\\Package";
const char16_t kSettings[] = u"Software\\Morvane\\Upgrader";
const char16_t kStoreTitle[] = u"Kivo store";
constexpr const char* kStoreId = "m100s00301";

struct Edition {
  const char* aid;
  int type;
  const char* trace;
};
const Edition kEditions[] = {
    {"QA00051802", 0, "=== WM Embed Full(0) ===\n"},
    {"QA00051801", 1, "=== WM Embed Lite(1) ===\n"},
    {"QA00051804", 0, "===  WM Downloadable Full(0) ===\n"},
    {"QA00051803", 1, "===  WM Downloadable Lite(1) ===\n"},
};

// A port setting and its default.
struct PortSetting {
  const char16_t* name;
  int fallback;
};
// [staging]: the host setting and its default, then the plain and the secure port.
struct Server {
  const char16_t* hostValue;
  const char* host;
  PortSetting ports[2];
};
const Server kServers[2] = {
    {u"UpgradeHost", "upgrade.kivo.mrx", {{u"UpgradePort", 8301}, {u"UpgradeSecurePort", 443}}},
    {u"StagingUpgradeHost", "stupgrade.kivo.mrx", {{u"StagingUpgradePort", 8201}, {u"StagingUpgradeSecurePort", 446}}},
};

// A registry text as a new text in the handset's code page (TMEM_), or null
// when the key or the value is missing. The value is read into 256 bytes, the
// size the store writes its VERSION in (the text padded with zeros); one more
// character always ends it.
char* readValue(const char16_t* path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
  char16_t value[129] = {};
  DWORD type = 0, bytes = sizeof value - sizeof(char16_t);
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return nullptr;
  char narrow[260] = {};
  if (WideCharToMultiByte(0, 0, value, -1, narrow, sizeof narrow - 1, nullptr, nullptr) <= 0) return nullptr;
  size_t length = std::strlen(narrow);
  char* copy = static_cast<char*>(TMEM_Calloc(length + 1, 1));
  if (copy) std::memcpy(copy, narrow, length);
  return copy;
}

std::string setting(const char16_t* path, const char16_t* name) {
  char* value = readValue(path, name);
  std::string text = value ? value : "";
  TMEM_Free(value);
  return text;
}

bool isHost(const std::string& host) {
  return !host.empty() &&
         host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") == std::string::npos;
}

int portOf(const std::string& text, int fallback) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  int port = std::atoi(text.c_str());
  return port >= 1 && port <= 65535 ? port : fallback;
}

bool sameIgnoringCase(const char16_t* a, const char16_t* b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

// Whether the window belongs to a process running the store client's program.
bool ownedByStore(HWND window) {
  char16_t expected[MAX_PATH] = {};
  if (UpgradeStoreProgram(expected, MAX_PATH) < 0) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = pid ? OpenProcess(0, FALSE, pid) : nullptr;
  if (!process) return false;
  char16_t program[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(reinterpret_cast<HMODULE>(process), program, MAX_PATH);
  CloseHandle(process);
  return n > 0 && sameIgnoringCase(program, expected);
}

// The store client's window: its platform windows carry the program's name
// as their class; any class is asked as well.
HWND storeWindow() {
  char16_t storeClass[16] = {};
  for (size_t i = 0; kStoreId[i]; ++i) storeClass[i] = static_cast<char16_t>(kStoreId[i]);
  for (const char16_t* cls : {static_cast<const char16_t*>(storeClass), static_cast<const char16_t*>(nullptr)}) {
    HWND window = FindWindowW(cls, kStoreTitle);
    if (window && ownedByStore(window)) return window;
    if (window) DL_Trace("Kivo store Window of another program ignored\n");
  }
  return nullptr;
}

int signalStore(int parameter) {
  HWND window = storeWindow();
  if (!window) {
    DL_Trace("Found not Kivo store Window\n");
    return 0;
  }
  int rc = TWIN_PostMessage(static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(window)), UPG_STORE_SIGNAL,
                            parameter, 0);
  DL_Trace("signal to Kivo store [0x%X] rc=%d\n", parameter, rc);
  return rc;
}

}  // namespace

extern "C" {

char* GetAID(void) {
  char* aid = readValue(kPackage, u"AID");
  DL_Trace("GetAID key value = %s\n", aid ? aid : "(null)");
  return aid;
}

char* GetVersion(void) {
  char* version = readValue(kPackage, u"VERSION");
  DL_Trace("GetVersion key value = %s\n", version ? version : "(null)");
  return version;
}

int porting_GetEditionType(void) {
  char* aid = GetAID();
  for (const Edition& e : kEditions) {
    if (aid && std::strcmp(aid, e.aid) == 0) {
      DL_Trace("%s", e.trace);
      TMEM_Free(aid);
      return e.type;
    }
  }
  DL_ErrTrace(kSource, __LINE__, "=== Invalid AID(%s) ===\n", aid ? aid : "(null)");
  TMEM_Free(aid);
  return -1;
}

void porting_SetRequestData(char* request) {
  if (!request) return;
  int edition = porting_GetEditionType();
  if (edition < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():PID error = %d", edition);
    return;
  }
  char vendor[17] = {}, model[17] = {};
  int rc = TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", vendor, 16);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "porting_SetRequestData():TSS_GetSystemStatus(DEV_SYSTEM_VENDOR)_[nRtn:%d] \n", rc);
    return;
  }
  rc = TSS_GetSystemStatus("DEV_SYSTEM", "MODEL", model, 16);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "porting_SetRequestData():TSS_GetSystemStatus(DEV_SYSTEM_MODEL)_[nRtn:%d] \n", rc);
    model[0] = '\0';
  }
  char full[64] = {};
  std::snprintf(full, sizeof full, "%s%s", vendor, model);
  DL_Trace("pszFullModelCode(%s)\n", full);
  std::memcpy(request + UPG_REQ_MODEL, full, UPG_REQ_MODEL_SIZE);
  request[UPG_REQ_EDITION] = edition == 1 ? '1' : '0';
}

int porting_IsWiFiConnected(void) {
  DWORD value = 0;
  HRESULT rc = RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"WiFi", &value);
  DL_Trace("wi-fi status [%d][%d] \r\n", static_cast<int>(rc), static_cast<int>(value));
  return rc == S_OK && (value & 0x10) ? 1 : 0;
}

int porting_CheckStagingServer(void) {
  char* server = readValue(kPackage, u"SERVER");
  if (server) {
    int staging = std::strcmp(server, "ST") == 0 ? 1 : 0;
    DL_Trace("porting_CheckStagingServer Reg key value = %s\n", server);
    TMEM_Free(server);
    return staging;
  }
  // The store's switch moves the upgrader with it; its own marker comes next.
  char storeFile[300];
  if (porting_StoreStagingSwitch(storeFile, sizeof storeFile) == 1) {
    DL_Trace("porting_CheckStagingServer File name = %s\n", storeFile);
    return 1;
  }
  // Unlike the downloader, "Server.dat" is not a switch here.
  if (TfsFileHandle* f = TFS_Fopen("ServerMode.dat", "r")) {
    TFS_Fclose(f);
    DL_Trace("porting_CheckStagingServer File name = ServerMode.dat\n");
    return 1;
  }
  return 0;
}

int StoreWindowPresent(void) { return storeWindow() ? 1 : 0; }

int KillParentProcess(void*) { return signalStore(UPG_STORE_CLOSE); }
int ContinueParentProcess(void*) { return signalStore(UPG_STORE_GO_ON); }

void porting_CallDL(const char* productId) {
  if (!productId) return;
  size_t length = std::strlen(productId);
  if (length > 999) {
    DL_ErrTrace(kSource, __LINE__, "porting_CallDL()_[ProductID length:%d] \n", static_cast<int>(length));
    return;
  }
  char count[4] = {};
  std::snprintf(count, sizeof count, "%d", static_cast<int>(length));
  const char* words[4] = {"DL_UPGRADE", productId, count, porting_IsWiFiConnected() == 1 ? "Wi-Fi" : "3G"};
  char* copies[4] = {};
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    size_t n = std::strlen(words[i]);
    copies[i] = static_cast<char*>(TMEM_Calloc(n + 1, 1));
    if (!copies[i]) ok = false;
    else std::memcpy(copies[i], words[i], n);
  }
  if (ok) {
    int rc = TKNL_CreateProcess("l0000zeldl", "DEFAULT_ACTION", 4, const_cast<const char**>(copies), 0);
    if (rc < 0) DL_ErrTrace(kSource, __LINE__, "=== TKNL_CreateProcess Error: %d\n", rc);
  }
  for (char* copy : copies) TMEM_Free(copy);
}

int UpgradeServer(int secure, int staging, char* out, int size) {
  const Server& s = kServers[staging ? 1 : 0];
  std::string host = setting(kSettings, s.hostValue);
  if (!isHost(host)) host = s.host;
  const PortSetting& p = s.ports[secure ? 1 : 0];
  int port = portOf(setting(kSettings, p.name), p.fallback);
  int n = std::snprintf(out, static_cast<size_t>(size), "%s:%d", host.c_str(), port);
  return n > 0 && n < size ? 1 : -1;
}

void UpgradeSessionValue(char* out, int size) { QVLStd_getSessionValue(out, size); }

int UpgradeStoreProgram(char16_t* out, int chars) {
  char home[260] = {};
  if (TKNL_GetVarnHome(home, sizeof home) != 1) return -1;
  char path[MAX_PATH] = {};
  int n = std::snprintf(path, sizeof path, "%s/app/%s/%s.exe", home, kStoreId, kStoreId);
  if (n <= 0 || n >= chars) return -1;
  for (int i = 0; i <= n; ++i) out[i] = path[i] == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(path[i]));
  return 1;
}

}  // extern "C"
