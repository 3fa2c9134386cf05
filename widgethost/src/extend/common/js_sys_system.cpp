// The global object `System`: device properties, the widget's END-key handling, installed applications, starting
// an application or the portal browser, and the free memory, through the widget runtime's device services.
#include <cstring>

#include "js_sys_handset.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_device.h"
#include "wp_runtime.h"

namespace {

// Module name that every error recorded through fail carries.
const char kModule[] = "JsSysSystem";
// Property values go into a zeroed buffer one byte longer than this limit, so a terminating zero
// remains after a value of up to 256 bytes.
constexpr int kPropertySize = 256;
// The id, the exit flag, the count and up to nine texts.
constexpr uintN kMaxStartArguments = 12;

// Declared ahead because setEndKey checks its object's class before the table is defined.
extern JSClass g_systemClass;

// Forwards to jssys_fail with this module's name, the error code, the message and the source line.
JSBool fail(int code, const char* message, int line) { return jssys_fail(kModule, code, message, line); }

// Stores the boolean result and reports success; the methods whose answer is a yes or a no end
// here.
JSBool answer(jsval* rval, bool value) {
    *rval = BOOLEAN_TO_JSVAL(value);
    return JS_TRUE;
}

// Takes one non-empty string naming the property. Answers null when the device call answers
// nonzero, and a new string copy of the value otherwise.
JSBool getSystemProperty(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !jssys_is_string(argv[0])) return fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
    const char* name = jssys_string_bytes(argv[0]);
    if (!name || !*name) return fail(JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    char value[kPropertySize + 1] = {};
    *rval = JSVAL_NULL;
    // A nonzero device answer is not a script error: the result stays null and the call succeeds.
    if (wp_get_device_property(name, value, kPropertySize) != 0) return JS_TRUE;
    JSString* text = js_new_string_copy_n(cx, value, std::strlen(value));
    if (!text) return fail(JS_ERR_OUTOFMEMORY, "not enough memory.", __LINE__);
    *rval = STRING_TO_JSVAL(text);
    return JS_TRUE;
}

// The widget context is read as the private record of a System object; the class-checked lookup
// gives null for any other object, which is reported as an error.
JSBool setEndKey(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_VOID;
    if (argc != 1 || !JSVAL_IS_BOOLEAN(argv[0])) return fail(JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    auto* context = static_cast<WidgetContext*>(js_get_instance_private(cx, obj, &g_systemClass, nullptr));
    if (!context) return fail(JS_ERR_NULLPOINTER, "widget is null", __LINE__);
    widget_set_end_key(context, JSVAL_TO_BOOLEAN(argv[0]) ? 1 : 0);
    return JS_TRUE;
}

// True only when the platform answers exactly 1; any other value, a negative one included, gives
// false.
JSBool isInstalledApplication(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !jssys_is_string(argv[0])) return fail(JS_ERR_INVALIDPARAM, "invalid Parameters", __LINE__);
    const char* id = jssys_string_bytes(argv[0]);
    if (!id) return fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
    return answer(rval, wp_is_content_installed(id) == 1);
}

// The checks both starts share: two to twelve arguments, a string and then a boolean; the first's text.
const char* startTarget(uintN argc, jsval* argv) {
    // Example: argc 13 is rejected, and so is a first argument that is no string or a second that
    // is no boolean. The error is recorded here, so callers only return JS_FALSE.
    if (argc < 2 || argc > kMaxStartArguments || !jssys_is_string(argv[0]) || !JSVAL_IS_BOOLEAN(argv[1])) {
        fail(JS_ERR_INVALIDPARAM, "invalid Parameters", __LINE__);
        return nullptr;
    }
    const char* text = jssys_string_bytes(argv[0]);
    if (!text) fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
    return text;
}

// The arguments are the id, the boolean, an optional integer count and then count strings. With
// argc 5 and count 2 the texts are argv[3] and argv[4]; count 3 fails because 3 > 5 - 3.
JSBool invokeApplication(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    const char* id = startTarget(argc, argv);
    if (!id) return JS_FALSE;
    int count = 0;
    if (argc > 2) {
        if (!jssys_is_integer(argv[2])) return fail(JS_ERR_INVALIDPARAM, "invalid Parameters", __LINE__);
        count = JSVAL_TO_INT(argv[2]);
    }
    // The count > 0 test comes first, so argc - 3 is not computed when argc is 2, where the
    // unsigned subtraction would wrap.
    if (count < 0 || (count > 0 && uintN(count) > argc - 3))
        return fail(JS_ERR_INVALIDPARAM, "invalid Parameters", __LINE__);
    // count is at most argc - 3, which is at most 9, so the twelve slots suffice.
    const char* texts[kMaxStartArguments] = {};
    for (int i = 0; i < count; ++i) {
        if (!jssys_is_string(argv[3 + i])) return fail(JS_ERR_INVALIDPARAM, "invalid Parameters", __LINE__);
        texts[i] = jssys_string_bytes(argv[3 + i]);
        if (!texts[i]) return fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
    }
    // The texts go to the platform's launch rule as they are: it checks the id and joins the words itself.
    return answer(rval, wp_launch_app(JSVAL_TO_BOOLEAN(argv[1]) ? 1 : 0, id, count, texts) >= 0);
}

JSBool invokeBrowser(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    const char* url = startTarget(argc, argv);
    if (!url) return JS_FALSE;
    // True when the launch call answers zero or more.
    return answer(rval, wp_launch_portal_browser(JSVAL_TO_BOOLEAN(argv[1]) ? 1 : 0, url) >= 0);
}

// Takes no arguments.
JSBool getFreeMemory(JSContext* cx, JSObject*, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    // A number, so that an amount beyond the integer range is told whole.
    return js_new_number_value(cx, double(wp_get_free_memory()), rval);
}

// setEndKey reads this class's private record as the widget context; the stub finalizer frees
// nothing.
JSClass g_systemClass = {"System",          JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                         js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,   js_finalize_stub,    JSCLASS_NO_OPTIONAL_MEMBERS};

// Null-terminated; each name becomes a method of the global System object.
JSFunctionSpec g_functions[] = {
    {"getSystemProperty", getSystemProperty, 0, 0, 0},
    {"setEndKey", setEndKey, 0, 0, 0},
    {"isInstalledApplication", isInstalledApplication, 0, 0, 0},
    {"invokeApplication", invokeApplication, 0, 0, 0},
    {"invokeBrowser", invokeBrowser, 0, 0, 0},
    {"getFreeMemory", getFreeMemory, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Runs for each new widget context through the initializer that jssystem_register adds.
int initializeObject(JSContext* cx, void*) { return jssys_define_global_object(cx, &g_systemClass, g_functions); }

}  // namespace

int jssystem_register(void) { return widget_add_class_initializer(initializeObject, nullptr); }
