// The content installer l00placer0: Install_Content runs the handset's CAB
// installer on a downloaded package, finds the key the installation made
// below HKLM "Software\Apps" and writes the store's bookkeeping values into
// it, and counts the new item on the home screen's key.
//
// The installer names its key after the package, not after the content, so
// the key is found by comparing the registry before and after: a key that
// appeared, or (for a package that replaced its own key under the same name)
// the key that lost the "AID" the store wrote last time. Every call
// enumerates afresh; nothing is kept between calls. Names travel in the
// platform's singly linked lists, whose first node is an empty head.
#include <cstdint>
#include <cstring>
#include <string>

#include "varn_container.h"
#include "varn_memory.h"
#include "varn_status.h"
#include "windows.h"

#define PLACER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char16_t kApps[] = u"Software\\Apps";
constexpr const char16_t kHomeDeck[] = u"Software\\Apps\\Morvane HomeDeck\\";
constexpr const char16_t kInstaller[] = u"\\Windows\\wceload.exe";
// The counter is read, increased and written back by whichever installation
// finishes; the named mutex keeps two of them from losing an increment.
constexpr const char16_t kCounterMutex[] = u"VARN_NEW_ITEM_COUNT";
constexpr int kDeviceName = 10;
constexpr DWORD kMaxKeyName = 256;
constexpr DWORD kMaxValueBytes = 1024;
constexpr UINT kForeground = 0x00010000;  // the message box comes to the front
constexpr int kHidden = 0;                 // the started program shows no window
constexpr ULONG kKeepProcess = 0x00000040; // the shell hands back the process handle
// "실행불가"
constexpr const char16_t kCannotRun[] = u"\xC2E4\xD589\xBD88\xAC00";

std::u16string wide(const char* text) {
  if (!text) return std::u16string();
  int chars = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (chars <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(chars), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], chars) <= 0) return std::u16string();
  out.resize(static_cast<size_t>(chars) - 1);
  return out;
}

// A new narrow copy (TMEM_) of a wide text; null when it cannot be converted.
char* narrow(const char16_t* text) {
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return nullptr;
  char* out = static_cast<char*>(TMEM_Calloc(static_cast<size_t>(bytes) + 1, 1));
  if (out && WideCharToMultiByte(CP_ACP, 0, text, -1, out, bytes, nullptr, nullptr) <= 0) {
    TMEM_Free(out);
    return nullptr;
  }
  return out;
}

std::u16string appKey(const char* name) { return std::u16string(kApps) + u"\\" + wide(name); }

int CountAppKeys(HKEY key) {
  DWORD count = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS)
    return -1;
  return static_cast<int>(count);
}

GSList* ListAppKeys(HKEY key) {
  GSList* list = TSList_alloc();
  int count = CountAppKeys(key);
  for (int i = 0; i < count; ++i) {
    char16_t name[kMaxKeyName + 1] = {};
    DWORD length = kMaxKeyName + 1;
    if (RegEnumKeyExW(key, static_cast<DWORD>(i), name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      continue;
    if (char* copy = narrow(name)) list = TSList_append(list, copy);
  }
  return list;
}

// Frees the names of a list (the head holds none) and the list.
void freeList(GSList* list, bool names) {
  if (names)
    for (GSList* node = list; node; node = node->next) TMEM_Free(node->data);
  TSList_free(list);
}

int length(GSList* list) { return TSList_length(list); }
const char* nth(GSList* list, int n) { return static_cast<const char*>(TSList_nth_data(list, static_cast<guint>(n))); }

bool holds(GSList* list, const char* name) {
  for (int i = 1; i < length(list); ++i)
    if (nth(list, i) && std::strcmp(nth(list, i), name) == 0) return true;
  return false;
}

// The first name of `after` that `before` does not hold; null when none.
const char* firstNew(GSList* after, GSList* before) {
  for (int i = 1; i < length(after); ++i)
    if (nth(after, i) && !holds(before, nth(after, i))) return nth(after, i);
  return nullptr;
}

int SetAppValue(const char* keyName, const char16_t* valueName, DWORD type, const char* text, DWORD number) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, appKey(keyName).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return -1;
  LONG rc;
  if (type == REG_SZ) {
    std::u16string value = wide(text);
    rc = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  } else {
    rc = RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : -1;
}

DWORD GetNewItemCount(HKEY home) {
  DWORD value = 0, type = 0, bytes = sizeof value;
  if (RegQueryValueExW(home, u"NEW_ITEM_COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || bytes != sizeof value)
    return 0;
  return value;
}

// Adds one to the home screen's counter of new items, when its key exists.
void countNewItem() {
  HANDLE lock = CreateMutexW(nullptr, FALSE, kCounterMutex);
  if (lock) WaitForSingleObject(lock, INFINITE);
  HKEY home = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHomeDeck, 0, KEY_ALL_ACCESS, &home) == ERROR_SUCCESS) {
    DWORD count = GetNewItemCount(home) + 1;
    RegSetValueExW(home, u"NEW_ITEM_COUNT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    RegCloseKey(home);
  }
  if (lock) {
    ReleaseMutex(lock);
    CloseHandle(lock);
  }
}

// A new narrow copy of the key's "AID", or null.
char* GetAppAid(const char* keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, appKey(keyName).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return nullptr;
  char16_t value[kMaxValueBytes / 2 + 1] = {};
  DWORD type = 0, bytes = kMaxValueBytes;
  char* aid = nullptr;
  if (RegQueryValueExW(key, u"AID", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
      type == REG_SZ)
    aid = narrow(value);
  RegCloseKey(key);
  return aid;
}

int CountDots(const char* text) {
  if (!text) return -1;
  int dots = 0;
  for (const char* c = text; *c && dots < 2; ++c)
    if (*c == '.') ++dots;
  return dots;
}

// A version with exactly one dot gets ".00": 1.2 becomes 1.2.00.
std::string normalised(const char* version) {
  std::string v = version ? version : "";
  if (CountDots(v.c_str()) == 1) v += ".00";
  return v;
}

// The names of the list whose key carries an "AID" (the names are the list's own).
GSList* ListKeysWithAid(GSList* list) {
  GSList* marked = TSList_alloc();
  for (int i = 1; i < length(list); ++i) {
    char* aid = nth(list, i) ? GetAppAid(nth(list, i)) : nullptr;
    if (aid) marked = TSList_append(marked, const_cast<char*>(nth(list, i)));
    TMEM_Free(aid);
  }
  return marked;
}

// The first name whose key's "AID" is the application id (the whole text:
// one id that begins another is another content).
const char* FindKeyByAid(GSList* list, const char* appId) {
  if (!appId) return nullptr;
  for (int i = 1; i < length(list); ++i) {
    char* aid = nth(list, i) ? GetAppAid(nth(list, i)) : nullptr;
    bool same = aid && std::strcmp(aid, appId) == 0;
    TMEM_Free(aid);
    if (same) return nth(list, i);
  }
  return nullptr;
}

GSList* listApps() {
  HKEY apps = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kApps, 0, KEY_ALL_ACCESS, &apps) != ERROR_SUCCESS) return TSList_alloc();
  GSList* list = ListAppKeys(apps);
  RegCloseKey(apps);
  return list;
}

// Waits for a started installer and lets its handle go.
void awaitInstaller(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
}

struct Content {
  const char* appId;
  std::string version;
  const char* title;
  const char* ddUrl;
  const char* playerVersion;
  bool platformApp;
  bool mrx;
};

void writeValues(const char* keyName, const Content& c, bool playerVersionNeedsDot) {
  SetAppValue(keyName, u"VERSION", REG_SZ, c.version.c_str(), 0);
  SetAppValue(keyName, u"AID", REG_SZ, c.appId, 0);
  SetAppValue(keyName, u"TITLE", REG_SZ, c.title, 0);
  SetAppValue(keyName, u"DDURL", REG_SZ, c.ddUrl, 0);
  SetAppValue(keyName, u"VARN", REG_DWORD, nullptr, c.platformApp ? 1 : 0);
  countNewItem();
  SetAppValue(keyName, u"NEW_ITEM", REG_DWORD, nullptr, 1);
  if (c.mrx && c.playerVersion) {
    std::string player = normalised(c.playerVersion);
    if (!playerVersionNeedsDot || CountDots(player.c_str()) > 0)
      SetAppValue(keyName, u"PLAYERVER", REG_SZ, player.c_str(), 0);
  }
}

// The model "F5" opens the package through the shell, which runs its own
// installer; the new key is the one the installation added.
int shellInstall(const char* cabPath, const Content& c) {
  GSList* before = listApps();
  std::u16string file = wide(cabPath);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = kKeepProcess;
  info.lpFile = file.c_str();
  info.lpParameters = u"";
  info.nShow = kHidden;
  if (!ShellExecuteExW(&info)) {
    freeList(before, true);
    MessageBoxW(nullptr, kCannotRun, u"", kForeground);
    return -1;
  }
  if (info.hProcess) awaitInstaller(info.hProcess);
  GSList* after = listApps();
  int rc = -1;
  const char* key = length(after) != length(before) ? firstNew(after, before) : nullptr;
  if (key) {
    writeValues(key, c, false);
    rc = 1;
  }
  freeList(before, true);
  freeList(after, true);
  return rc;
}

// Which key the installation made or replaced, from the names before and after.
const char* findInstalledKey(GSList* before, GSList* after, const char* earlier, GSList* marked, const char* appId,
                             GSList** markedAfter) {
  bool grew = length(after) > length(before);
  if (earlier) {
    if (grew) return firstNew(after, before);
    // The earlier key still carries the content's id: the package did not replace it.
    return FindKeyByAid(after, appId) ? nullptr : earlier;
  }
  if (grew) return firstNew(after, before);
  *markedAfter = ListKeysWithAid(after);
  if (length(marked) <= 1 || length(marked) == length(*markedAfter)) return nullptr;
  return firstNew(marked, *markedAfter);
}

int installerInstall(const char* cabPath, const Content& c, bool silent) {
  // The path is always one quoted word: a folder name with a blank must not split it.
  std::u16string command = silent ? u"/noui /nodelete " : u" /nodelete ";
  command += u"\"" + wide(cabPath) + u"\"";
  GSList* before = listApps();
  const char* earlier = FindKeyByAid(before, c.appId);
  GSList* marked = ListKeysWithAid(before);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(kInstaller, command.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
    freeList(marked, false);
    freeList(before, true);
    return -1;
  }
  if (pi.hThread) CloseHandle(pi.hThread);
  awaitInstaller(pi.hProcess);
  GSList* after = listApps();
  GSList* markedAfter = nullptr;
  const char* key = findInstalledKey(before, after, earlier, marked, c.appId, &markedAfter);
  int rc = -1;
  if (key) {
    writeValues(key, c, true);
    rc = 1;
  }
  freeList(markedAfter, false);
  freeList(marked, false);
  freeList(after, true);
  freeList(before, true);
  return rc;
}

void deviceName(const char* key, char* out) {
  std::memset(out, 0, kDeviceName);
  // One byte short of the buffer: the name stays terminated whatever its length.
  TSS_GetSystemStatus("DEV_SYSTEM", key, out, kDeviceName - 1);
}

}  // namespace

PLACER_EXPORT int Install_Content(char* cabPath, char* appId, char* version, char* title, char* ddUrl,
                                  char* playerVersion, int platformApp, int silent) {
  if (!cabPath || !*cabPath) return -1;
  char provider[kDeviceName], model[kDeviceName];
  deviceName("PROVIDER", provider);
  deviceName("MODEL", model);
  Content c{appId ? appId : "",
            normalised(version),
            title ? title : "",
            ddUrl ? ddUrl : "",
            playerVersion,
            (platformApp & 0xFF) == 1,
            std::strstr(provider, "MRX") != nullptr};
  if (std::strcmp(model, "F5") == 0 && (silent & 0xFF) == 0) return shellInstall(cabPath, c);
  return installerInstall(cabPath, c, (silent & 0xFF) != 0);
}
