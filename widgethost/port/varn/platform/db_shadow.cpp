// Transactions on shadow copies and owner locks. Locks are records compared by owner id inside
// one single-threaded engine: they separate owners sharing the engine, not threads.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db_engine.h"
#include "db_internal.h"

namespace {

// One open transaction: the handle it belongs to, the shadow copy it owns, and owned copies of
// that handle's indexes.
struct Shadow {
  int32_t id;
  int32_t handle;
  // Freed by freeShadow, or put in the handle's place in the open list by commit.
  db_open_t* copy;
  std::vector<db_index_t*> indexes;
};

struct Tables {
  std::vector<Shadow> shadows;
  // Taken and raised by each begin; reset only on shutdown.
  int32_t nextShadow = 0;
  std::vector<db_lock_t> locks;
  int32_t nextLock = 0;
};

Tables& tables() {
  static Tables t;
  return t;
}

// At most one shadow exists per handle, because begin refuses a handle already in a transaction.
Shadow* shadowOf(int handle) {
  for (Shadow& s : tables().shadows)
    if (s.handle == handle) return &s;
  return nullptr;
}

// Pointers are cleared after freeing, so a second call frees nothing.
void freeShadow(Shadow& s) {
  delete s.copy;
  for (db_index_t* i : s.indexes) delete i;
  s.copy = nullptr;
  s.indexes.clear();
}

// Erasing moves the vector's elements, so pointers from shadowOf are invalid afterwards.
void removeShadow(int handle) {
  auto& v = tables().shadows;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Shadow& s) { return s.handle == handle; }), v.end());
}

// Locks are found by database name, so all handles to one database share one lock.
db_lock_t* lockOf(const db_open_t* h) {
  for (db_lock_t& l : tables().locks)
    if (l.name == h->header.name) return &l;
  return nullptr;
}

bool holds(const db_lock_t* l, const db_open_t* h) {
  for (const std::string& o : l->holders)
    if (std::strncmp(o.c_str(), h->owner, dbfile::kOwnerField) == 0) return true;
  return false;
}

}  // namespace

// Points into the shadow vector; it stays valid only until a shadow is added or removed.
std::vector<db_index_t*>* dbinternal::shadow_indexes(int handle) {
  Shadow* s = shadowOf(handle);
  return s ? &s->indexes : nullptr;
}

// ---- Transactions. ----

void db_shadow_init(void) { db_shadow_shutdown(); }

void db_shadow_shutdown(void) {
  for (Shadow& s : tables().shadows) {
    // Handles still open leave their transaction before the copies are freed.
    if (db_open_t* h = db_find_handle(s.handle)) h->transaction = 0;
    freeShadow(s);
  }
  tables().shadows.clear();
  tables().nextShadow = 0;
}

int db_begin_transaction(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (h->readOnly) return DB_ERR;
  if (h->transaction) return DB_ERR_EXISTS;
  if (!db_can_write(handle)) return DB_ERR;
  const db_desc_t& d = h->header;
  int64_t n = d.fieldCount;
  // The estimate grows with the slot count. Each indexed field then adds its size plus 8 for every
  // live record.
  int64_t need = (static_cast<int64_t>(tables().shadows.size()) + 5) * 4 +
                 (d.recordSize + 4 * (n + 5)) * static_cast<int64_t>(d.slotCount) + (2 * n - d.liveCount + 45) * 4;
  for (size_t f = 0; f < h->indexFlags.size(); ++f)
    if (h->indexFlags[f]) need += (d.fieldSizes[f] + 8) * static_cast<int64_t>(d.liveCount) + 28;
  if (!storage_has_memory(need)) return DB_ERR_LONG;
  // The copy starts with the handle's header, file and flags.
  db_open_t* copy = new db_open_t(*h);
  copy->transaction = 1;
  copy->modified = 0;
  // Without loadAll, every slot, deleted ones included, is read into the copy's records.
  if (!h->loadAll && storage_read_all_records(h, &copy->records) != DB_OK) {
    delete copy;
    return DB_ERR;
  }
  Shadow s{tables().nextShadow++, handle, copy, {}};
  for (size_t f = 0; f < h->indexFlags.size(); ++f)
    if (h->indexFlags[f])
      if (db_index_t* live = db_find_index(handle, static_cast<int>(f))) s.indexes.push_back(new db_index_t(*live));
  tables().shadows.push_back(s);
  // The flag is set last, so a failure above leaves the handle outside any transaction.
  h->transaction = 1;
  return DB_OK;
}

int db_commit(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (h->readOnly) return DB_ERR;
  Shadow* s = shadowOf(handle);
  if (!h->transaction || !s) return DB_ERR_MISSING;
  if (!db_can_write(handle)) return DB_ERR;
  // Copied before removal, because erasing invalidates s.
  Shadow taken = *s;
  removeShadow(handle);
  // An unchanged copy is discarded, and the handle stays as it was.
  if (!taken.copy->modified) {
    h->transaction = 0;
    freeShadow(taken);
    return DB_OK;
  }
  db_open_t* copy = taken.copy;
  copy->transaction = 0;
  auto& list = db_open_list();
  // The copy takes the handle's place in the open list, and the old handle object is deleted.
  std::replace(list.begin(), list.end(), h, copy);
  delete h;
  int rc = DB_OK;
  // Dirty records and the header are written back. Clearing records then returns the handle to
  // reading from file.
  if (!copy->loadAll) {
    for (db_record_t& r : copy->records)
      if (r.dirty && storage_write_record(copy, &r) != DB_OK) rc = DB_ERR;
    if (storage_write_header(copy->file, &copy->header) != DB_OK) rc = DB_ERR;
    copy->records.clear();
  }
  for (db_index_t* i : taken.indexes)
    if (db_index_replace(handle, i->field, i) != DB_OK) delete i;
  return rc;
}

int db_rollback(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  Shadow* s = shadowOf(handle);
  if (!h->transaction || !s) return DB_ERR_MISSING;
  // Rollback writes nothing: the shadow copy and its index copies are only freed.
  h->transaction = 0;
  freeShadow(*s);
  removeShadow(handle);
  return DB_OK;
}

db_open_t* db_get_shadow_handle(int handle) {
  Shadow* s = shadowOf(handle);
  return s ? s->copy : nullptr;
}

// ---- Locks. ----

void db_lock_init(void) { db_lock_shutdown(); }

void db_lock_shutdown(void) {
  tables().locks.clear();
  tables().nextLock = 0;
}

int db_lock(int handle, int mode) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (mode != 1 && mode != 2) return DB_ERR_ARGUMENT;
  db_lock_t* l = lockOf(h);
  if (!l) {
    // The first lock on a database is created with this owner as its only holder.
    tables().locks.push_back(db_lock_t{tables().nextLock++, h->header.name, {std::string(h->owner)}, mode, 1});
    return DB_OK;
  }
  // A second request from an owner already holding the lock is refused, whatever its mode.
  if (holds(l, h)) return DB_ERR_EXISTS;
  // Neither an exclusive request nor a shared one may join another owner's exclusive lock.
  if (mode == 2 || l->mode == 2) return DB_ERR;
  l->holders.push_back(h->owner);
  l->holderCount = static_cast<int32_t>(l->holders.size());
  return DB_OK;
}

int db_unlock(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  db_lock_t* l = lockOf(h);
  if (!l || !holds(l, h)) return DB_ERR_MISSING;
  if (l->holders.size() > 1) {
    for (size_t i = 0; i < l->holders.size(); ++i)
      if (std::strncmp(l->holders[i].c_str(), h->owner, dbfile::kOwnerField) == 0) {
        // Only this owner's entry goes; the other holders keep the lock.
        l->holders.erase(l->holders.begin() + static_cast<long>(i));
        l->holderCount = static_cast<int32_t>(l->holders.size());
        break;
      }
    return DB_OK;
  }
  auto& v = tables().locks;
  // The last holder's unlock removes the lock itself.
  v.erase(std::remove_if(v.begin(), v.end(), [&](const db_lock_t& x) { return &x == l; }), v.end());
  return DB_OK;
}

int db_can_read(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return 0;
  db_lock_t* l = lockOf(h);
  // Reading is allowed with no lock, or to any holder of either mode.
  return !l || holds(l, h) ? 1 : 0;
}

int db_can_write(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h || h->readOnly) return 0;
  db_lock_t* l = lockOf(h);
  if (!l) return 1;
  // Writing needs no lock at all, or an exclusive one held by this owner.
  return l->mode == 2 && holds(l, h) ? 1 : 0;
}

int db_can_lock(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  db_lock_t* l = lockOf(h);
  if (!l) return 1;
  if (l->mode == 2) return 0;
  // 1 only when there is no lock, or a shared one this owner does not hold yet.
  return holds(l, h) ? 0 : 1;
}

int db_is_unlocked(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  // A read-only handle never counts as unlocked.
  if (h->readOnly) return 0;
  return lockOf(h) ? 0 : 1;
}

int db_holds_lock(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  db_lock_t* l = lockOf(h);
  return l && holds(l, h) ? 1 : 0;
}

int db_get_lock(int handle, db_lock_t* lock) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  if (!lock) return DB_ERR_ARGUMENT;
  db_lock_t* l = lockOf(h);
  if (!l) return DB_ERR_MISSING;
  *lock = *l;
  return DB_OK;
}

int db_get_lock_mode(int handle) {
  db_open_t* h = db_find_handle(handle);
  if (!h) return DB_ERR_HANDLE;
  db_lock_t* l = lockOf(h);
  return l ? l->mode : 0;
}
