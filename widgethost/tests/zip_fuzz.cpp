// Fuzz target: arbitrary bytes as an archive (open, walk, locate every walked name, read
// each entry's fields and data) and as a raw DEFLATE stream, whose verdict and output must
// agree with zlib's.
#include <iconv.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zip.h"

// The run-time and engine-port allocations the reader uses, over the C library.
void* wp_zalloc(size_t n) { return std::calloc(1, n ? n : 1); }
void wp_free(void* block) { std::free(block); }
void* dbport_malloc(size_t n) { return std::malloc(n ? n : 1); }
void dbport_mfree(void* block) { std::free(block); }
// The run-time's UTF-8 to narrow text, straight through iconv.
int wp_utf8_to_narrow(const char* text, size_t length, char* out, size_t size) {
  iconv_t cd = iconv_open("CP949", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1) || size == 0) return -2;
  char* in = const_cast<char*>(text);
  char* to = out;
  size_t left = length, room = size - 1;
  size_t rc = iconv(cd, &in, &left, &to, &room);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return -1;
  *to = '\0';
  return int(to - out);
}

namespace {

constexpr uint32_t kLargest = 1u << 20;  // entries declared larger are not extracted here

struct Walk {
  ZipArchive* zip;
  int names;
};

int visit(const char* name, void* argument) {
  auto* walk = static_cast<Walk*>(argument);
  ++walk->names;
  ZipEntry entry;
  if (zip_locate(walk->zip, name, &entry) != 0) return 0;  // a name with a NUL in it
  uint32_t fields[15];
  for (int f = 0; f < 15; ++f)
    if (zip_get_info(walk->zip, entry, f, &fields[f]) != 0) std::abort();
  if (fields[ZIP_INFO_SIZE] <= kLargest) {
    std::vector<uint8_t> out(fields[ZIP_INFO_SIZE] + 1);
    int64_t n = zip_read(walk->zip, entry, out.data(), out.size(), 1);
    if (n != -1 && n != int64_t(fields[ZIP_INFO_SIZE])) std::abort();
  }
  return walk->names % 7 == 6 ? -1 : 0;
}

void inflateBoth(const uint8_t* data, size_t size) {
  const size_t capacity = 1u << 16;
  std::vector<uint8_t> mine(capacity), theirs(capacity + 1);
  size_t written = 0;
  int result = zip_inflate(data, size, mine.data(), capacity, &written);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return;
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = uInt(size);
  z.next_out = theirs.data();
  z.avail_out = uInt(theirs.size());
  int rc = inflate(&z, Z_FINISH);
  bool zlibOk = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out <= capacity;
  if ((result == 0) != zlibOk) std::abort();
  if (result == 0 && (written != z.total_out || std::memcmp(mine.data(), theirs.data(), written) != 0)) std::abort();
  inflateEnd(&z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The caller's buffer is read in place: keep it exactly the input's size.
  std::vector<uint8_t> archive(data, data + size);
  ZipArchive* zip = nullptr;
  int opened = zip_open(archive.data(), archive.size(), &zip);
  if (opened == 0) {
    Walk walk{zip, 0};
    int handed = zip_walk(zip, visit, &walk);
    if (handed != walk.names) std::abort();
    zip_close(zip);
  } else if (opened != ZIP_ERR_BAD_ARCHIVE || zip) {
    std::abort();
  }
  inflateBoth(archive.data(), archive.size());
  return 0;
}
