// The script class FileSystem over the file port's absolute area; every path is taken below the widget's
// source-cache folder and refused when it would leave it.
#include "js_sys_filesystem.h"

#include <cstring>

#include "js_sys_path.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wpfile.h"

namespace {

// Module name recorded with every error this file raises.
const char kModule[] = "JsSysFileSystem";
// The folder listing is read into one buffer of this many bytes, and its last byte is forced to
// end the text.
constexpr int kListSize = 2048;

// Records the error under this module and returns JS_FALSE, so a native can fail in a single
// return statement.
JSBool fail(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

// Only real string values pass; numbers or objects given for a path are refused rather than
// converted.
bool isText(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }

// The bytes of a string argument; null when they cannot be had.
const char* bytesOf(JSContext* cx, jsval v) {
    JSString* str = js_value_to_string(cx, v);
    return str ? widget_get_js_string_bytes(str) : nullptr;
}

WidgetContext* contextOf(JSContext* cx, JSObject* obj) { return static_cast<WidgetContext*>(js_get_private(cx, obj)); }

JSBool answer(jsval* rval, bool value) {
    *rval = BOOLEAN_TO_JSVAL(value);
    return JS_TRUE;
}

// One path argument's full path; the native's failure when the argument is wrong or there is no context, false
// in *ok (with the script answer false) when the path is refused.
struct PathArgument {
    // The two error messages of one native: `invalid` for a wrong argument count, a non-string or
    // unreadable bytes; `nullValue` for an object that holds no widget context.
    const char* invalid;
    const char* nullValue;
};

// Checks run in a fixed order: arguments (invalid-parameter error), then the context (null-pointer
// error), then the path. A refused path is no script error: the call returns JS_TRUE with *ok
// false, and the caller answers false. `full` must hold kScriptPathSize bytes.
JSBool takePath(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, const PathArgument& m, char* full,
                bool* ok, int line) {
    *ok = false;
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, m.invalid, line);
    const char* path = bytesOf(cx, argv[0]);
    if (!path) return fail(JS_ERR_INVALIDPARAM, m.invalid, line);
    WidgetContext* context = contextOf(cx, obj);
    if (!context) return fail(JS_ERR_NULLPOINTER, m.nullValue, line);
    *ok = jssys_full_path(context, path, full, kScriptPathSize);
    return JS_TRUE;
}

JSBool exists(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    char full[kScriptPathSize];
    bool ok = false;
    if (!takePath(cx, obj, argc, argv, {"exists() invalid parameter", "exists() null value"}, full, &ok, __LINE__))
        return JS_FALSE;
    // True only when the path was accepted and the port's exists check returns 0.
    return answer(rval, ok && wpfile_exists(full, WPFILE_AREA_ABS) == 0);
}

JSBool getSize(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    char full[kScriptPathSize];
    bool ok = false;
    if (!takePath(cx, obj, argc, argv, {"getFileLength() invalid parameter", "getFileLength() null value"}, full,
                  &ok, __LINE__))
        return JS_FALSE;
    // A refused path and a negative port result both become 0. A size above 0x3FFFFFFF is capped
    // at that value, so a 2 GB file answers 0x3FFFFFFF.
    int64_t size = ok ? wpfile_get_size(full, WPFILE_AREA_ABS) : -1;
    *rval = INT_TO_JSVAL(size < 0 ? 0 : int(size > 0x3FFFFFFF ? 0x3FFFFFFF : size));
    return JS_TRUE;
}

// Makes the folder unless it is there; false when it cannot be made.
bool ensureDir(const char* full) {
    // A folder that already exists counts as made; otherwise any non-negative result of mkdir
    // counts as success.
    return wpfile_exists(full, WPFILE_AREA_ABS) == 0 || wpfile_mkdir(full, WPFILE_AREA_ABS) >= 0;
}

JSBool makeDir(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    char full[kScriptPathSize];
    bool ok = false;
    if (!takePath(cx, obj, argc, argv, {"makeDir() invalid parameter", "makeDir() null value"}, full, &ok,
                  __LINE__))
        return JS_FALSE;
    if (!ok) return answer(rval, false);
    // The widget's source folder is made first, because the walk below only creates folders past
    // it.
    const char* dir = widget_get_source_dir(contextOf(cx, obj));
    if (!ensureDir(dir)) return answer(rval, false);
    // Every folder on the way, then the whole path.
    size_t start = std::strlen(dir) + 1;
    for (size_t i = start; full[i]; ++i) {
        if (full[i] != '/') continue;
        // The path is cut in place at each slash and restored right after, so `full` is whole
        // again whether or not the step fails.
        full[i] = '\0';
        bool made = ensureDir(full);
        full[i] = '/';
        if (!made) return answer(rval, false);
    }
    return answer(rval, ensureDir(full));
}

JSBool removeDir(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    char full[kScriptPathSize];
    bool ok = false;
    if (!takePath(cx, obj, argc, argv, {"removeDir() invalid parameter", "removeDir() null value"}, full, &ok,
                  __LINE__))
        return JS_FALSE;
    // The path must be accepted and rmdir must return a non-negative result; otherwise the answer
    // is false.
    return answer(rval, ok && wpfile_rmdir(full, WPFILE_AREA_ABS) >= 0);
}

JSBool remove(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, "remove() Invalid parameter", __LINE__);
    const char* path = bytesOf(cx, argv[0]);
    // Unreadable bytes answer the integer 0, not false, and record no error.
    if (!path) {
        *rval = INT_TO_JSVAL(0);
        return JS_TRUE;
    }
    WidgetContext* context = contextOf(cx, obj);
    if (!context) return fail(JS_ERR_NULLPOINTER, "remove() null value", __LINE__);
    char full[kScriptPathSize];
    return answer(rval, jssys_full_path(context, path, full, sizeof full) && wpfile_remove(full, WPFILE_AREA_ABS) >= 0);
}

JSBool rename(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2 || !isText(argv[0]) || !isText(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "rename() Invalid parameter", __LINE__);
    const char* from = bytesOf(cx, argv[0]);
    const char* to = bytesOf(cx, argv[1]);
    // Unreadable bytes for either name answer false with no error recorded.
    if (!from || !to) return answer(rval, false);
    WidgetContext* context = contextOf(cx, obj);
    if (!context) return fail(JS_ERR_NULLPOINTER, "rename() null value", __LINE__);
    char oldFull[kScriptRenamePathSize], newFull[kScriptRenamePathSize];
    // Neither name may be empty: the folder itself is not renamed.
    bool ok = *from && *to && jssys_full_path(context, from, oldFull, sizeof oldFull) &&
              jssys_full_path(context, to, newFull, sizeof newFull);
    // Both full paths must be accepted before the port is asked to rename; each lives in a buffer
    // of kScriptRenamePathSize bytes.
    return answer(rval, ok && wpfile_rename(oldFull, newFull, WPFILE_AREA_ABS) >= 0);
}

// The folder of getFileCount and getFileList: the widget's, or a folder below it named by a non-empty string.
JSBool listedFolder(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, const char* invalid,
                    const char* nullValue, char* full, bool* ok, int line) {
    *ok = false;
    // Zero or one argument. With none, `path` stays null and is handed to jssys_full_path as such.
    if (argc > 1 || (argc == 1 && !isText(argv[0]))) return fail(JS_ERR_INVALIDPARAM, invalid, line);
    const char* path = argc == 1 ? bytesOf(cx, argv[0]) : nullptr;
    if (argc == 1 && !path) return fail(JS_ERR_INVALIDPARAM, invalid, line);
    WidgetContext* context = contextOf(cx, obj);
    if (!context) return fail(JS_ERR_NULLPOINTER, nullValue, line);
    *ok = jssys_full_path(context, path, full, kScriptPathSize);
    return JS_TRUE;
}

JSBool getFileCount(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    char full[kScriptPathSize];
    bool ok = false;
    if (!listedFolder(cx, obj, argc, argv, "getFileCount() Invalid parameter", "getFileCount() null value", full,
                      &ok, __LINE__))
        return JS_FALSE;
    // A refused folder or a negative port count answers 0.
    int count = ok ? wpfile_get_count(full, WPFILE_AREA_ABS) : -1;
    *rval = INT_TO_JSVAL(count < 0 ? 0 : count);
    return JS_TRUE;
}

JSBool getFileList(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    char full[kScriptPathSize];
    bool ok = false;
    if (!listedFolder(cx, obj, argc, argv, "getFileList() Invalid parameter", "list() null value", full, &ok,
                      __LINE__))
        return JS_FALSE;
    *rval = JSVAL_NULL;
    char names[kListSize];
    // A refused folder or a failed listing leaves the answer null. A listing whose first name is
    // empty yields an empty array.
    if (!ok || wpfile_get_list(full, names, sizeof names, WPFILE_AREA_ABS) < 0) return JS_TRUE;
    names[kListSize - 1] = '\0';
    JSObject* array = js_new_array_object(cx, 0, nullptr);
    if (!array) return fail(JS_ERR_OUTOFMEMORY, "not enough memory", __LINE__);
    jsint index = 0;
    // The buffer holds names one after another, each ending in a NUL byte; the walk stops at an
    // empty name or at the buffer's end.
    for (const char* name = names; *name && name < names + kListSize; name += std::strlen(name) + 1) {
        JSString* str = js_new_string_copy_z(cx, name);
        if (!str) return fail(JS_ERR_JSAPIFAIL, "js new string fail..", __LINE__);
        jsval v = STRING_TO_JSVAL(str);
        if (!js_set_element(cx, array, index++, &v)) return fail(JS_ERR_JSAPIFAIL, "js set elem fail..", __LINE__);
    }
    *rval = OBJECT_TO_JSVAL(array);
    return JS_TRUE;
}

JSBool getFreeSpace(JSContext*, JSObject*, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "getFreeSpace() Invalid parameter", __LINE__);
    int64_t free = wpfile_get_free_space();
    // Space is reported in KB. Below 1024 KB, including none at all, the answer is 1; for example,
    // 500 KB free answers 1. Above 0x3FFFFFFF the answer is capped at that value.
    int64_t kb = free > 0 ? free / 1024 : 0;
    *rval = INT_TO_JSVAL(kb < 1024 ? 1 : int(kb > 0x3FFFFFFF ? 0x3FFFFFFF : kb));
    return JS_TRUE;
}

// The private slot holds the WidgetContext that construct takes from the `widget` argument.
JSClass g_fileSystemClass = {"FileSystem",      JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                             js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                             js_convert_stub,   js_finalize_stub,    JSCLASS_NO_OPTIONAL_MEMBERS};

JSFunctionSpec g_functions[] = {
    {"exists", exists, 0, 0, 0},
    {"getSize", getSize, 0, 0, 0},
    {"makeDir", makeDir, 0, 0, 0},
    {"removeDir", removeDir, 0, 0, 0},
    {"rename", rename, 0, 0, 0},
    {"getFileCount", getFileCount, 0, 0, 0},
    {"getFileList", getFileList, 0, 0, 0},
    {"remove", remove, 0, 0, 0},
    {"getFreeSpace", getFreeSpace, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0]))
        return fail(JS_ERR_INVALIDPARAM, "FileSystem() invalid parameter", __LINE__);
    // A null argument leaves an object with no context; each native on it then fails with its
    // null-value error.
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    // Only the widget's own `widget` object carries its context.
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) return fail(JS_ERR_NULLPOINTER, "FileSystem() null value", __LINE__);
    js_set_private(cx, obj, context);
    return JS_TRUE;
}

int initializeClass(JSContext* cx, void*) {
    JSObject* global = js_get_global_object(cx);
    // The constructor takes one argument, and the functions are defined on the prototype. The
    // result is 0 or -1 for the class-initializer list.
    return js_init_class(cx, global, nullptr, &g_fileSystemClass, construct, 1, nullptr, g_functions, nullptr,
                         nullptr)
               ? 0
               : -1;
}

}  // namespace

int js_filesystem_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
