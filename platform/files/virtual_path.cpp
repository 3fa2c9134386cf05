// Virtual paths. Nothing is cached: every resolution reads the registry afresh.
#include "virtual_path.h"

#include <cstdio>
#include <cstring>

#include "regext.h"
#include "text_convert.h"
#include "windows.h"

namespace varn {

namespace {

constexpr size_t kHomeSize = 128;  // the platform home has at most 127 bytes

const WCHAR kVarnKey[] = u"Software\\Morvane\\VARN";
const WCHAR kCardKey[] = u"\\System\\StorageManager\\Profiles\\SDMemory";

// A string value of HKEY_LOCAL_MACHINE in multibyte form ("" when missing).
// A value too long for any native path must not read as missing (that would
// put the paths below the default home or storage): it reads as a text of
// that length, which the resolver's length checks refuse.
std::string readString(const WCHAR* key, const WCHAR* name) {
  WCHAR value[kNativePathSize + 1];
  HRESULT rc = RegistryGetString(HKEY_LOCAL_MACHINE, key, name, value, kNativePathSize + 1);
  if (rc == HRESULT_FROM_WIN32(ERROR_MORE_DATA)) return std::string(kNativePathSize, '\\');
  if (rc != S_OK) return std::string();
  NarrowText narrow = narrowFromWide(value);
  return narrow ? std::string(narrow.get()) : std::string();
}

class HandsetLookups : public PathLookups {
 public:
  std::string platformHome() const override {
    std::string value = readString(kVarnKey, u"PATH");
    if (value.empty() || value == "\\") return "\\VARN";
    return value + "\\VARN";
  }
  std::string storagePath() const override {
    std::string value = readString(kVarnKey, u"StoragePath");
    std::printf("\n######## get_storage_path ---%s #########\n", value.c_str());
    return value;
  }
  std::string storageCardFolder() const override { return readString(kCardKey, u"Folder"); }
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
