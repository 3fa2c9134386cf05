// Virtual paths. Nothing is cached: every resolution reads the registry afresh.
#include "virtual_path.h"

#include <cstdio>
#include <cstring>

#include "text_convert.h"
#include "windows.h"

namespace varn {

namespace {

constexpr size_t kHomeSize = 128;  // the platform home has at most 127 bytes

const WCHAR kVarnKey[] = u"Software\\Morvane\\VARN";
const WCHAR kCardKey[] = u"\\System\\StorageManager\\Profiles\\SDMemory";

// A string value of HKEY_LOCAL_MACHINE in multibyte form ("" when missing).
// A value longer than `bytes` is read whole, so that the length checks of
// the resolver refuse it instead of it reading as missing.
std::string readString(const WCHAR* key, const WCHAR* name, DWORD bytes) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string();
  std::u16string value(bytes / sizeof(WCHAR) + 1, u'\0');
  DWORD size = bytes, type = 0;
  LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size);
  if (rc == ERROR_MORE_DATA && size > bytes) {
    value.assign(size / sizeof(WCHAR) + 1, u'\0');
    rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size);
  }
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::string();
  NarrowText narrow = narrowFromWide(value.c_str());
  return narrow ? std::string(narrow.get()) : std::string();
}

class HandsetLookups : public PathLookups {
 public:
  std::string platformHome() const override {
    std::string value = readString(kVarnKey, u"PATH", 1024);
    if (value.empty() || value == "\\") return "\\VARN";
    return value + "\\VARN";
  }
  std::string storagePath() const override {
    std::string value = readString(kVarnKey, u"StoragePath", 1024);
    std::printf("\n######## get_storage_path ---%s #########\n", value.c_str());
    return value;
  }
  std::string storageCardFolder() const override { return readString(kCardKey, u"Folder", 520); }
  std::string applicationHome() const override {
    std::u16string exe = moduleFileName();
    size_t sep = exe.find_last_of(u"/\\");
    if (sep == std::u16string::npos) return std::string();
    NarrowText narrow = narrowFromWide(exe.substr(0, sep + 1).c_str());
    return narrow ? std::string(narrow.get()) : std::string();
  }
};

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Whether ".." in `rest` stays within the folder that `rest` is relative to.
// Both separators count, as the handset takes either.
bool staysInside(const char* rest) {
  int depth = 0;
  const char* p = rest;
  while (*p) {
    const char* end = p + std::strcspn(p, "/\\");
    size_t len = static_cast<size_t>(end - p);
    if (len == 2 && p[0] == '.' && p[1] == '.') {
      if (--depth < 0) return false;
    } else if (len > 0 && !(len == 1 && p[0] == '.')) {
      ++depth;
    }
    p = *end ? end + 1 : end;
  }
  return true;
}

bool refuse(char* out) {
  out[0] = 0;
  return false;
}

bool emit(char* out, const std::string& native, const char* rest) {
  if (!staysInside(rest) || native.size() >= kNativePathSize) return refuse(out);
  std::memcpy(out, native.c_str(), native.size() + 1);
  return true;
}

}  // namespace

const PathLookups& handsetLookups() {
  static const HandsetLookups lookups;
  return lookups;
}

std::u16string moduleFileName() {
  WCHAR buffer[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::u16string path(buffer, n < MAX_PATH ? n : 0);
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  return path;
}

bool resolveVirtualPath(const char* path, char* out, const PathLookups& lookups) {
  std::memset(out, 0, kNativePathSize);
  if (!path) return false;
  std::string home = lookups.platformHome();
  if (home.size() >= kHomeSize) return refuse(out);
  for (char& c : home)
    if (c == '\\') c = '/';
  if (startsWith(path, home.c_str())) return emit(out, path, path + home.size());
  if (startsWith(path, "/abspath/")) return emit(out, path + 8, "");
  if (startsWith(path, "/extmem/"))
    return emit(out, "/" + lookups.storageCardFolder() + (path + 7), path + 8);
  if (std::strlen(path) >= 8) {
    if (startsWith(path, "/contents/"))
      return emit(out, "/" + lookups.storagePath() + "/Program Files/VARN" + path, path + 10);
    if (startsWith(path, "/shared/") || startsWith(path, "/system/")) return emit(out, home + path, path + 8);
  }
  const char* rest = path;
  if (rest[0] == '/')
    rest += 1;
  else if (startsWith(rest, "./"))
    rest += 2;
  else if (rest[0] == '.')
    return refuse(out);
  return emit(out, lookups.applicationHome() + rest, rest);
}

}  // namespace varn
