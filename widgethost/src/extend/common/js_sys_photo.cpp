// The script class `Photo`: a view of the handset's photo album that counts the photos, tells each one's size
// and display name, loads one into an `XImage`, stores new JPEG data as a photo and searches by display name.
#include <cstring>

#include "js_sys_handset.h"
#include "js_ui_util.h"
#include "js_ui_ximage.h"
#include "t_image.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wp_store.h"

namespace {

const char kModule[] = "JsSysPhoto";
const char kStore[] = "PHOTO";
constexpr int kNameSize = 256;
constexpr int kIdSize = 256;

JSBool fail(int code, const char* message, int line) { return jssys_fail(kModule, code, message, line); }

extern JSClass g_photoClass;

// The view of a Photo object; null for any other object.
store_view_t* viewOf(JSContext* cx, JSObject* obj) {
    return static_cast<store_view_t*>(js_get_instance_private(cx, obj, &g_photoClass, nullptr));
}

JSBool getCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return jssys_store_view_count(viewOf(cx, obj), argc, "Photo getCount", kModule, rval);
}

// The view and the id of a method taking one index; false with the error recorded.
bool indexed(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, const char* nullValue, store_view_t** view,
             const char** id) {
    if (argc != 1 || !jssys_is_integer(argv[0])) {
        fail(JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
        return false;
    }
    *view = viewOf(cx, obj);
    if (!*view) {
        fail(JS_ERR_NULLPOINTER, nullValue, __LINE__);
        return false;
    }
    *id = jssys_store_view_id(*view, JSVAL_TO_INT(argv[0]));
    return true;
}

JSBool getSize(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    store_view_t* view;
    const char* id;
    if (!indexed(cx, obj, argc, argv, "getSize() null value", &view, &id)) return JS_FALSE;
    int size = id ? wp_store_get_size(view->store, id) : -1;
    *rval = INT_TO_JSVAL(size < 0 ? -1 : size);
    return JS_TRUE;
}

JSBool getUIName(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    store_view_t* view;
    const char* id;
    if (!indexed(cx, obj, argc, argv, "getUIName() null value", &view, &id)) return JS_FALSE;
    char name[kNameSize + 1] = {};
    if (!id || wp_store_get_ui_name(view->store, id, name, kNameSize) != 0) return JS_TRUE;
    JSString* text = js_new_string_copy_n(cx, name, std::strlen(name));
    if (text) *rval = STRING_TO_JSVAL(text);
    return JS_TRUE;
}

// The photo decoded into an XImage at the size that object was asked for, reached only through its accessors: any
// other object is refused as one without the picture's record. A photo that cannot be decoded leaves the XImage
// empty.
JSBool getData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    if (argc != 2 || !jssys_is_integer(argv[0]) || !JSVAL_IS_OBJECT(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    JSObject* target = JSVAL_TO_OBJECT(argv[1]);
    int width = -1;
    int height = -1;
    if (!js_ximage_get_requested_size(cx, target, &width, &height))
        return fail(JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    store_view_t* view = viewOf(cx, obj);
    if (!view) return fail(JS_ERR_NULLPOINTER, "getData() null value", __LINE__);
    const char* id = jssys_store_view_id(view, JSVAL_TO_INT(argv[0]));
    if (!view->store[0] || !id) return JS_TRUE;
    // The call fails without an error record when the photo cannot be read.
    int size = wp_store_get_size(view->store, id);
    if (size < 1) return JS_FALSE;
    auto* bytes = static_cast<unsigned char*>(wp_malloc(size_t(size)));
    if (!bytes) return fail(JS_ERR_OUTOFMEMORY, "not enough memory..", __LINE__);
    if (wp_store_get_data(view->store, id, bytes, size) < 0) {
        wp_free(bytes);
        return JS_FALSE;
    }
    // Held here until the XImage holds it too, so a picture it refuses is still released.
    TObjectRef<TImage> picture(jsui_createImage(bytes, size, width, height));
    wp_free(bytes);
    js_ximage_set_image(cx, target, picture.get());
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool setData(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    if (argc < 3 || !jssys_is_string(argv[0]) || !jssys_is_integer(argv[1]) || !jssys_is_string(argv[2]))
        return fail(JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    const char* data = jssys_string_bytes(argv[0]);
    const char* name = jssys_string_bytes(argv[2]);
    if (!data || !name) return fail(JS_ERR_NULLPOINTER, "setData() null value", __LINE__);
    int size = JSVAL_TO_INT(argv[1]);
    // Never more bytes than the data holds.
    if (size < 1 || size_t(size) > js_get_string_length(JSVAL_TO_STRING(argv[0])))
        return fail(JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    store_view_t* view = viewOf(cx, obj);
    if (!view) return fail(JS_ERR_NULLPOINTER, "setData() null value", __LINE__);
    if (!view->store[0]) return JS_TRUE;
    char id[kIdSize] = {};
    if (wp_store_add(view->store, id, kIdSize, name, "image/jpeg", data, size, 1) < 0) {
        *rval = INT_TO_JSVAL(-1);
        return JS_TRUE;
    }
    if (!jssys_store_view_reload(view)) return fail(JS_ERR_NULLPOINTER, "setData() null value", __LINE__);
    *rval = INT_TO_JSVAL(view->count < 1 ? -1 : jssys_store_view_index(view, id));
    return JS_TRUE;
}

JSBool search(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_NULL;
    if (argc != 2 || !jssys_is_string(argv[0]) || !jssys_is_integer(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "Invalid Parameters", __LINE__);
    store_view_t* view = viewOf(cx, obj);
    if (!view) return fail(JS_ERR_NULLPOINTER, "search() null value", __LINE__);
    const char* name = jssys_string_bytes(argv[0]);
    int mode = JSVAL_TO_INT(argv[1]);
    if (!view->store[0] || !name || (mode != 0 && mode != 1)) return JS_TRUE;
    int count = 0;
    char** found = wp_store_search(view->store, "UINAME", name, mode + 1, &count);
    return jssys_index_array(cx, view, found, kModule, rval);
}

// Only this class's objects come here: the record is taken without asking the engine about the class mid-collection.
void finalize(JSContext* cx, JSObject* obj) {
    jssys_store_view_free(static_cast<store_view_t*>(js_get_private(cx, obj)));
}

JSClass g_photoClass = {"Photo",           JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                        js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                        js_convert_stub,   finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

JSFunctionSpec g_functions[] = {
    {"getCount", getCount, 0, 0, 0},   {"getSize", getSize, 0, 0, 0}, {"getUIName", getUIName, 0, 0, 0},
    {"getData", getData, 0, 0, 0},     {"setData", setData, 0, 0, 0}, {"search", search, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0])) return fail(JS_ERR_INVALIDPARAM, "Photo() invalid parameter", __LINE__);
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    WidgetContext* context = jssys_widget_context(cx, argv[0]);
    if (!context) return fail(JS_ERR_NULLPOINTER, "Photo() null value", __LINE__);
    if (wp_store_is_supported(kStore) < 0) return fail(JS_ERR_INVALIDPARAM, "Photo() invalid parameter", __LINE__);
    store_view_t* view = jssys_store_view_new(context, kStore, kModule, "Photo() allocation failed");
    if (!view) return JS_FALSE;
    js_set_private(cx, obj, view);
    return JS_TRUE;
}

int initializeClass(JSContext* cx, void*) {
    return jssys_init_class(cx, &g_photoClass, construct, 2, nullptr, g_functions);
}

}  // namespace

int jsphoto_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
