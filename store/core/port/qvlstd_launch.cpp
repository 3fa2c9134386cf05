// Program launch and the system: the downloader, the application manager's
// launch request, the handset's registry switches and the installer's window.
#include <cstring>
#include <string>
#include <vector>

#include "qvlstd.h"
#include "varn_process.h"

namespace {

const char16_t kDownloaderKey[] = u"Software\\Apps\\Morvane ZELDownloader\\";
const char16_t kPackageKey[] = u"Software\\Morvane\\Package";
// Limit in UTF-16 units on the downloader's parameter line; a longer line is refused with
// QVLSTD_INVALID before anything is launched.
constexpr size_t kLineLimit = 1023;
// writeVersion cuts the text to this many bytes; the wide copy is then held to 127 units, so the
// 128-unit value always keeps a terminating zero.
constexpr size_t kVersionLimit = 127;

// Shared result buffer: each QVLStd_getDownloaderPath call rewrites it, so an earlier returned
// pointer shows the latest path.
char g_downloaderPath[1024];

// Two passes in the system's default code page: the first measures including the terminator, the
// second fills, and the resize drops the terminator. For "abc", n is 4 and the result holds 3
// units. A failed measure gives the empty text.
std::u16string wideOf(const char* text) {
  int n = MultiByteToWideChar(0, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(0, 0, text, -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// A word that the downloader's command line keeps whole: no blank, quote or control character.
bool oneWord(const char* text) {
  if (!text || !*text) return false;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    if (*c <= 0x20 || *c == 0x7F || *c == '"' || *c == '\'') return false;
  return true;
}

// True only when the key opens, the query succeeds and the type is REG_DWORD; an opened key is
// closed on both outcomes.
bool readDword(HKEY root, const char16_t* path, const char16_t* name, DWORD* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, 0, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, bytes = sizeof *value;
  bool ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
            type == REG_DWORD;
  RegCloseKey(key);
  return ok;
}

// Sends "<appId> - TUPGRADE_ACTION" to the application manager, naming the store's window as
// sender. If neither window class is found, the message still goes out with a null sender.
int upgradeRequest(const char* appId) {
  std::u16string text = wideOf(appId) + u" - TUPGRADE_ACTION";
  // The store's own windows carry its application id in capitals as their class.
  HWND sender = FindWindowW(u"M100S00301", nullptr);
  if (!sender) sender = FindWindowW(u"Kivostore", nullptr);
  return QVLStd_sendToAppManager(sender, text.c_str()) == 1 ? QVLSTD_OK : QVLSTD_FAIL;
}

// A missing key means QVLSTD_UNSUPPORTED; a failed write of the DWORD 1 means QVLSTD_FAIL.
int skipDataWarning() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\SAMSUNG\\Phone", 0, 0, &key) != ERROR_SUCCESS)
    return QVLSTD_UNSUPPORTED;
  DWORD one = 1;
  LONG rc = RegSetValueExW(key, u"HSDPAWarningSkip", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? QVLSTD_OK : QVLSTD_FAIL;
}

// Starts the confirmation program only when status has bit 0x10 set and the Wi-Fi value has it
// clear; either value being unreadable also fails. The program is not waited for, and both handles
// are closed at once.
int confirmDataConnection() {
  DWORD status = 0, wifi = 0;
  if (!readDword(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &status) ||
      !readDword(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"WiFi", &wifi) || !(status & 0x10) || (wifi & 0x10))
    return QVLSTD_FAIL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(u"\\Windows\\CfmDataCon.exe", u"-CMERROR 0x27 -report", nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, nullptr, &pi))
    return QVLSTD_FAIL;
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  return QVLSTD_OK;
}

int writeVersion(const char* text) {
  if (!text) return QVLSTD_FAIL;
  char cut[kVersionLimit + 1];
  QVLStd_copyText(cut, sizeof cut, text);
  // Always 256 bytes: the wide text padded with zeros.
  WCHAR value[128] = {};
  std::u16string wide = wideOf(cut);
  // The min keeps the last unit of value zero even when the cut text widens to more units.
  std::memcpy(value, wide.c_str(), (wide.size() < 127 ? wide.size() : 127) * sizeof(WCHAR));
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPackageKey, 0, 0, &key) != ERROR_SUCCESS) return QVLSTD_FAIL;
  // Always stores all 256 bytes, including the zero padding.
  LONG rc = RegSetValueExW(key, u"VERSION", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? QVLSTD_OK : QVLSTD_FAIL;
}

// The downloader's install folder from its key; false (and an empty folder) when the key or its value is missing.
bool downloaderFolder(char* folder, int size) {
  // Emptied first so that every failure path returns an empty folder.
  folder[0] = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDownloaderKey, 0, 0, &key) == ERROR_SUCCESS) {
    // The query may fill at most 128 units (256 bytes), so value[128] stays zero and terminates
    // the text for the conversion.
    WCHAR value[129] = {};
    DWORD type = 0, bytes = 256;
    // A conversion that fails or does not fit in size bytes resets the folder; a failed query
    // leaves it empty from the start.
    if (RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ &&
        WideCharToMultiByte(0, 0, value, -1, folder, size, nullptr, nullptr) <= 0)
      folder[0] = 0;
    RegCloseKey(key);
  }
  return folder[0] != 0;
}

}  // namespace

// Without the registry folder, the result is just "\l0000zeldl.exe".
const char* QVLStd_getDownloaderPath() {
  char folder[260];
  downloaderFolder(folder, sizeof folder);
  QVLStd_snprintf(g_downloaderPath, sizeof g_downloaderPath, "%s\\%s.exe", folder, "l0000zeldl");
  return g_downloaderPath;
}

// The folder is read twice, here and again inside QVLStd_getDownloaderPath. A directory at that
// path does not count as installed.
bool QVLStd_isDownloaderInstalled() {
  char folder[260];
  if (!downloaderFolder(folder, sizeof folder)) return false;
  DWORD attributes = GetFileAttributesW(wideOf(QVLStd_getDownloaderPath()).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Mode 2 starts the downloader through TKNL_CreateProcess with three words: DL_UPGRADE, the
// argument and its byte length in decimal ("abc" gives "3"). Modes 0, 1 and 3 build a shell
// command line. Any other mode launches with empty parameters.
int QVLStd_launchDownloader(const char* argument, int networkKind, int mode) {
  if (mode == 2) {
    if (!argument) return QVLSTD_INVALID;
    std::string length = std::to_string(std::strlen(argument));
    const char* words[] = {"DL_UPGRADE", argument, length.c_str()};
    int rc = TKNL_CreateProcess("l0000zeldl", "DEFAULT_ACTION", 3, words, 0);
    return rc < 1 ? QVLStd_mapResult(rc) : QVLSTD_OK;
  }
  const char* kind = mode == 0 ? "DL_CONTENTS" : mode == 1 ? "DL_RETURN" : mode == 3 ? "DL_VAS" : nullptr;
  std::string line;
  if (kind) {
    // The argument comes from a server's reply: it must stay one word of the command line.
    if (!oneWord(argument)) return QVLSTD_INVALID;
    line = std::string("l0000dlapp CREATE_ACTION ") + kind + " " + argument;
    // Only mode 0 adds the network: 7 adds " Wi-Fi" and any other nonzero value adds " 3G". For
    // example, argument X12 with kind 7 gives "l0000dlapp CREATE_ACTION DL_CONTENTS X12 Wi-Fi".
    if (mode == 0 && networkKind != 0) line += networkKind == 7 ? " Wi-Fi" : " 3G";
  }
  std::u16string parameters = wideOf(line.c_str());
  if (parameters.size() > kLineLimit) return QVLSTD_INVALID;
  std::u16string file = wideOf(QVLStd_getDownloaderPath());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = 1;
  // On failure, returns the system error code as is, not a mapped QVLSTD value.
  if (!ShellExecuteExW(&info)) return static_cast<int>(GetLastError());
  // The store does not wait for the downloader.
  if (info.hProcess) CloseHandle(info.hProcess);
  return QVLSTD_OK;
}

// Sends the text with its terminator as WM_COPYDATA ("ab" gives cbData 6). Once the manager's
// window is found, the result is always 1, whatever the manager answers.
int QVLStd_sendToAppManager(HWND sender, const WCHAR* text) {
  HWND manager = FindWindowW(u"VARNAPPMGR", nullptr);
  if (!manager || !text) return QVLSTD_FAIL;
  size_t units = 0;
  while (text[units]) ++units;
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = static_cast<DWORD>((units + 1) * sizeof(WCHAR));
  data.lpData = const_cast<WCHAR*>(text);
  SendMessageW(manager, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
  return 1;
}

// appId is required for every command; only command 8 uses text, and the last argument is ignored.
int QVLStd_systemCommand(const char* appId, int command, const char* text, int) {
  if (!appId) return QVLSTD_INVALID;
  switch (command) {
    case 0:
      return upgradeRequest(appId);
    case 5:
      return skipDataWarning();
    case 6:
      return confirmDataConnection();
    case 8:
      return writeVersion(text);
    default:
      return QVLSTD_INVALID;
  }
}

int QVLStd_hasUpgrader() {
  WCHAR own[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH);
  // A full buffer (n == MAX_PATH) may be truncated, so the path is treated as empty.
  std::u16string path(own, n < MAX_PATH ? n : 0);
  // The store's folder and its parent: the sibling folder lies in the parent.
  size_t file = path.find_last_of(u'\\');
  // For "\A\B\store.exe" the parent's backslash is the one before B, so sibling becomes
  // "\A\l0000rw000\l0000rw000.exe". The file == 0 guard stops file - 1 from wrapping around.
  size_t folder = file == std::u16string::npos || file == 0 ? std::u16string::npos : path.find_last_of(u'\\', file - 1);
  std::u16string sibling =
      folder == std::u16string::npos ? std::u16string() : path.substr(0, folder + 1) + u"l0000rw000\\l0000rw000.exe";
  char shown[2 * MAX_PATH] = {};
  WideCharToMultiByte(0, 0, path.c_str(), -1, shown, sizeof shown, nullptr, nullptr);
  QVLStd_debugPrint("-- fullPath[%s]\n", shown);
  // Reset so that a failed second conversion prints empty text, not the first path.
  shown[0] = 0;
  WideCharToMultiByte(0, 0, sibling.c_str(), -1, shown, sizeof shown, nullptr, nullptr);
  QVLStd_debugPrint("-- szfullPath[%s]\n", shown);
  if (sibling.empty()) return 0;
  // Anything at that path counts, directories included.
  return GetFileAttributesW(sibling.c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int QVLStd_bringInstallerToFront() {
  // Matches a top-level window by title alone, with no class.
  HWND installer = FindWindowW(nullptr, u"\uC124\uCE58");  // the installer's title
  if (!installer) return QVLSTD_FAIL;
  // The low bit brings the windows it owns forward with it.
  HWND withOwned = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(installer) | 1);
  return SetForegroundWindow(withOwned) ? QVLSTD_OK : QVLSTD_FAIL;
}
