// The database engine's storage manager: database files, the pool "DBPool.txt", headers,
// record slots and single fields, and the engine's port to the platform.
//
// Invariants: the pool in memory and "DBPool.txt" list the same databases in the same
// order once a call returns; the pool file is only ever replaced whole (written to a
// temporary file that reaches storage, then put in the old one's place), so a crash or a cut
// leaves the old pool or the new one. The pool is an index, not the truth: every database
// file's header names its own folder and database. At start the pool is reconciled with the
// files: an entry whose file is missing is dropped, and a file below "db" that no entry names
// (a creation cut short, or a pool lost or damaged) is entered again under the name its path
// gives, so the pool lists exactly the databases whose files exist. Only a file too short to
// hold a header, which never held a record, is removed.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db_engine.h"
#include "wp_runtime.h"
#include "wpfile.h"

namespace {

constexpr int kArea = WPFILE_AREA_APP;
constexpr size_t kMaxPath = 64;
constexpr const char* kPoolTemporary = "DBPool.tmp";

struct Pool {
  bool loaded = false;
  std::vector<std::string> names;
  std::vector<std::string> folders;
};

Pool& pool() {
  static Pool p;
  return p;
}

std::string& pathBuffer() {
  static std::string path;
  return path;
}

void put32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int poolIndex(const char* name) {
  auto& p = pool();
  for (size_t i = 0; i < p.names.size(); ++i)
    if (p.names[i] == name) return static_cast<int>(i);
  return -1;
}

bool validName(const char* name) { return name && name[0] && std::strlen(name) <= dbfile::kTextField; }

std::string fileOf(int index) { return pool().folders[static_cast<size_t>(index)] + pool().names[static_cast<size_t>(index)]; }

// Writes exactly n bytes at an offset; false when the file took fewer.
// The bytes are handed to the system before it returns (a seek empties the port's buffer), so a
// process killed after a write returns never loses it.
bool writeAt(int file, int64_t offset, const void* data, int n) {
  if (wpfile_seek(file, offset, 0) != offset) return false;
  if (n > 0 && wpfile_write(file, data, n) != n) return false;
  return wpfile_seek(file, 0, 1) == offset + n;
}

bool readAt(int file, int64_t offset, void* data, int n) {
  if (wpfile_seek(file, offset, 0) != offset) return false;
  return n == 0 || wpfile_read(file, data, n) == n;
}

// The pool's bytes: the count, then "folder^name^" per database.
std::string poolBytes() {
  auto& p = pool();
  std::string bytes(4, '\0');
  put32(reinterpret_cast<uint8_t*>(&bytes[0]), static_cast<int32_t>(p.names.size()));
  for (size_t i = 0; i < p.names.size(); ++i) {
    bytes += p.folders[i];
    bytes += dbfile::kPoolSeparator;
    bytes += p.names[i];
    bytes += dbfile::kPoolSeparator;
  }
  return bytes;
}

// Replaces "DBPool.txt" whole: a temporary file renamed over it.
int writePool() {
  std::string bytes = poolBytes();
  wpfile_remove(kPoolTemporary, kArea);
  int file = wpfile_open(kPoolTemporary, WPFILE_WRITE, kArea);
  if (file < 0) return file;
  bool ok = wpfile_write(file, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
  if (wpfile_close(file) != 0) ok = false;
  // On storage before it takes the pool's place: a rename can reach storage before the bytes do.
  if (ok && wpfile_sync(kPoolTemporary, kArea) != 0) ok = false;
  if (!ok) {
    wpfile_remove(kPoolTemporary, kArea);
    return DB_ERR;
  }
  // The platform's rename does not replace: the old pool goes only once the new one is complete,
  // and a start that finds the temporary file without the pool takes it (see recoverPool).
  if (wpfile_exists(dbfile::kPoolFile, kArea) == 0 && wpfile_remove(dbfile::kPoolFile, kArea) != 0) {
    wpfile_remove(kPoolTemporary, kArea);
    return DB_ERR;
  }
  int rc = wpfile_rename(kPoolTemporary, dbfile::kPoolFile, kArea);
  return rc == 1 ? DB_OK : (rc < 0 ? rc : DB_ERR);
}

// After a crash while the pool was replaced: a complete temporary file without a pool becomes
// the pool; a temporary file beside the pool was never finished and goes.
void recoverPool() {
  if (wpfile_exists(kPoolTemporary, kArea) != 0) return;
  if (wpfile_exists(dbfile::kPoolFile, kArea) == 0)
    wpfile_remove(kPoolTemporary, kArea);
  else
    wpfile_rename(kPoolTemporary, dbfile::kPoolFile, kArea);
}

// Reads the pool file into memory; entries must end inside the file, with a folder text and a
// name of 1 to 32 bytes each; the rest of a damaged file is ignored. Returns the bytes read.
std::string loadPool() {
  auto& p = pool();
  p.names.clear();
  p.folders.clear();
  int64_t size = wpfile_get_size(dbfile::kPoolFile, kArea);
  if (size <= 0) return std::string();
  int file = wpfile_open(dbfile::kPoolFile, WPFILE_READ, kArea);
  if (file < 0) return std::string();
  std::string bytes(static_cast<size_t>(size > (1 << 20) ? (1 << 20) : size), '\0');
  int got = wpfile_read(file, &bytes[0], static_cast<int>(bytes.size()));
  wpfile_close(file);
  bytes.resize(static_cast<size_t>(got < 0 ? 0 : got));
  if (got < 5) return bytes;
  int32_t count = get32(reinterpret_cast<const uint8_t*>(bytes.data()));
  size_t at = 4;
  for (int32_t i = 0; i < count && at < bytes.size(); ++i) {
    size_t sep1 = bytes.find(dbfile::kPoolSeparator, at);
    if (sep1 == std::string::npos) break;
    size_t sep2 = bytes.find(dbfile::kPoolSeparator, sep1 + 1);
    if (sep2 == std::string::npos) break;
    std::string folder = bytes.substr(at, sep1 - at), name = bytes.substr(sep1 + 1, sep2 - sep1 - 1);
    at = sep2 + 1;
    if (!storage_is_safe_folder(folder.c_str()) || folder.size() != std::strlen(folder.c_str()) ||
        !storage_is_safe_text(name.c_str(), dbfile::kTextField) || name.size() != std::strlen(name.c_str()) ||
        poolIndex(name.c_str()) >= 0)
      continue;
    p.folders.push_back(folder);
    p.names.push_back(name);
  }
  return bytes;
}

// A file of "db" put back in place of a database file after a cut: "<path>^" is the header-only
// copy that replaces a database file (replaceFile). Without the file it becomes the file; beside
// it, it was never finished and goes.
void settleTemporary(const std::string& temporary) {
  std::string path = temporary.substr(0, temporary.size() - 1);
  if (wpfile_exists(path.c_str(), kArea) == 0)
    wpfile_remove(temporary.c_str(), kArea);
  else
    wpfile_rename(temporary.c_str(), path.c_str(), kArea);
}

// The database files below "db": "db/<name>" and "db/<folder>/<name>", the only paths a folder
// text and a name make (a folder at "db/<folder>/<name>" included). Leftover temporary copies are
// settled first.
void databaseFiles(const std::string& folder, int depth, std::vector<std::string>* out) {
  std::vector<char> list(8192);
  while (wpfile_list(folder.c_str(), list.data(), static_cast<int>(list.size()), kArea) == -18) {
    if (list.size() > (1u << 22)) return;
    list.resize(list.size() * 2);
  }
  std::vector<std::string> entries;
  for (const char* entry = list.data(); *entry; entry += std::strlen(entry) + 1) entries.push_back(entry);
  for (const std::string& entry : entries) {
    std::string path = folder + "/" + entry;
    if (wpfile_is_dir(path.c_str(), kArea) == 1) {
      if (depth == 0) databaseFiles(path, depth + 1, out);
    } else if (entry.back() == dbfile::kPoolSeparator) {
      settleTemporary(path);
    }
  }
  if (wpfile_list(folder.c_str(), list.data(), static_cast<int>(list.size()), kArea) != 0) return;
  for (const char* entry = list.data(); *entry; entry += std::strlen(entry) + 1) {
    std::string path = folder + "/" + entry;
    // Inside a widget's folder every entry stands at a database's path: a folder there is a damaged database.
    if (depth == 1 || wpfile_is_dir(path.c_str(), kArea) != 1) out->push_back(path);
  }
}

// Enters a file that no pool entry names under the folder text and name its path gives: the
// ones its header holds, as the path is made of them. A file whose header is damaged is entered
// too, so it can still be removed by name; opening refuses it (a folder standing at a database's
// path is such a damaged file). A file shorter than any header is
// a creation cut before its header was written, and goes. False when it is not entered.
bool adopt(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = path.substr(0, slash + 1), name = path.substr(slash + 1);
  if (!storage_is_safe_folder(folder.c_str()) || !storage_is_safe_text(name.c_str(), dbfile::kTextField) ||
      poolIndex(name.c_str()) >= 0)
    return false;  // not a path the engine makes, or a name taken: left as it is
  int64_t size = wpfile_is_dir(path.c_str(), kArea) == 1 ? -1 : wpfile_get_size(path.c_str(), kArea);
  if (size >= 0 && size < dbfile::headerLength(1)) {
    wpfile_remove(path.c_str(), kArea);
    return false;
  }
  pool().folders.push_back(folder);
  pool().names.push_back(name);
  return true;
}

// Brings the pool and the files into step; a pool file whose bytes are not exactly what the
// entries give (a damaged, lost or disagreeing file) is rewritten.
void reconcile(const std::string& stored) {
  auto& p = pool();
  bool changed = poolBytes() != stored;
  std::vector<std::string> files;
  if (wpfile_is_dir("db", kArea) == 1) databaseFiles("db", 0, &files);
  for (size_t i = p.names.size(); i-- > 0;) {
    if (wpfile_exists(fileOf(static_cast<int>(i)).c_str(), kArea) != 0) {
      p.names.erase(p.names.begin() + static_cast<long>(i));
      p.folders.erase(p.folders.begin() + static_cast<long>(i));
      changed = true;
    }
  }
  std::sort(files.begin(), files.end());
  for (const std::string& path : files) {
    bool named = false;
    for (size_t i = 0; i < p.names.size() && !named; ++i) named = fileOf(static_cast<int>(i)) == path;
    if (!named && adopt(path)) changed = true;
  }
  if (changed || wpfile_exists(dbfile::kPoolFile, kArea) != 0) writePool();
}

void fillHeaderImage(const db_desc_t& d, std::vector<uint8_t>* image) {
  int n = d.fieldCount;
  image->assign(static_cast<size_t>(dbfile::headerLength(n)), static_cast<uint8_t>(d.fill));
  uint8_t* h = image->data();
  put32(h, d.headerLength);
  auto text = [&](int offset, const char* s, size_t field) {
    size_t len = strnlen(s, field);
    std::memcpy(h + offset, s, len);
    if (len < field) h[offset + static_cast<int>(len)] = 0;
  };
  text(dbfile::kOffsetFolder, d.folder, dbfile::kTextField);
  text(dbfile::kOffsetName, d.name, dbfile::kTextField);
  std::memcpy(h + dbfile::kOffsetOwner, d.owner, strnlen(d.owner, dbfile::kOwnerField));
  put32(h + dbfile::kOffsetRecordSize, d.recordSize);
  put32(h + dbfile::kOffsetFieldCount, n);
  for (int i = 0; i < n; ++i) put32(h + dbfile::kOffsetFieldSizes + 4 * i, d.fieldSizes[static_cast<size_t>(i)]);
  uint8_t* tail = h + dbfile::kOffsetFieldSizes + 4 * n;
  put32(tail + dbfile::kAfterSizesAccess, d.accessType);
  tail[dbfile::kAfterSizesFill] = static_cast<uint8_t>(d.fill);
  put32(tail + dbfile::kAfterSizesOpenCount, d.openCount);
  put32(tail + dbfile::kAfterSizesSlotCount, d.slotCount);
  put32(tail + dbfile::kAfterSizesLiveCount, d.liveCount);
}

// Parses a header image and checks it against itself and the file's size.
int parseHeader(const std::vector<uint8_t>& image, int64_t fileSize, db_desc_t* d) {
  if (image.size() < static_cast<size_t>(dbfile::kFixedHeader + 4)) return DB_ERR;
  const uint8_t* h = image.data();
  int32_t length = get32(h), n = get32(h + dbfile::kOffsetFieldCount);
  if (n < 1 || n > 100000 || length != dbfile::headerLength(n) || static_cast<size_t>(length) != image.size())
    return DB_ERR;
  d->headerLength = length;
  auto text = [&](int offset, char* out) {
    size_t len = strnlen(reinterpret_cast<const char*>(h + offset), dbfile::kTextField);
    std::memcpy(out, h + offset, len);
    out[len] = 0;
  };
  text(dbfile::kOffsetFolder, d->folder);
  text(dbfile::kOffsetName, d->name);
  std::memcpy(d->owner, h + dbfile::kOffsetOwner, dbfile::kOwnerField);
  d->recordSize = get32(h + dbfile::kOffsetRecordSize);
  d->fieldCount = n;
  d->fieldSizes.assign(static_cast<size_t>(n), 0);
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    int32_t size = get32(h + dbfile::kOffsetFieldSizes + 4 * i);
    if (size < 1) return DB_ERR;
    d->fieldSizes[static_cast<size_t>(i)] = size;
    sum += size;
  }
  if (sum != d->recordSize) return DB_ERR;
  const uint8_t* tail = h + dbfile::kOffsetFieldSizes + 4 * n;
  d->accessType = get32(tail + dbfile::kAfterSizesAccess);
  d->fill = static_cast<int8_t>(tail[dbfile::kAfterSizesFill]);
  d->openCount = get32(tail + dbfile::kAfterSizesOpenCount);
  d->slotCount = get32(tail + dbfile::kAfterSizesSlotCount);
  d->liveCount = get32(tail + dbfile::kAfterSizesLiveCount);
  if (d->accessType < 1 || d->accessType > 4 || d->slotCount < 0 || d->liveCount < 0 || d->liveCount > d->slotCount)
    return DB_ERR;
  int64_t slots = (fileSize - length) / (static_cast<int64_t>(d->recordSize) + dbfile::kIdWord);
  if (fileSize >= 0 && d->slotCount > slots) return DB_ERR;
  return DB_OK;
}

int openByName(const char* name, int mode) {
  if (!validName(name)) return DB_ERR_ARGUMENT;
  int index = poolIndex(name);
  if (index < 0) return DB_ERR_MISSING;
  return wpfile_open(fileOf(index).c_str(), mode, kArea);
}

int64_t fileSizeOf(const char* name) {
  int index = poolIndex(name);
  return index < 0 ? -1 : wpfile_get_size(fileOf(index).c_str(), kArea);
}

}  // namespace

// ---- Engine port. ----

void* dbport_alloc(int count, int size, const char*, int) {
  int64_t bytes = static_cast<int64_t>(count) * size;
  return bytes < 1 ? nullptr : wp_zalloc(static_cast<size_t>(bytes));
}
void dbport_free(void* block) {
  if (block) wp_free(block);
}
void* dbport_malloc(size_t bytes) { return wp_malloc(bytes); }
void dbport_mfree(void* block) { wp_free(block); }
void* dbport_memcpy(void* destination, const void* source, size_t bytes) {
  if (destination && source && bytes) std::memcpy(destination, source, bytes);
  return destination;
}
int dbport_memcmp(const void* a, const void* b, size_t bytes) {
  if (!bytes || a == b) return 0;
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return std::memcmp(a, b, bytes);
}
void* dbport_memset(void* block, int value, size_t bytes) {
  if (block && bytes) std::memset(block, value, bytes);
  return block;
}
int dbport_strcmp(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }
size_t dbport_strlen(const char* text) { return text ? std::strlen(text) : 0; }
int dbport_trace(const char* format, ...) {
  static char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return 0;
}
int dbport_fopen_read(const char* path) { return wpfile_open(path, WPFILE_READ, WPFILE_AREA_ABS); }
int dbport_fclose(int file) { return wpfile_close(file); }
int dbport_fread(int file, void* buffer, int size) { return wpfile_read(file, buffer, size); }
int64_t dbport_fseek(int file, int64_t offset, int origin) { return wpfile_seek(file, offset, origin); }
void dbport_init(void) {}
void dbport_final(void) {}
void dbport_nop(void) {}

// ---- Pool and paths. ----

bool storage_is_safe_text(const char* text, size_t limit) {
  if (!text || !text[0]) return false;
  size_t n = std::strlen(text);
  if (n > limit || std::strstr(text, "..")) return false;
  for (const char* s = text; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == dbfile::kPoolSeparator) return false;
  }
  return true;
}

bool storage_is_safe_folder(const char* text) {
  if (!text || std::strncmp(text, "db/", 3) != 0) return false;
  size_t n = std::strlen(text);
  if (n > dbfile::kTextField) return false;
  if (n == 3) return true;
  if (text[n - 1] != '/') return false;
  std::string inner(text + 3, n - 4);
  return storage_is_safe_text(inner.c_str(), dbfile::kTextField);
}

int storage_init(void) {
  pathBuffer().reserve(129);
  if (wpfile_exists("db", kArea) != 0) wpfile_mkdir("db", kArea);
  recoverPool();
  reconcile(loadPool());
  pool().loaded = true;
  return DB_OK;
}

int storage_free_pool(void) {
  pool().names.clear();
  pool().folders.clear();
  pool().loaded = false;
  pathBuffer().clear();
  return DB_OK;
}

int storage_exists(const char* name) {
  if (!validName(name)) return DB_ERR_ARGUMENT;
  return poolIndex(name) >= 0 ? 1 : 0;
}

const char* storage_path_of(const char* name) {
  if (!name || !name[0]) return nullptr;
  if (std::strcmp(name, dbfile::kPoolFile) == 0) {
    pathBuffer() = dbfile::kPoolFile;
    return pathBuffer().c_str();
  }
  int index = poolIndex(name);
  if (index < 0) return nullptr;
  pathBuffer() = fileOf(index);
  return pathBuffer().c_str();
}

int storage_register_database(db_desc_t* description) {
  if (!description) return DB_ERR;
  db_desc_t d = *description;
  delete description;  // the storage manager owns it in every case
  if (!d.name[0] || d.fieldSizes.empty()) return DB_ERR;
  if (poolIndex(d.name) >= 0) return DB_ERR_EXISTS;
  std::string path = std::string(d.folder) + d.name;
  if (path.size() > kMaxPath) return DB_ERR_ARGUMENT;
  int file = wpfile_open(path.c_str(), WPFILE_WRITE, kArea);
  if (file < 0) return file;
  int rc = storage_write_header(file, &d);
  if (wpfile_close(file) != 0 && rc == DB_OK) rc = DB_ERR;
  if (rc != DB_OK) {
    wpfile_remove(path.c_str(), kArea);
    return rc;
  }
  pool().folders.push_back(d.folder);
  pool().names.push_back(d.name);
  rc = writePool();
  if (rc != DB_OK) {
    pool().folders.pop_back();
    pool().names.pop_back();
    wpfile_remove(path.c_str(), kArea);
  }
  return rc;
}

int storage_unregister_database(const char* name) {
  if (!validName(name)) return DB_ERR_ARGUMENT;
  int index = poolIndex(name);
  if (index < 0) return DB_ERR_NOT_FOUND;
  // A folder at the database's path goes with what it holds: it is a damaged database, not a widget's folder.
  std::string path = fileOf(index);
  int rc = wpfile_is_dir(path.c_str(), kArea) == 1 ? wpfile_remove_tree(path.c_str(), kArea)
                                                   : wpfile_remove(path.c_str(), kArea);
  if (rc != 0) return rc;
  pool().names.erase(pool().names.begin() + index);
  pool().folders.erase(pool().folders.begin() + index);
  return writePool() == DB_OK ? DB_OK : DB_ERR;
}

int storage_list_databases(char* buffer, int size, const char* owner) {
  if (size < 1 || !buffer || !owner || !owner[0] || std::strlen(owner) > dbfile::kOwnerField) return DB_ERR_ARGUMENT;
  std::memset(buffer, 0, static_cast<size_t>(size));
  int used = 0, count = 0;
  for (size_t i = 0; i < pool().names.size(); ++i) {
    int file = wpfile_open(fileOf(static_cast<int>(i)).c_str(), WPFILE_READ, kArea);
    if (file < 0) return DB_ERR;
    uint8_t head[dbfile::kOffsetFieldSizes];
    bool ok = readAt(file, 0, head, sizeof head);
    int32_t n = ok ? get32(head + dbfile::kOffsetFieldCount) : 0;
    uint8_t access[4] = {};
    ok = ok && n >= 1 && n <= 100000 && readAt(file, dbfile::kOffsetFieldSizes + 4 * static_cast<int64_t>(n), access, 4);
    wpfile_close(file);
    if (!ok) continue;
    char storedOwner[dbfile::kOwnerField + 1] = {};
    std::memcpy(storedOwner, head + dbfile::kOffsetOwner, dbfile::kOwnerField);
    bool visible = get32(access) == 2 || std::strncmp(storedOwner, owner, dbfile::kOwnerField) == 0;
    if (!visible) continue;
    const std::string& name = pool().names[i];
    // The room is checked before the name goes in: a name that does not fit is never written.
    if (used + static_cast<int>(name.size()) + 1 > size - 1) {
      std::memset(buffer, 0, static_cast<size_t>(size));
      return DB_ERR_SHORT;
    }
    std::memcpy(buffer + used, name.c_str(), name.size() + 1);
    used += static_cast<int>(name.size()) + 1;
    ++count;
  }
  return count;
}

int storage_remove_owner_databases(const char* owner) {
  if (!owner || !owner[0] || std::strlen(owner) > dbfile::kOwnerField) return DB_ERR_ARGUMENT;
  std::vector<std::string> names = pool().names;
  for (const std::string& name : names) db_delete(name.c_str(), 1, owner);
  return DB_OK;
}

int storage_delete_all(void) {
  for (size_t i = 0; i < pool().names.size(); ++i) wpfile_remove(fileOf(static_cast<int>(i)).c_str(), kArea);
  pool().names.clear();
  pool().folders.clear();
  return wpfile_remove(dbfile::kPoolFile, kArea);
}

int storage_save_pool(void) {
  if (pool().names.empty()) return DB_ERR;
  return writePool();
}

// ---- Headers and handles. ----

int storage_read_header(int file, db_desc_t* description) {
  if (file < 1) return DB_ERR_HANDLE;
  if (!description) return DB_ERR_ARGUMENT;
  uint8_t lengthBytes[4];
  if (!readAt(file, 0, lengthBytes, 4)) return DB_ERR;
  int32_t length = get32(lengthBytes);
  if (length < dbfile::kFixedHeader + 4 || length > dbfile::headerLength(100000)) return DB_ERR;
  std::vector<uint8_t> image(static_cast<size_t>(length));
  if (!readAt(file, 0, image.data(), length)) return DB_ERR;
  int64_t end = wpfile_seek(file, 0, 2);
  return parseHeader(image, end, description);
}

int storage_write_header(int file, const db_desc_t* description) {
  if (file < 1) return DB_ERR_HANDLE;
  if (!description) return DB_ERR_ARGUMENT;
  std::vector<uint8_t> image;
  fillHeaderImage(*description, &image);
  return writeAt(file, 0, image.data(), static_cast<int>(image.size())) ? DB_OK : DB_ERR;
}

namespace {

// Replaces a database file by a new one, made whole beside it: the header and the given slots go to
// a temporary file (the name plus '^', which no database name holds), which then takes the old
// file's place, so a cut leaves the old file or the new one, never a mix. A start that finds the
// temporary file without the database file takes it (settleTemporary).
int replaceFile(const db_desc_t* description, const std::vector<db_record_t>* records) {
  int index = poolIndex(description->name);
  if (index < 0) return DB_ERR_MISSING;
  std::vector<uint8_t> image;
  fillHeaderImage(*description, &image);
  if (records) {
    const db_desc_t& d = *description;
    size_t slot = static_cast<size_t>(d.recordSize) + dbfile::kIdWord;
    image.reserve(image.size() + slot * records->size());
    for (const db_record_t& r : *records) {
      size_t at = image.size();
      image.resize(at + slot, static_cast<uint8_t>(d.fill));
      put32(image.data() + at, r.id);
      at += dbfile::kIdWord;
      for (size_t i = 0; i < r.values.size() && i < d.fieldSizes.size(); ++i) {
        size_t n = std::min(r.values[i].size(), static_cast<size_t>(d.fieldSizes[i]));
        std::memcpy(image.data() + at, r.values[i].data(), n);
        at += static_cast<size_t>(d.fieldSizes[i]);
      }
    }
  }
  if (image.size() > static_cast<size_t>(INT32_MAX)) return DB_ERR_LONG;
  std::string path = fileOf(index), temporary = path + dbfile::kPoolSeparator;
  int file = wpfile_open(temporary.c_str(), WPFILE_WRITE, kArea);
  if (file < 0) return file;
  int rc = writeAt(file, 0, image.data(), static_cast<int>(image.size())) ? DB_OK : DB_ERR;
  if (wpfile_close(file) != 0 && rc == DB_OK) rc = DB_ERR;
  if (rc == DB_OK && wpfile_remove(path.c_str(), kArea) != 0) rc = DB_ERR;
  if (rc == DB_OK && wpfile_rename(temporary.c_str(), path.c_str(), kArea) != 1) rc = DB_ERR;
  if (rc != DB_OK) wpfile_remove(temporary.c_str(), kArea);
  return rc;
}

}  // namespace

int storage_rewrite_header(const db_desc_t* description) {
  if (!description) return DB_ERR_ARGUMENT;
  if (!validName(description->name)) return DB_ERR_ARGUMENT;
  return replaceFile(description, nullptr);
}

int storage_replace_file(db_open_t* handle) {
  if (!handle || handle->file < 1) return DB_ERR_HANDLE;
  const std::vector<db_record_t>* records = handle->loadAll ? &handle->records : nullptr;
  if (records && records->size() != static_cast<size_t>(handle->header.slotCount)) return DB_ERR;
  wpfile_close(handle->file);
  handle->file = 0;
  int rc = replaceFile(&handle->header, records);
  int file = openByName(handle->header.name, WPFILE_UPDATE);
  if (file < 0) return file;
  handle->file = file;
  return rc;
}

int storage_read_header_by_name(const char* name, db_desc_t* description) {
  int file = openByName(name, WPFILE_READ);
  if (file < 0) return file;
  int rc = storage_read_header(file, description);
  wpfile_close(file);
  return rc;
}

int storage_write_header_by_name(const char* name, const db_desc_t* description) {
  if (name && std::strlen(name) > dbfile::kTextField) return DB_ERR;
  int file = openByName(name, WPFILE_UPDATE);
  if (file < 0) return file;
  int rc = storage_write_header(file, description);
  if (wpfile_close(file) != 0 && rc == DB_OK) rc = DB_ERR;
  return rc;
}

int storage_read_header_bytes(const char* name, int offset, int length, void* buffer) {
  if (!validName(name) || !buffer || offset < 0 || length < 0) return DB_ERR_ARGUMENT;
  db_desc_t d{};
  int rc = storage_read_header_by_name(name, &d);
  if (rc != DB_OK) return rc;
  int64_t end = static_cast<int64_t>(offset) + length;
  if (end > d.headerLength || end > fileSizeOf(name)) return DB_ERR;
  int file = openByName(name, WPFILE_READ);
  if (file < 0) return file;
  bool ok = readAt(file, offset, buffer, length);
  wpfile_close(file);
  return ok ? DB_OK : DB_ERR;
}

int storage_write_header_bytes(const char* name, int offset, int length, const void* data) {
  if (!validName(name) || !data || offset < 0 || length < 0) return DB_ERR_ARGUMENT;
  db_desc_t d{};
  int rc = storage_read_header_by_name(name, &d);
  if (rc != DB_OK) return rc;
  int64_t end = static_cast<int64_t>(offset) + length;
  if (end > d.headerLength || end > fileSizeOf(name)) return DB_ERR;
  int file = openByName(name, WPFILE_UPDATE);
  if (file < 0) return file;
  bool ok = writeAt(file, offset, data, length);
  if (wpfile_close(file) != 0) ok = false;
  return ok ? DB_OK : DB_ERR;
}

int storage_open_database(const char* name, db_open_t* handle, int loadAll) {
  if (!validName(name) || !handle || (loadAll != 0 && loadAll != 1)) return DB_ERR_ARGUMENT;
  int file = openByName(name, handle->readOnly ? WPFILE_READ : WPFILE_UPDATE);
  if (file < 0) return file;
  db_desc_t d{};
  int rc = storage_read_header(file, &d);
  if (rc != DB_OK) {
    wpfile_close(file);
    return rc;
  }
  // A header naming another database would send its later rewrites to that database's file.
  int index = poolIndex(name);
  if (std::strcmp(d.name, name) != 0 || pool().folders[static_cast<size_t>(index)] != d.folder) {
    wpfile_close(file);
    return DB_ERR;
  }
  d.openCount += 1;
  handle->file = file;
  handle->header = d;
  handle->indexFlags.assign(static_cast<size_t>(d.fieldCount), 0);
  handle->transaction = 0;
  handle->loadAll = loadAll;
  handle->deleted.clear();
  handle->records.clear();
  if (loadAll) {
    rc = storage_read_all_records(handle, &handle->records);
    for (size_t k = 0; rc == DB_OK && k < handle->records.size(); ++k) {
      int32_t word = handle->records[k].id, id = static_cast<int32_t>(k) + 1;
      if (word != id && word != ~id) rc = DB_ERR;  // a slot that is not its own
      if (word < 0) handle->deleted.push_back(word);
    }
  } else {
    uint8_t word[4];
    for (int32_t k = 1; k <= d.slotCount; ++k) {
      if (!readAt(file, dbfile::slotOffset(d.headerLength, d.recordSize, k), word, 4)) {
        rc = DB_ERR;
        break;
      }
      if (get32(word) != k && get32(word) != ~k) {
        rc = DB_ERR;  // a slot that is not its own
        break;
      }
      if (get32(word) < 0) handle->deleted.push_back(get32(word));
    }
  }
  // The id words are written after the header counts they change, so after a cut write they are
  // the truth: the live count follows them.
  if (rc == DB_OK) handle->header.liveCount = d.slotCount - static_cast<int32_t>(handle->deleted.size());
  if (rc != DB_OK) {
    wpfile_close(file);
    handle->file = 0;
    handle->records.clear();
    handle->deleted.clear();
  }
  return rc;
}

int storage_release_open_count(db_open_t* handle) {
  if (!handle || handle->file < 1) return DB_ERR_HANDLE;
  int64_t at = dbfile::kOffsetFieldSizes + 4 * static_cast<int64_t>(handle->header.fieldCount) +
               dbfile::kAfterSizesOpenCount;
  uint8_t word[4];
  int rc = DB_OK;
  if (readAt(handle->file, at, word, 4)) {
    put32(word, get32(word) - 1);
    if (!handle->readOnly && !writeAt(handle->file, at, word, 4)) rc = DB_ERR;
  }
  if (wpfile_close(handle->file) != 0) rc = DB_ERR;
  handle->file = 0;
  return rc;
}

int storage_reset_open_counts(void) {
  int rc = DB_OK;
  for (size_t i = 0; i < pool().names.size(); ++i) {
    int file = wpfile_open(fileOf(static_cast<int>(i)).c_str(), WPFILE_UPDATE, kArea);
    if (file < 0) {
      rc = DB_ERR;
      continue;
    }
    db_desc_t d{};
    if (storage_read_header(file, &d) == DB_OK && d.openCount != 0) {
      uint8_t zero[4] = {};
      if (!writeAt(file, dbfile::kOffsetFieldSizes + 4 * static_cast<int64_t>(d.fieldCount) +
                             dbfile::kAfterSizesOpenCount,
                   zero, 4))
        rc = DB_ERR;
    }
    wpfile_close(file);
  }
  return rc;
}

// ---- Slots and fields. ----

namespace {

int64_t slotOf(const db_open_t* handle, int32_t idWord) {
  int64_t slot = idWord >= 1 ? idWord : -1 - static_cast<int64_t>(idWord);  // ~m
  return dbfile::slotOffset(handle->header.headerLength, handle->header.recordSize, slot);
}

int64_t fieldOffset(const db_open_t* handle, int field) {
  int64_t offset = dbfile::kIdWord;
  for (int i = 0; i < field; ++i) offset += handle->header.fieldSizes[static_cast<size_t>(i)];
  return offset;
}

}  // namespace

int storage_read_record(db_open_t* handle, db_record_t* record) {
  if (!handle || !record) return DB_ERR_ARGUMENT;
  const db_desc_t& d = handle->header;
  std::vector<uint8_t> slot(static_cast<size_t>(d.recordSize) + dbfile::kIdWord);
  if (!readAt(handle->file, slotOf(handle, record->id), slot.data(), static_cast<int>(slot.size()))) return DB_ERR;
  record->id = get32(slot.data());
  record->values.resize(static_cast<size_t>(d.fieldCount));
  size_t at = dbfile::kIdWord;
  for (int i = 0; i < d.fieldCount; ++i) {
    size_t n = static_cast<size_t>(d.fieldSizes[static_cast<size_t>(i)]);
    record->values[static_cast<size_t>(i)].assign(slot.begin() + static_cast<long>(at),
                                                   slot.begin() + static_cast<long>(at + n));
    record->values[static_cast<size_t>(i)].push_back(0);
    at += n;
  }
  return DB_OK;
}

int storage_write_record(db_open_t* handle, const db_record_t* record) {
  if (!handle || !record) return DB_ERR_ARGUMENT;
  const db_desc_t& d = handle->header;
  std::vector<uint8_t> slot(dbfile::kIdWord);
  put32(slot.data(), record->id);
  // A deleted record in memory still has its bytes: writing them keeps the slot whole even when
  // it never reached the file before (a header must never count a slot the file lacks).
  if (record->values.size() == static_cast<size_t>(d.fieldCount)) {
    for (int i = 0; i < d.fieldCount; ++i) {
      const auto& v = record->values[static_cast<size_t>(i)];
      slot.insert(slot.end(), v.begin(), v.begin() + d.fieldSizes[static_cast<size_t>(i)]);
    }
  }
  return writeAt(handle->file, slotOf(handle, record->id), slot.data(), static_cast<int>(slot.size())) ? DB_OK
                                                                                                      : DB_ERR_MISSING;
}

int storage_write_record_buffer(db_open_t* handle, int32_t id, const uint8_t* bytes) {
  if (!handle) return DB_ERR_ARGUMENT;
  const db_desc_t& d = handle->header;
  std::vector<uint8_t> slot(dbfile::kIdWord);
  put32(slot.data(), id);
  if (id >= 1) slot.insert(slot.end(), bytes, bytes + d.recordSize);
  return writeAt(handle->file, slotOf(handle, id), slot.data(), static_cast<int>(slot.size())) ? DB_OK
                                                                                             : DB_ERR_MISSING;
}

int storage_read_all_records(db_open_t* handle, std::vector<db_record_t>* records) {
  records->clear();
  for (int32_t k = 1; k <= handle->header.slotCount; ++k) {
    db_record_t r{};
    r.id = k;
    if (storage_read_record(handle, &r) != DB_OK) return DB_ERR;
    r.dirty = 0;
    records->push_back(std::move(r));
  }
  return DB_OK;
}

int storage_write_all_records(db_open_t* handle, const std::vector<db_record_t>* records) {
  int rc = DB_OK;
  for (const db_record_t& r : *records)
    if (storage_write_record(handle, &r) != DB_OK) rc = DB_ERR;
  return rc;
}

int storage_read_slots(db_open_t* handle, int32_t first, int32_t count, uint8_t* buffer) {
  if (!handle || !buffer || first < 1 || count < 1 || count > handle->header.slotCount - first + 1) return DB_ERR;
  int64_t bytes = (static_cast<int64_t>(handle->header.recordSize) + dbfile::kIdWord) * count;
  if (bytes > (1 << 30)) return DB_ERR;
  return readAt(handle->file, slotOf(handle, first), buffer, static_cast<int>(bytes)) ? DB_OK : DB_ERR;
}

int storage_read_field(db_open_t* handle, int32_t id, int field, uint8_t* buffer) {
  if (id < 1 || field < 0) return DB_ERR;
  if (field >= handle->header.fieldCount) return DB_ERR;
  int size = handle->header.fieldSizes[static_cast<size_t>(field)];
  return readAt(handle->file, slotOf(handle, id) + fieldOffset(handle, field), buffer, size) ? DB_OK : DB_ERR;
}

int storage_write_field(db_open_t* handle, int32_t id, int field, const uint8_t* value) {
  if (id < 1 || field < 0) return DB_ERR;
  if (field >= handle->header.fieldCount) return DB_ERR;
  int size = handle->header.fieldSizes[static_cast<size_t>(field)];
  return writeAt(handle->file, slotOf(handle, id) + fieldOffset(handle, field), value, size) ? DB_OK : DB_ERR_MISSING;
}

bool storage_has_memory(int64_t bytes) { return bytes <= static_cast<int64_t>(wp_get_free_memory()); }

bool storage_has_space(int64_t) { return true; }
