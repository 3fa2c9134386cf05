// Helpers shared by the engine's record, field, index and transaction modules.
#ifndef WIDGETHOST_DB_INTERNAL_H
#define WIDGETHOST_DB_INTERNAL_H

#include <vector>

#include "db_engine.h"

namespace dbinternal {

// Whether a handle's records are held in memory: load-all mode, or a shadow copy (whose handle
// record in the open list carries the transaction flag too, but not the records).
inline bool in_memory(const db_open_t* t) {
  return t->loadAll || (t->transaction && db_get_shadow_handle(t->handle) == t);
}

// Whether record id (inside 1 to slot count) is deleted.
bool is_deleted(const db_open_t* t, int32_t id);

// A zero-terminated copy of one field of a live record (field size + 1 bytes).
int field_value(db_open_t* t, int32_t id, int field, std::vector<uint8_t>* out);

// The index copies of a handle in a transaction, or null.
std::vector<db_index_t*>* shadow_indexes(int handle);

}  // namespace dbinternal

#endif
