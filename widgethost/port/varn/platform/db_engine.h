// The widget host's embedded database engine: one file per database with a fixed header and
// fixed-size record slots, the pool list "DBPool.txt", numbered handles, records, fields,
// in-memory indexes, shadow-copy transactions and owner locks.
//
// Every engine file lives in area 1 of the widget file port. Integers in files are 32-bit
// little-endian. The engine runs on the widget host's main thread only and takes no locks.
#ifndef WIDGETHOST_DB_ENGINE_H
#define WIDGETHOST_DB_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- The file format (one home for its offsets). ----
namespace dbfile {
constexpr int kFixedHeader = 103;  // L = 103 + 4N
constexpr int kTextField = 32;     // folder text and name fields
constexpr int kOwnerField = 10;
constexpr int kOffsetFolder = 4;
constexpr int kOffsetName = 36;
constexpr int kOffsetOwner = 68;
constexpr int kOffsetRecordSize = 78;
constexpr int kOffsetFieldCount = 82;
constexpr int kOffsetFieldSizes = 86;
// The fields behind the sizes, from 86 + 4N.
constexpr int kAfterSizesAccess = 0;
constexpr int kAfterSizesFill = 4;
constexpr int kAfterSizesOpenCount = 5;
constexpr int kAfterSizesSlotCount = 9;
constexpr int kAfterSizesLiveCount = 13;
constexpr int kIdWord = 4;
constexpr const char* kPoolFile = "DBPool.txt";
constexpr char kPoolSeparator = '^';
inline int64_t headerLength(int fields) { return kFixedHeader + 4 * static_cast<int64_t>(fields); }
// Byte offset of slot `id` (from 1).
inline int64_t slotOffset(int64_t headerLen, int64_t recordSize, int64_t id) {
  return headerLen + (recordSize + kIdWord) * (id - 1);
}
}  // namespace dbfile

// Result codes of the engine.
enum {
  DB_OK = 0,
  DB_ERR = -1,
  DB_ERR_HANDLE = -2,
  DB_ERR_EXISTS = -5,
  DB_ERR_IN_USE = -8,
  DB_ERR_ARGUMENT = -9,
  DB_ERR_NOT_FOUND = -12,
  DB_ERR_NO_SPACE = -13,
  DB_ERR_LONG = -17,
  DB_ERR_SHORT = -18,
  DB_ERR_ACCESS = -22,
  DB_ERR_MISSING = -23,
  DB_ERR_OWNER = -27,
  DB_ERR_TRANSACTION = -31,
};

// The in-memory header of one database.
struct db_desc_t {
  int32_t headerLength;
  char folder[33];
  char name[33];
  char owner[10];  // not terminated when 10 long
  int32_t recordSize;
  int32_t fieldCount;
  std::vector<int32_t> fieldSizes;
  int32_t accessType;
  int8_t fill;
  int32_t openCount;
  int32_t slotCount;
  int32_t liveCount;
};

// A record in memory: its id word (negative for a deleted mark), whether it must be written
// at the next flush, and its field values (each its field size plus a zero byte).
struct db_record_t {
  int32_t id;
  int32_t dirty;
  std::vector<std::vector<uint8_t>> values;
};

struct db_open_t {
  int file;  // the file port's handle
  int32_t handle;
  char owner[11];
  db_desc_t header;
  std::vector<db_record_t> records;  // load-all mode: one per slot
  std::vector<int32_t> deleted;      // marks (~id) in ascending id order
  std::vector<int32_t> indexFlags;
  int32_t readOnly;
  int32_t loadAll;
  int32_t transaction;
  int32_t modified;
};

// Comparator and predicate of sorts, filters and searches (values are zero-terminated copies).
typedef int (*db_compare_fn)(const void* a, const void* b, int size);
typedef int (*db_predicate_fn)(const void* value);

// ---- Engine port. ----
void* dbport_alloc(int count, int size, const char* source, int line);
void dbport_free(void* block);
void* dbport_malloc(size_t bytes);
void dbport_mfree(void* block);
// The standard memory and string functions, safe with null: a copy or fill to or from null does
// nothing, a null block compares below any other, null text is the empty text.
void* dbport_memcpy(void* destination, const void* source, size_t bytes);
int dbport_memcmp(const void* a, const void* b, size_t bytes);
void* dbport_memset(void* block, int value, size_t bytes);
int dbport_strcmp(const char* a, const char* b);
size_t dbport_strlen(const char* text);
int dbport_trace(const char* format, ...);
int dbport_fopen_read(const char* path);
int dbport_fclose(int file);
int dbport_fread(int file, void* buffer, int size);
int64_t dbport_fseek(int file, int64_t offset, int origin);
void dbport_init(void);
void dbport_final(void);
void dbport_nop(void);

// ---- Storage manager. ----
int storage_init(void);
int storage_free_pool(void);
int storage_exists(const char* name);
const char* storage_path_of(const char* name);
int storage_register_database(db_desc_t* description);
int storage_unregister_database(const char* name);
int storage_list_databases(char* buffer, int size, const char* owner);
int storage_remove_owner_databases(const char* owner);
int storage_delete_all(void);
int storage_save_pool(void);
int storage_open_database(const char* name, db_open_t* handle, int loadAll);
int storage_read_header(int file, db_desc_t* description);
int storage_write_header(int file, const db_desc_t* description);
int storage_rewrite_header(const db_desc_t* description);
// Replaces an open handle's file whole by its header and, in load-all mode, every slot it holds
// in memory (a load-all flush); a cut leaves the old file or the new one. The handle then holds
// the new file.
int storage_replace_file(db_open_t* handle);
int storage_read_header_by_name(const char* name, db_desc_t* description);
int storage_write_header_by_name(const char* name, const db_desc_t* description);
int storage_read_header_bytes(const char* name, int offset, int length, void* buffer);
int storage_write_header_bytes(const char* name, int offset, int length, const void* data);
int storage_release_open_count(db_open_t* handle);
int storage_reset_open_counts(void);
int storage_read_record(db_open_t* handle, db_record_t* record);
int storage_write_record(db_open_t* handle, const db_record_t* record);
int storage_write_record_buffer(db_open_t* handle, int32_t id, const uint8_t* bytes);
int storage_read_all_records(db_open_t* handle, std::vector<db_record_t>* records);
int storage_write_all_records(db_open_t* handle, const std::vector<db_record_t>* records);
int storage_read_field(db_open_t* handle, int32_t id, int field, uint8_t* buffer);
// Reads `count` whole slots (id word and record) from slot `first` on into buffer: 0, or -1 for
// slots outside 1 to slot count or a short read.
int storage_read_slots(db_open_t* handle, int32_t first, int32_t count, uint8_t* buffer);
int storage_write_field(db_open_t* handle, int32_t id, int field, const uint8_t* value);
bool storage_has_memory(int64_t bytes);
bool storage_has_space(int64_t bytes);

// Whether a name, folder text or owner may be stored: no separator of paths or of the pool,
// no "..", no control bytes, 1 to `limit` bytes.
bool storage_is_safe_text(const char* text, size_t limit);
// Whether a folder text is "db/" or "db/", a safe sub-folder name and "/", within 32 bytes.
bool storage_is_safe_folder(const char* text);

// ---- Database manager. ----
int db_init(void);
int db_shutdown(void);
int db_create(const char* name, int fieldCount, const int32_t* fieldSizes, int accessType, int fill,
              const char* owner, const char* folder);
void db_set_skip_space_check(int flag);
int db_open(const char* name, int loadAll, int accessMode, int readOnly, const char* owner);
int db_close(int handle);
int db_flush(int handle);
int db_delete(const char* name, int accessMode, const char* owner);
int db_list(char* buffer, int size, const char* owner);
int db_exists(const char* name);
int db_get_access_type(const char* name, const char* owner);
int db_get_fill_byte(int handle);
int db_get_info(int kind, char* buffer, int size);
// The handle's record, or null with *code -2 (below 1) or -1 (not open).
db_open_t* db_find_handle(int handle, int* code = nullptr);
// Every handle open now, in opening order (for the engine's other modules).
std::vector<db_open_t*>& db_open_list(void);

// ---- Record manager. ----
int db_insert_record(int handle, const void* bytes, int length);
int db_insert_record_texts(int handle, const char* const* texts, int count);
int db_read_record(int handle, int id, void* buffer, int size);
int db_update_record(int handle, int id, const void* bytes, int length);
int db_update_record_texts(int handle, int id, const char* const* texts, int count);
int db_delete_record(int handle, int id);
int db_delete_all_records(int handle);
int db_get_record_count(int handle);
int db_get_record_size(int handle);
int db_get_all_record_ids(int handle, int32_t* ids, int capacity);
int db_record_exists(int handle, int id);
int db_sort_records(int handle, int field, int32_t* ids, int capacity, db_compare_fn compare,
                    db_predicate_fn predicate);
int db_filter_records(int handle, int field, int32_t* ids, int capacity, db_predicate_fn predicate);
int db_search_records(int handle, int field, int32_t* ids, int capacity, const char* key, int mode);
// The default comparator: bounded unsigned byte comparison stopping at a zero byte.
int db_compare_default(const void* a, const void* b, int size);

// ---- Field and index managers. ----
struct db_index_t {
  int32_t id;
  int32_t handle;
  int32_t field;
  std::vector<std::vector<uint8_t>> values;  // zero-terminated, field size + 1 bytes
  std::vector<int32_t> ids;
};
int db_get_field(int handle, int id, int field, void* buffer, int size);
int db_set_field(int handle, int id, int field, const void* value, int length);
int db_clear_field(int handle, int id, int field);
int db_get_field_count(int handle);
int db_get_field_sizes(int handle, int32_t* sizes, int capacity);
int db_create_index(int handle, int field);
int db_drop_index(int handle, int field);
int db_is_indexed(int handle, int field);
int db_index_insert(int handle, int field, int32_t id, const void* value);
int db_index_remove(int handle, int field, int32_t id);
int db_index_update(int handle, int field, int32_t id, const void* value);
int db_index_clear(int handle, int field);
int db_index_replace(int handle, int field, db_index_t* replacement);
db_index_t* db_find_index(int handle, int field);
void db_index_init(void);
void db_index_shutdown(void);
// Drops every index of a handle (close).
void db_index_drop_all(int handle);

// ---- Shadow copies and locks. ----
int db_begin_transaction(int handle);
int db_commit(int handle);
int db_rollback(int handle);
db_open_t* db_get_shadow_handle(int handle);
void db_shadow_init(void);
void db_shadow_shutdown(void);
int db_lock(int handle, int mode);
int db_unlock(int handle);
int db_can_read(int handle);
int db_can_write(int handle);
int db_can_lock(int handle);
int db_is_unlocked(int handle);
int db_holds_lock(int handle);
// A database's lock: its id, the database's name, the owners holding it and its mode.
struct db_lock_t {
  int32_t id;
  std::string name;
  std::vector<std::string> holders;  // owner ids, up to 10 characters each
  int32_t mode;                      // 1 shared, 2 exclusive
  int32_t holderCount;
};
// Copies the lock of the handle's database into *lock: 0; -2 bad handle; -9 null lock; -23 when
// the database has no lock.
int db_get_lock(int handle, db_lock_t* lock);
int db_get_lock_mode(int handle);
void db_lock_init(void);
void db_lock_shutdown(void);

#endif
