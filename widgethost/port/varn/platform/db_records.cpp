// The record manager: whole records, counts, id lists, sorting, filtering and searching by a
// field. Inside a transaction every operation works on the handle's shadow copy, which holds
// all records in memory.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db_engine.h"
#include "db_internal.h"

using dbinternal::in_memory;
using dbinternal::is_deleted;

namespace {

// A live record's id and its field value, zero-terminated (field size + 1 bytes): in the
// record in memory, or in the buffer a file-mode collection read it into.
struct Candidate {
  // The record's id; collect only builds candidates for live ids, so it is always positive.
  int32_t id;
  // Points into memory the candidate does not own: a record's stored value, or the buffer collect
  // fills. It stays valid only while that record or buffer is left unchanged.
  const uint8_t* value;
};

// Orders candidates by a comparator, stably: equal values keep their ascending id order, which
// indexes built from a sort keep too. A bottom-up merge sort that only asks whether a value
// sorts after another, so a comparator that is not a consistent order (a script's) gives some
// order of the same candidates, never a read outside them.
void mergeSort(std::vector<Candidate*>* items, db_compare_fn compare, int size) {
  std::vector<Candidate*>& a = *items;
  // b is the merge target. Each pass merges runs of `width` from a into runs of twice that width
  // in b, then the two swap, so a holds the result after the last pass. With zero or one item no
  // pass runs.
  std::vector<Candidate*> b(a.size());
  // With 5 items the widths are 1, 2 and 4: pairs and a lone item, then a run of 4 beside a run of
  // 1, then one run of 5.
  for (size_t width = 1; width < a.size(); width *= 2) {
    for (size_t left = 0; left < a.size(); left += 2 * width) {
      // Both bounds are clamped to the end, so a tail run with no right half is copied through
      // unchanged.
      size_t mid = std::min(left + width, a.size()), right = std::min(left + 2 * width, a.size());
      // The right value goes first only when the left one sorts strictly after it. Ties take the
      // left, earlier candidate, which is what keeps the sort stable.
      size_t i = left, j = mid, k = left;
      while (i < mid && j < right) b[k++] = compare(a[i]->value, a[j]->value, size) > 0 ? a[j++] : a[i++];
      while (i < mid) b[k++] = a[i++];
      while (j < right) b[k++] = a[j++];
    }
    // Every position from 0 to the size is written in each pass, so b's stale pointers never
    // survive into a.
    a.swap(b);
  }
}

// Splits S bytes into zero-terminated field values.
std::vector<std::vector<uint8_t>> splitRecord(const db_desc_t& d, const uint8_t* bytes) {
  // Each value gets one extra zero byte, so a value filling its whole width still ends for
  // strncmp, strstr and predicates. For example, sizes 3 and 5 give values of 4 and 6 bytes taken
  // from offsets 0 and 3.
  std::vector<std::vector<uint8_t>> values(static_cast<size_t>(d.fieldCount));
  size_t at = 0;
  for (int i = 0; i < d.fieldCount; ++i) {
    size_t n = static_cast<size_t>(d.fieldSizes[static_cast<size_t>(i)]);
    values[static_cast<size_t>(i)].assign(bytes + at, bytes + at + n);
    values[static_cast<size_t>(i)].push_back(0);
    // bytes must hold the sum of the field sizes, that is the record size.
    at += n;
  }
  return values;
}

// Builds S bytes from one text per field, each padded with the fill byte; false when a text is
// missing or longer than its field.
bool recordFromTexts(const db_desc_t& d, const char* const* texts, int count, std::vector<uint8_t>* out) {
  // A wrong count fails before out is touched.
  if (!texts || count != d.fieldCount) return false;
  out->clear();
  for (int i = 0; i < count; ++i) {
    if (!texts[i]) return false;
    // A text exactly as long as its field is stored without padding. Shorter ones are padded: "ab"
    // in a 4-byte field becomes a, b, fill, fill.
    size_t n = std::strlen(texts[i]), size = static_cast<size_t>(d.fieldSizes[static_cast<size_t>(i)]);
    if (n > size) return false;
    out->insert(out->end(), texts[i], texts[i] + n);
    out->insert(out->end(), size - n, static_cast<uint8_t>(d.fill));
  }
  return true;
}

// indexFlags and values both have one entry per field, so f selects the same field in each.
void indexInsertAll(int handle, db_open_t* t, int32_t id, const std::vector<std::vector<uint8_t>>& values) {
  for (size_t f = 0; f < t->indexFlags.size(); ++f)
    if (t->indexFlags[f]) db_index_insert(handle, static_cast<int>(f), id, values[f].data());
}

void indexUpdateAll(int handle, db_open_t* t, int32_t id, const std::vector<std::vector<uint8_t>>& values) {
  for (size_t f = 0; f < t->indexFlags.size(); ++f)
    if (t->indexFlags[f]) db_index_update(handle, static_cast<int>(f), id, values[f].data());
}

// Reuses the lowest deleted slot when there is one, otherwise appends a slot. Returns the new
// positive id or a negative error code.
int insertInto(int handle, db_open_t* t, const uint8_t* bytes) {
  db_desc_t& d = t->header;
  auto values = splitRecord(d, bytes);
  int32_t id;
  if (!t->deleted.empty()) {
    // Deleted marks are stored as ~id and kept in ascending id order, so the front holds the
    // lowest id; ~(-4) gives id 3.
    id = ~t->deleted.front();
    // The count is raised first because the header written below must carry it; every failure path
    // lowers it again.
    d.liveCount += 1;
    if (in_memory(t)) {
      db_record_t& r = t->records[static_cast<size_t>(id - 1)];
      r.id = id;
      r.dirty = 1;
      r.values = values;
    } else {
      // The slot before the header: its id word alone makes the record live after a cut.
      int rc = storage_write_record_buffer(t, id, bytes);
      if (rc == DB_OK && storage_write_header(t->file, &d) != DB_OK) {
        // If the header write fails, the slot's id word is set back to its mark, so the slot stays
        // deleted and agrees with the old header.
        storage_write_record_buffer(t, ~id, nullptr);
        rc = DB_ERR;
      }
      if (rc != DB_OK) {
        d.liveCount -= 1;
        return rc;
      }
    }
    // The mark leaves the list only after the slot is stored, so a failed write leaves the slot
    // free for reuse.
    t->deleted.erase(t->deleted.begin());
  } else {
    // New ids are slotCount + 1, so INT32_MAX slots leave no next id.
    if (d.slotCount == INT32_MAX) return DB_ERR;
    id = d.slotCount + 1;
    d.slotCount += 1;
    d.liveCount += 1;
    if (in_memory(t)) {
      t->records.push_back(db_record_t{id, 1, values});
    } else {
      // The slot before the header: a cut leaves a slot beyond the counted ones, never a header
      // counting a slot the file lacks.
      int rc = storage_write_record_buffer(t, id, bytes);
      if (rc == DB_OK && storage_write_header(t->file, &d) != DB_OK) rc = DB_ERR;
      if (rc != DB_OK) {
        // Both counts go back to what they were, so the header in memory matches the one on file.
        d.slotCount -= 1;
        d.liveCount -= 1;
        return rc;
      }
    }
  }
  // Indexes are changed only once the record itself is stored.
  indexInsertAll(handle, t, id, values);
  // Commit writes nothing back for a copy whose flag is still clear.
  t->modified = 1;
  return id;
}

// Callers have already checked that id is in range and live. In file mode the whole slot is
// rewritten, id word included.
int updateIn(int handle, db_open_t* t, int32_t id, const uint8_t* bytes) {
  auto values = splitRecord(t->header, bytes);
  if (in_memory(t)) {
    db_record_t& r = t->records[static_cast<size_t>(id - 1)];
    r.values = values;
    r.dirty = 1;
  } else {
    int rc = storage_write_record_buffer(t, id, bytes);
    if (rc != DB_OK) return rc;
  }
  indexUpdateAll(handle, t, id, values);
  t->modified = 1;
  return DB_OK;
}

// The live ids in ascending order.
std::vector<int32_t> liveIds(const db_open_t* t) {
  std::vector<int32_t> ids;
  // Reserved for the live count. The vector may grow past it only if the counts disagree.
  ids.reserve(static_cast<size_t>(t->header.liveCount));
  if (in_memory(t)) {
    // In memory, a deleted record's id is its negative mark. So the positive ids are the live
    // ones, already in slot order.
    for (const db_record_t& r : t->records)
      if (r.id > 0) ids.push_back(r.id);
    return ids;
  }
  size_t next = 0;  // deleted marks run in ascending id order
  // With 5 slots and marks ~2 and ~4, the walk skips 2 and 4 and yields 1, 3 and 5. One pass is
  // enough only because the marks stay in ascending id order.
  for (int32_t id = 1; id <= t->header.slotCount; ++id) {
    if (next < t->deleted.size() && ~t->deleted[next] == id) {
      ++next;
      continue;
    }
    ids.push_back(id);
  }
  return ids;
}

// The live records with their field values, ascending ids; -1 when a value cannot be read.
// Values in memory are used where they are; a file-mode database is read into `bytes` in runs of
// whole slots, one read per run rather than a seek and a read per record.
int collect(db_open_t* t, int field, std::vector<Candidate>* out, std::vector<uint8_t>* bytes) {
  out->clear();
  std::vector<int32_t> ids = liveIds(t);
  out->reserve(ids.size());
  if (in_memory(t)) {
    for (int32_t id : ids)
      out->push_back(Candidate{id, t->records[static_cast<size_t>(id - 1)].values[static_cast<size_t>(field)].data()});
    return DB_OK;
  }
  const db_desc_t& d = t->header;
  // Each value gets stride bytes in the zero-filled buffer, so the byte after the copied value
  // stays a terminator.
  size_t size = static_cast<size_t>(d.fieldSizes[static_cast<size_t>(field)]), stride = size + 1;
  // A slot is the id word followed by the record. offset is the field's position within its slot.
  size_t slot = static_cast<size_t>(d.recordSize) + dbfile::kIdWord, offset = dbfile::kIdWord;
  // With field sizes 3, 5 and 2, field 2 starts 8 bytes after the id word.
  for (int i = 0; i < field; ++i) offset += static_cast<size_t>(d.fieldSizes[static_cast<size_t>(i)]);
  bytes->assign(stride * ids.size(), 0);
  // The number of slots in about one megabyte, at least 1; a 64-byte slot gives 16384.
  const int32_t run = static_cast<int32_t>(std::max<size_t>(1, (1u << 20) / slot));
  std::unique_ptr<uint8_t[]> slots(new uint8_t[slot * static_cast<size_t>(std::min(run, d.slotCount))]);
  int32_t first = 0, count = 0;  // the slots in `slots`
  for (size_t k = 0; k < ids.size(); ++k) {
    int32_t id = ids[k];
    // A run is read only when an id lies past the loaded slots. Ids ascend, so each slot is read
    // at most once, and a run starts at the live id that needed it.
    if (id >= first + count) {
      first = id;
      // The run is clamped to the last slot: with 100 slots, a run of 64 and id 50, it reads 51
      // slots.
      count = std::min(run, d.slotCount - id + 1);
      if (storage_read_slots(t, first, count, slots.get()) != DB_OK) return DB_ERR;
    }
    uint8_t* value = bytes->data() + stride * k;
    // id - first is the slot's place within the loaded run.
    std::memcpy(value, slots.get() + slot * static_cast<size_t>(id - first) + offset, size);
    out->push_back(Candidate{id, value});
  }
  return DB_OK;
}

// Resolves a handle and its working copy: the shadow copy inside a transaction.
db_open_t* target(db_open_t* h) { return h->transaction ? db_get_shadow_handle(h->handle) : h; }

// The working copy for a change refused with -1 on a read-only or locked handle; null with *rc
// set (-2 bad handle, -1 refused, `missing` when the shadow copy is absent).
db_open_t* forChange(int handle, int missing, int* rc) {
  db_open_t* h = db_find_handle(handle);
  *rc = DB_ERR_HANDLE;
  if (!h) return nullptr;
  *rc = DB_ERR;
  // A read-only handle, or one whose lock does not allow writing, is refused with DB_ERR.
  if (h->readOnly || !db_can_write(handle)) return nullptr;
  db_open_t* t = target(h);
  *rc = missing;
  // Callers read *rc only when t is null, and here a null t means the shadow copy is missing.
  return t;
}

}  // namespace

int db_compare_default(const void* a, const void* b, int size) {
  // Below 1 every pair compares equal, so a stable sort keeps ascending id order.
  if (size < 1) return 0;
  // strncmp stops at the first zero byte, so two values that agree up to a terminator compare
  // equal.
  return std::strncmp(static_cast<const char*>(a), static_cast<const char*>(b), static_cast<size_t>(size));
}

// The checks run in this order and decide which error a caller sees. The length must equal the
// record size exactly.
int db_insert_record(int handle, const void* bytes, int length) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  db_open_t* t = target(h);
  if (!t) return DB_ERR;
  if (h->readOnly) return DB_ERR;
  if (!db_can_write(handle)) return DB_ERR_ACCESS;
  if (!bytes || length < 1) return DB_ERR_ARGUMENT;
  if (length > t->header.recordSize) return DB_ERR_LONG;
  if (length < t->header.recordSize) return DB_ERR_SHORT;
  return insertInto(handle, t, static_cast<const uint8_t*>(bytes));
}

int db_insert_record_texts(int handle, const char* const* texts, int count) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  const db_desc_t& hd = h->header;
  // A memory estimate for the insert: a 40-byte record with 3 fields needs 40 + 12 + 13 = 65 bytes
  // before the loadAll term.
  int64_t need = hd.recordSize + 4 * static_cast<int64_t>(hd.fieldCount) + 13;
  // A database with deleted slots adds 4 bytes per deleted slot beyond the first; otherwise it
  // adds 4 per slot plus 4. With 10 slots and 7 live that is 8 bytes; with 10 slots all live it is
  // 44.
  if (h->loadAll)
    need += hd.slotCount > hd.liveCount ? 4 * static_cast<int64_t>(hd.slotCount - hd.liveCount - 1)
                                        : 4 * (static_cast<int64_t>(hd.slotCount) + 1);
  if (!storage_has_memory(need)) return DB_ERR_LONG;
  db_open_t* t = target(h);
  if (!t) return DB_ERR_MISSING;
  if (h->readOnly || !db_can_write(handle)) return DB_ERR;
  std::vector<uint8_t> record;
  // Texts are measured against the working copy's header, the shadow copy inside a transaction.
  if (!recordFromTexts(t->header, texts, count, &record)) return DB_ERR;
  return insertInto(handle, t, record.data());
}

int db_read_record(int handle, int id, void* buffer, int size) {
  if (!db_can_read(handle)) return DB_ERR;
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR;
  db_open_t* t = target(h);
  if (!t) return DB_ERR;
  const db_desc_t& d = t->header;
  if (id < 1 || id > d.slotCount) return DB_ERR;
  if (size < d.recordSize) return DB_ERR_SHORT;
  if (size < 1 || !buffer) return DB_ERR_ARGUMENT;
  // A deleted slot gives DB_ERR_ACCESS in memory and DB_ERR_MISSING in file mode.
  if (is_deleted(t, id)) return in_memory(t) ? DB_ERR_ACCESS : DB_ERR_MISSING;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // Only each field's width is copied, never the added zero, so the buffer receives exactly
  // recordSize bytes.
  if (in_memory(t)) {
    const db_record_t& r = t->records[static_cast<size_t>(id - 1)];
    for (int i = 0; i < d.fieldCount; ++i) {
      size_t n = static_cast<size_t>(d.fieldSizes[static_cast<size_t>(i)]);
      std::memcpy(out, r.values[static_cast<size_t>(i)].data(), n);
      out += n;
    }
    return DB_OK;
  }
  db_record_t r{};
  r.id = id;
  // Reads the slot at id and fills values with zero-terminated copies, as splitRecord does.
  if (storage_read_record(t, &r) != DB_OK) return DB_ERR;
  for (int i = 0; i < d.fieldCount; ++i) {
    size_t n = static_cast<size_t>(d.fieldSizes[static_cast<size_t>(i)]);
    std::memcpy(out, r.values[static_cast<size_t>(i)].data(), n);
    out += n;
  }
  return DB_OK;
}

int db_update_record(int handle, int id, const void* bytes, int length) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (h->readOnly) return DB_ERR;
  if (!db_can_write(handle)) return DB_ERR_ACCESS;
  db_open_t* t = target(h);
  if (!t) return DB_ERR_TRANSACTION;
  // The range is checked against the working copy, whose slot count may differ from the handle's
  // inside a transaction.
  if (!bytes || length < 1 || id < 1 || id > t->header.slotCount) return DB_ERR_ARGUMENT;
  if (length > t->header.recordSize) return DB_ERR_LONG;
  if (length < t->header.recordSize) return DB_ERR;
  if (is_deleted(t, id)) return DB_ERR;
  return updateIn(handle, t, id, static_cast<const uint8_t*>(bytes));
}

int db_update_record_texts(int handle, int id, const char* const* texts, int count) {
  int rc;
  db_open_t* t = forChange(handle, DB_ERR_MISSING, &rc);
  if (!t) return rc;
  // Here an id out of range reports DB_ERR_MISSING.
  if (id < 1 || id > t->header.slotCount) return DB_ERR_MISSING;
  if (is_deleted(t, id)) return DB_ERR;
  std::vector<uint8_t> record;
  if (!recordFromTexts(t->header, texts, count, &record)) return DB_ERR;
  return updateIn(handle, t, id, record.data());
}

int db_delete_record(int handle, int id) {
  int rc;
  db_open_t* t = forChange(handle, DB_ERR, &rc);
  if (!t) return rc;
  db_desc_t& d = t->header;
  if (id < 1 || id > d.slotCount) return DB_ERR_ACCESS;
  if (is_deleted(t, id)) return DB_ERR;
  // Refuses when the counts show no live record, even if the slot's own mark says otherwise.
  if (d.liveCount < 1 || (in_memory(t) && t->records.empty())) return DB_ERR;
  // id 3 becomes mark -4.
  int32_t mark = ~id;
  if (in_memory(t)) {
    db_record_t& r = t->records[static_cast<size_t>(id - 1)];
    // The record keeps its values, so a later whole-slot write still fills the slot.
    r.id = mark;
    r.dirty = 1;
    d.liveCount -= 1;
  } else {
    // The lowered count reaches the header before the id word is marked. After a cut between the
    // two, opening recounts the live records from the id words.
    d.liveCount -= 1;
    rc = storage_write_header(t->file, &d);
    if (rc == DB_OK) rc = storage_write_record_buffer(t, mark, nullptr);
    if (rc != DB_OK) {
      // The old count is restored and written again so header and slot agree.
      d.liveCount += 1;
      storage_write_header(t->file, &d);
      return DB_ERR_MISSING;
    }
  }
  // Marks are kept in ascending id order, that is descending mark order.
  t->deleted.insert(std::lower_bound(t->deleted.begin(), t->deleted.end(), mark, std::greater<int32_t>()), mark);
  for (size_t f = 0; f < t->indexFlags.size(); ++f)
    if (t->indexFlags[f]) db_index_remove(handle, static_cast<int>(f), id);
  t->modified = 1;
  return DB_OK;
}

int db_delete_all_records(int handle) {
  int rc;
  db_open_t* t = forChange(handle, DB_ERR_MISSING, &rc);
  if (!t) return rc;
  db_desc_t& d = t->header;
  // Kept so a failed header write restores every count.
  db_desc_t before = d;
  // In file mode only the header changes. The old slot bytes stay in the file, but no count
  // reaches them any more.
  d.slotCount = 0;
  d.liveCount = 0;
  if (!in_memory(t)) {
    rc = storage_write_header(t->file, &d);
    if (rc != DB_OK) {
      d = before;
      return rc;
    }
  }
  t->deleted.clear();
  t->records.clear();
  for (size_t f = 0; f < t->indexFlags.size(); ++f)
    if (t->indexFlags[f]) db_index_clear(handle, static_cast<int>(f));
  t->modified = 1;
  return DB_OK;
}

int db_get_record_count(int handle) {
  db_open_t* h = db_find_handle(handle);
  // Reads the handle's own header, which operations inside a transaction leave alone. The count is
  // therefore the one from before the transaction.
  return h ? h->header.liveCount : DB_ERR_HANDLE;
}

int db_get_record_size(int handle) {
  db_open_t* h = db_find_handle(handle);
  return h ? h->header.recordSize : DB_ERR_HANDLE;
}

int db_get_all_record_ids(int handle, int32_t* ids, int capacity) {
  if (!ids) return DB_ERR;
  if (!db_can_read(handle)) return DB_ERR;
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  db_open_t* t = target(h);
  if (!t) return DB_ERR;
  // An empty database reports DB_ERR_NOT_FOUND before the capacity is looked at.
  if (t->header.liveCount < 1) return DB_ERR_NOT_FOUND;
  if (capacity < t->header.liveCount) return DB_ERR_SHORT;
  if (capacity < 1) return DB_ERR_ARGUMENT;
  std::vector<int32_t> live = liveIds(t);
  // The list is checked again because it may hold more ids than the header's count.
  if (static_cast<int>(live.size()) > capacity) return DB_ERR_SHORT;
  std::copy(live.begin(), live.end(), ids);
  return static_cast<int>(live.size());
}

int db_record_exists(int handle, int id) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  // Uses the handle, not the shadow copy, so changes made inside a transaction are not seen.
  if (id < 1 || id > h->header.slotCount) return DB_ERR_MISSING;
  return is_deleted(h, id) ? 0 : 1;
}

int db_sort_records(int handle, int field, int32_t* ids, int capacity, db_compare_fn compare,
                    db_predicate_fn predicate) {
  if (field < 0 || !ids || capacity < 1) return DB_ERR_ARGUMENT;
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (field >= h->header.fieldCount) return DB_ERR_ARGUMENT;
  if (!db_can_read(handle)) return DB_ERR;
  db_open_t* t = target(h);
  if (!t) return DB_ERR_MISSING;
  // In memory an empty database sorts to 0 ids. In file mode it is an error, as is a capacity
  // below the live count.
  if (in_memory(t)) {
    if (capacity < t->header.liveCount) return DB_ERR_SHORT;
  } else if (t->header.liveCount < 1 || capacity < t->header.liveCount) {
    return DB_ERR;
  }
  std::vector<Candidate> all;
  std::vector<uint8_t> bytes;
  if (collect(t, field, &all, &bytes) != DB_OK) return DB_ERR;
  std::vector<Candidate*> kept;
  for (Candidate& c : all)
    if (!predicate || predicate(c.value) > 0) kept.push_back(&c);
  if (static_cast<int>(kept.size()) > capacity) return DB_ERR_SHORT;
  if (!compare) compare = db_compare_default;
  int size = t->header.fieldSizes[static_cast<size_t>(field)];
  // kept points into all, which lives until the function returns.
  mergeSort(&kept, compare, size);
  for (size_t i = 0; i < kept.size(); ++i) ids[i] = kept[i]->id;
  return static_cast<int>(kept.size());
}

int db_filter_records(int handle, int field, int32_t* ids, int capacity, db_predicate_fn predicate) {
  if (!predicate) return DB_ERR;
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (field < 0 || field >= h->header.fieldCount || !db_can_read(handle)) return DB_ERR;
  db_open_t* t = target(h);
  if (!t) return DB_ERR_MISSING;
  // ids may be null only when there are no live records to write.
  if (capacity < t->header.liveCount || (!ids && t->header.liveCount > 0)) return DB_ERR_SHORT;
  std::vector<Candidate> all;
  std::vector<uint8_t> bytes;
  if (collect(t, field, &all, &bytes) != DB_OK) return DB_ERR;
  int n = 0;
  for (const Candidate& c : all)
    if (predicate(c.value) == 1) ids[n++] = c.id;
  return n;
}

int db_search_records(int handle, int field, int32_t* ids, int capacity, const char* key, int mode) {
  // Mode 1 matches values equal to key over the field's width, as strncmp compares them. Mode 2
  // matches values that contain key.
  if (mode != 1 && mode != 2) return DB_ERR;
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (field < 0 || field >= h->header.fieldCount || !db_can_read(handle)) return DB_ERR;
  db_open_t* t = target(h);
  if (!t) return DB_ERR_MISSING;
  if (capacity < t->header.liveCount || (!ids && t->header.liveCount > 0)) return DB_ERR_SHORT;
  if (!key) return DB_ERR_ARGUMENT;
  // An empty database answers 0 before anything is read.
  if (t->header.liveCount < 1) return 0;
  size_t size = static_cast<size_t>(t->header.fieldSizes[static_cast<size_t>(field)]);
  int n = 0;
  // The index path is taken only in memory and for an indexed field. Without an index found, the
  // code falls through to the scan below.
  if (mode == 1 && in_memory(t) && t->indexFlags[static_cast<size_t>(field)]) {
    db_index_t* index = db_find_index(handle, field);
    if (index) {
      // lower_bound needs the index values sorted in this same strncmp order. ids[i] belongs to
      // values[i].
      auto less = [&](const std::vector<uint8_t>& v, const char* k) {
        return std::strncmp(reinterpret_cast<const char*>(v.data()), k, size) < 0;
      };
      auto it = std::lower_bound(index->values.begin(), index->values.end(), key, less);
      // Equal values sit next to each other, so the walk stops at the first value that differs.
      for (; it != index->values.end() && std::strncmp(key, reinterpret_cast<const char*>(it->data()), size) == 0;
           ++it) {
        if (n >= capacity) break;
        ids[n++] = index->ids[static_cast<size_t>(it - index->values.begin())];
      }
      return n;
    }
  }
  std::vector<Candidate> all;
  std::vector<uint8_t> bytes;
  if (collect(t, field, &all, &bytes) != DB_OK) return DB_ERR;
  for (const Candidate& c : all) {
    const char* value = reinterpret_cast<const char*>(c.value);
    // collect leaves a zero after each value, so strstr never reads past the field.
    bool match = mode == 1 ? std::strncmp(key, value, size) == 0 : std::strstr(value, key) != nullptr;
    // Matches beyond the capacity are skipped, so n never exceeds it.
    if (match && n < capacity) ids[n++] = c.id;
  }
  return n;
}
