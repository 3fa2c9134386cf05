// The global object `Device`: text messages, voice and video calls, manner mode, the backlight, the vibrator,
// the lock and password checks, and the roaming and network state, all through the device service port. The
// texts of messages and passwords are handed on and never printed.
#include <cstring>

#include "js_sys_handset.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_network.h"
#include "wp_store.h"

namespace {

const char kModule[] = "JsSysDevice";

// Declared early so isLocked can require its object to be a Device before the class is defined
// below.
extern JSClass g_deviceClass;

JSBool fail(int code, const char* message, int line) { return jssys_fail(kModule, code, message, line); }

JSBool answer(jsval* rval, bool value) {
    *rval = BOOLEAN_TO_JSVAL(value);
    return JS_TRUE;
}

// The texts of a native's string arguments, each a non-empty readable text; false with the error recorded.
bool texts(uintN argc, jsval* argv, uintN expected, const char** out) {
    if (argc != expected) {
        fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
        return false;
    }
    for (uintN i = 0; i < expected; ++i) {
        if (!jssys_is_string(argv[i])) {
            fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
            return false;
        }
        out[i] = jssys_string_bytes(argv[i]);
        if (!out[i] || !*out[i]) {
            fail(JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
            return false;
        }
    }
    return true;
}

// Takes three non-empty strings. The first is handed to the port last, with its length, and the
// second and third first. It answers the port's id for the message as a number, or -1 when sending
// fails.
JSBool sendShortMessage(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    const char* t[3];
    if (!texts(argc, argv, 3, t)) return JS_FALSE;
    uint32_t id = 0;
    int length = int(js_get_string_length(JSVAL_TO_STRING(argv[0])));
    if (wp_send_sms(t[1], t[2], t[0], length, &id) != 0) {
        *rval = INT_TO_JSVAL(-1);
        return JS_TRUE;
    }
    // Made as a number rather than a tagged integer, because the 32-bit unsigned id may not fit
    // the integer tag.
    return js_new_number_value(cx, double(id), rval);
}

JSBool sendVoiceCall(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    const char* number;
    if (!texts(argc, argv, 1, &number)) return JS_FALSE;
    return answer(rval, wp_voice_call(number) == 0);
}

JSBool sendVideoCall(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    const char* number;
    if (!texts(argc, argv, 1, &number)) return JS_FALSE;
    return answer(rval, wp_video_call(number) == 0);
}

// Takes no arguments. It answers true only when the port call succeeds and reports the mode set.
JSBool isEtiquetteMode(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    if (!texts(argc, argv, 0, nullptr)) return JS_FALSE;
    uint8_t flag = 0;
    return answer(rval, wp_get_manner_mode(&flag) == 0 && flag != 0);
}

JSBool releaseEtiquetteMode(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    if (!texts(argc, argv, 0, nullptr)) return JS_FALSE;
    // -16 from the port is recorded as not supported while still answering false. Other negative
    // results answer false without an error.
    int rc = wp_release_manner_mode();
    if (rc == -16) widget_set_error(JS_ERR_NOTSUPPORT, "not support", kModule, __LINE__);
    return answer(rval, rc >= 0);
}

// The word must be exactly "ON", "OFF" or "ALWAYSON", in that case. Each maps to its own mode
// number, and any other word throws.
JSBool controlBackLight(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    const char* word;
    if (!texts(argc, argv, 1, &word)) return JS_FALSE;
    const struct {
        const char* word;
        int mode;
    } modes[] = {{"ON", 3}, {"OFF", 1}, {"ALWAYSON", 2}};
    for (const auto& m : modes)
        if (std::strcmp(word, m.word) == 0) return answer(rval, wp_control_backlight(0, m.mode, 0xFFFFFF) == 0);
    return fail(JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
}

JSBool controlVibrator(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2 || !jssys_is_integer(argv[0]) || !jssys_is_integer(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
    int level = JSVAL_TO_INT(argv[0]), duration = JSVAL_TO_INT(argv[1]);
    // The level is clamped to 0–100, so 150 becomes 100 and -5 becomes 0. A negative duration
    // becomes 0. The answer is always true.
    level = level < 0 ? 0 : level > 100 ? 100 : level;
    wp_vibrate(level, duration < 0 ? 0 : duration);
    return answer(rval, true);
}

// isLocked(type): a type the port rejects records not-supported and reports an exception on the
// widget, but answers false rather than throwing.
JSBool isLocked(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    const char* type;
    if (!texts(argc, argv, 1, &type)) return JS_FALSE;
    // Null unless this object is a Device carrying a context as its private data.
    auto* context = static_cast<WidgetContext*>(js_get_instance_private(cx, obj, &g_deviceClass, nullptr));
    if (!context) return fail(JS_ERR_NULLPOINTER, "js_device_isLocked() null value", __LINE__);
    int flag = 0;
    if (wp_is_locked(type, &flag) < 0) {
        widget_set_error(JS_ERR_NOTSUPPORT, "Not supported lock type", kModule, __LINE__);
        widget_report_exception(context, "isLocked", "Device", __LINE__);
        return answer(rval, false);
    }
    return answer(rval, flag != 0);
}

// The password is handed to the port, and the answer is true only when the port returns 0.
JSBool checkPassword(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    const char* password;
    if (!texts(argc, argv, 1, &password)) return JS_FALSE;
    return answer(rval, wp_check_password(password) == 0);
}

JSBool isRoaming(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    if (!texts(argc, argv, 0, nullptr)) return JS_FALSE;
    return answer(rval, wp_is_roaming() != 0);
}

JSBool isUsingNetwork(JSContext*, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1) return fail(JS_ERR_INVALIDPARAM, "invalid Parameter", __LINE__);
    const char* type = jssys_string_bytes(argv[0]);
    // True only when the port returns exactly 1. A value with no readable text answers false.
    return answer(rval, type && wp_is_using_network(type) == 1);
}

// The finalizer is a stub, so the class frees nothing when the object is collected.
JSClass g_deviceClass = {"Device",          JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                         js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,   js_finalize_stub,    JSCLASS_NO_OPTIONAL_MEMBERS};

JSFunctionSpec g_functions[] = {
    {"sendShortMessage", sendShortMessage, 0, 0, 0},
    {"sendVoiceCall", sendVoiceCall, 0, 0, 0},
    {"sendVideoCall", sendVideoCall, 0, 0, 0},
    {"isEtiquetteMode", isEtiquetteMode, 0, 0, 0},
    {"releaseEtiquetteMode", releaseEtiquetteMode, 0, 0, 0},
    {"controlBackLight", controlBackLight, 0, 0, 0},
    {"controlVibrator", controlVibrator, 0, 0, 0},
    {"isLocked", isLocked, 0, 0, 0},
    {"checkPassword", checkPassword, 0, 0, 0},
    {"isRoaming", isRoaming, 0, 0, 0},
    {"isUsingNetwork", isUsingNetwork, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Defines the global Device object with the natives above.
int initializeObject(JSContext* cx, void*) { return jssys_define_global_object(cx, &g_deviceClass, g_functions); }

}  // namespace

// Registers initializeObject to run for each new widget context.
int jsdevice_register(void) { return widget_add_class_initializer(initializeObject, nullptr); }
