// The history objects' shared work: the entry list joined from the received and the sent store (received entries
// first), records read anew from the port on every use, searches by number or date and sorts by a record field.
#include "js_sys_history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "js_sys_handset.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wp_store.h"

namespace {

// Size of each store-name field in the view; the kind's store names are copied into them with
// strcpy.
constexpr size_t kStoreNameSize = 64;
// The longest key text a sort compares.
constexpr size_t kKeyMax = 32;

// One position of the joined list: `kind` picks the store to read from, and `id` points into that
// store's id list owned by the view.
struct history_entry_t {
    int32_t kind;
    const char* id;
};

// Holds both id lists and the joined entries; sort reorders `entries` only, and freeView releases
// all three buffers. A negative count keeps the port's error value.
struct history_view_t {
    WidgetContext* context;
    char receivedStore[kStoreNameSize];
    char** receivedIds;
    int32_t receivedCount;
    char sentStore[kStoreNameSize];
    char** sentIds;
    int32_t sentCount;
    history_entry_t* entries;
};

// The key numbers compareRecords switches on; any key not listed before kTalkingTime falls to the
// talking-time compare.
enum SortKey { kIsSent, kNumber, kRecvKind, kDate, kTalkingTime };

const struct {
    const char* word;
    SortKey key;
} kSortWords[] = {{"ISSENT", kIsSent}, {"NUMBER", kNumber}, {"RECVKIND", kRecvKind}, {"DATE", kDate},
                  {"TALKINGTIME", kTalkingTime}};


// Negative counts (port errors) count as 0 entries.
int entryCount(const history_view_t* view) {
    return (view->receivedCount > 0 ? view->receivedCount : 0) + (view->sentCount > 0 ? view->sentCount : 0);
}

// Sent entries carry the kind's receivedKind plus 1; only kinds 1 and 3 read from the sent store.
bool isSentKind(int kind) { return kind == 1 || kind == 3; }

// The entry's record, read anew from the store of its kind; false when the port refuses it. The texts always end
// within their fields.
bool readRecord(const history_view_t* view, const history_entry_t& entry, history_record_t* record) {
    // Zeroing first means a refused read leaves empty texts and zero numbers, which is what sort
    // then compares.
    std::memset(record, 0, sizeof *record);
    const char* store = isSentKind(entry.kind) ? view->sentStore : view->receivedStore;
    if (wp_history_get_record(store, entry.id, record) < 0) return false;
    record->number[sizeof record->number - 1] = 0;
    record->date[sizeof record->date - 1] = 0;
    return true;
}

void freeView(history_view_t* view) {
    if (!view) return;
    wp_store_free_ids(view->receivedIds);
    wp_store_free_ids(view->sentIds);
    wp_free(view->entries);
    wp_free(view);
}

// Takes the store's ids; the count never runs past the list. False when a counted list is missing.
bool takeIds(const char* store, char*** ids, int32_t* count) {
    // When no list comes back, a positive count becomes 0 and fails, while 0 or a negative count
    // passes with that count kept. When a list exists, the count is the smaller of the port's
    // count and the non-null ids actually listed.
    int n = 0;
    *ids = wp_history_list_ids(store, &n);
    if (!*ids) {
        *count = n > 0 ? 0 : n;
        return n <= 0;
    }
    int listed = 0;
    while ((*ids)[listed]) ++listed;
    *count = n < listed ? n : listed;
    return true;
}

bool isDigits(const char* value) {
    // An empty string passes, because the loop never runs.
    for (const char* p = value; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The text at most `kKeyMax` bytes long, never ending inside a two-byte character.
std::string cutKey(const char* text) {
    size_t at = 0;
    while (text[at] && at < kKeyMax) {
        // A byte of 0x80 or above that has a following byte takes two bytes; a final lone high
        // byte takes one. With 31 bytes taken and a two-byte character next, 31 + 2 exceeds 32, so
        // the key stops at 31 bytes.
        size_t width = static_cast<unsigned char>(text[at]) >= 0x80 && text[at + 1] ? 2 : 1;
        if (at + width > kKeyMax) break;
        at += width;
    }
    return std::string(text, at);
}

int compareTexts(const std::string& a, const std::string& b) { return a.compare(b); }

int compareNumbers(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// Two records by the key: the texts byte by byte, cut as `cutKey` cuts them; the kind and the talking time as
// numbers.
int compareRecords(int key, const history_record_t& a, const history_record_t& b) {
    // The result is negative, zero or positive, as with strcmp; sort places greater keys first.
    switch (key) {
        case kIsSent: {
            // The sent flag leads the number: a received entry's key is empty.
            auto text = [](const history_record_t& r) {
                // A received entry's empty key is the least text of all, so a descending sort puts
                // sent entries first.
                return r.isSent ? cutKey((std::string(1, char(r.isSent)) + r.number).c_str()) : std::string();
            };
            return compareTexts(text(a), text(b));
        }
        case kNumber:
            return compareTexts(cutKey(a.number), cutKey(b.number));
        case kRecvKind:
            return compareNumbers(a.recvKind, b.recvKind);
        case kDate:
            return compareTexts(cutKey(a.date), cutKey(b.date));
        default:
            return compareNumbers(a.talkingTime, b.talkingTime);
    }
}

// The kinds whose classes were defined, found again from an object's class.
const HistoryKind* g_kinds[2];

// An object of any class not registered in g_kinds is treated as the first registered kind.
const HistoryKind& kindOf(JSObject* obj) {
    JSClass* clasp = js_get_class(obj);
    for (const HistoryKind* kind : g_kinds)
        if (kind && kind->jsClass == clasp) return *kind;
    return *g_kinds[0];
}

// The view of an object of the kind's class; null for any other object.
history_view_t* viewOf(JSContext* cx, JSObject* obj) {
    // The class check makes an object of another class yield null, which each native reports as a
    // null value.
    return static_cast<history_view_t*>(js_get_instance_private(cx, obj, kindOf(obj).jsClass, nullptr));
}

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    const HistoryKind& kind = kindOf(obj);
    // Accepts one or two arguments: a widget object or null, then an optional string of store
    // kinds.
    if (argc < 1 || argc > 2 || !JSVAL_IS_OBJECT(argv[0]) || (argc == 2 && !jssys_is_string(argv[1])))
        return jssys_fail(kind.module, JS_ERR_INVALIDPARAM, kind.invalidParameter, __LINE__);
    // A null widget leaves the object without a view, so each native on it later reports a null
    // value.
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    WidgetContext* context = jssys_widget_context(cx, argv[0]);
    if (!context) return jssys_fail(kind.module, JS_ERR_NULLPOINTER, kind.nullValue, __LINE__);
    const char* kinds = argc == 2 ? jssys_string_bytes(argv[1]) : nullptr;
    // Without a kinds string both stores are wanted; otherwise "RECV" and "SENT" are searched for
    // anywhere in the text.
    bool received = !kinds || std::strstr(kinds, "RECV");
    bool sent = !kinds || std::strstr(kinds, "SENT");
    received = received && wp_store_is_supported(kind.receivedStore) >= 0;
    sent = sent && wp_store_is_supported(kind.sentStore) >= 0;
    // When no wanted store is supported, the error is recorded but the constructor still succeeds,
    // leaving an object with no view.
    if (!received && !sent) {
        widget_set_error(JS_ERR_NOTSUPPORT, kind.notSupported, kind.module, __LINE__);
        return JS_TRUE;
    }
    auto* view = static_cast<history_view_t*>(wp_malloc(sizeof(history_view_t)));
    if (!view) return jssys_fail(kind.module, JS_ERR_OUTOFMEMORY, kind.receivedAllocationFailed, __LINE__);
    std::memset(view, 0, sizeof *view);
    std::strcpy(view->receivedStore, kind.receivedStore);
    std::strcpy(view->sentStore, kind.sentStore);
    if (received && !takeIds(view->receivedStore, &view->receivedIds, &view->receivedCount)) {
        freeView(view);
        return jssys_fail(kind.module, JS_ERR_OUTOFMEMORY, kind.receivedAllocationFailed, __LINE__);
    }
    if (sent && !takeIds(view->sentStore, &view->sentIds, &view->sentCount)) {
        freeView(view);
        return jssys_fail(kind.module, JS_ERR_OUTOFMEMORY, kind.sentAllocationFailed, __LINE__);
    }
    int total = entryCount(view);
    // At least one slot is allocated, so an empty history still gets a non-null entry list.
    view->entries = static_cast<history_entry_t*>(wp_malloc(sizeof(history_entry_t) * size_t(total > 0 ? total : 1)));
    if (!view->entries) {
        freeView(view);
        return jssys_fail(kind.module, JS_ERR_OUTOFMEMORY, kind.receivedAllocationFailed, __LINE__);
    }
    int at = 0;
    // Received ids fill the front of the list, then sent ids follow. A negative count adds
    // nothing.
    for (int i = 0; i < view->receivedCount; ++i) view->entries[at++] = {kind.receivedKind, view->receivedIds[i]};
    for (int i = 0; i < view->sentCount; ++i) view->entries[at++] = {kind.receivedKind + 1, view->sentIds[i]};
    view->context = context;
    js_set_private(cx, obj, view);
    return JS_TRUE;
}


JSBool getCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    const HistoryKind& kind = kindOf(obj);
    if (argc != 0) {
        jssys_print_bad_arguments(kind.countLabel);
        return jssys_fail(kind.module, JS_ERR_INVALIDPARAM, "Invalid Argument", __LINE__);
    }
    history_view_t* view = viewOf(cx, obj);
    if (!view) return jssys_fail(kind.module, JS_ERR_NULLPOINTER, "getCount() null value", __LINE__);
    *rval = INT_TO_JSVAL(view->receivedCount < 0 && view->sentCount < 0 ? -1 : entryCount(view));
    return JS_TRUE;
}

JSBool getItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    const HistoryKind& kind = kindOf(obj);
    *rval = JSVAL_NULL;
    if (argc != 1 || !jssys_is_integer(argv[0]))
        return jssys_fail(kind.module, JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    history_view_t* view = viewOf(cx, obj);
    if (!view) return jssys_fail(kind.module, JS_ERR_NULLPOINTER, "getItem() null value", __LINE__);
    int index = JSVAL_TO_INT(argv[0]);
    // With no id list, or an index outside 0 to count minus 1, the answer stays null and no error
    // is recorded.
    if ((!view->receivedIds && !view->sentIds) || index < 0 || index >= entryCount(view)) return JS_TRUE;
    history_record_t record;
    // A record the port refuses fails the native.
    if (!readRecord(view, view->entries[index], &record)) return JS_FALSE;
    JSObject* item = jshistoryitem_make(view->context, &record);
    if (!item) return jssys_fail(kind.module, JS_ERR_NULLPOINTER, "historyitem null value", __LINE__);
    *rval = OBJECT_TO_JSVAL(item);
    return JS_TRUE;
}

JSBool search(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    const HistoryKind& kind = kindOf(obj);
    *rval = JSVAL_NULL;
    if (argc != 2 || !jssys_is_string(argv[0]) || !jssys_is_string(argv[1]))
        return jssys_fail(kind.module, JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    history_view_t* view = viewOf(cx, obj);
    if (!view) return jssys_fail(kind.module, JS_ERR_NULLPOINTER, "search() null value", __LINE__);
    const char* value = jssys_string_bytes(argv[0]);
    // The value must be digits only. "" qualifies: an exact search then matches empty fields, and
    // an INCLUDE search matches every entry.
    if (!value || entryCount(view) == 0 || !isDigits(value)) return JS_TRUE;
    const char* options = jssys_string_bytes(argv[1]);
    if (!options) options = "";
    bool include = std::strstr(options, "INCLUDE"), byDate = std::strstr(options, "DATE");
    bool sent = std::strstr(options, "SENT"), received = std::strstr(options, "RECV");
    // "ALL", or naming neither "SENT" nor "RECV", searches both stores.
    if (std::strstr(options, "ALL") || (!sent && !received)) sent = received = true;
    JSObject* array = js_new_array_object(cx, 0, nullptr);
    if (!array) return jssys_fail(kind.module, JS_ERR_OUTOFMEMORY, "not enough memory", __LINE__);
    *rval = OBJECT_TO_JSVAL(array);
    jsint next = 0;
    for (int i = 0; i < entryCount(view); ++i) {
        const history_entry_t& entry = view->entries[i];
        if (!(isSentKind(entry.kind) ? sent : received)) continue;
        history_record_t record;
        if (!readRecord(view, entry, &record)) continue;
        const char* field = byDate ? record.date : record.number;
        // INCLUDE matches a substring of the field; otherwise the whole field must be equal.
        // "DATE" selects the date field instead of the number.
        if (include ? !std::strstr(field, value) : std::strcmp(field, value) != 0) continue;
        // The answer lists positions in the current entry order, so a sort done before changes
        // which entries they name.
        jsval v = INT_TO_JSVAL(i);
        if (!js_set_element(cx, array, next++, &v))
            return jssys_fail(kind.module, JS_ERR_JSAPIFAIL, "js set elem fail..", __LINE__);
    }
    return JS_TRUE;
}

JSBool sort(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    const HistoryKind& kind = kindOf(obj);
    *rval = JSVAL_VOID;
    if (argc != 1 || !jssys_is_string(argv[0]))
        return jssys_fail(kind.module, JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    history_view_t* view = viewOf(cx, obj);
    if (!view) return jssys_fail(kind.module, JS_ERR_NULLPOINTER, "sort() null value", __LINE__);
    const char* text = jssys_string_bytes(argv[0]);
    int total = entryCount(view);
    if (!text || total == 0) return JS_TRUE;
    int key = -1;
    // The kind's accepted words are tried in their listed order; the first one found in the text
    // that also appears in kSortWords sets the key. When none matches, the call does nothing.
    for (const char* const* word = kind.sortKeys; *word && key < 0; ++word) {
        if (!std::strstr(text, *word)) continue;
        for (const auto& w : kSortWords)
            if (std::strcmp(w.word, *word) == 0) key = w.key;
    }
    if (key < 0) return JS_TRUE;
    // Each record is read once for the whole sort; the entries go in descending order of their keys.
    struct Keyed {
        history_entry_t entry;
        history_record_t record;
    };
    std::vector<Keyed> keyed(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        keyed[size_t(i)].entry = view->entries[i];
        // A refused read leaves a zeroed record, so that entry sorts with empty texts and zero
        // numbers.
        readRecord(view, view->entries[i], &keyed[size_t(i)].record);
    }
    // The stable sort keeps entries with equal keys in their previous order.
    std::stable_sort(keyed.begin(), keyed.end(), [key](const Keyed& a, const Keyed& b) {
        return compareRecords(key, a.record, b.record) > 0;
    });
    // Only the entry order changes; the view's id lists and counts stay as they were.
    for (int i = 0; i < total; ++i) view->entries[i] = keyed[size_t(i)].entry;
    return JS_TRUE;
}

JSFunctionSpec g_functions[] = {
    {"getCount", getCount, 0, 0, 0}, {"getItem", getItem, 0, 0, 0}, {"search", search, 0, 0, 0},
    {"sort", sort, 0, 0, 0},         {nullptr, nullptr, 0, 0, 0},
};

}  // namespace

// Only the history classes' objects come here: the record is taken without asking the engine about the class
// mid-collection.
void jshistory_finalize(JSContext* cx, JSObject* obj) {
    freeView(static_cast<history_view_t*>(js_get_private(cx, obj)));
}

int jshistory_init_class(JSContext* cx, const HistoryKind* kind) {
    // The kind takes the first empty slot or the slot it already holds. With two slots, a third
    // distinct kind is not recorded, and kindOf then treats its objects as the first kind.
    for (const HistoryKind*& slot : g_kinds) {
        if (slot && slot != kind) continue;
        slot = kind;
        break;
    }
    return jssys_init_class(cx, kind->jsClass, construct, 2, nullptr, g_functions);
}
