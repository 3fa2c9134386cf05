// What the handset script classes share: argument checks, the widget context of a constructor's argument, and
// the store view that Phonebook and Photo keep of their store.
#include "js_sys_handset.h"

#include <cstring>

#include "js_ui_util.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wp_store.h"

namespace {

// "<label>() [ERROR] : wrong function arguments." in the handset's narrow text.
const char kArgumentLine[] = "%s() [ERROR] : \xC0\xDF\xB8\xF8\xB5\xC8 \xC7\xD4\xBC\xF6 \xC0\xCE\xC0\xDA "
                             "\xBB\xE7\xBF\xEB.\n";

}  // namespace

// Records the error under the given module and returns JS_FALSE, so a native can end with `return
// jssys_fail(...)`.
JSBool jssys_fail(const char* module, int code, const char* message, int line) {
    widget_set_error(code, message, module, line);
    return JS_FALSE;
}

// Only integer-tagged values pass; a number stored as a double is refused.
bool jssys_is_integer(jsval v) { return JSVAL_IS_INT(v) && !JSVAL_IS_VOID(v); }

bool jssys_is_string(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }

const char* jssys_string_bytes(jsval v) {
    // The bytes come straight from the string value, with no conversion from other types.
    return jssys_is_string(v) ? widget_get_js_string_bytes(JSVAL_TO_STRING(v)) : nullptr;
}

void jssys_print_bad_arguments(const char* label) { wp_printf(kArgumentLine, label); }

WidgetContext* jssys_widget_context(JSContext* cx, jsval v) {
    // Null passes JSVAL_IS_OBJECT, so it is excluded explicitly before the object is asked for its
    // context.
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    return widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(v));
}

int jssys_define_global_object(JSContext* cx, JSClass* clasp, JSFunctionSpec* functions) {
    JSObject* obj = js_define_object(cx, js_get_global_object(cx), clasp->name, clasp, nullptr, 0);
    if (!obj || !js_define_functions(cx, obj, functions)) return -1;
    // The object's private value is the JSContext's own private pointer, which is the widget
    // context.
    return js_set_private(cx, obj, js_get_context_private(cx)) ? 0 : -1;
}

int jssys_init_class(JSContext* cx, JSClass* clasp, JSNative constructor, uintN nargs, JSPropertySpec* properties,
                     JSFunctionSpec* functions) {
    return js_init_class(cx, js_get_global_object(cx), nullptr, clasp, constructor, nargs, properties, functions,
                         nullptr, nullptr)
               ? 0
               : -1;
}

JSObject* jssys_new_record_object(WidgetContext* context, JSClass* clasp, const JSPropertySpec* properties,
                                  const char* module) {
    JSContext* cx = context->jsContext;
    // The object's parent is the widget's global, and it gets no prototype of its own.
    JSObject* obj = js_new_object(cx, clasp, nullptr, context->globalObject);
    if (!obj) return nullptr;
    if (!js_define_properties(cx, obj, properties)) return nullptr;
    if (!js_set_private(cx, obj, context)) {
        wp_printf("[JSERR] [%s][%d]\n", module, __LINE__);
        wp_printf("fail to set private");
        wp_printf("\n");
        return nullptr;
    }
    return obj;
}

JSBool jssys_construct_record(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, const char* const* emptied,
                              const char* module, const char* invalidParameter) {
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0]) || JSVAL_IS_NULL(argv[0]))
        return jssys_fail(module, JS_ERR_INVALIDPARAM, invalidParameter, __LINE__);
    // The private value here is the argument object itself, not a widget context as
    // jssys_new_record_object sets.
    js_set_private(cx, obj, JSVAL_TO_OBJECT(argv[0]));
    // `emptied` is a null-terminated list of property names; each one starts as "".
    for (const char* const* name = emptied; *name; ++name) jsui_setStringProperty(cx, obj, *name, "");
    return JS_TRUE;
}

store_view_t* jssys_store_view_new(WidgetContext* context, const char* store, const char* module,
                                   const char* allocationFailed) {
    auto* view = static_cast<store_view_t*>(wp_malloc(sizeof(store_view_t)));
    if (!view) {
        widget_set_error(JS_ERR_OUTOFMEMORY, allocationFailed, module, __LINE__);
        return nullptr;
    }
    // Zeroing first and copying at most size minus 1 bytes means the store name always ends in the
    // field; longer names are cut at 63 bytes.
    std::memset(view, 0, sizeof *view);
    view->context = context;
    std::strncpy(view->store, store, sizeof view->store - 1);
    // A failed first listing frees the view and records the allocation error.
    if (!jssys_store_view_reload(view)) {
        jssys_store_view_free(view);
        widget_set_error(JS_ERR_OUTOFMEMORY, allocationFailed, module, __LINE__);
        return nullptr;
    }
    return view;
}

void jssys_store_view_free(store_view_t* view) {
    if (!view) return;
    wp_store_free_ids(view->ids);
    wp_free(view);
}

bool jssys_store_view_reload(store_view_t* view) {
    // The old list is freed before the count is taken, so on failure the view holds no list and no
    // dangling ids.
    wp_store_free_ids(view->ids);
    view->ids = nullptr;
    view->count = wp_store_get_count(view->store);
    // A zero or negative count needs no list and is not treated as a failure.
    if (view->count <= 0) return true;
    view->ids = wp_store_list_ids(view->store, view->count);
    return view->ids != nullptr;
}

const char* jssys_store_view_id(const store_view_t* view, int index) {
    // An empty store name answers null for every index.
    if (!view->store[0] || !view->ids || index < 0 || index >= view->count) return nullptr;
    return view->ids[index];
}

int jssys_store_view_index(const store_view_t* view, const char* id) {
    // The search also stops at the first null id, in case the list is shorter than `count`.
    for (int i = 0; view->ids && i < view->count && view->ids[i]; ++i)
        if (std::strcmp(view->ids[i], id) == 0) return i;
    return -1;
}

JSBool jssys_store_view_count(const store_view_t* view, uintN argc, const char* label, const char* module,
                              jsval* rval) {
    if (argc != 0) {
        jssys_print_bad_arguments(label);
        return jssys_fail(module, JS_ERR_INVALIDPARAM, "Invalid Argument", __LINE__);
    }
    if (!view) return jssys_fail(module, JS_ERR_NULLPOINTER, "getCount() null value", __LINE__);
    // The store is counted afresh rather than using the view's stored count, so entries added
    // since the last reload are included. An empty store name answers -1.
    int count = view->store[0] ? wp_store_get_count(view->store) : -1;
    *rval = INT_TO_JSVAL(count < 0 ? -1 : count);
    return JS_TRUE;
}

JSBool jssys_index_array(JSContext* cx, const store_view_t* view, char** found, const char* module, jsval* rval) {
    *rval = JSVAL_NULL;
    // An entry added after the view's list was taken has no index of the list: it is left out, and a search that
    // found only such entries answers as one that found nothing.
    int count = 0;
    for (char** id = found; id && *id; ++id) count++;
    // One extra slot lets a search with no matches still allocate. For found {"a","z"} and view
    // ids {"x","a"}, only "a" is kept, at index 1.
    int* indexes = static_cast<int*>(wp_malloc(sizeof(int) * size_t(count + 1)));
    int kept = 0;
    for (char** id = found; indexes && id && *id; ++id) {
        int index = jssys_store_view_index(view, *id);
        if (index >= 0) indexes[kept++] = index;
    }
    // The found list is freed on every path, including when the index buffer could not be
    // allocated.
    wp_store_free_ids(found);
    if (!indexes) return jssys_fail(module, JS_ERR_OUTOFMEMORY, "not enough memory", __LINE__);
    JSBool ok = JS_TRUE;
    // No kept index leaves the answer null and returns JS_TRUE; no array is made.
    JSObject* array = kept ? js_new_array_object(cx, 0, nullptr) : nullptr;
    if (kept && !array) ok = jssys_fail(module, JS_ERR_OUTOFMEMORY, "not enough memory", __LINE__);
    if (array) *rval = OBJECT_TO_JSVAL(array);
    for (int i = 0; ok && array && i < kept; ++i) {
        jsval v = INT_TO_JSVAL(indexes[i]);
        if (!js_set_element(cx, array, i, &v))
            ok = jssys_fail(module, JS_ERR_JSAPIFAIL, "js set elem fail..", __LINE__);
    }
    wp_free(indexes);
    return ok;
}
