// The manager's start-up before its window.
#include "startup_steps.h"

#include <dlfcn.h>

#include <vector>

#include "appmgr_log.h"
#include "cebase.h"
#include "manager_files.h"
#include "manager_text.h"
#include "regext.h"
#include "varn_dosk.h"

namespace ambroker {
namespace {

// Prepares the manager before its window exists. It corrects and reads the installation path in
// the registry, derives the home and storage folders, and writes the push registration. It guards
// against a second manager with a named mutex, creates the folder tree, and unpacks or deletes
// archives left in the home. Registry reads and writes go through readString and writeStrings
// under HKEY_LOCAL_MACHINE, with texts narrowed from UTF-16 on the way in and widened on the way
// out.
const WCHAR kVarnKey[] = u"Software\\Morvane\\VARN";
const WCHAR kPushKey[] = u"Software\\Morvane\\MMS\\apregtbl\\4261";
// Longest home accepted; a longer one becomes empty, and steps given an empty home skip their
// home-based work.
constexpr size_t kHomeMax = 127;
constexpr DWORD kSecondLookMs = 500;

// A string value of HKEY_LOCAL_MACHINE; false when it cannot be read.
bool readString(const WCHAR* key, const WCHAR* name, std::string& value) {
  WCHAR buffer[512];
  if (RegistryGetString(HKEY_LOCAL_MACHINE, key, name, buffer, 512) != S_OK) return false;
  value = narrowText(buffer);
  return true;
}

// Creates the key when it is missing and sets each pair as REG_SZ. The byte count includes the
// terminating NUL, so "AB" is written as 6 bytes. A key that cannot be created or opened means
// nothing is written, with no report.
void writeStrings(const WCHAR* key, std::initializer_list<std::pair<const WCHAR*, std::string>> values) {
  HKEY k;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disposition) !=
      ERROR_SUCCESS)
    return;
  for (const auto& v : values) {
    std::u16string w = wideText(v.second);
    RegSetValueExW(k, v.first, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(WCHAR)));
  }
  RegCloseKey(k);
}

std::string programPath() {
  WCHAR buffer[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  // A zero result, or a path that fills the whole buffer, yields an empty path, which
  // repairInstallPath then leaves alone.
  return n > 0 && n < MAX_PATH ? narrowText(buffer) : std::string();
}

// Looks for the window createManagerWindow makes, by the same class and title.
bool managerWindow() { return FindWindowW(u"VARNAPPMGR", u"AppMgr") != nullptr; }

std::string oemModel() {
  WCHAR model[64] = {};
  if (!SystemParametersInfoW(SPI_GETOEMINFO, sizeof model - sizeof(WCHAR), model, 0)) return std::string();
  return narrowText(model);
}

// Unpacks an archive through the contents manager when what it provides is
// missing; otherwise the archive has served and goes.
void unpackOrDelete(const std::string& archive, const std::string& provided) {
  // No archive means nothing to do, whether or not its contents are present.
  if (!isFile(archive)) return;
  if (!isFile(provided)) {
    int rc = VARN_DoskUnzipSystem(archive.c_str());
    AMS_LOG(kLogStart, "unpacked %s (%d)\n", archive.c_str(), rc);
  } else {
    removeFile(archive);
    AMS_LOG(kLogStart, "deleted %s\n", archive.c_str());
  }
}

}  // namespace

void repairInstallPath() {
  std::string program = programPath();
  // For a program at \Storage\VARN\ambroker.exe, "at" is 8 and the prefix written is "\Storage\",
  // up to and including the separator before VARN.
  size_t at = program.find("\\VARN");
  if (at == std::string::npos) return;
  std::string path;
  bool readable = readString(kVarnKey, u"PATH", path);
  // The stored path is kept when its first character matches the program's; a readable value that
  // begins with the same character counts as the same volume.
  if (readable && !path.empty() && path[0] == program[0]) return;
  writeStrings(kVarnKey, {{u"PATH", program.substr(0, at + 1)}});
}

std::string installationHome() {
  std::string path;
  readString(kVarnKey, u"PATH", path);
  // PATH "\Storage" gives "\Storage\VARN".
  std::string home = path.empty() || path == "\\" ? std::string("\\VARN") : path + "\\VARN";
  return home.size() > kHomeMax ? std::string() : home;
}

void registerForPushes(const std::string& home) {
  if (home.empty() || !isFolder(home + "\\app\\PortalView")) return;
  std::string appPath;
  // An existing AppPath means the registration was made before, so it is not rewritten.
  if (readString(kPushKey, u"AppPath", appPath)) return;
  writeStrings(kPushKey, {{u"ClassName", "VARNAPPMGR"}, {u"AppPath", "\\VARN\\ambroker.exe"}, {u"WindowName", "AppMgr"}});
}

std::string storageRoot() {
  std::string storage;
  if (!readString(kVarnKey, u"StoragePath", storage)) {
    // The device information family answers it once the library has it.
    using SystemStatus = int (*)(const char*, const char*, char*, int);
    // Resolved at run time, so a missing function leaves the storage path unknown. A result other
    // than 1, or an empty value, also gives an empty path, and nothing is written back.
    auto status = reinterpret_cast<SystemStatus>(dlsym(RTLD_DEFAULT, "TSS_GetSystemStatus"));
    char value[260] = {};
    if (!status || status("DEV_SYSTEM", "StoragePath", value, sizeof value) != 1 || !value[0]) return std::string();
    storage = value;
    writeStrings(kVarnKey, {{u"StoragePath", storage}});
  }
  if (storage.empty()) return storage;
  // The value names a volume without its leading separator.
  return storage[0] == '\\' || storage[0] == '/' ? storage : "\\" + storage;
}

HANDLE takeSingleInstance() {
  HANDLE mutex = XCECreateMutexA(nullptr, FALSE, "_CE_VARN_AMBROKER_");
  if (!mutex) return nullptr;
  // The mutex existed already, so another manager counts as running when its window is found now
  // or after a 500 ms pause.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    bool running = managerWindow();
    if (!running) {
      Sleep(kSecondLookMs);
      running = managerWindow();
    }
    if (running) {
      XCECloseHandle(mutex);
      return nullptr;
    }
  }
  // A manager that is still on its way to its window holds the mutex; one
  // that ended without releasing it left it abandoned, and this one takes over.
  if (WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT) {
    XCECloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

void releaseSingleInstance(HANDLE mutex) {
  if (!mutex) return;
  ReleaseMutex(mutex);
  XCECloseHandle(mutex);
}

void makeStorageFolder(const std::string& storage) {
  if (!storage.empty()) ensureFolder(storage + "\\Program Files");
}

void makeFolderTree(const std::string& home, const std::string& storage) {
  if (!home.empty()) ensureFolder(home);
  std::string storageVarn = storage.empty() ? std::string() : storage + "\\Program Files\\VARN";
  if (!storageVarn.empty()) ensureFolder(storageVarn);
  if (!home.empty())
    for (const char* sub : {"\\app", "\\lib", "\\system"}) ensureFolder(home + sub);
  if (!storageVarn.empty()) ensureFolder(storageVarn + "\\contents");
  ensureFolder("/tmp");
}

void dealWithArchives(const std::string& home) {
  if (home.empty()) return;
  std::string leftover = home + "\\VARN.zip";
  // The leftover is reported through the error output and then deleted, whatever the model.
  if (isFile(leftover)) {
    ShowErrorCode("\n######## VARN ZIP File Path ---%s #########\n", leftover.c_str());
    removeFile(leftover);
  }
  std::string store = home + "\\KivoStore.zip";
  std::string model = oemModel();
  // Only the two listed models get the store archive unpacked when its program is missing; on any
  // other model the archive is deleted unopened.
  if (model == "SCH-M710" || model == "SCH-M715")
    unpackOrDelete(store, home + "\\app\\m100s00301\\m100s00301.exe");
  else if (isFile(store))
    removeFile(store);
  // The system archive is unpacked unless its settings file already exists, in which case the
  // archive is deleted.
  unpackOrDelete(home + "\\shared\\QRS_System.zip", home + "\\system\\SCH-M710\\sysinfo.xml");
}

}  // namespace ambroker
