// The registry values of the installation: its root, the loader's search path, the ".mp3" source filter.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "setup_hook.h"

namespace {

// The package's "InstallDir" as it is stored; false when the key or the value cannot be read.
bool readInstallDir(std::u16string& out) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPackageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WCHAR value[128 + 1] = {};  // 256 bytes of text, always ended
  DWORD type = 0, size = 256;
  // A value longer than the 256 bytes offered makes the query fail, so that case returns false
  // like a missing key, and the spare last character stays zero.
  LONG rc = RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  out = value;
  return true;
}

constexpr const char16_t* kManagerFolder = u"\\VARN\\system\\ambroker\\";

}  // namespace

std::u16string WideOf(const std::string& narrow) {
  if (narrow.empty()) return u"";
  // Passing length -1 makes the count include the terminator, which the resize drops: "abc" gives
  // n = 4 and a three-character result. Empty input or a failed conversion gives an empty string.
  int n = MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
  if (n <= 0) return u"";
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string NarrowOf(const std::u16string& wide) {
  if (wide.empty()) return "";
  int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

char* GetInstallDir() {
  std::u16string dir;
  // The read's result is ignored, so a missing key or value yields an empty string. Null comes
  // only from a failed allocation, and the caller frees the result with free.
  readInstallDir(dir);
  std::string narrow = NarrowOf(dir);
  char* out = static_cast<char*>(std::calloc(narrow.size() + 1, 1));
  if (out) std::memcpy(out, narrow.data(), narrow.size());
  return out;
}

int SetPlatformPath(const char* root) {
  // The key must already exist; without it nothing is written and 0 is returned. A null root
  // writes an empty PATH.
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return 0;
  std::u16string value = WideOf(root ? root : "");
  LONG rc = RegSetValueExW(key, u"PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

EarlierPlatformPath::EarlierPlatformPath() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD size = 0;
  // The first query only asks for the size, and the second reads into a buffer of that size.
  // present_ records whether that read succeeded, and restore() uses it to choose between
  // rewriting those bytes with their type and deleting PATH.
  if (RegQueryValueExW(key, u"PATH", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    data_.resize(size);
    present_ = RegQueryValueExW(key, u"PATH", nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
    data_.resize(size);
  }
  RegCloseKey(key);
}

void EarlierPlatformPath::restore() const {
  HKEY key;
  // If the key cannot be opened, restore() changes nothing.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  if (present_)
    RegSetValueExW(key, u"PATH", 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
  else
    RegDeleteValueW(key, u"PATH");
  RegCloseKey(key);
}

int AddLoaderSystemPath() {
  std::u16string entry;
  // The entry is the stored root plus the manager folder: "\Storage Card" gives "\Storage
  // Card\VARN\system\ambroker\".
  if (!readInstallDir(entry)) return 0;
  entry += kManagerFolder;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Loader", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  constexpr size_t kChars = 256;  // the 512-byte buffer
  WCHAR paths[kChars] = {};
  DWORD type = 0, size = 256;
  LONG rc = RegQueryValueExW(key, u"SystemPath", nullptr, &type, reinterpret_cast<BYTE*>(paths), &size);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    RegCloseKey(key);  // a value longer than can be read is left as it is
    return 0;
  }
  // A missing value starts from an empty list.
  if (rc != ERROR_SUCCESS) std::memset(paths, 0, sizeof paths);
  // The strings end at an empty one; the last 128 characters were never read, so the walk stays inside.
  size_t end = 0;
  while (end < kChars && paths[end]) {
    std::u16string one = paths + end;
    // An exact, case-sensitive match means the path is already listed, so 1 returns with nothing
    // written and a repeated install adds no duplicate.
    if (one == entry) {
      RegCloseKey(key);
      return 1;
    }
    end += one.size() + 1;
  }
  // The new entry, its end and the list's end must fit in the buffer.
  if (end + entry.size() + 2 > kChars) {
    RegCloseKey(key);
    return 0;
  }
  // Trace: the list "A\0B\0\0" ends the walk at 4. A 10-character entry needs 4 + 10 + 2 = 16 ≤
  // 256 and is copied with its end into 4..14. The list's end goes at 15, and 16 characters (32
  // bytes) are written.
  std::memcpy(paths + end, entry.c_str(), (entry.size() + 1) * sizeof(WCHAR));
  end += entry.size() + 1;
  paths[end++] = 0;
  rc = RegSetValueExW(key, u"SystemPath", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(paths),
                      static_cast<DWORD>(end * sizeof(WCHAR)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

int RegisterMp3SourceFilter() {
  HKEY extensions;
  // Nothing is created when the Extensions key is missing, and 0 returns. Once that key exists, a
  // failure to create or fill ".mp3" still returns 1.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"\\Media Type\\Extensions", 0, KEY_ALL_ACCESS, &extensions) != ERROR_SUCCESS)
    return 0;
  RegCloseKey(extensions);
  HKEY mp3;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, u"\\Media Type\\Extensions\\.mp3", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &mp3, &disposition) == ERROR_SUCCESS) {
    static const char16_t kSource[] = u"{2CB115C3-C92A-489e-95FB-02B1358D4C30}";
    // sizeof counts the terminating character, as REG_SZ data needs.
    RegSetValueExW(mp3, u"Source Filter", 0, REG_SZ, reinterpret_cast<const BYTE*>(kSource), sizeof kSource);
    RegCloseKey(mp3);
  }
  return 1;
}
