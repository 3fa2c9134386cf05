// The widget database layer: the widget host's face of its database engine. One owner id for
// every widget database, one engine handle shared by all openers of a database, the write
// marker "db_corrupt" and the Korean collation used for sorting.
#ifndef WIDGETHOST_WIDGETDB_H
#define WIDGETHOST_WIDGETDB_H

#include <cstdint>

#include "db_engine.h"

// The owner of every widget database: the host's application id.
constexpr const char* kWidgetDbOwner = "M100S00302";
// The write marker in area 1; it exists from a handle's first write until every handle that
// wrote is flushed or closed.
constexpr const char* kWidgetDbMarker = "db_corrupt";
// A widget id longer than this would not fit the 32-byte folder field ("db/" id "/").
constexpr int kWidgetDbMaxWidgetId = 28;

struct widgetdb_entry_t {
  char name[33];
  int32_t handle;
  int32_t references;
};

int widgetdb_init(void);
int widgetdb_shutdown(void);

int widgetdb_create(const char* name, int fieldCount, const int32_t* fieldSizes, const char* widgetId);
int widgetdb_remove(const char* name);
int openWidgetDatabase(const char* name, int loadAll, int readOnly);
int widgetdb_open(const char* name, int loadAll, int readOnly);
int widgetdb_close(int handle);
int widgetdb_close_handle(int handle);
int widgetdb_list(char* buffer, int size);
int widgetdb_exists(const char* name);
// Whether the database `name` is the widget's own: absent, or kept in that widget's folder. Names
// are "<widget id>_<name>", so one widget's id and name can spell another's ("a" + "b_c" and
// "a_b" + "c"); the folder the database was made in tells whose it is.
int widgetdb_is_owned_by(const char* name, const char* widgetId);
int widgetdb_flush(int handle);
int widgetdb_insert_record(int handle, const void* bytes, int length);
int widgetdb_update_record(int handle, int id, const void* bytes, int length);
int widgetdb_delete_record(int handle, int id);
int widgetdb_delete_all_records(int handle);
int widgetdb_read_record(int handle, int id, void* buffer, int size);
int widgetdb_record_exists(int handle, int id);
int widgetdb_get_record_size(int handle);
int widgetdb_get_record_count(int handle);
int widgetdb_get_record_ids(int handle, int32_t* ids, int capacity);
int widgetdb_sort(int handle, int field, int32_t* ids, int capacity);
int widgetdb_sort_collated(int handle, int field, int32_t* ids, int capacity, const char* order);
int widgetdb_sort_filtered(int handle, int field, int32_t* ids, int capacity, db_predicate_fn predicate,
                           db_compare_fn compare);
int widgetdb_search(int handle, int field, const char* key, int mode, int32_t* ids, int capacity);
int widgetdb_get_field(int handle, int id, int field, void* buffer, int size);
int widgetdb_set_field(int handle, int id, int field, const void* value, int length);
int widgetdb_clear_field(int handle, int id, int field);
int widgetdb_get_field_count(int handle);
int widgetdb_get_field_sizes(int handle, int32_t* sizes, int capacity);
int widgetdb_create_index(int handle, int field);
int widgetdb_drop_index(int handle, int field);
int widgetdb_is_indexed(int handle, int field);

// Korean collation (KS X 1001 double-byte text): comparators of the record manager.
int ksc_compare_ascending(const void* a, const void* b, int limit);
int ksc_compare_descending(const void* a, const void* b, int limit);

int widgetdb_mark_write(void);
void widgetdb_unmark_write(void);
int widgetdb_clear_stale_mark(void);
int widgetdb_purge_folder(const char* folder);
int widgetdb_purge_if_absent(const char* widgetId, const char* folder);

// The table of open databases, for tests: entries in use and capacity.
int widgetdb_table_used(void);
int widgetdb_table_capacity(void);

#endif
