// The script class Cipher over the SEED text cipher; its key is the host's setting, never the script's.
#include "js_sys_cipher.h"

#include "cipher_settings.h"
#include "seed_cipher.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// The module name recorded with every error of this class.
const char kModule[] = "JsSysCipher";

// Records the error and, when there is a result slot, sets it to null before failing the call;
// construct passes none.
JSBool fail(int code, const char* message, int line, jsval* rval) {
    widget_set_error(code, message, kModule, line);
    if (rval) *rval = JSVAL_NULL;
    return JS_FALSE;
}

// Deletes the cipher that construct made with new; a null private deletes nothing.
void finalize(JSContext* cx, JSObject* obj) { delete static_cast<SeedCipher*>(js_get_private(cx, obj)); }

JSClass g_cipherClass = {"Cipher",          JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                         js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,   finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

// Four texts for each method, so transform reports every failure in the caller's name.
struct Messages {
    const char* invalidParameter;
    const char* allocationFailed;
    const char* invalidInstance;
    const char* failed;
};
const Messages kEncrypt = {"encrypt() invalid parameter", "encrypt() allocation failed", "encrypt() invalid instance",
                           "encrypt() encrypt fail"};
const Messages kDecrypt = {"decrypt() invalid parameter", "decrypt() allocation failed", "decrypt() invalid instance",
                           "decrypt() decrypt fail"};

// Both methods: one string in, the cipher's answer for its bytes out as a new string.
JSBool transform(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval, const Messages& m,
                 const char* (SeedCipher::*operation)(const char*)) {
    // Exactly one string argument; null is refused before any conversion.
    if (argc != 1 || !JSVAL_IS_STRING(argv[0]) || JSVAL_IS_NULL(argv[0]))
        return fail(JS_ERR_INVALIDPARAM, m.invalidParameter, __LINE__, rval);
    JSString* str = js_value_to_string(cx, argv[0]);
    if (!str) return fail(JS_ERR_OUTOFMEMORY, m.allocationFailed, __LINE__, rval);
    // The cipher is given these bytes as a zero-terminated string; a null result is treated as a
    // bad parameter.
    const char* bytes = widget_get_js_string_bytes(str);
    if (!bytes) return fail(JS_ERR_INVALIDPARAM, m.invalidParameter, __LINE__, rval);
    auto* cipher = static_cast<SeedCipher*>(js_get_private(cx, obj));
    if (!cipher) return fail(JS_ERR_NULLPOINTER, m.invalidInstance, __LINE__, rval);
    // Calls the member the wrapper chose, encryptString or decryptString; a null answer counts as
    // failure, and a result is copied into a new script string.
    const char* result = (cipher->*operation)(bytes);
    if (!result) return fail(JS_ERR_NULLPOINTER, m.failed, __LINE__, rval);
    JSString* out = js_new_string_copy_z(cx, result);
    if (!out) return fail(JS_ERR_OUTOFMEMORY, m.allocationFailed, __LINE__, rval);
    *rval = STRING_TO_JSVAL(out);
    return JS_TRUE;
}

JSBool encrypt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return transform(cx, obj, argc, argv, rval, kEncrypt, &SeedCipher::encryptString);
}

JSBool decrypt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return transform(cx, obj, argc, argv, rval, kDecrypt, &SeedCipher::decryptString);
}

JSFunctionSpec g_functions[] = {
    {"encrypt", encrypt, 0, 0, 0},
    {"decrypt", decrypt, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Takes no arguments, so a script cannot supply a key; every object gets the host key, which the
// settings read once on first use.
JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval*) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "Cipher() invalid parameter", __LINE__, nullptr);
    SeedCipher* cipher = new SeedCipher(cipher_host_key());
    if (!cipher) return fail(JS_ERR_OUTOFMEMORY, "Cipher() allocation failed", __LINE__, nullptr);
    js_set_private(cx, obj, cipher);
    return JS_TRUE;
}

// Arity 0 and no properties; only the two methods are defined.
int initializeClass(JSContext* cx, void*) {
    JSObject* global = js_get_global_object(cx);
    return js_init_class(cx, global, nullptr, &g_cipherClass, construct, 0, nullptr, g_functions, nullptr, nullptr)
               ? 0
               : -1;
}

}  // namespace

// Registers the initializer, so Cipher is defined on every new widget context.
int js_cipher_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
