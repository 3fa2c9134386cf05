// The field manager (one field of one record, the field layout) and the index manager
// (in-memory sorted indexes of a field, never stored in the file).
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "db_engine.h"
#include "db_internal.h"

using dbinternal::in_memory;
using dbinternal::is_deleted;

namespace {

// Every live index of every handle, held by pointer and freed here; nextId numbers new indexes
// from 0 and goes back to 0 only in db_index_shutdown. The index copies used inside a transaction
// come from dbinternal::shadow_indexes instead.
struct IndexTable {
  std::vector<db_index_t*> entries;
  int32_t nextId = 0;
};

// A function-local static, so the table exists on first use whatever order the engine's modules
// start in.
IndexTable& table() {
  static IndexTable t;
  return t;
}

// During a transaction every read and write goes to the shadow copy; db_get_shadow_handle may give
// null, which the callers below turn into DB_ERR_MISSING.
db_open_t* target(db_open_t* h) { return h->transaction ? db_get_shadow_handle(h->handle) : h; }

// The table slot of (handle, field), or null.
db_index_t** tableEntry(int handle, int field) {
  // Returns the address of the table slot, not the index, so db_index_replace can swap the pointer
  // in place; only the first match counts, and indexFlags keeps a field from being indexed twice.
  for (db_index_t*& e : table().entries)
    if (e->handle == handle && e->field == field) return &e;
  return nullptr;
}

// Always size + 1 bytes and zero-terminated: the value is copied up to its first zero byte or size
// bytes. With size 4 and value "ab" the result is 'a','b',0,0,0; a null value gives all zeros.
std::vector<uint8_t> indexValue(const void* value, int size) {
  std::vector<uint8_t> v(static_cast<size_t>(size) + 1, 0);
  if (value) std::memcpy(v.data(), value, strnlen(static_cast<const char*>(value), static_cast<size_t>(size)));
  return v;
}

// -1 for an unknown handle or a field outside 0 to fieldCount - 1.
int fieldSize(int handle, int field) {
  db_open_t* h = db_find_handle(handle);
  if (!h || field < 0 || field >= h->header.fieldCount) return -1;
  return h->header.fieldSizes[static_cast<size_t>(field)];
}

// Stores a field value (already padded to the field size) into the working copy.
int storeField(int handle, db_open_t* t, int32_t id, int field, const std::vector<uint8_t>& padded,
               const void* indexText) {
  // In memory, slot id is records[id - 1]; an id word below 1 is a deleted mark or an empty slot.
  // The padded value gets a trailing zero to keep the field size + 1 layout that field_value
  // copies out, and dirty makes the next load-all flush write it.
  if (in_memory(t)) {
    db_record_t& r = t->records[static_cast<size_t>(id - 1)];
    if (r.id < 1) return DB_ERR_MISSING;
    r.values[static_cast<size_t>(field)] = padded;
    r.values[static_cast<size_t>(field)].push_back(0);
    r.dirty = 1;
  } else if (storage_write_field(t, id, field, padded.data()) != DB_OK) {
    return DB_ERR_MISSING;
  }
  // The flags of the working copy t decide whether an index follows the change; the index gets the
  // zero-terminated text, not the padded bytes.
  if (t->indexFlags[static_cast<size_t>(field)]) db_index_update(handle, field, id, indexText);
  // Marks the handle so that db_close flushes it.
  t->modified = 1;
  return DB_OK;
}

}  // namespace

namespace dbinternal {

// deleted holds ~id for ids in ascending order, which makes the marks descending, hence
// std::greater. Deleted ids 2 and 5 are stored as -3 and -6.
bool is_deleted(const db_open_t* t, int32_t id) {
  if (in_memory(t)) return t->records[static_cast<size_t>(id - 1)].id < 1;
  return std::binary_search(t->deleted.begin(), t->deleted.end(), ~id, std::greater<int32_t>());
}

// The file path zero-fills size + 1 bytes so the byte past the field stays a terminator; the
// in-memory value already has that layout.
int field_value(db_open_t* t, int32_t id, int field, std::vector<uint8_t>* out) {
  size_t size = static_cast<size_t>(t->header.fieldSizes[static_cast<size_t>(field)]);
  if (in_memory(t)) {
    *out = t->records[static_cast<size_t>(id - 1)].values[static_cast<size_t>(field)];
    return DB_OK;
  }
  out->assign(size + 1, 0);
  return storage_read_field(t, id, field, out->data());
}

}  // namespace dbinternal

// ---- Field manager. ----

int db_get_field(int handle, int id, int field, void* buffer, int size) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  db_open_t* t = target(h);
  // The field is checked against the open handle, the id against the working copy, whose slot
  // count may differ during a transaction.
  if (field < 0 || field >= h->header.fieldCount) return DB_ERR;
  if (!t) return DB_ERR_MISSING;
  if (id < 1 || id > t->header.slotCount) return DB_ERR_ARGUMENT;
  if (is_deleted(t, id)) return DB_ERR;
  if (!db_can_read(handle)) return DB_ERR;
  int fsize = t->header.fieldSizes[static_cast<size_t>(field)];
  // The buffer must hold the whole field: fsize bytes are copied, with no terminator. A field of 8
  // bytes needs size 8 or more.
  if (fsize > size || !buffer) return DB_ERR_SHORT;
  // An empty database refuses even an id inside the slot range.
  if (t->header.liveCount < 1) return DB_ERR;
  std::vector<uint8_t> value;
  if (dbinternal::field_value(t, id, field, &value) != DB_OK) return DB_ERR_MISSING;
  std::memcpy(buffer, value.data(), static_cast<size_t>(fsize));
  return DB_OK;
}

int db_set_field(int handle, int id, int field, const void* value, int length) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (field < 0 || field >= h->header.fieldCount) return DB_ERR;
  db_open_t* t = target(h);
  if (!t) return DB_ERR_MISSING;
  if (id < 1 || id > t->header.slotCount || length < 1 || !value) return DB_ERR_ARGUMENT;
  if (is_deleted(t, id)) return DB_ERR;
  // Read-only belongs to the open handle, so it is checked on h, not on the shadow copy.
  if (h->readOnly) return DB_ERR;
  if (!db_can_write(handle)) return DB_ERR_ACCESS;
  int fsize = t->header.fieldSizes[static_cast<size_t>(field)];
  if (t->header.liveCount < 1 || length > fsize) return DB_ERR;
  // A shorter value is padded with the header's fill byte. With field size 6, fill '*' and "abc",
  // the field becomes "abc***" and the index text "abc***" plus a zero.
  std::vector<uint8_t> padded(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + length);
  padded.resize(static_cast<size_t>(fsize), static_cast<uint8_t>(t->header.fill));
  std::vector<uint8_t> text = indexValue(padded.data(), fsize);
  return storeField(handle, t, id, field, padded, text.data());
}

// Clears a field, storing zeros in memory or fill bytes in the file; the index receives the empty
// text, which indexValue turns into all zeros.
int db_clear_field(int handle, int id, int field) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (field < 0 || field >= h->header.fieldCount) return DB_ERR;
  db_open_t* t = target(h);
  if (!t) return DB_ERR_MISSING;
  if (id < 1 || id > t->header.slotCount) return DB_ERR_ARGUMENT;
  if (is_deleted(t, id)) return DB_ERR;
  if (h->readOnly || !db_can_write(handle)) return DB_ERR;
  if (t->header.liveCount < 1) return DB_ERR;
  size_t fsize = static_cast<size_t>(t->header.fieldSizes[static_cast<size_t>(field)]);
  // In memory a cleared field is all zero bytes; in the file it is all fill bytes.
  std::vector<uint8_t> cleared(fsize, in_memory(t) ? 0 : static_cast<uint8_t>(t->header.fill));
  return storeField(handle, t, id, field, cleared, "");
}

int db_get_field_count(int handle) {
  db_open_t* h = db_find_handle(handle);
  return h ? h->header.fieldCount : DB_ERR_HANDLE;
}

int db_get_field_sizes(int handle, int32_t* sizes, int capacity) {
  if (handle < 1) return DB_ERR_HANDLE;
  if (!sizes || capacity < 1) return DB_ERR_ARGUMENT;
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  // The caller's array must take all fieldCount sizes; only that many are written.
  if (capacity < h->header.fieldCount) return DB_ERR_SHORT;
  std::copy(h->header.fieldSizes.begin(), h->header.fieldSizes.end(), sizes);
  return DB_OK;
}

// ---- Index manager. ----

void db_index_init(void) { db_index_shutdown(); }

// Frees every index of every handle and restarts the numbering.
void db_index_shutdown(void) {
  for (db_index_t* e : table().entries) delete e;
  table().entries.clear();
  table().nextId = 0;
}

// Walks backwards so each erase moves only entries already visited. db_close calls this while the
// handle is still in the open list, so its flags are reset too.
void db_index_drop_all(int handle) {
  auto& entries = table().entries;
  for (size_t i = entries.size(); i-- > 0;)
    if (entries[i]->handle == handle) {
      delete entries[i];
      entries.erase(entries.begin() + static_cast<long>(i));
    }
  if (db_open_t* h = db_find_handle(handle)) std::fill(h->indexFlags.begin(), h->indexFlags.end(), 0);
}

// Builds a field index from a sort of the live records; refused inside a transaction. The memory
// estimate is (fsize + 8) per live record plus 4 per table entry and 7 more: field size 20, 100
// live records and 3 indexes give 28 * 100 + 10 * 4 = 2840 bytes.
int db_create_index(int handle, int field) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_MISSING;
  if (field < 0 || field >= h->header.fieldCount) return DB_ERR_ARGUMENT;
  if (h->indexFlags[static_cast<size_t>(field)]) return DB_ERR_EXISTS;
  if (h->transaction) return DB_ERR;
  int fsize = h->header.fieldSizes[static_cast<size_t>(field)];
  int64_t live = h->header.liveCount;
  if (!storage_has_memory((fsize + 8) * live + (static_cast<int64_t>(table().entries.size()) + 7) * 4))
    return DB_ERR_LONG;
  db_index_t* index = new db_index_t{};
  index->id = table().nextId++;
  index->handle = handle;
  index->field = field;
  if (live > 0) {
    std::vector<int32_t> ids(static_cast<size_t>(live));
    // Default comparator, no predicate; on failure the new index is freed but its id stays used.
    int n = db_sort_records(handle, field, ids.data(), static_cast<int>(live), nullptr, nullptr);
    if (n < 0) {
      delete index;
      return n;
    }
    // The sort may return fewer ids than liveCount.
    ids.resize(static_cast<size_t>(n));
    for (int32_t id : ids) {
      std::vector<uint8_t> value;
      if (dbinternal::field_value(h, id, field, &value) != DB_OK) {
        delete index;
        return DB_ERR;
      }
      index->values.push_back(indexValue(value.data(), fsize));
      index->ids.push_back(id);
    }
  }
  // The flag is set and the index published only after every value was read.
  h->indexFlags[static_cast<size_t>(field)] = 1;
  table().entries.push_back(index);
  return DB_OK;
}

// Clears the flag first, then frees the first table entry of the field; refused inside a
// transaction.
int db_drop_index(int handle, int field) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_MISSING;
  if (field < 0 || field >= h->header.fieldCount) return DB_ERR_ARGUMENT;
  if (h->transaction) return DB_ERR;
  if (!h->indexFlags[static_cast<size_t>(field)]) return DB_ERR_MISSING;
  h->indexFlags[static_cast<size_t>(field)] = 0;
  auto& entries = table().entries;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i]->handle == handle && entries[i]->field == field) {
      delete entries[i];
      entries.erase(entries.begin() + static_cast<long>(i));
      break;
    }
  return DB_OK;
}

int db_is_indexed(int handle, int field) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_MISSING;
  // An out-of-range field answers 0, not an error.
  if (field < 0 || field >= h->header.fieldCount) return 0;
  return h->indexFlags[static_cast<size_t>(field)] ? 1 : 0;
}

db_index_t* db_find_index(int handle, int field) {
  db_open_t* h = db_find_handle(handle);
  // Inside a transaction only the shadow copies count, never the main table.
  if (h && h->transaction) {
    if (auto* copies = dbinternal::shadow_indexes(handle))
      for (db_index_t* e : *copies)
        if (e->field == field) return e;
    return nullptr;
  }
  db_index_t** e = tableEntry(handle, field);
  return e ? *e : nullptr;
}

int db_index_insert(int handle, int field, int32_t id, const void* value) {
  db_index_t* index = db_find_index(handle, field);
  int fsize = fieldSize(handle, field);
  if (!index || fsize < 1) return DB_ERR_MISSING;
  // Values stay sorted by db_compare_default. lower_bound puts the new value before any equal one,
  // so the latest insert comes first among equals; inserting "c" into "b","d" lands at position 1.
  if (!storage_has_memory((fsize + 8) * static_cast<int64_t>(index->ids.size()) + 8)) return DB_ERR_LONG;
  std::vector<uint8_t> v = indexValue(value, fsize);
  // Before the first entry that is not less than the new value.
  auto less = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return db_compare_default(a.data(), b.data(), fsize) < 0;
  };
  size_t at = static_cast<size_t>(std::lower_bound(index->values.begin(), index->values.end(), v, less) -
                                  index->values.begin());
  index->values.insert(index->values.begin() + static_cast<long>(at), std::move(v));
  index->ids.insert(index->ids.begin() + static_cast<long>(at), id);
  return DB_OK;
}

// values and ids are parallel vectors: the id is found by linear search and the same position is
// erased in both.
int db_index_remove(int handle, int field, int32_t id) {
  db_index_t* index = db_find_index(handle, field);
  if (!index) return DB_ERR_MISSING;
  if (index->ids.empty()) return DB_ERR;
  auto it = std::find(index->ids.begin(), index->ids.end(), id);
  if (it == index->ids.end()) return DB_ERR_MISSING;
  size_t at = static_cast<size_t>(it - index->ids.begin());
  index->ids.erase(it);
  index->values.erase(index->values.begin() + static_cast<long>(at));
  return DB_OK;
}

// Remove then insert; an id absent from the index stops at the removal, and a failed insert leaves
// the id out of the index.
int db_index_update(int handle, int field, int32_t id, const void* value) {
  int rc = db_index_remove(handle, field, id);
  if (rc != DB_OK) return rc;
  return db_index_insert(handle, field, id, value);
}

// Empties the index but keeps it registered and its flag set.
int db_index_clear(int handle, int field) {
  db_index_t* index = db_find_index(handle, field);
  if (!index) return DB_ERR_MISSING;
  index->values.clear();
  index->ids.clear();
  return DB_OK;
}

// Works on the main table only; the replacement must carry the same handle and field, and the
// table owns it from now on, the old index being freed unless it is the same object.
int db_index_replace(int handle, int field, db_index_t* replacement) {
  db_index_t** e = tableEntry(handle, field);
  if (!e) return DB_ERR_MISSING;
  if (!replacement || replacement->handle != handle || replacement->field != field) return DB_ERR_ARGUMENT;
  if (*e != replacement) delete *e;
  *e = replacement;
  return DB_OK;
}
