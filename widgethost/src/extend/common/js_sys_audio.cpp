// The script class Audio over the audio player port.
#include "js_sys_audio.h"

#include <cstring>

#include "js_ui_util.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_audio.h"
#include "wp_runtime.h"

namespace {

// The module name recorded with every error of this class.
const char kModule[] = "JsSysAudio";
// The widget's source folder, "/" and the script's path, with the zero.
constexpr size_t kFullPathSize = 128;
// The volume of a new or reset object, applied when an autoStart open begins playing.
constexpr int kDefaultVolume = 50;

// The per-object record kept as the object's private data, allocated in construct and freed in
// finalize; it is also the context handed to the port's status callback, so it must live while a
// sound is open.
struct audio_private_t {
    JSObject* object;
    WidgetContext* context;
    // The port's sound handle; -1 when no sound is open.
    int32_t handle;
    uint8_t isRepeated;
    uint8_t autoStart;
    int32_t volume;
    // The last status the object knows, one of the WPAUDIO_ values; play and stop also accept -1.
    int32_t status;
};

// Records the error under this module and makes the script call fail.
JSBool fail(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

audio_private_t* privateOf(JSContext* cx, JSObject* obj) {
    return static_cast<audio_private_t*>(js_get_private(cx, obj));
}

// Returns the record to its closed state, clearing the repeat and autoStart flags and restoring
// the default volume.
void reset(audio_private_t* p) {
    p->handle = -1;
    p->isRepeated = 0;
    p->autoStart = 0;
    p->volume = kDefaultVolume;
    p->status = WPAUDIO_STOPPED;
}

// Stops and unloads the object's sound and resets the record.
void giveUp(audio_private_t* p) {
    // Stops before closing, so the sound is unloaded while not playing.
    wpaudio_stop(p->handle);
    wpaudio_close(p->handle, 1);
    reset(p);
}

// The port's status, on the main thread: only an object with a callback function hears it.
void statusReported(int, int status, void* context) {
    auto* p = static_cast<audio_private_t*>(context);
    JSContext* cx = p->context->jsContext;
    jsval handler = JSVAL_VOID;
    // The stored status changes only when `callback` reads as a non-null object; that function is
    // then called with the status as its one argument.
    if (!js_get_property(cx, p->object, "callback", &handler)) return;
    if (!JSVAL_IS_OBJECT(handler) || JSVAL_IS_NULL(handler)) return;
    p->status = status;
    jsval argv[1] = {INT_TO_JSVAL(status)};
    jsval result = JSVAL_VOID;
    // A failed call is both recorded as this module's error and reported as the runtime's
    // exception for the class.
    if (widget_call_function_name(cx, p->object, "callback", 1, argv, &result)) return;
    widget_set_error(JS_ERR_JSAPIFAIL, "function name is wrong", kModule, __LINE__);
    widget_report_exception(p->context, "callback", "Audio", __LINE__);
}

// The script path joined to the widget's source folder; false for a path that leaves the folder or does not fit.
bool fullPath(WidgetContext* context, const char* path, char (&out)[kFullPathSize]) {
    const char* dir = widget_get_source_dir(context);
    if (!dir) return false;
    // Absolute paths, backslash roots and anything holding a drive colon are refused.
    if (path[0] == '/' || path[0] == '\\' || std::strchr(path, ':')) return false;
    // No component may climb out of the folder.
    for (const char* c = path; *c;) {
        // Length of the component up to the next separator; only a component exactly equal to ".."
        // is refused, so "a..b" passes.
        size_t n = std::strcspn(c, "/\\");
        if (n == 2 && c[0] == '.' && c[1] == '.') return false;
        c += n;
        if (*c) ++c;
    }
    size_t dirLength = std::strlen(dir), pathLength = std::strlen(path);
    // Folder, slash, path and zero must all fit; e.g. a 100-character folder leaves room for a
    // path of at most 26 characters.
    if (dirLength + 1 + pathLength + 1 > kFullPathSize) return false;
    std::memcpy(out, dir, dirLength);
    out[dirLength] = '/';
    std::memcpy(out + dirLength + 1, path, pathLength + 1);
    return true;
}

// ---- The class. ----

enum PropertyId { kIsRepeated, kAutoStart, kVolume, kCallback };

// Booleans give 1 or 0 and integers themselves; any other value, strings and doubles included,
// counts as 0.
int payloadOf(jsval v) {
    if (JSVAL_IS_BOOLEAN(v)) return JSVAL_TO_BOOLEAN(v) ? 1 : 0;
    if (JSVAL_IS_INT(v)) return JSVAL_TO_INT(v);
    return 0;
}

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Ids other than tiny integers are ordinary properties, left to the engine.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    audio_private_t* p = privateOf(cx, obj);
    if (!p) return JS_TRUE;
    switch (JSVAL_TO_INT(id)) {
        case kIsRepeated:
            *vp = BOOLEAN_TO_JSVAL(p->isRepeated);
            return JS_TRUE;
        case kAutoStart:
            *vp = BOOLEAN_TO_JSVAL(p->autoStart);
            return JS_TRUE;
        case kVolume:
            *vp = INT_TO_JSVAL(p->volume);
            return JS_TRUE;
        default:
            return JS_TRUE;  // the callback is the stored value
    }
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // The callback is checked before the record is looked up and, once accepted, the engine stores
    // it as an ordinary value; null passes the object test here.
    if (which == kCallback) {
        if (!JSVAL_IS_OBJECT(*vp)) return fail(JS_ERR_INVALIDPARAM, "Audio callback should be function", __LINE__);
        return JS_TRUE;
    }
    audio_private_t* p = privateOf(cx, obj);
    if (!p) return JS_TRUE;
    int v = payloadOf(*vp);
    switch (which) {
        case kIsRepeated:
            p->isRepeated = v ? 1 : 0;
            break;
        case kAutoStart:
            p->autoStart = v ? 1 : 0;
            break;
        case kVolume:
            if (v < 0 || v > 100) wp_printf("%s() [ERROR] : 잘못된 함수 인자 사용.\n", "Audio volume");
            // Kept only when the sound took it: a multiple of 10 while playing.
            wpaudio_set_volume(p->handle, v);
            // The stored volume changes only when the port reads back the same value; either way
            // the script sees the stored one.
            if (wpaudio_get_volume(p->handle) == v) p->volume = v;
            *vp = INT_TO_JSVAL(p->volume);
            break;
        default:
            break;
    }
    return JS_TRUE;
}

void finalize(JSContext* cx, JSObject* obj) {
    audio_private_t* p = privateOf(cx, obj);
    if (!p) return;
    // Closes the sound only for a positive handle, then frees the record with the allocator that
    // made it.
    if (p->handle > 0) wpaudio_close(p->handle, 1);
    wp_free(p);
}

// The custom getter and setter serve the tiny-id properties; the finalizer releases the record.
JSClass g_audioClass = {"Audio",          JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                        getProperty,      setProperty,         js_enumerate_stub, js_resolve_stub,
                        js_convert_stub,  finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kAttributes = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// Each tiny id is a PropertyId value, which getProperty and setProperty switch on.
JSPropertySpec g_properties[] = {
    {"isRepeated", kIsRepeated, kAttributes, nullptr, nullptr},
    {"autoStart", kAutoStart, kAttributes, nullptr, nullptr},
    {"volume", kVolume, kAttributes, nullptr, nullptr},
    {"callback", kCallback, kAttributes, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// The argument check, then the record: null (with the error recorded) when either fails. The error record keeps
// the message itself, so both are the method's literal texts.
struct Messages {
    const char* invalid;
    const char* noPrivate;
};
// Both texts are built by literal concatenation, e.g. "open() Invalid Parameters", so they are
// static strings the error record can keep.
#define AUDIO_MESSAGES(method) Messages{method "() Invalid Parameters", method "() Fail to get private"}

// Every method starts here; a null return means the call fails with the error already recorded.
audio_private_t* checked(JSContext* cx, JSObject* obj, bool argumentsOk, Messages messages) {
    if (!argumentsOk) {
        fail(JS_ERR_INVALIDPARAM, messages.invalid, __LINE__);
        return nullptr;
    }
    audio_private_t* p = privateOf(cx, obj);
    if (!p) fail(JS_ERR_NULLPOINTER, messages.noPrivate, __LINE__);
    return p;
}

bool isString(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }

// Plays from the start; the status becomes playing.
bool startPlaying(audio_private_t* p) {
    // The repeat flag is passed at each start, so a change to isRepeated takes effect on the next
    // play.
    if (wpaudio_play(p->handle, p->isRepeated) < 0) return false;
    p->status = WPAUDIO_PLAYING;
    return true;
}

JSBool audioOpen(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Needs exactly two strings, a path inside the widget and its MIME type.
    audio_private_t* p = checked(cx, obj, argc == 2 && isString(argv[0]) && isString(argv[1]), AUDIO_MESSAGES("open"));
    if (!p) return JS_FALSE;
    *rval = JSVAL_FALSE;
    if (!p->context) return JS_TRUE;
    const char* path = jsui_getCString(cx, &argv[0]);
    if (!path) return fail(JS_ERR_NULLPOINTER, "open() path is null", __LINE__);
    const char* mime = jsui_getCString(cx, &argv[1]);
    if (!mime) return fail(JS_ERR_NULLPOINTER, "open() MIME type is null", __LINE__);
    // giveUp also resets isRepeated, autoStart and volume, so after a reopen the sound starts at
    // once only if autoStart was set again in between.
    if (p->handle >= 0) giveUp(p);
    char full[kFullPathSize];
    if (!fullPath(p->context, path, full)) return JS_TRUE;
    // The record is the context of status callbacks; a handle of 0 or below counts as failure and
    // leaves the record closed.
    int handle = wpaudio_open(full, mime, statusReported, p);
    if (handle <= 0) return JS_TRUE;
    p->handle = handle;
    // With autoStart the stored volume is applied and play starts at once; if starting fails the
    // sound is closed, the record reset and open returns false.
    if (p->autoStart) {
        wpaudio_set_volume(p->handle, p->volume);
        if (!startPlaying(p)) {
            wpaudio_close(p->handle, 1);
            reset(p);
            return JS_TRUE;
        }
    }
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSBool audioClose(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 0, AUDIO_MESSAGES("close"));
    if (!p) return JS_FALSE;
    *rval = JSVAL_FALSE;
    if (p->handle < 0) return JS_TRUE;
    // A stopped sound is closed without another stop; a failing stop or close leaves the record
    // unchanged.
    if (p->status != WPAUDIO_STOPPED && wpaudio_stop(p->handle) < 0) return JS_TRUE;
    if (wpaudio_close(p->handle, 1) < 0) return JS_TRUE;
    reset(p);
    return JS_TRUE;
}

JSBool audioPlay(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 0, AUDIO_MESSAGES("play"));
    if (!p) return JS_FALSE;
    *rval = JSVAL_FALSE;
    if (p->handle < 0) return JS_TRUE;
    // Any known state other than stopped is stopped first, so play always restarts from the
    // beginning; an unknown status refuses.
    switch (p->status) {
        case WPAUDIO_STOPPED:
            break;
        case WPAUDIO_PLAYING:
        case WPAUDIO_PAUSED:
        case WPAUDIO_ENDED:
        case WPAUDIO_ERROR:
        case -1:
            wpaudio_stop(p->handle);
            p->status = WPAUDIO_STOPPED;
            break;
        default:
            return JS_TRUE;
    }
    *rval = BOOLEAN_TO_JSVAL(startPlaying(p));
    return JS_TRUE;
}

JSBool audioPause(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 0, AUDIO_MESSAGES("pause"));
    if (!p) return JS_FALSE;
    *rval = JSVAL_FALSE;
    if (p->handle < 0) return JS_TRUE;
    // Pausing an already paused sound reports success without calling the port.
    if (p->status == WPAUDIO_PAUSED) {
        *rval = JSVAL_TRUE;
    } else if (p->status == WPAUDIO_PLAYING) {
        if (wpaudio_pause(p->handle) >= 0) {
            p->status = WPAUDIO_PAUSED;
            *rval = JSVAL_TRUE;
        }
    } else if (p->handle > 0) {
        wpaudio_pause(p->handle);
    }
    return JS_TRUE;
}

JSBool audioResume(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 0, AUDIO_MESSAGES("resume"));
    if (!p) return JS_FALSE;
    *rval = JSVAL_FALSE;
    // Only a paused sound can resume.
    if (p->handle < 0 || p->status != WPAUDIO_PAUSED) return JS_TRUE;
    if (wpaudio_resume(p->handle) >= 0) {
        p->status = WPAUDIO_PLAYING;
        *rval = JSVAL_TRUE;
    }
    return JS_TRUE;
}

JSBool audioStop(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 0, AUDIO_MESSAGES("stop"));
    if (!p) return JS_FALSE;
    *rval = JSVAL_FALSE;
    if (p->handle < 0) return JS_TRUE;
    // Stopping an already stopped sound returns false.
    switch (p->status) {
        case WPAUDIO_PLAYING:
        case WPAUDIO_PAUSED:
        case WPAUDIO_ENDED:
        case WPAUDIO_ERROR:
        case -1:
            if (wpaudio_stop(p->handle) >= 0) {
                p->status = WPAUDIO_STOPPED;
                *rval = JSVAL_TRUE;
            }
            return JS_TRUE;
        default:
            return JS_TRUE;
    }
}

JSBool audioGetStatus(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 0, AUDIO_MESSAGES("getStatus"));
    if (!p) return JS_FALSE;
    *rval = INT_TO_JSVAL(p->status);
    return JS_TRUE;
}

JSBool audioGetPlayPosition(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 0, AUDIO_MESSAGES("getPlayPosition"));
    if (!p) return JS_FALSE;
    if (p->handle < 0) {
        *rval = JSVAL_FALSE;
        return JS_TRUE;
    }
    int ms = wpaudio_get_position(p->handle);
    *rval = INT_TO_JSVAL(ms < 0 ? -1 : ms);
    return JS_TRUE;
}

JSBool audioSetPlayPosition(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    audio_private_t* p = checked(cx, obj, argc == 1 && JSVAL_IS_INT(argv[0]), AUDIO_MESSAGES("setPlayPosition"));
    if (!p) return JS_FALSE;
    if (p->handle < 0 || wpaudio_seek(p->handle, JSVAL_TO_INT(argv[0])) < 0) *rval = JSVAL_FALSE;
    return JS_TRUE;
}

// Arity 0 for all; each method checks its argument count itself in checked.
JSFunctionSpec g_functions[] = {
    {"open", audioOpen, 0, 0, 0},
    {"close", audioClose, 0, 0, 0},
    {"play", audioPlay, 0, 0, 0},
    {"pause", audioPause, 0, 0, 0},
    {"resume", audioResume, 0, 0, 0},
    {"stop", audioStop, 0, 0, 0},
    {"getStatus", audioGetStatus, 0, 0, 0},
    {"getPlayPosition", audioGetPlayPosition, 0, 0, 0},
    {"setPlayPosition", audioSetPlayPosition, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    // Needs one object argument; with null the object gets no record, and every method then fails
    // with its "Fail to get private" error.
    if (argc != 1 || !JSVAL_IS_OBJECT(argv[0])) return JS_FALSE;
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    // Only the widget's own `widget` object carries its context.
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) return fail(JS_ERR_NULLPOINTER, "Audio() null value", __LINE__);
    // Raw wp_malloc leaves the fields unset, so each one is set here; finalize frees it with
    // wp_free.
    auto* p = static_cast<audio_private_t*>(wp_malloc(sizeof(audio_private_t)));
    if (!p) return fail(JS_ERR_OUTOFMEMORY, "Audio() allocation failed", __LINE__);
    p->object = obj;
    p->context = context;
    reset(p);
    js_set_private(cx, obj, p);
    return JS_TRUE;
}

// Defines Audio on the context's global object; 0 on success, -1 when the engine refuses.
int initializeClass(JSContext* cx, void*) {
    JSObject* global = js_get_global_object(cx);
    return js_init_class(cx, global, nullptr, &g_audioClass, construct, 1, g_properties, g_functions, nullptr,
                         nullptr)
               ? 0
               : -1;
}

}  // namespace

// The initializer runs for every new widget context, so each context gets its own Audio class.
int jsaudio_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
