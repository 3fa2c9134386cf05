// The script bindings' property and string helpers.
#include "js_ui_util.h"

#include "widget_common.h"
#include "wp_runtime.h"

namespace {
const char kModule[] = "JsUiUtil";

int setProperty(JSContext* cx, JSObject* obj, const char* name, jsval value) {
    return js_set_property(cx, obj, name, &value) ? 1 : 0;
}
}  // namespace

char* jsui_getCString(JSContext* cx, jsval* vp) {
    if (!vp) return nullptr;
    if (JSVAL_IS_NULL(*vp)) {
        JSString* empty = js_new_string_copy_n(cx, "", 0);
        if (!empty) {
            widget_set_error(JS_ERR_JSAPIFAIL, "fail get js_string_t", kModule, __LINE__);
            return nullptr;
        }
        *vp = STRING_TO_JSVAL(empty);
    }
    if (!JSVAL_IS_STRING(*vp)) {
        wp_printf("jsui_getCString: vp is not string\n");
        widget_set_error(JS_ERR_INVALIDPARAM, "vp is not string", kModule, __LINE__);
        return nullptr;
    }
    JSString* str = js_value_to_string(cx, *vp);
    if (!str) {
        widget_set_error(JS_ERR_JSAPIFAIL, "fail get js_string_t", kModule, __LINE__);
        return nullptr;
    }
    char* bytes = js_get_string_bytes(str);
    if (!bytes) widget_set_error(JS_ERR_JSAPIFAIL, "fail get cstring", kModule, __LINE__);
    return bytes;
}

JSString* jsui_newString(JSContext* cx, const char* text) {
    if (!text || !*text) return nullptr;
    return js_new_string_copy_z(cx, text);
}

int jsui_setStringProperty(JSContext* cx, JSObject* obj, const char* name, const char* text) {
    JSString* str = js_new_string_copy_z(cx, text ? text : "");
    return str ? setProperty(cx, obj, name, STRING_TO_JSVAL(str)) : 0;
}

int jsui_setNullProperty(JSContext* cx, JSObject* obj, const char* name) {
    return setProperty(cx, obj, name, JSVAL_NULL);
}

int jsui_setIntProperty(JSContext* cx, JSObject* obj, const char* name, int value) {
    return setProperty(cx, obj, name, INT_TO_JSVAL(value));
}

int jsui_setBoolProperty(JSContext* cx, JSObject* obj, const char* name, int value) {
    return setProperty(cx, obj, name, BOOLEAN_TO_JSVAL(value));
}
