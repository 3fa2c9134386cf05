// The script class `USIM`: raw data exchanged with the handset's USIM as a platform device, with a state and the
// last error code for the script to read.
#include <cstring>

#include "js_sys_handset.h"
#include "js_ui_util.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wp_store.h"

namespace {

const char kModule[] = "JsSysUsim";
constexpr int kOpenBuffer = 1024;
// The largest read a script may ask for.
constexpr int kMaxRead = 64 * 1024;

enum State { kClosed = 0, kOpen = 1, kDone = 2, kWriting = 3, kError = 4 };
constexpr int kNotOpen = -14;
constexpr int kBadSize = -9;

struct usim_info_t {
    JSObject* argument;
    JSObject* object;
    int32_t state;
    int32_t handle;
    int32_t reserved[2];
    int32_t errorCode;
    char* data;
    uint32_t size;
};

JSBool fail(int code, const char* message, int line) { return jssys_fail(kModule, code, message, line); }

extern JSClass g_usimClass;

// The record of a USIM object; null for any other object.
usim_info_t* infoOf(JSContext* cx, JSObject* obj) {
    return static_cast<usim_info_t*>(js_get_instance_private(cx, obj, &g_usimClass, nullptr));
}

// The buffer replaced by a zeroed one of `size` bytes and one more, so that its text always ends; false when it
// cannot be had (no buffer then).
bool newBuffer(usim_info_t* info, int size) {
    wp_free(info->data);
    info->data = static_cast<char*>(wp_malloc(size_t(size) + 1));
    info->size = info->data ? uint32_t(size) : 0;
    if (info->data) std::memset(info->data, 0, size_t(size) + 1);
    return info->data != nullptr;
}

void reset(usim_info_t* info, int errorCode) {
    if (!info) return;
    wp_free(info->data);
    info->data = nullptr;
    info->size = 0;
    wp_usim_close(info->handle);
    info->handle = -1;
    info->errorCode = errorCode;
    info->state = kClosed;
}

// The record of a native that takes no arguments; null with the error recorded.
usim_info_t* queried(JSContext* cx, JSObject* obj, uintN argc, const char* label) {
    if (argc != 0) {
        jssys_print_bad_arguments(label);
        fail(JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
        return nullptr;
    }
    usim_info_t* info = infoOf(cx, obj);
    if (!info) fail(JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    return info;
}

JSBool getState(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    usim_info_t* info = queried(cx, obj, argc, "USIM getState");
    if (!info) return JS_FALSE;
    *rval = INT_TO_JSVAL(info->state);
    return JS_TRUE;
}

JSBool getData(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    usim_info_t* info = queried(cx, obj, argc, "USIM getData");
    if (!info) return JS_FALSE;
    *rval = JSVAL_NULL;
    if (info->state != kDone || !info->data) return JS_TRUE;
    JSString* text = jsui_newString(cx, info->data);
    if (text) *rval = STRING_TO_JSVAL(text);
    return JS_TRUE;
}

JSBool getErrorCode(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    usim_info_t* info = queried(cx, obj, argc, "USIM getErrorCode");
    if (!info) return JS_FALSE;
    *rval = INT_TO_JSVAL(info->errorCode);
    return JS_TRUE;
}

JSBool open(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) {
        jssys_print_bad_arguments("USIM open");
        return fail(JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
    }
    usim_info_t* info = infoOf(cx, obj);
    if (!info || !newBuffer(info, kOpenBuffer)) return fail(JS_ERR_OUTOFMEMORY, "USIM() allocation failed", __LINE__);
    info->state = kClosed;
    usim_open_param_t param = {info->data, kOpenBuffer};
    info->handle = wp_usim_open(&param);
    // A handle of 0 is an open device like any other.
    if (info->handle >= 0) {
        info->state = kOpen;
        info->errorCode = 0;
    } else {
        info->errorCode = info->handle;
    }
    *rval = BOOLEAN_TO_JSVAL(info->handle >= 0);
    return JS_TRUE;
}

JSBool close(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    usim_info_t* info = infoOf(cx, obj);
    if (!info) return fail(JS_ERR_OUTOFMEMORY, "USIM() allocation failed", __LINE__);
    if (wp_usim_close(info->handle) < 0) {
        widget_set_error(JS_ERR_OUTOFMEMORY, "USIM() closing failed", kModule, __LINE__);
        *rval = JSVAL_FALSE;
        return JS_TRUE;
    }
    info->state = kClosed;
    info->handle = -1;
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

// The outcome of a device read or write: done, or the error the port answered.
JSBool finish(usim_info_t* info, int rc, jsval* rval) {
    info->state = rc >= 0 ? kDone : kError;
    info->errorCode = rc >= 0 ? 0 : rc;
    *rval = BOOLEAN_TO_JSVAL(rc >= 0);
    return JS_TRUE;
}

// The record of a read or write that may go ahead; null with the result set otherwise.
usim_info_t* ready(JSContext* cx, JSObject* obj, jsval* rval) {
    *rval = INT_TO_JSVAL(0);
    usim_info_t* info = infoOf(cx, obj);
    if (!info) {
        widget_set_error(JS_ERR_OUTOFMEMORY, "USIM() getting private date failed", kModule, __LINE__);
        return nullptr;
    }
    if (info->state < kOpen) {
        info->errorCode = kNotOpen;
        info->state = kError;
        return nullptr;
    }
    return info;
}

JSBool read(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !jssys_is_integer(argv[0])) return fail(JS_ERR_INVALIDPARAM, "USIM() invalid parameter", __LINE__);
    usim_info_t* info = ready(cx, obj, rval);
    if (!info) return JS_TRUE;
    int size = JSVAL_TO_INT(argv[0]);
    if (size < 1 || size > kMaxRead) return finish(info, kBadSize, rval);
    if (!newBuffer(info, size)) {
        reset(info, 0);
        widget_set_error(JS_ERR_OUTOFMEMORY, "USIM() allocation failed", kModule, __LINE__);
        return JS_TRUE;
    }
    return finish(info, wp_usim_read(info->handle, info->data, size), rval);
}

JSBool write(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2 || !jssys_is_string(argv[0]) || !jssys_is_integer(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "USIM() invalid parameter", __LINE__);
    usim_info_t* info = ready(cx, obj, rval);
    if (!info) return JS_TRUE;
    info->state = kWriting;
    JSString* data = JSVAL_TO_STRING(argv[0]);
    const char* bytes = js_get_string_bytes(data);
    if (!bytes) return fail(JS_ERR_INVALIDPARAM, "USIM() invalid parameter", __LINE__);
    return finish(info, wp_usim_write(info->handle, bytes, int(js_get_string_length(data))), rval);
}

// Only this class's objects come here: the record is taken without asking the engine about the class mid-collection.
void finalize(JSContext* cx, JSObject* obj) {
    auto* info = static_cast<usim_info_t*>(js_get_private(cx, obj));
    if (!info) return;
    if (info->handle != -1) wp_usim_close(info->handle);
    wp_free(info->data);
    wp_free(info);
}

JSClass g_usimClass = {"USIM",            JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                       js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

JSFunctionSpec g_functions[] = {
    {"getState", getState, 0, 0, 0}, {"getData", getData, 0, 0, 0}, {"getErrorCode", getErrorCode, 0, 0, 0},
    {"open", open, 0, 0, 0},         {"close", close, 0, 0, 0},     {"read", read, 0, 0, 0},
    {"write", write, 0, 0, 0},       {nullptr, nullptr, 0, 0, 0},
};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0])) return fail(JS_ERR_INVALIDPARAM, "USIM() invalid parameter", __LINE__);
    auto* info = static_cast<usim_info_t*>(wp_malloc(sizeof(usim_info_t)));
    if (!info) return fail(JS_ERR_OUTOFMEMORY, "USIM() allocation failed", __LINE__);
    std::memset(info, 0, sizeof *info);
    info->argument = JSVAL_IS_NULL(argv[0]) ? nullptr : JSVAL_TO_OBJECT(argv[0]);
    info->object = obj;
    info->handle = -1;
    if (!js_set_private(cx, obj, info)) {
        wp_free(info);
        return fail(JS_ERR_OUTOFMEMORY, "USIM() storing private data failed", __LINE__);
    }
    return JS_TRUE;
}

int initializeClass(JSContext* cx, void*) {
    return jssys_init_class(cx, &g_usimClass, construct, 1, nullptr, g_functions);
}

}  // namespace

int jsusim_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
