// The ZIP reader: end record, central directory index, lookup, walk and extraction.
#include "zip.h"

#include <algorithm>
#include <cstring>

#include "db_engine.h"
#include "wp_runtime.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kLocator64Signature = 0x07064b50;
constexpr uint32_t kLocator64Size = 20;
constexpr uint32_t kEnd64Size = 56;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;
constexpr uint32_t kFreeSlot = 0xFFFFFFFFu;
constexpr uint32_t kUtf8Flag = 1u << 11;  // general flag: the name is UTF-8

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

// The entry count and directory offset of the archive whose end record is `end`. An archive of more than
// 65,535 entries (or a directory that classic fields cannot place) keeps them in a Zip64 end record, named by
// the locator just before the end record; a classic field then holds all ones. False when the locator names no
// whole Zip64 end record inside the archive, or its count or offset cannot hold.
bool directoryOf(const ZipArchive* zip, const uint8_t* end, uint64_t* count, uint64_t* offset) {
  *count = le16(end + 10);
  *offset = le32(end + 16);
  auto at = static_cast<uint32_t>(end - zip->data);
  if (at < kLocator64Size) return true;
  const uint8_t* locator = end - kLocator64Size;
  if (le32(locator) != kLocator64Signature) return true;
  uint64_t record = le64(locator + 8);
  if (record > at - kLocator64Size || at - kLocator64Size - record < kEnd64Size) return false;
  const uint8_t* r = zip->data + record;
  if (le32(r) != kEnd64Signature) return false;
  uint64_t entries = le64(r + 32), start = le64(r + 48);
  // Each classic field that is not saturated must agree with its Zip64 value.
  if ((*count != 0xFFFF && *count != entries) || (*offset != 0xFFFFFFFFu && *offset != start)) return false;
  *count = entries;
  *offset = start;
  return true;
}

unsigned log2of(uint32_t powerOfTwo) {
  unsigned b = 0;
  while ((1u << b) < powerOfTwo) ++b;
  return b;
}

// The reader's own name hash: rotate-xor over the bytes, then fold by the table's bit width.
uint32_t nameHash(const uint8_t* name, size_t length, uint32_t hashSize) {
  unsigned b = log2of(hashSize);
  uint32_t h = 0;
  for (size_t i = 0; i < length && name[i]; ++i) h = ((h << b) | (h >> ((32 - b) & 31))) ^ name[i];
  uint32_t r = 0;
  while (h) {
    r ^= h;
    h >>= b;
  }
  return r & (hashSize - 1);
}

// Bytes of the central record at offset `at` of the directory, name to comment; 0 when it
// does not lie inside the archive or lacks its signature.
uint32_t recordLength(const ZipArchive* zip, uint32_t at) {
  if (at > zip->directoryLength || zip->directoryLength - at < kCentralSize) return 0;
  const uint8_t* r = zip->directory + at;
  if (le32(r) != kCentralSignature) return 0;
  uint32_t length = kCentralSize + le16(r + 28) + le16(r + 30) + le16(r + 32);
  return zip->directoryLength - at < length ? 0 : length;
}

// The entry's name as narrow text into out (room for the raw name and a NUL): its length, or
// -1 when it has none. Names marked as UTF-8, or well-formed UTF-8, are converted; a name
// that is neither, or whose UTF-8 has no narrow form without the mark, is kept as it is.
int64_t narrowName(const uint8_t* record, char* out) {
  const char* raw = reinterpret_cast<const char*>(record + kCentralSize);
  uint32_t length = le16(record + 28);
  bool ascii = true;
  for (uint32_t i = 0; i < length && ascii; ++i) ascii = static_cast<uint8_t>(raw[i]) < 0x80;
  if (!ascii) {
    int n = wp_utf8_to_narrow(raw, length, out, size_t(length) + 1);
    if (n >= 0) return n;
    if (le16(record + 8) & kUtf8Flag) return -1;
  }
  std::memcpy(out, raw, length);
  out[length] = '\0';
  return length;
}

// Whether two entries' stretches (local header to the end of the data) overlap: 1 when they
// do, 0 when not, -1 without memory for the check. A stretch that leaves the archive is left
// out: zip_read refuses that entry.
int dataOverlaps(const ZipArchive* zip, const ZipIndexEntry* entries, uint32_t count) {
  struct Stretch {
    uint64_t start, end;
  };
  auto* stretches = static_cast<Stretch*>(dbport_malloc(size_t(count ? count : 1) * sizeof(Stretch)));
  if (!stretches) return -1;
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = zip->directory + entries[i].record;
    uint64_t local = le32(r + 42);
    if (local > zip->size || zip->size - local < kLocalSize) continue;
    const uint8_t* header = zip->data + local;
    uint64_t end = local + kLocalSize + le16(header + 26) + le16(header + 28) + le32(r + 20);
    if (end > zip->size) continue;
    stretches[n++] = {local, end};
  }
  std::sort(stretches, stretches + n, [](const Stretch& a, const Stretch& b) { return a.start < b.start; });
  int overlap = 0;
  for (uint32_t k = 1; k < n && !overlap; ++k) overlap = stretches[k].start < stretches[k - 1].end;
  dbport_mfree(stretches);
  return overlap;
}

void freeIndex(ZipArchive* zip) {
  dbport_mfree(zip->hash);
  dbport_mfree(zip->entries);
  dbport_mfree(zip->names);
  zip->hash = nullptr;
  zip->entries = nullptr;
  zip->names = nullptr;
}

// Indexes the directory: every record checked, the names read, the data checked for
// overlaps, then two passes into the hash table.
bool buildIndex(ZipArchive* zip, uint32_t count) {
  zip->entries = static_cast<ZipIndexEntry*>(dbport_malloc(size_t(count ? count : 1) * sizeof(ZipIndexEntry)));
  if (!zip->entries) return false;
  ZipIndexEntry* entries = zip->entries;
  uint32_t at = 0;
  size_t rawNames = 1;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = recordLength(zip, at);
    if (!length) {
      freeIndex(zip);
      return false;
    }
    entries[i].record = at;
    rawNames += le16(zip->directory + at + 28) + 1;
    at += length;
  }
  // Narrow names are never longer than the names they are read from.
  zip->names = static_cast<char*>(dbport_malloc(rawNames));
  if (!zip->names) {
    freeIndex(zip);
    return false;
  }
  uint32_t used = 0, longest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int64_t n = narrowName(zip->directory + entries[i].record, zip->names + used);
    entries[i].name = n < 0 ? kFreeSlot : used;
    entries[i].nameLength = n < 0 ? 0 : uint32_t(n);
    if (n < 0) continue;
    used += uint32_t(n) + 1;
    if (uint32_t(n) > longest) longest = uint32_t(n);
  }
  if (dataOverlaps(zip, entries, count) != 0) {
    freeIndex(zip);
    return false;
  }
  uint32_t hashSize = 32;
  while (hashSize < 2 * count) hashSize *= 2;
  auto* hash = static_cast<ZipHashSlot*>(dbport_malloc(size_t(hashSize) * sizeof(ZipHashSlot)));
  auto* colliding = count ? static_cast<uint8_t*>(dbport_malloc(count)) : nullptr;
  if (!hash || (count && !colliding)) {
    dbport_mfree(hash);
    dbport_mfree(colliding);
    freeIndex(zip);
    return false;
  }
  for (uint32_t s = 0; s < hashSize; ++s) hash[s] = {kFreeSlot, kFreeSlot};
  auto homeOf = [&](uint32_t i) {
    return nameHash(reinterpret_cast<const uint8_t*>(zip->names + entries[i].name), entries[i].nameLength,
                    hashSize);
  };
  // An entry without a name is never found: it takes no slot.
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].name == kFreeSlot) {
      colliding[i] = 0;
      continue;
    }
    uint32_t home = homeOf(i);
    colliding[i] = hash[home].entry != kFreeSlot;
    if (!colliding[i]) hash[home].entry = i;
  }
  uint32_t cursor = 0;
  bool ok = true;
  for (uint32_t i = 0; i < count && ok; ++i) {
    if (!colliding[i]) continue;
    while (cursor < hashSize && hash[cursor].entry != kFreeSlot) ++cursor;
    if (cursor == hashSize) {
      ok = false;
      break;
    }
    hash[cursor].entry = i;
    uint32_t slot = homeOf(i);
    while (hash[slot].next != kFreeSlot) slot = hash[slot].next;
    hash[slot].next = cursor;
  }
  dbport_mfree(colliding);
  if (!ok) {
    dbport_mfree(hash);
    freeIndex(zip);
    return false;
  }
  zip->hash = hash;
  zip->hashSize = hashSize;
  zip->entryCount = count;
  zip->nameBufferSize = longest + 1;
  return true;
}

// The entry's record when it is one of this archive's directory records.
bool validEntry(const ZipArchive* zip, ZipEntry entry) {
  if (!zip || !entry || !zip->hash || entry < zip->directory) return false;
  auto at = static_cast<size_t>(entry - zip->directory);
  return at <= UINT32_MAX && recordLength(zip, static_cast<uint32_t>(at)) != 0;
}

const uint32_t* crcTable() {
  static const auto* table = [] {
    static uint32_t t[8][256];
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
      for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return &t[0][0];
  }();
  return table;
}

}  // namespace

uint32_t zip_crc32(uint32_t crc, const uint8_t* data, size_t length) {
  const uint32_t* t = crcTable();
  crc = ~crc;
  while (length >= 8) {
    uint32_t a = crc ^ le32(data), b = le32(data + 4);
    crc = t[7 * 256 + (a & 0xFF)] ^ t[6 * 256 + ((a >> 8) & 0xFF)] ^ t[5 * 256 + ((a >> 16) & 0xFF)] ^
          t[4 * 256 + (a >> 24)] ^ t[3 * 256 + (b & 0xFF)] ^ t[2 * 256 + ((b >> 8) & 0xFF)] ^
          t[1 * 256 + ((b >> 16) & 0xFF)] ^ t[b >> 24];
    data += 8;
    length -= 8;
  }
  while (length--) crc = t[(crc ^ *data++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

int zip_init(int) { return 0; }
void zip_finish(void) {}

int zip_open(const void* buffer, size_t length, ZipArchive** archive) {
  if (!archive) return ZIP_ERR_BAD_ARCHIVE;
  *archive = nullptr;
  // No file mode: a length of 0 (a path) and a buffer beyond 32-bit offsets are not archives here.
  if (!buffer || length < kEndRecordSize || length > UINT32_MAX) return ZIP_ERR_BAD_ARCHIVE;
  auto* zip = static_cast<ZipArchive*>(wp_zalloc(sizeof(ZipArchive)));
  if (!zip) return ZIP_ERR_NO_MEMORY;
  zip->data = static_cast<const uint8_t*>(buffer);
  zip->flags = 1;
  zip->size = static_cast<uint32_t>(length);
  const uint8_t* end = nullptr;
  for (uint32_t at = zip->size - kEndRecordSize + 1; at-- > 0;) {
    const uint8_t* r = zip->data + at;
    if (le32(r) == kEndSignature && uint64_t(at) + kEndRecordSize + le16(r + 20) == zip->size) {
      end = r;
      break;
    }
  }
  uint64_t count = 0, offset = 0;
  // Every record takes at least its fixed part: a count beyond that is refused before any room is made for it.
  if (!end || !directoryOf(zip, end, &count, &offset) || offset > zip->size ||
      count > (zip->size - offset) / kCentralSize) {
    wp_free(zip);
    return ZIP_ERR_BAD_ARCHIVE;
  }
  zip->directory = zip->data + offset;
  zip->directoryLength = zip->size - static_cast<uint32_t>(offset);
  if (!buildIndex(zip, static_cast<uint32_t>(count))) {
    wp_free(zip);
    return ZIP_ERR_BAD_ARCHIVE;
  }
  *archive = zip;
  return 0;
}

void zip_close(ZipArchive* archive) {
  if (!archive) return;
  freeIndex(archive);
  wp_free(archive->path);
  wp_free(archive);
}

int zip_locate(ZipArchive* archive, const char* name, ZipEntry* entry) {
  if (entry) *entry = nullptr;
  if (!archive || !archive->hash || !name || !entry) return ZIP_ERR_NOT_FOUND;
  size_t length = std::strlen(name);
  uint32_t slot = nameHash(reinterpret_cast<const uint8_t*>(name), length, archive->hashSize);
  // A chain never holds more slots than the table; the bound guards the walk all the same.
  for (uint32_t steps = 0; slot != kFreeSlot && steps < archive->hashSize; ++steps) {
    const ZipHashSlot& s = archive->hash[slot];
    if (s.entry == kFreeSlot) break;
    const ZipIndexEntry& e = archive->entries[s.entry];
    if (e.nameLength == length && std::memcmp(archive->names + e.name, name, length) == 0) {
      *entry = archive->directory + e.record;
      return 0;
    }
    slot = s.next;
  }
  return ZIP_ERR_NOT_FOUND;
}

int zip_get_info(ZipArchive* archive, ZipEntry entry, int field, uint32_t* value) {
  static const uint8_t kAt[15] = {4, 6, 8, 10, 12, 16, 20, 24, 28, 30, 32, 34, 36, 38, 42};
  static const uint8_t kWide[15] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1};
  if (field < 0 || field > 14 || !value || !validEntry(archive, entry)) return -1;
  *value = kWide[field] ? le32(entry + kAt[field]) : le16(entry + kAt[field]);
  return 0;
}

int64_t zip_read(ZipArchive* archive, ZipEntry entry, void* destination, size_t size, size_t offset) {
  if (!destination || !validEntry(archive, entry)) return -1;
  uint32_t flags = le16(entry + 8), method = le16(entry + 10), crc = le32(entry + 16);
  uint32_t packed = le32(entry + 20), unpacked = le32(entry + 24), local = le32(entry + 42);
  if (flags & 1) return -1;  // encrypted
  if (offset > size || size - offset < unpacked) return -1;
  if (local > archive->size || archive->size - local < kLocalSize) return -1;
  const uint8_t* header = archive->data + local;
  uint64_t start = uint64_t(local) + kLocalSize + le16(header + 26) + le16(header + 28);
  if (start > archive->size || archive->size - start < packed) return -1;
  const uint8_t* data = archive->data + start;
  uint8_t* out = static_cast<uint8_t*>(destination) + offset;
  if (method == 0) {
    if (packed != unpacked) return -1;
    std::memcpy(out, data, unpacked);
  } else if (method == 8) {
    size_t written = 0;
    if (zip_inflate(data, packed, out, unpacked, &written) != 0 || written != unpacked) return -1;
  } else {
    return -1;
  }
  if (zip_crc32(0, out, unpacked) != crc) return -1;
  return unpacked;
}

int zip_walk(ZipArchive* archive, ZipWalkCallback callback, void* argument) {
  if (!archive || !archive->hash || !callback) return -1;
  char* name = static_cast<char*>(dbport_malloc(archive->nameBufferSize));
  if (!name) return -1;
  int handed = 0;
  for (uint32_t i = 0; i < archive->entryCount; ++i) {
    const ZipIndexEntry& e = archive->entries[i];
    if (e.name == kFreeSlot) continue;
    std::memcpy(name, archive->names + e.name, e.nameLength + 1);
    ++handed;
    if (callback(name, argument) == -1) break;
  }
  dbport_mfree(name);
  return handed;
}
