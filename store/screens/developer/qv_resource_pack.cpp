#include "qv_resource_pack.h"

#include <cstring>

#include "qvlstd.h"

namespace {

// The files the store needs to start, to show the index, the guides and the skin: never packed.
const char* const kKept[] = {"QVIndex.res",        "QVMemberPolicyView.res", "mrxs30.res",       "QVMain.res",
                             "QVResourcePool.res", "QVMyGuide.res",          "QVChargeGuide.res"};
const char kTableTemporary[] = "header.h.tmp";
constexpr int kSeekEnd = 2;

uint8_t g_table[QVResourcePack::kTableSize];

uint8_t* entryAt(int i) { return g_table + i * QVResourcePack::kEntrySize; }

uint32_t sizeOf(const uint8_t* entry) {
  const uint8_t* s = entry + QVResourcePack::kNameSize;
  return s[0] | (s[1] << 8) | (s[2] << 16) | (static_cast<uint32_t>(s[3]) << 24);
}

void setEntry(int i, const char* name, int length, uint32_t size) {
  uint8_t* entry = entryAt(i);
  std::memset(entry, 0, QVResourcePack::kEntrySize);
  std::memcpy(entry, name, static_cast<size_t>(length));
  for (int b = 0; b < 4; ++b) entry[QVResourcePack::kNameSize + b] = static_cast<uint8_t>(size >> (8 * b));
}

bool isKept(const char* name) {
  for (const char* kept : kKept)
    if (std::strcmp(name, kept) == 0) return true;
  return false;
}

bool exists(const char* path) { return QVLStd_access(path, QVLSTD_AREA_HOME) == QVLSTD_OK; }

// Writes `size` bytes to the file in `mode`, seeking to its end first when asked; true only
// when every byte was written and the file closed (its bytes handed to the file system).
bool writeFile(const char* path, int mode, bool atEnd, const void* data, int size) {
  int f = QVLStd_fopen(path, mode, QVLSTD_AREA_HOME);
  if (f < 0) return false;
  bool whole = (!atEnd || QVLStd_fseek(f, 0, kSeekEnd) >= 0) && QVLStd_fwrite(f, data, size) == size;
  return QVLStd_fclose(f) == QVLSTD_OK && whole;
}

// The table into "header.h" through a temporary, so that a table on the handset is always a whole one.
bool writeTable() {
  if (!writeFile(kTableTemporary, QVLSTD_WRITE, false, g_table, QVResourcePack::kTableSize)) {
    QVLStd_remove(kTableTemporary, QVLSTD_AREA_HOME);
    return false;
  }
  return QVLStd_rename(kTableTemporary, QVResourcePack::kTableFile, QVLSTD_AREA_HOME) == QVLSTD_OK;
}

// Reads up to `size` bytes of the file into `buffer`; the count, or -1 when it cannot be opened.
int readInto(const char* path, void* buffer, int size) {
  int f = QVLStd_fopen(path, QVLSTD_READ, QVLSTD_AREA_HOME);
  if (f < 0) return -1;
  int got = 0;
  for (int n = 1; got < size && n > 0; got += n) {
    n = QVLStd_fread(f, static_cast<uint8_t*>(buffer) + got, size - got);
    if (n < 0) n = 0;
  }
  QVLStd_fclose(f);
  return got;
}

// The whole file into a new block of its size; null when it cannot be read whole.
uint8_t* readWhole(const char* path, int size) {
  auto* bytes = static_cast<uint8_t*>(QVLStd_malloc(size));
  if (bytes && readInto(path, bytes, size) != size) {
    QVLStd_free(bytes);
    return nullptr;
  }
  return bytes;
}

// Packs one listed file into entry `i`: false when packing must stop (the file stays).
bool packOne(int i, const char* name, int length, int* used) {
  char path[64];
  QVLStd_snprintf(path, sizeof path, "%s/%s", QVResourcePack::kFolder, name);
  int size = QVLStd_getFileSize(path, QVLSTD_AREA_HOME);
  if (size < 0) return false;
  // An empty file has no place in the table and a larger one than the pack can hold would
  // not come back whole: both stay where they are.
  if (size == 0 || size > QVResourcePack::kDataMax - *used) {
    QVLStd_debugPrint("resource pack: %s stays (%d bytes)\n", name, size);
    return true;
  }
  uint8_t* bytes = readWhole(path, size);
  if (!bytes) return false;
  bool appended = writeFile(QVResourcePack::kDataFile, QVLSTD_UPDATE, true, bytes, size);
  QVLStd_free(bytes);
  if (!appended) return false;
  setEntry(i, name, length, static_cast<uint32_t>(size));
  if (!writeTable()) {
    setEntry(i, "", 0, 0);
    return false;
  }
  *used += size;
  QVLStd_remove(path, QVLSTD_AREA_HOME);
  return true;
}

}  // namespace

const uint8_t* QVResourcePack::table() { return g_table; }

bool QVResourcePack::isPlainName(const char* name, int* length) {
  int n = 0;
  while (n < kNameSize && name[n]) ++n;
  if (length) *length = n;
  if (n == 0 || n >= kNameSize) return false;
  if (std::strcmp(name, ".") == 0 || std::strstr(name, "..")) return false;
  for (int k = 0; k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(name[k]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

void QVResourcePack::pack() {
  // A pack still waiting to be unpacked holds the only copy of its files.
  if (exists(kTableFile) && exists(kDataFile)) {
    QVLStd_debugPrint("resource pack: a pack is present; nothing packed\n");
    return;
  }
  std::memset(g_table, 0, sizeof g_table);
  QVLStd_remove(kDataFile, QVLSTD_AREA_HOME);
  char listing[kListingSize] = {};
  int count = QVLStd_listFolder(kFolder, listing, sizeof listing, QVLSTD_AREA_HOME);
  int used = 0;
  const char* name = listing;
  for (int i = 0; count > 0 && i < count && i < kEntries && name < listing + sizeof listing; ++i) {
    int length = 0;
    bool plain = isPlainName(name, &length);
    if (!plain) QVLStd_debugPrint("resource pack: %.31s stays (its name)\n", name);
    if (plain && !isKept(name) && !packOne(i, name, length, &used)) break;
    name += strnlen(name, static_cast<size_t>(listing + sizeof listing - name)) + 1;
  }
  if (!writeTable()) QVLStd_debugPrint("resource pack: the table could not be written\n");
}

int QVResourcePack::unpack() {
  if (!exists(kDataFile) || !exists(kTableFile)) return kNoPack;
  std::memset(g_table, 0, sizeof g_table);
  int read = readInto(kTableFile, g_table, kTableSize);
  if (read <= 0) {
    QVLStd_remove(kDataFile, QVLSTD_AREA_HOME);
    QVLStd_remove(kTableFile, QVLSTD_AREA_HOME);
    return kNoPack;
  }
  // The whole table is checked before anything is written: plain names, sizes within the data.
  uint64_t total = 0;
  for (int i = 0; i < kEntries; ++i) {
    uint32_t size = sizeOf(entryAt(i));
    if (size == 0) continue;
    if (!isPlainName(reinterpret_cast<const char*>(entryAt(i)), nullptr)) {
      QVLStd_debugPrint("resource pack refused: entry %d's name\n", i);
      return kRefused;
    }
    total += size;
  }
  int dataSize = QVLStd_getFileSize(kDataFile, QVLSTD_AREA_HOME);
  if (dataSize < 0 || dataSize > kDataMax || total > static_cast<uint64_t>(dataSize)) {
    QVLStd_debugPrint("resource pack refused: %d bytes of data for %llu in the table\n", dataSize,
                      static_cast<unsigned long long>(total));
    return kRefused;
  }
  auto* data = static_cast<uint8_t*>(QVLStd_calloc(kDataMax));
  if (!data) return kNoBuffer;
  int got = readInto(kDataFile, data, kDataMax);
  if (got < 0 || static_cast<uint64_t>(got) < total) {
    QVLStd_free(data);
    QVLStd_debugPrint("resource pack refused: the data could not be read\n");
    return kRefused;
  }
  QVLStd_mkdir(kFolder, QVLSTD_AREA_HOME);
  bool whole = true;
  uint32_t offset = 0;
  for (int i = 0; i < kEntries; ++i) {
    uint32_t size = sizeOf(entryAt(i));
    if (size == 0) continue;
    char path[64];
    QVLStd_snprintf(path, sizeof path, "%s/%s", kFolder, reinterpret_cast<const char*>(entryAt(i)));
    whole = writeFile(path, QVLSTD_WRITE, false, data + offset, static_cast<int>(size)) && whole;
    offset += size;
  }
  QVLStd_free(data);
  if (!whole) {
    QVLStd_debugPrint("resource pack: a file could not be written; the pack is kept\n");
    return kWriteFailed;
  }
  QVLStd_remove(kDataFile, QVLSTD_AREA_HOME);
  QVLStd_remove(kTableFile, QVLSTD_AREA_HOME);
  return got;
}
