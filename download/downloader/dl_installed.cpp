// Installed packages and their programs. The handset's installer keeps one
// key per package below HKLM "Software\Apps" ("InstallDir"; the content
// installer adds "AID" and "VERSION") and puts shortcut files into the Start
// menu; a program is found by walking those shortcuts for a target inside
// the package's folder. Everything here runs on the main thread.
#include "dl_installed.h"

#include <cctype>
#include <cstring>
#include <string>

#include "dl_install_data.h"
#include "dl_trace.h"
#include "dl_version.h"
#include "varn_container.h"
#include "varn_memory.h"

// "\Windows\시작 메뉴\프로그램"
const char16_t g_szStartMenuFolder[] = u"\\Windows\\\xC2DC\xC791 \xBA54\xB274\\\xD504\xB85C\xADF8\xB7A8";

namespace {

// Finds installed packages through their keys below HKLM "Software\Apps", matching a descriptor's
// application id against each package's "AID" value and reading its "InstallDir". The program is
// then found by walking the Start menu's shortcuts for a target inside that folder; the last match
// goes into InstallData.szProgramPath, which porting_RunInstalledProgram starts, and
// porting_LaunchInstalled runs the search and the start in that order. porting_AddHomeIcon uses
// the same walk to hand targets to a home library's AddIcon. porting_ReturnToBrowser gives an
// address to the portal browser, through named shared memory and a message when its window runs,
// else on a new browser's command line.
constexpr const char* kSource = "..\\..\\source\\DLPort";
// packageValue refuses longer paths, so a package name may have at most 113 characters after the
// 14 of "Software\Apps\".
constexpr size_t kKeyPath = 128;         // "Software\Apps\" + the package name, with its terminator
constexpr DWORD kValueBytes = 256;       // at most 127 characters
// A larger file is refused with -1 before any memory is allocated for it.
constexpr size_t kMaxShortcut = 1 << 16; // a shortcut is a line of text
// Depth 0 is the folder given, so subfolders are searched at most 16 levels below it.
constexpr int kMaxDepth = 16;
// The mapping is created one byte larger than this, so the longest accepted address still has a
// terminating zero after it.
constexpr size_t kMaxAddress = 2047;     // the shared memory "4627" holds 2048 bytes
constexpr UINT kBrowserMessage = 0x400;
constexpr UINT kBrowserWaitMs = 3000;
constexpr UINT kSendNormal = 0;

// TMEM_Calloc zero-fills, so the terminator comes from the allocation; null without memory.
char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(TMEM_Calloc(text.size() + 1, 1));
  if (copy) std::memcpy(copy, text.data(), text.size());
  return copy;
}

// A REG_SZ of an open key, at most 127 characters, as a new narrow text.
char* readValue(HKEY key, const char16_t* name) {
  // The buffer has 129 characters but only 256 bytes (128 characters) are offered to the query, so
  // the last one stays zero even when the stored string has no terminator.
  char16_t value[kValueBytes / 2 + 1] = {};
  DWORD type = 0, bytes = kValueBytes;
  // A value of another type or longer than the buffer gives null; a REG_EXPAND_SZ is returned
  // unexpanded.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return nullptr;
  return porting_WideToMultiByte(value);
}

char* packageValue(const char* package, const char16_t* name) {
  if (!package) return nullptr;
  std::string path = std::string("Software\\Apps\\") + package;
  // Example: a 114-character package name makes a 128-character path, which needs 129 bytes and is
  // refused.
  if (path.size() + 1 > kKeyPath) return nullptr;
  char16_t* wide = porting_MultiByteToWide(path.c_str());
  if (!wide) return nullptr;
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide, 0, KEY_ALL_ACCESS, &key);
  TMEM_Free(wide);
  if (rc != ERROR_SUCCESS) return nullptr;
  char* value = readValue(key, name);
  RegCloseKey(key);
  return value;
}

// The first package (enumeration order) whose "AID" is appId; a new text or null.
char* packageOf(const char* appId) {
  if (!appId) return nullptr;
  HKEY apps = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps", 0, KEY_ALL_ACCESS, &apps) != ERROR_SUCCESS) return nullptr;
  GSList* keys = porting_EnumAppKeys(apps);
  RegCloseKey(apps);
  char* found = nullptr;
  // Index 0 is the placeholder node porting_EnumAppKeys puts first, so the names start at 1; a
  // match (case-sensitive strcmp) ends the loop.
  int length = TSList_length(keys);
  for (int i = 1; i < length && !found; ++i) {
    const char* package = static_cast<const char*>(TSList_nth_data(keys, static_cast<guint>(i)));
    char* aid = porting_GetAppAID(package);
    if (aid && std::strcmp(aid, appId) == 0) found = copyText(package);
    TMEM_Free(aid);
  }
  DL_FreeAppKeys(keys);
  return found;
}

// Whether target lies inside folder: the folder as a whole path, followed by
// a separator (a folder whose name only begins the same is another folder).
// Gives where the rest after that separator starts.
const char* insideFolder(const std::string& target, const char* folder) {
  // The folder may be found anywhere in target, not only at its start. Example: folder "\Program
  // Files\Game" and target "\Program Files\Game\run.exe" give "run.exe"; "\Program
  // Files\Game2\x.exe" matches neither separator form. The result points into target's buffer and
  // lives only as long as target.
  std::string f = folder ? folder : "";
  if (f.empty()) return nullptr;
  if (f.back() != '\\' && f.back() != '/') {
    for (const char* sep : {"\\", "/"}) {
      size_t at = target.find(f + sep);
      if (at != std::string::npos) return target.c_str() + at + f.size() + 1;
    }
    return nullptr;
  }
  size_t at = target.find(f);
  return at == std::string::npos ? nullptr : target.c_str() + at + f.size();
}

// Calls visit(target) for every shortcut below folder whose target can be read.
template <typename Visit>
void walkShortcuts(const std::u16string& folder, Visit&& visit, int depth = 0) {
  if (depth > kMaxDepth) return;
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((folder + u"\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::u16string name = entry.cFileName;
    // A continue inside the do-while still runs FindNextFileW in the loop condition, so the walk
    // advances.
    if (name == u"." || name == u"..") continue;
    std::u16string path = folder + u"\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      walkShortcuts(path, visit, depth + 1);
      continue;
    }
    // Any file whose name contains ".lnk" is read as a shortcut.
    if (name.find(u".lnk") == std::u16string::npos) continue;
    char16_t target[256] = {};
    if (porting_ReadShortcutTarget(path.c_str(), target, 256) != 1) continue;
    char* narrow = porting_WideToMultiByte(target);
    if (!narrow) continue;
    std::string text = narrow;
    TMEM_Free(narrow);
    visit(text);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

// Compares ASCII letters ignoring case and treats '/' and '\' as the same; "\Windows\A.EXE" equals
// "\windows/a.exe". The paths are equal only when both end at the same place.
bool sameProgram(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a < 0x80 ? static_cast<char16_t>(std::tolower(*a)) : *a;
    char16_t y = *b < 0x80 ? static_cast<char16_t>(std::tolower(*b)) : *b;
    if ((x == u'/' ? u'\\' : x) != (y == u'/' ? u'\\' : y)) return false;
  }
  return *a == *b;
}

// Whether the window belongs to the program at `program` (a narrow path).
bool windowOfProgram(HWND window, const char* program) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = pid ? OpenProcess(0, FALSE, pid) : nullptr;
  if (!process) return false;
  char16_t path[MAX_PATH + 1] = {};
  // The handle from OpenProcess is passed as the module; a result of MAX_PATH or more characters
  // is treated as no match.
  DWORD n = GetModuleFileNameW(reinterpret_cast<HMODULE>(process), path, MAX_PATH);
  CloseHandle(process);
  char16_t* wanted = porting_MultiByteToWide(program);
  bool same = n > 0 && n < MAX_PATH && wanted && sameProgram(path, wanted);
  TMEM_Free(wanted);
  return same;
}

}  // namespace

extern "C" {

char* porting_WideToMultiByte(const char16_t* text) {
  if (!text) return nullptr;
  // With length -1 the count includes the terminator; one more zeroed byte is allocated on top.
  int bytes = WideCharToMultiByte(0, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return nullptr;
  char* out = static_cast<char*>(TMEM_Calloc(static_cast<size_t>(bytes) + 1, 1));
  if (out && WideCharToMultiByte(0, 0, text, -1, out, bytes, nullptr, nullptr) <= 0) {
    TMEM_Free(out);
    return nullptr;
  }
  return out;
}

char16_t* porting_MultiByteToWide(const char* text) {
  if (!text) return nullptr;
  int chars = MultiByteToWideChar(0, 0, text, -1, nullptr, 0);
  if (chars <= 0) return nullptr;
  auto* out = static_cast<char16_t*>(TMEM_Calloc(static_cast<size_t>(chars) + 1, sizeof(char16_t)));
  if (out && MultiByteToWideChar(0, 0, text, -1, out, chars) <= 0) {
    TMEM_Free(out);
    return nullptr;
  }
  return out;
}

GSList* porting_EnumAppKeys(HKEY key) {
  GSList* list = TSList_alloc();
  DWORD count = 0;
  // When the key's information cannot be read, the list holds only the placeholder node.
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS)
    return list;
  for (DWORD i = 0; i < count; ++i) {
    char16_t name[257] = {};
    DWORD length = 257;
    // Subkey names take at most 255 characters, so 257 leaves room; an index that fails to
    // enumerate is skipped.
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    if (char* narrow = porting_WideToMultiByte(name)) list = TSList_append(list, narrow);
  }
  return list;
}

// Frees every node's data, then the list itself.
void DL_FreeAppKeys(GSList* list) {
  for (GSList* node = list; node; node = node->next) TMEM_Free(node->data);
  TSList_free(list);
}

char* porting_GetAppAID(const char* package) { return packageValue(package, u"AID"); }
char* porting_GetAppVersion(const char* package) { return packageValue(package, u"VERSION"); }
char* porting_GetAppInstallDir(const char* package) { return packageValue(package, u"InstallDir"); }

// Returns the package's folder, not a program: the caller walks the shortcuts for a program inside
// it.
char* GetSearchExe(const char* appId) {
  char* package = packageOf(appId);
  char* folder = package ? porting_GetAppInstallDir(package) : nullptr;
  TMEM_Free(package);
  return folder;
}

// A descriptor's content with no package found is always reported as to install (1); otherwise
// CheckContentsVersion's 0 becomes -1.
int porting_CheckInstalledVersion(const char* appId, const char* newVersion) {
  char* package = packageOf(appId);
  if (!package) return 1;
  char* installed = porting_GetAppVersion(package);
  TMEM_Free(package);
  int rc = CheckContentsVersion(installed, newVersion);
  DL_Trace("porting_CheckInstalledVersion()_[pszVer:%s, nRtn:%d] \n", installed ? installed : "(null)", rc);
  TMEM_Free(installed);
  return rc == 0 ? -1 : 1;
}

// The target is read as the bytes after the first '#', skipping one more byte, up to the next '"'.
// Example: a file holding 22#"\Program Files\Game\run.exe" gives \Program Files\Game\run.exe. A
// file that cannot be opened returns its positive system error code.
int porting_ReadShortcutTarget(const char16_t* path, char16_t* out, int size) {
  if (!path || !out || size <= 0) return -1;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  DWORD bytes = GetFileSize(file, nullptr);
  if (bytes == 0xFFFFFFFFu || bytes > kMaxShortcut) {
    CloseHandle(file);
    return -1;
  }
  char* text = static_cast<char*>(TMEM_Calloc(bytes + 1, 1));
  if (!text) {
    CloseHandle(file);
    return -17;
  }
  DWORD read = 0;
  BOOL ok = ReadFile(file, text, bytes, &read, nullptr);
  CloseHandle(file);
  int rc = -1;
  const char* sign = ok ? static_cast<const char*>(std::memchr(text, '#', read)) : nullptr;
  // The target's start must lie within the bytes read before it is searched for the closing quote.
  if (sign && static_cast<DWORD>(sign - text) + 2 <= read) {
    const char* begin = sign + 2;
    const char* end = static_cast<const char*>(std::memchr(begin, '"', read - static_cast<DWORD>(begin - text)));
    if (end) {
      std::string target(begin, end);
      // A target longer than `size` characters makes the conversion fail, giving -1 with an empty
      // out.
      int chars = MultiByteToWideChar(0, 0, target.c_str(), -1, out, size);
      rc = chars > 0 ? 1 : -1;
      if (rc != 1) out[0] = 0;
    }
  }
  TMEM_Free(text);
  return rc;
}

// Each match overwrites the program path, so the last shortcut met wins; title is not used.
void ZELDataInvoke(const char16_t* folder, const char* installFolder, const char* title) {
  (void)title;
  if (!folder || !installFolder) return;
  walkShortcuts(folder, [&](const std::string& target) {
    if (!insideFolder(target, installFolder)) return;
    // The program path holds 127 characters: a longer target is not cut into another path.
    if (target.size() + 1 > sizeof InstallData.szProgramPath) {
      DL_Trace("ZELDataInvoke()_[target too long:%u] \n", static_cast<unsigned>(target.size()));
      return;
    }
    DL_SET_INSTALL_TEXT(InstallData.szProgramPath, target.c_str());
  });
}

// Only targets directly inside the folder reach AddIcon: "Game\run.exe" is added,
// "Game\bin\run.exe" is not, as a separator remains in the rest.
void ZEL_addNewAppItem(HMODULE home, const char16_t* folder, const char* installFolder, const char* title) {
  using AddIconFn = int (*)(const char16_t*, const char16_t*, const char16_t*, int, int, const char16_t*);
  auto addIcon = home ? reinterpret_cast<AddIconFn>(GetProcAddressW(home, u"AddIcon")) : nullptr;
  if (!addIcon || !folder || !installFolder) return;
  // The title is converted once and shared by every AddIcon call of the walk.
  char16_t* wideTitle = porting_MultiByteToWide(title ? title : "");
  walkShortcuts(folder, [&](const std::string& target) {
    const char* rest = insideFolder(target, installFolder);
    if (!rest || std::strpbrk(rest, "\\/") || target.size() + 1 > sizeof InstallData.szProgramPath) return;
    char16_t* wideTarget = porting_MultiByteToWide(target.c_str());
    if (wideTarget && wideTitle) addIcon(wideTitle, wideTarget, u"", 1, 3, u"");
    TMEM_Free(wideTarget);
  });
  TMEM_Free(wideTitle);
}

// 1 means the package's folder was found; szProgramPath changes only when a shortcut matched, and
// otherwise keeps its earlier value.
int porting_FindInstalledProgram(void) {
  if (!InstallData.szDDContentId[0]) {
    DL_Trace("pszMOAppIdBackUp strlen==0  \n");
    return -1;
  }
  char* folder = GetSearchExe(InstallData.szDDContentId);
  if (!folder) return -1;
  ZELDataInvoke(g_szStartMenuFolder, folder, InstallData.szTitle);
  TMEM_Free(folder);
  return 1;
}

// The started process is not waited for: both handles are closed at once, and only the start is
// traced (1 or 0).
void porting_RunInstalledProgram(void) {
  char16_t* program = porting_MultiByteToWide(InstallData.szProgramPath);
  PROCESS_INFORMATION info{};
  BOOL started = program && CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info);
  DL_Trace("~nRes: %d \n", started ? 1 : 0);
  if (started) {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  TMEM_Free(program);
}

void porting_LaunchInstalled(void) {
  if (porting_FindInstalledProgram() == 1) porting_RunInstalledProgram();
}

// The icon is added only for the models "Z0" and "LU", but pszModel is freed and cleared on every
// call, so a later call adds nothing.
void porting_AddHomeIcon(void) {
  const char* model = InstallData.pszModel;
  if (model && (std::strcmp(model, "Z0") == 0 || std::strcmp(model, "LU") == 0)) {
    if (HMODULE home = LoadLibraryW(u"\\Windows\\HOME_WM_Interface.dll")) {
      if (char* folder = GetSearchExe(InstallData.szDDContentId)) {
        ZEL_addNewAppItem(home, g_szStartMenuFolder, folder, InstallData.szTitle);
        TMEM_Free(folder);
      }
      FreeLibrary(home);
    }
  }
  TMEM_Free(InstallData.pszModel);
  InstallData.pszModel = nullptr;
}

// Without the key or its "InstallDir" the root stays empty, giving
// "\app\PortalView\PortalView.exe".
char* porting_GetBrowserPath(void) {
  HKEY key = nullptr;
  std::string root;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Morvane VARNPackage", 0, KEY_ALL_ACCESS, &key) ==
      ERROR_SUCCESS) {
    if (char* folder = readValue(key, u"InstallDir")) {
      root = folder;
      TMEM_Free(folder);
    }
    RegCloseKey(key);
  }
  return copyText(root + "\\app\\PortalView\\PortalView.exe");
}

int porting_ReturnToBrowser(const char* address) {
  // The text "(null)" counts as no address, the same as null or empty, and gives 0.
  if (!address || !*address || std::strcmp(address, "(null)") == 0) return 0;
  // A quote is refused because the address is later placed between quotes on the browser's command
  // line.
  if (std::strlen(address) > kMaxAddress || std::strchr(address, '"')) {
    DL_ErrTrace(kSource, __LINE__, "porting_ReturnToBrowser()_[address refused, %u bytes] \n",
                static_cast<unsigned>(std::strlen(address)));
    return -1;
  }
  char* browser = porting_GetBrowserPath();
  if (!browser) return -1;
  int rc = -1;
  HWND window = FindWindowW(nullptr, u"KOLI");
  // A window titled "KOLI" is used only when its process runs the browser's program; otherwise a
  // new browser is started.
  if (window && windowOfProgram(window, browser)) {
    // The browser finds the address by the mapping's name "4627"; the view is zeroed first so the
    // copied address ends with a zero byte.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMaxAddress + 1, u"4627");
    void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kMaxAddress + 1) : nullptr;
    if (view) {
      std::memset(view, 0, kMaxAddress + 1);
      std::memcpy(view, address, std::strlen(address));
      UnmapViewOfFile(view);
      // The browser takes the address while it answers; a stuck browser does not hold the downloader.
      uintptr_t answer = 0;
      // The message carries no parameters: the address travels only through the mapping. A timeout
      // leaves rc at -1, yet the window is still brought forward.
      if (SendMessageTimeoutW(window, kBrowserMessage, 0, 0, kSendNormal, kBrowserWaitMs, &answer))
        rc = 1;
      else
        DL_ErrTrace(kSource, __LINE__, "porting_ReturnToBrowser():SendMessageTimeoutW() \n");
      SetForegroundWindow(window);
    }
    if (mapping) CloseHandle(mapping);
  } else {
    if (window) DL_Trace("porting_ReturnToBrowser()_[KOLI window of another program] \n");
    std::string line = std::string("URL \"") + address + "\"";
    char16_t* program = porting_MultiByteToWide(browser);
    char16_t* command = porting_MultiByteToWide(line.c_str());
    PROCESS_INFORMATION info{};
    if (program && command &&
        CreateProcessW(program, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info)) {
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
      rc = 1;
    } else {
      DL_ErrTrace(kSource, __LINE__, "porting_ReturnToBrowser():CreateProcessW() \n");
    }
    TMEM_Free(program);
    TMEM_Free(command);
  }
  TMEM_Free(browser);
  return rc;
}

}  // extern "C"
