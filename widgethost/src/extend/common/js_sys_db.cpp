// The script class DB over the widget database layer: one database per object, named "<widget id>_<name>" and
// kept in its widget's folder.
#include "js_sys_db.h"

#include <cstdio>
#include <cstring>

#include "widget_common.h"
#include "widget_runtime.h"
#include "widgetdb.h"
#include "wp_runtime.h"

namespace {

const char kModule[] = "JsSysDB";
// Tag under which every error from this class is recorded, next to the native's own line.
constexpr size_t kNameSize = 28;
// Buffer size for "<widget id>_<name>". snprintf cuts a longer full name to fit rather than
// writing past it.
constexpr size_t kFullNameSize = 256;
// The engine makes no record longer than this; a larger read could never be answered.
constexpr int kLargestRecord = 1 << 24;

// Private record owned by each DB object. construct zeroes it and finalize frees it. `fieldSizes`
// and `fieldCount` describe the table last opened and are replaced together. `results` holds the
// ids of the last search, list or sort and is reset by forgetResults.
struct db_private_t {
    char name[kNameSize];
    // -1 while nothing is open. Only open sets it and only close resets it, so every other native
    // tests `handle >= 0` before using the database.
    int handle;
    // Owned array of `fieldCount` widths. close leaves it in place, which is why isOpen also looks
    // at the handle.
    int32_t* fieldSizes;
    int fieldCount;
    int32_t* results;
    int resultCount;
    // Widget whose id both names the database and proves ownership. The record does not own it.
    WidgetContext* context;
};

// Records the error with this module's tag and the caller's line, then returns JS_FALSE so the
// native reports failure to the engine.
JSBool fail(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

// True only for tagged integers, so a value such as 1.5 or a number outside the tagged range is
// refused as an argument.
bool isInteger(jsval v) { return JSVAL_IS_INT(v) && !JSVAL_IS_VOID(v); }

// Null when the object never got a record, for example a call on the prototype or after a
// constructor that failed. Every native checks for this first.
db_private_t* recordOf(JSContext* cx, JSObject* obj) { return static_cast<db_private_t*>(js_get_private(cx, obj)); }

// answer and integer set the script's result and report success, so a native can finish with a
// single return.
JSBool answer(jsval* rval, bool value) {
    *rval = BOOLEAN_TO_JSVAL(value);
    return JS_TRUE;
}

JSBool integer(jsval* rval, int value) {
    *rval = INT_TO_JSVAL(value);
    return JS_TRUE;
}

// Both a handle and the widths are needed: records are built from the widths, and a closed object
// keeps its widths while its handle is -1.
bool isOpen(const db_private_t* db) { return db->handle >= 0 && db->fieldSizes; }

// "<widget id>_<name>"; false when the widget has no id.
bool fullName(const db_private_t* db, char* out) {
    const char* id = db->context ? widget_get_id(db->context) : nullptr;
    if (!id) return false;
    // For example, widget id "w1" and name "notes" give "w1_notes".
    std::snprintf(out, kFullNameSize, "%s_%s", id, db->name);
    return true;
}

// Whether the database of that full name is this widget's: another widget's id and name can spell the same
// full name ("a" and "b_c", "a_b" and "c"), and that database is not this widget's to see, open or remove.
bool isOwn(const db_private_t* db, const char* name) { return widgetdb_is_owned_by(name, widget_get_id(db->context)) > 0; }

// Leaves the pointer null and the count 0, so the record never keeps a stale array or a count that
// no longer matches it.
void forgetResults(db_private_t* db) {
    wp_free(db->results);
    db->results = nullptr;
    db->resultCount = 0;
}

// Byte length of one record, the sum of the field widths. Widths 4, 8 and 2 give 14.
int totalWidth(const db_private_t* db) {
    int total = 0;
    for (int i = 0; i < db->fieldCount; ++i) total += db->fieldSizes[i];
    return total;
}

// One record of the values: each value's bytes cut to its field's width, the rest of the field zero. Null with
// the error recorded when a value cannot be had.
char* buildRecord(JSContext* cx, const db_private_t* db, const jsval* values, const char* allocationFailed) {
    int total = totalWidth(db);
    // One byte more than the record leaves a trailing zero, though only `total` bytes are passed
    // to the engine.
    auto* record = static_cast<char*>(wp_malloc(size_t(total) + 1));
    if (!record) {
        widget_set_error(JS_ERR_OUTOFMEMORY, allocationFailed, kModule, __LINE__);
        return nullptr;
    }
    // Zero-filling pads short values: "ab" in a field of width 4 is stored as a, b, 0, 0.
    std::memset(record, 0, size_t(total) + 1);
    int at = 0;
    for (int i = 0; i < db->fieldCount; ++i) {
        // Each value goes through the script's string conversion, so a number is stored as its
        // text.
        JSString* str = js_value_to_string(cx, values[i]);
        const char* bytes = str ? widget_get_js_string_bytes(str) : nullptr;
        if (!bytes) {
            wp_free(record);
            widget_set_error(JS_ERR_OUTOFMEMORY, allocationFailed, kModule, __LINE__);
            return nullptr;
        }
        size_t n = js_get_string_length(str);
        // Longer values are cut to the field width ("abcdef" in width 4 stores "abcd"). `at` still
        // moves on by the full width, so field i always starts at the sum of the widths before it.
        std::memcpy(record + at, bytes, n < size_t(db->fieldSizes[i]) ? n : size_t(db->fieldSizes[i]));
        at += db->fieldSizes[i];
    }
    return record;
}

// The result ids as a new script array; null for none.
JSBool idArray(JSContext* cx, const db_private_t* db, jsval* rval) {
    *rval = JSVAL_NULL;
    // With no results the script gets null, not an empty array.
    if (db->resultCount <= 0) return JS_TRUE;
    JSObject* array = js_new_array_object(cx, 0, nullptr);
    if (!array) return fail(JS_ERR_OUTOFMEMORY, "not enough memory", __LINE__);
    // Ids go to indices 0 to resultCount-1, in the order the engine gave them.
    for (int i = 0; i < db->resultCount; ++i) {
        jsval v = INT_TO_JSVAL(db->results[i]);
        if (!js_set_element(cx, array, i, &v)) return fail(JS_ERR_JSAPIFAIL, "js set elem fail..", __LINE__);
    }
    *rval = OBJECT_TO_JSVAL(array);
    return JS_TRUE;
}

// Room for `count` result ids, the previous result forgotten; false with the error recorded.
bool newResults(db_private_t* db, int count, const char* allocationFailed) {
    // Forgetting first means a failed allocation leaves no results and a count of 0, never old ids
    // under a new count.
    forgetResults(db);
    db->results = static_cast<int32_t*>(wp_malloc(sizeof(int32_t) * size_t(count)));
    if (db->results) return true;
    widget_set_error(JS_ERR_OUTOFMEMORY, allocationFailed, kModule, __LINE__);
    return false;
}

// exists() takes no arguments. It answers true only when the database both exists and belongs to
// this widget. A wrong argument count, a missing record or a missing widget id throws instead.
JSBool exists(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "exists() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "exists() null value", __LINE__);
    if (!db->context) return fail(JS_ERR_OUTOFMEMORY, "widget is null", __LINE__);
    char name[kFullNameSize];
    if (!fullName(db, name)) return fail(JS_ERR_OUTOFMEMORY, "widget_id is null", __LINE__);
    // Ownership is checked after existence, so another widget's database answers false just as a
    // missing one does.
    return answer(rval, widgetdb_exists(name) > 0 && isOwn(db, name));
}

// create(w1, w2, ...) makes a table with one field per argument, each argument a width in bytes.
// create(10, 20) makes two fields of 10 and 20 bytes. It does not open the table.
JSBool create(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc < 1) return fail(JS_ERR_INVALIDPARAM, "create() invalid parameter", __LINE__);
    for (uintN i = 0; i < argc; ++i)
        if (!isInteger(argv[i])) return fail(JS_ERR_INVALIDPARAM, "create() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "create() null value", __LINE__);
    if (!db->context) return fail(JS_ERR_OUTOFMEMORY, "widget is null", __LINE__);
    char name[kFullNameSize];
    if (!fullName(db, name)) return fail(JS_ERR_OUTOFMEMORY, "widget_id is null", __LINE__);
    auto* widths = static_cast<int32_t*>(wp_malloc(sizeof(int32_t) * argc));
    if (!widths) return fail(JS_ERR_OUTOFMEMORY, "create() allocation failed", __LINE__);
    // Every width is read before any is judged, so one path frees the buffer. A width below 1
    // makes the answer false without calling the engine.
    bool ok = true;
    for (uintN i = 0; i < argc; ++i) {
        widths[i] = JSVAL_TO_INT(argv[i]);
        if (widths[i] < 1) ok = false;
    }
    // The widget id is stored as the owner, which isOwn later checks.
    ok = ok && widgetdb_create(name, int(argc), widths, widget_get_id(db->context)) == 0;
    wp_free(widths);
    return answer(rval, ok);
}

// open() answers true only when the database is this widget's, opens, and reports at least one
// field with readable widths. Any engine failure answers false without throwing.
JSBool open(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "open() invalid parameter count", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "open() null value", __LINE__);
    char name[kFullNameSize];
    if (!db->context || !fullName(db, name)) return fail(JS_ERR_OUTOFMEMORY, "widget is null", __LINE__);
    // Another widget's database of the same full name answers false before anything is opened.
    if (!isOwn(db, name)) return JS_TRUE;
    int handle = openWidgetDatabase(name, 0, 0);
    // A failed open is tried once more after a garbage collection pass.
    if (handle < 0) {
        js_gc(cx);
        handle = openWidgetDatabase(name, 0, 0);
    }
    if (handle < 0) return JS_TRUE;
    int count = widgetdb_get_field_count(handle);
    // A table with no fields is closed again and answered false, since no record could be built
    // for it.
    if (count <= 0) {
        widgetdb_close(handle);
        return JS_TRUE;
    }
    auto* sizes = static_cast<int32_t*>(wp_malloc(sizeof(int32_t) * size_t(count)));
    if (!sizes) {
        widgetdb_close(handle);
        return fail(JS_ERR_OUTOFMEMORY, "open() allocation failed", __LINE__);
    }
    // If the widths cannot be read, everything just taken is given back and the object keeps its
    // earlier table.
    if (widgetdb_get_field_sizes(handle, sizes, count) < 0) {
        wp_free(sizes);
        widgetdb_close(handle);
        return JS_TRUE;
    }
    // A second open gives back the use the first one held.
    if (db->handle >= 0) widgetdb_close(db->handle);
    // Widths, count and handle are replaced together, so isOpen and buildRecord always see one
    // table.
    wp_free(db->fieldSizes);
    db->fieldSizes = sizes;
    db->fieldCount = count;
    db->handle = handle;
    return answer(rval, true);
}

// close() answers false when nothing is open or the engine refuses. On a refusal the handle is
// kept, so close can be called again. The widths stay either way.
JSBool close(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "close() invalid parameter count", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "close() null value", __LINE__);
    if (db->handle < 0 || widgetdb_close(db->handle) != 0) return JS_TRUE;
    db->handle = -1;
    return answer(rval, true);
}

// remove() deletes the database by its full name, only when it is this widget's. It does not touch
// this object's own handle.
JSBool remove(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "remove() invalid parameter count", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "remove() null value", __LINE__);
    char name[kFullNameSize];
    return answer(rval, fullName(db, name) && isOwn(db, name) && widgetdb_remove(name) == 0);
}

// insertRecord(v0, v1, ...) takes one value per field, in field order, and answers the new
// record's id or -1 when the engine fails. When the object is not open or the count differs from
// fieldCount, the result is false instead.
JSBool insertRecord(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = INT_TO_JSVAL(-1);
    if (argc < 1) return fail(JS_ERR_INVALIDPARAM, "insertRecord() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "insertRecord() null value", __LINE__);
    if (!isOpen(db) || int(argc) != db->fieldCount) return answer(rval, false);
    char* record = buildRecord(cx, db, argv, "insertRecord() allocation failed");
    // buildRecord has already recorded the error.
    if (!record) return JS_FALSE;
    int id = widgetdb_insert_record(db->handle, record, totalWidth(db));
    wp_free(record);
    return integer(rval, id < 0 ? -1 : id);
}

// updateRecord(id, v0, v1, ...) rewrites a whole record. With two fields it needs exactly three
// arguments. A negative id, a closed object or a wrong count answers false.
JSBool updateRecord(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc < 2 || !isInteger(argv[0])) return fail(JS_ERR_INVALIDPARAM, "updateRecord() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "updateRecord() null value", __LINE__);
    int id = JSVAL_TO_INT(argv[0]);
    if (id < 0 || !isOpen(db) || int(argc) - 1 != db->fieldCount) return JS_TRUE;
    char* record = buildRecord(cx, db, argv + 1, "updateRecord() allocation failed");
    if (!record) return JS_FALSE;
    int rc = widgetdb_update_record(db->handle, id, record, totalWidth(db));
    wp_free(record);
    return answer(rval, rc == 0);
}

// updateField(id, field, value) rewrites one field. `field` counts from 0 and must be below
// fieldCount. The value is cut to that field's width.
JSBool updateField(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc != 3 || !isInteger(argv[0]) || !isInteger(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "updateField() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "updateField() null value", __LINE__);
    int id = JSVAL_TO_INT(argv[0]), field = JSVAL_TO_INT(argv[1]);
    if (!isOpen(db) || id < 0 || field < 0 || field >= db->fieldCount) return JS_TRUE;
    JSString* str = js_value_to_string(cx, argv[2]);
    const char* bytes = str ? widget_get_js_string_bytes(str) : nullptr;
    if (!bytes) return fail(JS_ERR_OUTOFMEMORY, "updateField() allocation failed", __LINE__);
    size_t n = js_get_string_length(str);
    // "hello" into a field of width 3 passes 3 bytes. A shorter value is passed at its own length,
    // so what the engine does with the rest of the field is its own rule.
    int length = int(n < size_t(db->fieldSizes[field]) ? n : size_t(db->fieldSizes[field]));
    return answer(rval, widgetdb_set_field(db->handle, id, field, bytes, length) == 0);
}

JSBool deleteRecord(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc != 1 || !isInteger(argv[0])) return fail(JS_ERR_INVALIDPARAM, "deleteRecord() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "deleteRecord() null value", __LINE__);
    int id = JSVAL_TO_INT(argv[0]);
    return answer(rval, isOpen(db) && id >= 0 && widgetdb_delete_record(db->handle, id) == 0);
}

// getRecordCount() answers 0 when nothing is open and otherwise passes on the engine's answer as
// it is.
JSBool getRecordCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    *rval = INT_TO_JSVAL(0);
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "getRecordCount() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "getRecordCount() null value", __LINE__);
    return integer(rval, db->handle < 0 ? 0 : widgetdb_get_record_count(db->handle));
}

// getField(id, field) answers the field's text, or null when the object is closed, an index is out
// of range or the engine fails.
JSBool getField(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    if (argc != 2 || !isInteger(argv[0]) || !isInteger(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "getField() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "getField() null value", __LINE__);
    int id = JSVAL_TO_INT(argv[0]), field = JSVAL_TO_INT(argv[1]);
    if (!isOpen(db) || id < 0 || field < 0 || field >= db->fieldCount) return JS_TRUE;
    // One byte more than the width, so a value that fills its field still ends in a zero.
    int size = db->fieldSizes[field] + 1;
    auto* buffer = static_cast<char*>(wp_malloc(size_t(size)));
    if (!buffer) return fail(JS_ERR_OUTOFMEMORY, "getField() allocation failed", __LINE__);
    std::memset(buffer, 0, size_t(size));
    JSBool ok = JS_TRUE;
    if (widgetdb_get_field(db->handle, id, field, buffer, size) >= 0) {
        // The terminator is forced even when the engine filled every byte.
        buffer[size - 1] = '\0';
        // The copy stops at the first zero byte, so padding and anything after an embedded zero
        // are dropped.
        JSString* str = js_new_string_copy_z(cx, buffer);
        if (str)
            *rval = STRING_TO_JSVAL(str);
        else
            ok = fail(JS_ERR_OUTOFMEMORY, "getField() allocation failed", __LINE__);
    }
    wp_free(buffer);
    return ok;
}

// getRecord(id, size) answers the raw bytes of a record as a string of exactly `size` characters.
// The script chooses `size`, from 1 to kLargestRecord.
JSBool getRecord(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    if (argc != 2 || !isInteger(argv[0]) || !isInteger(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "getRecord() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "getRecord() null value", __LINE__);
    int id = JSVAL_TO_INT(argv[0]), size = JSVAL_TO_INT(argv[1]);
    if (!isOpen(db) || id < 0 || size < 1 || size > kLargestRecord) return JS_TRUE;
    // Zero-filled: whatever lies past the record reads as zero bytes.
    auto* buffer = static_cast<char*>(wp_malloc(size_t(size)));
    if (!buffer) return fail(JS_ERR_OUTOFMEMORY, "getRecord() allocation failed", __LINE__);
    std::memset(buffer, 0, size_t(size));
    JSBool ok = JS_TRUE;
    if (widgetdb_read_record(db->handle, id, buffer, size) >= 0) {
        // All `size` bytes are copied, zero padding included. A record of width 14 read with size
        // 20 gives 20 characters, the last 6 of them zero.
        JSString* str = js_new_string_copy_n(cx, buffer, size_t(size));
        if (str)
            *rval = STRING_TO_JSVAL(str);
        else
            ok = fail(JS_ERR_OUTOFMEMORY, "getRecord() allocation failed", __LINE__);
    }
    wp_free(buffer);
    return ok;
}

// searchRecord(field, key) answers an array of matching ids, or null when a search ran and found
// none. It answers 0 when no search ran: the field is out of range, no widths are known or the
// table is empty.
JSBool searchRecord(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = INT_TO_JSVAL(0);
    if (argc != 2 || !isInteger(argv[0])) return fail(JS_ERR_INVALIDPARAM, "searchRecord() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "searchRecord() null value", __LINE__);
    // The key is converted before the field is checked, so a failed conversion throws even when
    // the field is out of range.
    JSString* str = js_value_to_string(cx, argv[1]);
    const char* bytes = str ? widget_get_js_string_bytes(str) : nullptr;
    if (!bytes) return fail(JS_ERR_OUTOFMEMORY, "searchRecord() allocation failed", __LINE__);
    int field = JSVAL_TO_INT(argv[0]);
    if (!db->fieldSizes || field < 0 || field >= db->fieldCount) return JS_TRUE;
    size_t width = size_t(db->fieldSizes[field]);
    auto* key = static_cast<char*>(wp_malloc(width + 1));
    if (!key) return fail(JS_ERR_OUTOFMEMORY, "searchRecord() allocation failed", __LINE__);
    // The key is zero-padded and cut to the field's width, the same way buildRecord stores values.
    std::memset(key, 0, width + 1);
    size_t n = js_get_string_length(str);
    std::memcpy(key, bytes, n < width ? n : width);
    // Earlier results are dropped before any early return, so a search that ends early leaves none
    // behind.
    forgetResults(db);
    int count = widgetdb_get_record_count(db->handle);
    if (count <= 0) {
        wp_free(key);
        return JS_TRUE;
    }
    if (!newResults(db, count, "searchRecord() allocation failed")) {
        wp_free(key);
        return JS_FALSE;
    }
    // `results` has room for every record, the most the engine can name. A negative answer counts
    // as nothing found.
    int found = widgetdb_search(db->handle, field, key, 1, db->results, count);
    wp_free(key);
    db->resultCount = found < 0 ? 0 : found;
    return idArray(cx, db, rval);
}

// getAllRecords and sort: every live record's id, in slot order or sorted.
JSBool listIds(JSContext* cx, db_private_t* db, jsval* rval, const char* allocationFailed, int field,
               const char* order) {
    *rval = INT_TO_JSVAL(0);
    int count = db->handle < 0 ? 0 : widgetdb_get_record_count(db->handle);
    if (count <= 0) {
        forgetResults(db);
        return JS_TRUE;
    }
    if (!newResults(db, count, allocationFailed)) return JS_FALSE;
    int n = order ? widgetdb_sort_collated(db->handle, field, db->results, count, order)
                  : widgetdb_get_record_ids(db->handle, db->results, count);
    db->resultCount = n < 0 ? 0 : n;
    return idArray(cx, db, rval);
}

// getAllRecords() takes no arguments. The 0 passed as the field is ignored, because no order is
// given.
JSBool getAllRecords(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    *rval = INT_TO_JSVAL(0);
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "getAllRecords() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "getAllRecords() null value", __LINE__);
    return listIds(cx, db, rval, "getAllRecords() allocation failed", 0, nullptr);
}

// sort(field, order) hands the order text to the engine's collated sort of that field. The field
// is not range-checked here.
JSBool sort(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = INT_TO_JSVAL(0);
    if (argc != 2 || !isInteger(argv[0]) || !JSVAL_IS_STRING(argv[1]) || JSVAL_IS_NULL(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "sort() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "sort() null value", __LINE__);
    JSString* str = js_value_to_string(cx, argv[1]);
    const char* order = str ? widget_get_js_string_bytes(str) : nullptr;
    if (!order) return fail(JS_ERR_OUTOFMEMORY, "sort() allocation failed", __LINE__);
    return listIds(cx, db, rval, "sort() allocation failed", JSVAL_TO_INT(argv[0]), order);
}

// getRecordID(index) answers the id at that position in the engine's full id list, not in the last
// results. With ids [3, 7, 9], index 1 gives 7 and index 3 gives 0.
JSBool getRecordID(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = INT_TO_JSVAL(0);
    if (argc != 1 || !isInteger(argv[0])) return fail(JS_ERR_INVALIDPARAM, "getRecordID() invalid parameter", __LINE__);
    db_private_t* db = recordOf(cx, obj);
    if (!db) return fail(JS_ERR_NULLPOINTER, "getRecordID() null value", __LINE__);
    int index = JSVAL_TO_INT(argv[0]);
    int count = db->handle < 0 ? 0 : widgetdb_get_record_count(db->handle);
    if (index < 0 || count <= 0) return JS_TRUE;
    auto* ids = static_cast<int32_t*>(wp_malloc(sizeof(int32_t) * size_t(count)));
    if (!ids) return fail(JS_ERR_OUTOFMEMORY, "getRecordID() allocation failed", __LINE__);
    int n = widgetdb_get_record_ids(db->handle, ids, count);
    // An index past the ids the engine returned leaves the answer at 0.
    if (index < n) *rval = INT_TO_JSVAL(ids[index]);
    wp_free(ids);
    return JS_TRUE;
}

JSBool getSearchedRecordID(JSContext*, JSObject*, uintN, jsval*, jsval* rval) {
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// Runs when the object is collected and frees the record and both of its arrays.
void finalize(JSContext* cx, JSObject* obj) {
    db_private_t* db = recordOf(cx, obj);
    if (!db) return;
    wp_free(db->fieldSizes);
    wp_free(db->results);
    wp_free(db);
}

// The private slot holds a db_private_t, which finalize frees.
JSClass g_dbClass = {"DB",              JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                     js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                     js_convert_stub,   finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

// Every arity is 0, because each native checks argc itself. The null entry ends the table.
JSFunctionSpec g_functions[] = {
    {"exists", exists, 0, 0, 0},
    {"create", create, 0, 0, 0},
    {"open", open, 0, 0, 0},
    {"close", close, 0, 0, 0},
    {"remove", remove, 0, 0, 0},
    {"insertRecord", insertRecord, 0, 0, 0},
    {"updateRecord", updateRecord, 0, 0, 0},
    {"updateField", updateField, 0, 0, 0},
    {"deleteRecord", deleteRecord, 0, 0, 0},
    {"getRecordCount", getRecordCount, 0, 0, 0},
    {"getField", getField, 0, 0, 0},
    {"searchRecord", searchRecord, 0, 0, 0},
    {"getRecordID", getRecordID, 0, 0, 0},
    {"getRecord", getRecord, 0, 0, 0},
    {"getSearchedRecordID", getSearchedRecordID, 0, 0, 0},
    {"getAllRecords", getAllRecords, 0, 0, 0},
    {"sort", sort, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// construct(widget, name) takes a widget object, whose context is looked up, and the database
// name. A failure leaves the new object without a record.
JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 2 || !JSVAL_IS_OBJECT(argv[0]) || JSVAL_IS_NULL(argv[0]) || !JSVAL_IS_STRING(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "DB() invalid parameter", __LINE__);
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) return fail(JS_ERR_NULLPOINTER, "DB() null value", __LINE__);
    JSString* str = js_value_to_string(cx, argv[1]);
    if (!str) return fail(JS_ERR_OUTOFMEMORY, "DB() value to string failed", __LINE__);
    const char* name = widget_get_js_string_bytes(str);
    if (!name) return fail(JS_ERR_NULLPOINTER, "DB() invalid db name", __LINE__);
    // The name must fit the record, and names a file of the widget's database folder, never another folder.
    if (std::strlen(name) >= kNameSize || std::strpbrk(name, "/\\"))
        return fail(JS_ERR_INVALIDPARAM, "DB() invalid db name", __LINE__);
    auto* db = static_cast<db_private_t*>(wp_malloc(sizeof(db_private_t)));
    if (!db) return fail(JS_ERR_OUTOFMEMORY, "DB() allocation failed", __LINE__);
    // Zeroing leaves both arrays null and both counts 0. The handle needs -1 next, because 0 would
    // pass the `handle >= 0` checks as open.
    std::memset(db, 0, sizeof *db);
    // Safe in length because the name was just checked to be shorter than kNameSize.
    std::strcpy(db->name, name);
    db->handle = -1;
    db->context = context;
    js_set_private(cx, obj, db);
    return JS_TRUE;
}

// Defines DB, with a constructor of two arguments, on the context's global object. It answers 0 on
// success and -1 otherwise.
int initializeClass(JSContext* cx, void*) {
    return js_init_class(cx, js_get_global_object(cx), nullptr, &g_dbClass, construct, 2, nullptr, g_functions,
                         nullptr, nullptr)
               ? 0
               : -1;
}

}  // namespace

// Registers initializeClass to run for each new widget context and answers whatever the
// registration answers.
int js_db_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
