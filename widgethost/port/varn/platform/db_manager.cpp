// The database manager: engine start and stop, create, open, close, flush, delete, listing
// and the open list through which every other engine module finds a handle.
#include <cstring>
#include <string>
#include <vector>

#include "db_engine.h"
#include "wpfile.h"

namespace {

// Every engine folder is created in the widget file port's application area.
constexpr int kArea = WPFILE_AREA_APP;

// open keeps handles in opening order; handle numbers only grow until db_init restarts them at 1;
// skipSpaceCheck is read by db_create.
struct Manager {
  std::vector<db_open_t*> open;
  int32_t nextHandle = 1;
  int skipSpaceCheck = 0;
};

Manager& manager() {
  static Manager m;
  return m;
}

// A name takes 1 to 32 bytes, an owner 1 to 10.
bool validName(const char* name) { return name && name[0] && std::strlen(name) <= dbfile::kTextField; }
bool validOwner(const char* owner) { return owner && owner[0] && std::strlen(owner) <= dbfile::kOwnerField; }

// At most 10 bytes, since a stored owner of 10 characters has no terminator.
bool sameOwner(const char* stored, const char* owner) {
  return std::strncmp(stored, owner, dbfile::kOwnerField) == 0;
}

// Type 1 opens for its owner in mode 1 or anyone in modes 3 and 4; type 2 for anyone; type 3 only
// in mode 3; type 4 only in mode 4. Type 1 in mode 2 is refused even for its owner.
bool openAllowed(int type, int mode, bool same) {
  switch (type) {
    case 1: return (mode == 1 && same) || mode == 3 || mode == 4;
    case 2: return true;
    case 3: return mode == 3;
    case 4: return mode == 4;
    default: return false;
  }
}

// 0 when the delete is allowed, else its refusal code.
int deleteRefusal(int type, int mode, bool same) {
  // Unlike opening, type 2 deletes only for its owner, and a type-4 refusal is DB_ERR rather than
  // the access code.
  switch (type) {
    case 1: return (mode == 1 && same) || mode == 3 || mode == 4 ? 0 : DB_ERR_ACCESS;
    case 2: return same ? 0 : DB_ERR_ACCESS;
    case 3: return mode == 3 ? 0 : DB_ERR_ACCESS;
    case 4: return mode == 4 ? 0 : DB_ERR;
    default: return DB_ERR;
  }
}

// Refused for read-only, unwritable or in-transaction handles. Without load-all the fields were
// written as they changed, so only the header remains.
int flush(db_open_t* h) {
  if (h->readOnly || !db_can_write(h->handle) || h->transaction) return DB_ERR;
  db_desc_t& d = h->header;
  if (!h->loadAll) return storage_write_header(h->file, &d);
  // The whole file is made anew beside the old one and takes its place: a flush cut at any moment
  // leaves the records of the flush before or of this one, each record whole.
  int rc = storage_replace_file(h);
  // Dirty flags clear only on success, so a failed flush leaves them set.
  if (rc == DB_OK)
    for (db_record_t& r : h->records) r.dirty = 0;
  return rc;
}

}  // namespace

std::vector<db_open_t*>& db_open_list(void) { return manager().open; }

db_open_t* db_find_handle(int handle, int* code) {
  if (handle < 1) {
    if (code) *code = DB_ERR_HANDLE;
    return nullptr;
  }
  for (db_open_t* h : manager().open)
    if (h->handle == handle) return h;
  if (code) *code = DB_ERR;
  return nullptr;
}

int db_init(void) {
  storage_init();
  // The engine is the files' only user: counts left raised by a crash would refuse every delete.
  storage_reset_open_counts();
  db_index_init();
  db_lock_init();
  db_shadow_init();
  manager().open.clear();
  manager().nextHandle = 1;
  return DB_OK;
}

int db_shutdown(void) {
  db_index_shutdown();
  db_lock_shutdown();
  db_shadow_shutdown();
  while (!manager().open.empty()) db_close(manager().open.front()->handle);
  storage_free_pool();
  return DB_OK;
}

void db_set_skip_space_check(int flag) { manager().skipSpaceCheck = flag; }

int db_create(const char* name, int fieldCount, const int32_t* fieldSizes, int accessType, int fill,
              const char* owner, const char* folder) {
  if (!validName(name) || !storage_is_safe_text(name, dbfile::kTextField)) return DB_ERR_ARGUMENT;
  // At most 31 bytes, leaving room for the "/" appended below within 32.
  if (!folder || !folder[0] || std::strlen(folder) > dbfile::kTextField - 1) return DB_ERR_ARGUMENT;
  if (fieldCount < 1 || !fieldSizes || !validOwner(owner) || accessType < 1 || accessType > 4)
    return DB_ERR_ARGUMENT;
  int64_t recordSize = 0;
  for (int i = 0; i < fieldCount; ++i) {
    if (fieldSizes[i] < 1) return DB_ERR_ARGUMENT;
    recordSize += fieldSizes[i];
  }
  // The record size may reach 2^24 bytes. Sizes 10 and 20 give a record of 30 and a header of 103
  // + 8 = 111 bytes.
  if (recordSize > (1 << 24)) return DB_ERR_ARGUMENT;
  std::string folderText = std::string(folder) + "/";
  if (!storage_is_safe_folder(folderText.c_str())) return DB_ERR_ARGUMENT;
  if (!manager().skipSpaceCheck && !storage_has_space(recordSize)) return DB_ERR_NO_SPACE;
  // A non-zero answer from wpfile_exists is taken as absent; "db" is made first, then the
  // sub-folder unless it is "db" itself.
  if (wpfile_exists("db", kArea) != 0) wpfile_mkdir("db", kArea);
  if (std::strcmp(folder, "db") != 0 && wpfile_exists(folder, kArea) != 0) wpfile_mkdir(folder, kArea);
  db_desc_t* d = new db_desc_t{};
  d->headerLength = static_cast<int32_t>(dbfile::headerLength(fieldCount));
  std::strcpy(d->folder, folderText.c_str());
  std::strcpy(d->name, name);
  // A 10-byte owner fills the field without a terminator, as the header layout allows.
  std::strncpy(d->owner, owner, dbfile::kOwnerField);
  d->recordSize = static_cast<int32_t>(recordSize);
  d->fieldCount = fieldCount;
  d->fieldSizes.assign(fieldSizes, fieldSizes + fieldCount);
  d->accessType = accessType;
  d->fill = static_cast<int8_t>(fill);
  return storage_register_database(d);
}

int db_open(const char* name, int loadAll, int accessMode, int readOnly, const char* owner) {
  if (!validName(name) || !validOwner(owner) || (loadAll != 0 && loadAll != 1) || (readOnly != 0 && readOnly != 1) ||
      accessMode < 1 || accessMode > 4)
    return DB_ERR_ARGUMENT;
  if (storage_exists(name) != 1) return DB_ERR;
  // A database already open for this owner returns that handle, whatever mode, load-all or
  // read-only flag is asked now.
  for (db_open_t* h : manager().open)
    if (std::strcmp(h->header.name, name) == 0 && std::strcmp(h->owner, owner) == 0) return h->handle;
  db_desc_t d{};
  int rc = storage_read_header_by_name(name, &d);
  if (rc != DB_OK) return rc;
  int64_t n = d.fieldCount, slots = d.slotCount;
  // The estimate: 2 fields, 10 slots, 8 live records and a 30-byte record give (4 - 8 + 10) * 4 +
  // 182 = 206 bytes; load-all adds (30 + 24) * 10 = 540, making 746.
  int64_t need = (2 * n - d.liveCount + slots) * 4 + 182;
  if (loadAll) need += (d.recordSize + 4 * (n + 4)) * slots;
  if (!storage_has_memory(need)) return DB_ERR;
  if (!openAllowed(d.accessType, accessMode, sameOwner(d.owner, owner))) return DB_ERR;
  db_open_t* h = new db_open_t{};
  h->readOnly = readOnly;
  rc = storage_open_database(name, h, loadAll);
  if (rc != DB_OK) {
    delete h;
    return rc;
  }
  std::strncpy(h->owner, owner, dbfile::kOwnerField);
  h->modified = 0;
  // A handle number is taken only once the storage open has succeeded.
  h->handle = manager().nextHandle++;
  manager().open.push_back(h);
  return h->handle;
}

int db_close(int handle) {
  if (handle < 1) return DB_ERR_HANDLE;
  if (manager().open.empty()) return DB_ERR;
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  // A pending transaction is rolled back first, so its changes never reach the flush.
  if (h->transaction) db_rollback(handle);
  db_index_drop_all(handle);
  int rc = DB_OK;
  // A failed flush or count release makes the result DB_ERR, yet the close still finishes and
  // frees the handle.
  if (db_can_write(handle) && h->modified && flush(h) != DB_OK) rc = DB_ERR;
  if (db_holds_lock(handle) == 1) db_unlock(handle);
  auto& list = manager().open;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == h) {
      list.erase(list.begin() + static_cast<long>(i));
      break;
    }
  if (storage_release_open_count(h) != DB_OK) rc = DB_ERR;
  delete h;
  return rc;
}

int db_flush(int handle) {
  int code = DB_ERR_HANDLE;
  db_open_t* h = db_find_handle(handle, &code);
  if (!h) return DB_ERR_HANDLE;
  return flush(h);
}

int db_delete(const char* name, int accessMode, const char* owner) {
  if (!validName(name) || !validOwner(owner) || accessMode < 1 || accessMode > 4) return DB_ERR_ARGUMENT;
  if (storage_exists(name) != 1) return DB_ERR_NOT_FOUND;
  // Refused while any owner holds the database open in this engine.
  for (db_open_t* h : manager().open)
    if (std::strcmp(h->header.name, name) == 0) return DB_ERR;
  db_desc_t d{};
  int rc = storage_read_header_by_name(name, &d);
  if (rc == DB_OK) {
    int refusal = deleteRefusal(d.accessType, accessMode, sameOwner(d.owner, owner));
    if (refusal) return refusal;
    // The header's open count blocks the delete too; db_init resets these counts.
    if (d.openCount >= 1) return DB_ERR_IN_USE;
  } else if (accessMode != 3 && accessMode != 4) {
    // A file whose header cannot be read is removed only by the privileged modes.
    return rc;
  }
  return storage_unregister_database(name);
}

int db_list(char* buffer, int size, const char* owner) { return storage_list_databases(buffer, size, owner); }

int db_exists(const char* name) {
  if (!validName(name)) return DB_ERR_ARGUMENT;
  return storage_exists(name);
}

int db_get_access_type(const char* name, const char* owner) {
  if (!validName(name)) return DB_ERR_ARGUMENT;
  if (storage_exists(name) != 1) return DB_ERR_NOT_FOUND;
  db_desc_t d{};
  int rc = storage_read_header_by_name(name, &d);
  if (rc != DB_OK) return rc;
  // Type 2 answers anyone; every other type needs a matching owner.
  if (d.accessType != 2 && (!owner || !sameOwner(d.owner, owner))) return DB_ERR_OWNER;
  return d.accessType;
}

int db_get_fill_byte(int handle) {
  db_open_t* h = db_find_handle(handle);
  return h ? static_cast<int>(h->header.fill) : static_cast<int>(DB_ERR_HANDLE);
}

int db_get_info(int kind, char* buffer, int size) {
  static const char* const texts[] = {"1.0", "VARN widget database", "MRX"};
  if (kind < 0 || kind > 2) return DB_ERR_ARGUMENT;
  int n = static_cast<int>(std::strlen(texts[kind]));
  // The buffer must hold the text's length; no terminator is written.
  if (!buffer || size < n) return DB_ERR_SHORT;
  std::memcpy(buffer, texts[kind], static_cast<size_t>(n));
  return DB_OK;
}
