// The script class File over the file port's absolute area, its path fixed below the widget's source-cache
// folder by the constructor.
#include "js_sys_file.h"

#include <cstdio>
#include <cstring>

#include "js_sys_path.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wpfile.h"

namespace {

const char kModule[] = "JsSysFile";

// Private record owned by each File object. `path` is absolute and fixed at construction. `handle`
// is -1 while closed. `message` holds the byte shortfall as text for the shortage errors that
// write records.
struct file_private_t {
    char path[kScriptPathSize];
    int handle;
    char message[52];
    WidgetContext* context;
};

JSBool fail(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

// isText is true for a string that is not null. isInteger is true for a tagged integer only.
bool isText(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }
bool isInteger(jsval v) { return JSVAL_IS_INT(v) && !JSVAL_IS_VOID(v); }

file_private_t* recordOf(JSContext* cx, JSObject* obj) {
    return static_cast<file_private_t*>(js_get_private(cx, obj));
}

JSBool answer(jsval* rval, bool value) {
    *rval = BOOLEAN_TO_JSVAL(value);
    return JS_TRUE;
}

// A count or offset argument as the unsigned 32-bit number the script meant.
bool unsignedOf(JSContext* cx, jsval v, uint32_t* out) {
    return js_value_to_ecma_uint32(cx, v, reinterpret_cast<uint32*>(out)) != JS_FALSE;
}

// open(mode): "RW" opens for update, "W" for append, and any other text for reading. It answers
// true when a file was already open or the open succeeds.
JSBool open(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, "open() invalid parameter", __LINE__);
    JSString* str = js_value_to_string(cx, argv[0]);
    if (!str) return fail(JS_ERR_OUTOFMEMORY, "open() allocation failed", __LINE__);
    const char* mode = widget_get_js_string_bytes(str);
    if (!mode) return fail(JS_ERR_INVALIDPARAM, "open() invalid parameter", __LINE__);
    file_private_t* file = recordOf(cx, obj);
    if (!file) return fail(JS_ERR_NULLPOINTER, "open() null value", __LINE__);
    // An open file stays as it is, whatever the mode.
    if (file->handle >= 0) return answer(rval, true);
    int portMode = std::strcmp(mode, "RW") == 0 ? WPFILE_UPDATE : std::strcmp(mode, "W") == 0 ? WPFILE_APPEND
                                                                                               : WPFILE_READ;
    int handle = wpfile_open(file->path, portMode, WPFILE_AREA_ABS);
    if (handle < 0) {
        // Handles of unreachable File objects may still hold files open: collect them and try once more.
        js_gc(cx);
        handle = wpfile_open(file->path, portMode, WPFILE_AREA_ABS);
    }
    if (handle < 0) return answer(rval, false);
    file->handle = handle;
    return answer(rval, true);
}

// read(count) answers up to `count` bytes from the current position as a string. It answers null
// when the file is closed or a seek or read fails.
JSBool read(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isInteger(argv[0])) return fail(JS_ERR_INVALIDPARAM, "read() invalid parameter", __LINE__);
    file_private_t* file = recordOf(cx, obj);
    if (!file) return fail(JS_ERR_NULLPOINTER, "read() null value", __LINE__);
    uint32_t count = 0;
    if (!unsignedOf(cx, argv[0], &count)) return fail(JS_ERR_INVALIDPARAM, "read() invalid parameter", __LINE__);
    *rval = JSVAL_NULL;
    if (file->handle < 0) return JS_TRUE;
    // Never more than the file still holds: a count of -1 means "the rest", not 4 GiB.
    int64_t here = wpfile_seek(file->handle, 0, SEEK_CUR);
    int64_t end = here >= 0 ? wpfile_seek(file->handle, 0, SEEK_END) : -1;
    if (here < 0 || end < 0 || wpfile_seek(file->handle, here, SEEK_SET) < 0) return JS_TRUE;
    int64_t left = end > here ? end - here : 0;
    // A 100-byte file at position 30 with count 4294967295 (a script's -1) reads 70 bytes. With
    // count 10 it reads 10.
    int size = int(count < uint64_t(left) ? count : left);
    auto* buffer = static_cast<char*>(wp_malloc(size_t(size) + 1));
    if (!buffer) return fail(JS_ERR_OUTOFMEMORY, "read() allocation failed", __LINE__);
    std::memset(buffer, 0, size_t(size) + 1);
    int n = size > 0 ? wpfile_read(file->handle, buffer, size) : 0;
    if (n < 0) {
        wp_free(buffer);
        return JS_TRUE;
    }
    // Only the `n` bytes actually read are copied, which can be fewer than `size`.
    JSString* out = js_new_string_copy_n(cx, buffer, size_t(n));
    wp_free(buffer);
    if (!out) return fail(JS_ERR_OUTOFMEMORY, "read() allocation failed", __LINE__);
    *rval = STRING_TO_JSVAL(out);
    return JS_TRUE;
}

// write(data, count) writes the first min(count, length) bytes of the data's string form. Null
// data answers false. Data that is not a string is converted.
JSBool write(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2) return fail(JS_ERR_INVALIDPARAM, "write() invalid parameter", __LINE__);
    if (JSVAL_IS_NULL(argv[0])) return answer(rval, false);
    if (!isInteger(argv[1])) return fail(JS_ERR_INVALIDPARAM, "write() invalid parameter", __LINE__);
    JSString* str = js_value_to_string(cx, argv[0]);
    if (!str) return fail(JS_ERR_OUTOFMEMORY, "write() allocation failed", __LINE__);
    // The string's bytes as they are: binary data read from a file may begin with a NUL byte.
    const char* bytes = js_get_string_bytes(str);
    if (!bytes) return fail(JS_ERR_INVALIDPARAM, "write() invalid parameter", __LINE__);
    file_private_t* file = recordOf(cx, obj);
    if (!file) return fail(JS_ERR_NULLPOINTER, "write() null value", __LINE__);
    uint32_t count = 0;
    if (!unsignedOf(cx, argv[1], &count)) return fail(JS_ERR_INVALIDPARAM, "write() invalid parameter", __LINE__);
    int64_t free = wpfile_get_free_space();
    // The check uses the requested count before it is cut to the data's length. With 100 bytes
    // free and count 150, the error text is "50".
    if (free < int64_t(count)) {
        std::snprintf(file->message, sizeof file->message, "%ld", long(int64_t(count) - free));
        return fail(JS_ERR_SHORT_OF_EFS, file->message, __LINE__);
    }
    size_t length = js_get_string_length(str);
    int size = int(count < length ? count : length);
    // Reached only after the space check, so a closed file with too little space still throws
    // rather than answering false.
    if (file->handle < 0) return answer(rval, false);
    int written = size > 0 ? wpfile_write(file->handle, bytes, size) : 0;
    if (written >= 0 && written < size) {
        // A short write: space ran out under it, or the port took less than asked.
        int64_t left = wpfile_get_free_space();
        if (left < int64_t(size - written)) {
            std::snprintf(file->message, sizeof file->message, "%ld", long(int64_t(size - written) - left));
            widget_set_error(JS_ERR_SHORT_OF_EFS, file->message, kModule, __LINE__);
        }
    }
    // A write of zero bytes answers false, as does a short or failed write.
    return answer(rval, size > 0 && written == size);
}

// close() answers false when nothing is open or the port refuses. On a refusal the handle is kept.
JSBool close(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "close() invalid parameter", __LINE__);
    file_private_t* file = recordOf(cx, obj);
    if (!file) return fail(JS_ERR_NULLPOINTER, "close() null value", __LINE__);
    if (file->handle < 0 || wpfile_close(file->handle) < 0) return answer(rval, false);
    file->handle = -1;
    return answer(rval, true);
}

JSBool seek(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 2 || !isInteger(argv[0]) || !isText(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "seek() invalid parameter", __LINE__);
    uint32_t offset = 0;
    if (!unsignedOf(cx, argv[0], &offset)) return fail(JS_ERR_INVALIDPARAM, "seek() invalid parameter", __LINE__);
    JSString* str = js_value_to_string(cx, argv[1]);
    if (!str) return fail(JS_ERR_OUTOFMEMORY, "seek() allocation failed", __LINE__);
    const char* origin = widget_get_js_string_bytes(str);
    if (!origin) return fail(JS_ERR_INVALIDPARAM, "seek() invalid parameter", __LINE__);
    file_private_t* file = recordOf(cx, obj);
    if (!file) return fail(JS_ERR_NULLPOINTER, "seek() null value", __LINE__);
    // Any origin other than "CUR" or "END" seeks from the start.
    int whence = std::strcmp(origin, "CUR") == 0 ? SEEK_CUR : std::strcmp(origin, "END") == 0 ? SEEK_END : SEEK_SET;
    // The offset is the unsigned number the script gave; from the current place or the end it moves on as the
    // signed 32-bit value it stands for, so -1 steps back.
    int64_t delta = whence == SEEK_SET ? int64_t(offset) : int64_t(int32_t(offset));
    return answer(rval, file->handle >= 0 && wpfile_seek(file->handle, delta, whence) >= 0);
}

// tell() throws not-supported when the file is closed or the position cannot be read. Otherwise it
// answers the position, capped at 0x3FFFFFFF so it fits a tagged integer.
JSBool tell(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return fail(JS_ERR_INVALIDPARAM, "tell() invalid parameter", __LINE__);
    file_private_t* file = recordOf(cx, obj);
    if (!file) return fail(JS_ERR_NULLPOINTER, "tell() null value", __LINE__);
    int64_t at = file->handle >= 0 ? wpfile_seek(file->handle, 0, SEEK_CUR) : -1;
    if (at < 0) return fail(JS_ERR_NOTSUPPORT, "tell() not supported", __LINE__);
    *rval = INT_TO_JSVAL(int(at > 0x3FFFFFFF ? 0x3FFFFFFF : at));
    return JS_TRUE;
}

// Closes a file that is still open, then frees the record.
void finalize(JSContext* cx, JSObject* obj) {
    file_private_t* file = recordOf(cx, obj);
    if (!file) return;
    if (file->handle >= 0) wpfile_close(file->handle);
    wp_free(file);
}

JSClass g_fileClass = {"File",            JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                       js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

JSFunctionSpec g_functions[] = {
    {"open", open, 0, 0, 0},   {"read", read, 0, 0, 0}, {"write", write, 0, 0, 0},
    {"close", close, 0, 0, 0}, {"seek", seek, 0, 0, 0}, {"tell", tell, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// construct(widget, name): with a null widget or a null name the object is made without a record,
// and every method on it then throws a null-value error.
JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    if (argc != 2 || !JSVAL_IS_OBJECT(argv[0])) return fail(JS_ERR_INVALIDPARAM, "File() invalid parameter", __LINE__);
    if (JSVAL_IS_NULL(argv[0]) || JSVAL_IS_NULL(argv[1])) return JS_TRUE;
    if (!JSVAL_IS_STRING(argv[1])) return fail(JS_ERR_INVALIDPARAM, "File() invalid parameter", __LINE__);
    JSString* str = js_value_to_string(cx, argv[1]);
    if (!str) return fail(JS_ERR_OUTOFMEMORY, "File() allocation failed", __LINE__);
    const char* name = widget_get_js_string_bytes(str);
    if (!name) return fail(JS_ERR_INVALIDPARAM, "File() invalid parameter", __LINE__);
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) return fail(JS_ERR_NULLPOINTER, "File() null value", __LINE__);
    char full[kScriptPathSize];
    // A name that leaves the folder or does not fit is refused before anything is made.
    if (!*name || !jssys_full_path(context, name, full, sizeof full))
        return fail(JS_ERR_INVALIDPARAM, "File() invalid parameter", __LINE__);
    auto* file = static_cast<file_private_t*>(wp_malloc(sizeof(file_private_t)));
    if (!file) return fail(JS_ERR_OUTOFMEMORY, "File() allocation failed", __LINE__);
    std::memset(file, 0, sizeof *file);
    file->handle = -1;
    file->context = context;
    // The whole path buffer is copied, terminator included.
    std::memcpy(file->path, full, sizeof full);
    const char* dir = widget_get_source_dir(context);
    // The source-cache folder is created when the port reports it missing, so the first open can
    // make files in it.
    if (wpfile_exists(dir, WPFILE_AREA_ABS) != 0) wpfile_mkdir(dir, WPFILE_AREA_ABS);
    js_set_private(cx, obj, file);
    return JS_TRUE;
}

// Defines File with a constructor of two arguments and answers 0 whether or not the definition
// succeeded.
int initializeClass(JSContext* cx, void*) {
    js_init_class(cx, js_get_global_object(cx), nullptr, &g_fileClass, construct, 2, nullptr, g_functions, nullptr,
                  nullptr);
    return 0;
}

}  // namespace

// Registers initializeClass to run for each new widget context.
int js_file_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
