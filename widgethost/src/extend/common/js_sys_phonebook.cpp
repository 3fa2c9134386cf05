// The script class `Phonebook`: a view of the handset's private phone book that counts the contacts, hands one
// out as a `PhonebookItem` and searches by name or mobile number. The ids are taken once, at construction.
#include <cstring>

#include "js_sys_handset.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wp_store.h"

namespace {

// Names this file in every error record made through `fail` below.
const char kModule[] = "JsSysPhonebook";
// The store that `construct` checks for support and opens a view on; every method then works on
// that view.
const char kStore[] = "PHONEBOOK/PRIVATE";

// Records the error under this module with the caller's source line and returns what `jssys_fail`
// returns.
JSBool fail(int code, const char* message, int line) { return jssys_fail(kModule, code, message, line); }

extern JSClass g_phonebookClass;

// The view of a Phonebook object; null for any other object.
store_view_t* viewOf(JSContext* cx, JSObject* obj) {
    return static_cast<store_view_t*>(js_get_instance_private(cx, obj, &g_phonebookClass, nullptr));
}

// The view is null for an object that is not a Phonebook or has none; the shared helper gets it as
// is, with the argument count, and checks both.
JSBool getCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return jssys_store_view_count(viewOf(cx, obj), argc, "Phonebook getCount", kModule, rval);
}

// Yields a `PhonebookItem` for one index, or null with success when the index has no id in the
// view. A store read that fails returns JS_FALSE with no error recorded.
JSBool getItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    if (argc != 1 || !jssys_is_integer(argv[0])) return fail(JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    store_view_t* view = viewOf(cx, obj);
    if (!view) return fail(JS_ERR_NULLPOINTER, "getItem() null value", __LINE__);
    const char* id = jssys_store_view_id(view, JSVAL_TO_INT(argv[0]));
    if (!id) return JS_TRUE;
    // The record is zeroed first, so any field the store leaves unset reads as empty text in the
    // item.
    contact_record_t record;
    std::memset(&record, 0, sizeof record);
    if (wp_store_get_record(view->store, id, &record) != 0) return JS_FALSE;
    JSObject* item = jsphonebookitem_make(view->context, &record);
    if (!item) return fail(JS_ERR_NULLPOINTER, "phonebookitem null value", __LINE__);
    *rval = OBJECT_TO_JSVAL(item);
    return JS_TRUE;
}

// Picks the field `search` matches against. An empty string counts as a number, and "0123" does
// too, but "+44" does not because of the '+'.
bool isNumber(const char* value) {
    for (const char* p = value; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The second argument must be 0 or 1 and goes to the store as 1 or 2. Any other mode, missing text
// or a view without a store name gives null with success.
JSBool search(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    if (argc != 2 || !jssys_is_string(argv[0]) || !jssys_is_integer(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    store_view_t* view = viewOf(cx, obj);
    if (!view) return fail(JS_ERR_NULLPOINTER, "search() null value", __LINE__);
    const char* value = jssys_string_bytes(argv[0]);
    int mode = JSVAL_TO_INT(argv[1]);
    if (!view->store[0] || !value || (mode != 0 && mode != 1)) return JS_TRUE;
    int count = 0;
    char** found = wp_store_search(view->store, isNumber(value) ? "NUMBER" : "UINAME", value, mode + 1, &count);
    // The found ids become indexes into this view's list, taken at construction.
    return jssys_index_array(cx, view, found, kModule, rval);
}

// Only this class's objects come here: the record is taken without asking the engine about the class mid-collection.
void finalize(JSContext* cx, JSObject* obj) {
    jssys_store_view_free(static_cast<store_view_t*>(js_get_private(cx, obj)));
}

JSClass g_phonebookClass = {"Phonebook",       JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                            js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                            js_convert_stub,   finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

// The three methods; the all-null entry ends the table.
JSFunctionSpec g_functions[] = {
    {"getCount", getCount, 0, 0, 0},
    {"getItem", getItem, 0, 0, 0},
    {"search", search, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// A null first argument is accepted and leaves the object without a view, so `getItem` and
// `search` then fail with their null-value errors.
JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0]))
        return fail(JS_ERR_INVALIDPARAM, "Phonebook() invalid parameter", __LINE__);
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    WidgetContext* context = jssys_widget_context(cx, argv[0]);
    if (!context) return fail(JS_ERR_NULLPOINTER, "Phonebook() null value", __LINE__);
    // An unsupported store is refused before anything is allocated.
    if (wp_store_is_supported(kStore) < 0) return fail(JS_ERR_INVALIDPARAM, "Phonebook() invalid parameter", __LINE__);
    store_view_t* view = jssys_store_view_new(context, kStore, kModule, "Phonebook() allocation failed");
    if (!view) return JS_FALSE;
    // The view becomes the object's private value; `finalize` frees it.
    js_set_private(cx, obj, view);
    return JS_TRUE;
}

int initializeClass(JSContext* cx, void*) {
    return jssys_init_class(cx, &g_phonebookClass, construct, 2, nullptr, g_functions);
}

}  // namespace

// Returns what `widget_add_class_initializer` returns.
int jsphonebook_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
