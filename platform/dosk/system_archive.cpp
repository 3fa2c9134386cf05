// Unpacking a system archive (ZIP, stored or deflated entries) into the
// platform home. Every offset and size is checked against the archive, and an
// entry whose name would leave the home is skipped.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "handset.h"
#include "varn_fs.h"
#include "varn_dosk.h"

namespace {

constexpr uint32_t kEndRecord = 0x06054b50;
constexpr uint32_t kCentralEntry = 0x02014b50;
constexpr uint32_t kLocalEntry = 0x04034b50;
constexpr uint32_t kLargestEntry = 64u << 20;

uint32_t u16(const std::vector<unsigned char>& d, size_t at) { return d[at] | d[at + 1] << 8; }
uint32_t u32(const std::vector<unsigned char>& d, size_t at) { return u16(d, at) | u16(d, at + 2) << 16; }

bool readAll(const std::string& host, std::vector<unsigned char>& out) {
  FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

// Relative, and no component is "..". A NUL would cut the name short when
// it reaches the file system, leaving a component that was never checked.
bool safeName(const std::string& name) {
  static const std::string kRefused(":\0", 2);
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find_first_of(kRefused) != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

bool inflateRaw(const unsigned char* in, size_t inSize, std::vector<unsigned char>& out) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(in);
  z.avail_in = static_cast<uInt>(inSize);
  // zlib refuses a null output even for an empty entry, so an empty one
  // inflates into a spare byte that must stay unused.
  unsigned char spare = 0;
  z.next_out = out.empty() ? &spare : out.data();
  z.avail_out = out.empty() ? 1 : static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  bool ok = rc == Z_STREAM_END && z.total_out == out.size();
  inflateEnd(&z);
  return ok;
}

// The platform home as the library resolves it (so a home the library
// refuses is refused here too); empty when there is none.
std::string platformHome() {
  static const std::string kProbe = "/system/";
  char native[260];
  if (TFS_GetSystemAbsPath(kProbe.c_str(), native, sizeof native) != 1) return std::string();
  std::string path(native);
  if (path.size() <= kProbe.size() || path.compare(path.size() - kProbe.size(), kProbe.size(), kProbe) != 0)
    return std::string();
  return path.substr(0, path.size() - kProbe.size());
}

bool writeEntry(const std::string& home, const std::string& name, const unsigned char* data, size_t size) {
  char host[4096];
  if (HsHostPath((home + "\\" + name).c_str(), host, sizeof host) != 0) return false;
  std::error_code ec;
  std::filesystem::path target(host);
  bool folder = name.back() == '/' || name.back() == '\\';
  std::filesystem::create_directories(folder ? target : target.parent_path(), ec);
  if (folder) return !ec;
  FILE* f = std::fopen(host, "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;  // an empty entry has no data at all
  return std::fclose(f) == 0 && ok;
}

int unpack(const std::vector<unsigned char>& zip, const std::string& home) {
  if (zip.size() < 22) return -1;
  size_t end = zip.size() - 22;
  size_t lowest = zip.size() > 22 + 65535 ? zip.size() - 22 - 65535 : 0;
  while (u32(zip, end) != kEndRecord) {
    if (end == lowest) return -1;
    --end;
  }
  uint32_t entries = u16(zip, end + 10), dirOffset = u32(zip, end + 16);
  size_t at = dirOffset;
  int result = 1;
  for (uint32_t i = 0; i < entries; ++i) {
    if (at + 46 > zip.size() || u32(zip, at) != kCentralEntry) return -1;
    uint32_t method = u16(zip, at + 10), packedSize = u32(zip, at + 20), size = u32(zip, at + 24);
    uint32_t nameLen = u16(zip, at + 28), skip = u16(zip, at + 30) + u16(zip, at + 32), local = u32(zip, at + 42);
    if (at + 46 + nameLen > zip.size()) return -1;
    std::string name(reinterpret_cast<const char*>(&zip[at + 46]), nameLen);
    at += 46 + nameLen + skip;
    if (!safeName(name) || size > kLargestEntry) {
      result = -1;
      continue;
    }
    if (static_cast<size_t>(local) + 30 > zip.size() || u32(zip, local) != kLocalEntry) return -1;
    size_t data = static_cast<size_t>(local) + 30 + u16(zip, local + 26) + u16(zip, local + 28);
    if (data + packedSize > zip.size()) return -1;
    std::vector<unsigned char> content(size);
    bool ok = method == 0 ? packedSize == size : method == 8 && inflateRaw(&zip[data], packedSize, content);
    if (method == 0 && ok && size) std::memcpy(content.data(), &zip[data], size);
    if (!ok || !writeEntry(home, name, content.data(), content.size())) result = -1;
  }
  return result;
}

}  // namespace

extern "C" int VARN_DoskUnzipSystem(const char* archivePath) {
  char host[4096];
  std::vector<unsigned char> zip;
  if (!archivePath || HsHostPath(archivePath, host, sizeof host) != 0 || !readAll(host, zip)) return -1;
  std::string home = platformHome();
  return home.empty() ? -1 : unpack(zip, home);
}
