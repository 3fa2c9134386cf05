// The script class XImage over the toolkit's images: pictures from bytes, widget files and RAW0 frames, saved
// as RAW0 frames through a temporary name so that no partial frame is ever left under the real one.
#include "js_ui_ximage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "bitmap_image.h"
#include "js_sys_path.h"
#include "js_ui_util.h"
#include "object_ref.h"
#include "t_image.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_image.h"
#include "wp_runtime.h"
#include "wpfile.h"

namespace {

// The module name widget_set_error receives for every error raised here.
const char kModule[] = "JsUiXImage";

struct ximage_private_t {
    WidgetContext* context;
    // Assigning a new picture replaces the one held. An empty reference means no picture, which
    // size and save test for.
    TObjectRef<TImage> image;
    int width;   // asked at construction, -1 when not given
    int height;
    bool clearingSource;  // src is being set to null by the object itself
};

// "src" is the only property id; every other id passes through setProperty untouched.
enum { kSource };

// Records the error for the widget and returns JS_FALSE, so a caller can report and fail in one
// statement.
JSBool fail(int code, const char* message, int line) {
    widget_set_error(code, message, kModule, line);
    return JS_FALSE;
}

bool isText(jsval v) { return JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v); }
bool isInteger(jsval v) { return JSVAL_IS_INT(v) && !JSVAL_IS_VOID(v); }

// Always succeeds at the engine level; the outcome reaches script only as the boolean result.
JSBool answer(jsval* rval, bool value) {
    *rval = BOOLEAN_TO_JSVAL(value);
    return JS_TRUE;
}

// Declared ahead because the class structure below names both hooks.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
void finalize(JSContext* cx, JSObject* obj);

// Only the setter is hooked, so reading src gives whatever value the object stores.
JSClass g_ximageClass = {"XImage",         JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                         js_property_stub, setProperty,         js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,  finalize,            JSCLASS_NO_OPTIONAL_MEMBERS};

JSPropertySpec g_properties[] = {
    {"src", kSource, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

ximage_private_t* recordOf(JSContext* cx, JSObject* obj) {
    // The instance check against g_ximageClass makes objects of other classes give null, as a null
    // obj does.
    return obj ? static_cast<ximage_private_t*>(js_get_instance_private(cx, obj, &g_ximageClass, nullptr)) : nullptr;
}

void clearSource(JSContext* cx, JSObject* obj, ximage_private_t* record) {
    // While the flag is set, the nested write of null into src makes setProperty return at once
    // instead of loading null as a file name.
    record->clearingSource = true;
    jsui_setNullProperty(cx, obj, "src");
    record->clearingSource = false;
}

// The new picture replaces the held one and src reads null.
void holdPicture(JSContext* cx, JSObject* obj, ximage_private_t* record, TImage* image) {
    clearSource(cx, obj, record);
    // Assigned after src is cleared, so src no longer names a file once the picture comes from
    // elsewhere.
    record->image = image;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id) || JSVAL_TO_INT(id) != kSource) return JS_TRUE;
    ximage_private_t* record = recordOf(cx, obj);
    if (!record) return fail(JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    // The object's own null write comes back through here and must not load anything.
    if (record->clearingSource) return JS_TRUE;
    const char* name = jsui_getCString(cx, vp);
    if (!name) return JS_FALSE;
    TImage* image = jsui_loadImage(record->context, name);
    // On failure the picture held before stays, and src keeps the name that was written.
    if (!image) return fail(JS_ERR_NULLPOINTER, "Fail to create image", __LINE__);
    record->image = image;
    return JS_TRUE;
}

// Objects built with a null widget have no record; deleting null does nothing.
void finalize(JSContext* cx, JSObject* obj) { delete static_cast<ximage_private_t*>(js_get_private(cx, obj)); }

// The size accessors: the picture's, else the size asked.
JSBool size(JSContext* cx, JSObject* obj, uintN argc, jsval* rval, const char* method, bool width) {
    // Either accessor fails for any argument.
    if (argc != 0) {
        wp_printf("%s() [ERROR] : 잘못된 함수 인자 사용.\n", method);
        return fail(JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
    }
    ximage_private_t* record = recordOf(cx, obj);
    if (!record) return fail(JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    TImage* image = record->image.get();
    *rval = INT_TO_JSVAL(image ? (width ? image->getWidth() : image->getHeight()) : (width ? record->width : record->height));
    return JS_TRUE;
}

JSBool getWidth(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return size(cx, obj, argc, rval, "XImage getWidth", true);
}

JSBool getHeight(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    return size(cx, obj, argc, rval, "XImage getHeight", false);
}

JSBool setImage(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Exactly a string and an integer; for example, setImage(bytes) with no length fails here.
    if (argc != 2 || !isText(argv[0]) || !isInteger(argv[1]))
        return fail(JS_ERR_INVALIDPARAM, "setImage() must have 2 arguments", __LINE__);
    ximage_private_t* record = recordOf(cx, obj);
    if (!record) return fail(JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    const char* bytes = jsui_getCString(cx, &argv[0]);
    if (!bytes) {
        // Only src is cleared; the picture held before is kept, and the answer is still true.
        clearSource(cx, obj, record);
        return answer(rval, true);
    }
    // Never more bytes than the string holds, whatever length the script gives.
    int length = JSVAL_TO_INT(argv[1]);
    size_t held = js_get_string_length(JSVAL_TO_STRING(argv[0]));
    // For example, a 10-character string with a length of 25, or of -1, gives 10.
    if (length < 0 || size_t(length) > held) length = int(held);
    // The picture is built at the size asked at construction, -1 for each not given.
    TImage* image = jsui_createImage(reinterpret_cast<const unsigned char*>(bytes), length, record->width,
                                     record->height);
    // A failed decode answers false and keeps the previous picture.
    if (!image) return answer(rval, false);
    holdPicture(cx, obj, record, image);
    return answer(rval, true);
}

// The picture as a new RAW0 frame (freed with wp_free) and its size; null when its pixels cannot be had. Rows are
// copied by the picture's own row length, which pads odd widths.
uint8_t* frameOf(TImage* image, int* size) {
    auto* bitmap = dynamic_cast<TBitmapImage*>(image);
    // Only bitmap pictures can be framed; any other kind makes save answer false.
    if (!bitmap) return nullptr;
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytes = 0;
    size_t stride = 0;
    TRawView raw;
    TPixelImage picture;
    // A raw view is already 16-bit, and its rows are exactly width × 2 bytes apart.
    if (bitmap->rawView(&raw)) {
        pixels = raw.pixels;
        width = raw.width;
        height = raw.height;
        bytes = 2;
        stride = size_t(width) * 2;
    } else {
        // An encoded PNG is decoded first so that pixels can be had at all.
        if (bitmap->isEncodedPng()) bitmap->decodePng();
        if (!bitmap->pixelImage(&picture)) return nullptr;
        pixels = static_cast<const uint8_t*>(picture.pixels);
        bytes = picture.bitsPerPixel / 8;
        // The size is clamped to the smaller of the picture and its pixel buffer, so no row reads
        // past the buffer.
        width = std::min(image->getWidth(), picture.width);
        height = std::min(image->getHeight(), picture.height);
        // The pitch counts pixels, so it is turned into bytes. For example, a pitch of 100 at 2
        // bytes gives a stride of 200.
        stride = size_t(picture.pitch) * size_t(bytes);
    }
    if (!pixels || width < 1 || height < 1) return nullptr;
    // Computed in 64 bits. For example, 100 × 50 at 2 bytes per pixel is the header plus 10000
    // bytes.
    uint64_t total = kWpRawHeaderSize + uint64_t(width) * uint64_t(height) * uint64_t(bytes);
    // The size must fit the int that callers and wpfile_write use.
    if (total > uint64_t(INT32_MAX)) return nullptr;
    auto* frame = static_cast<uint8_t*>(wp_zalloc(size_t(total)));
    if (!frame) return nullptr;
    wp_raw_write_header(frame, uint32_t(width), uint32_t(height), uint32_t(total));
    // Only width × bytes are copied from each row. For example, width 99 with a stride of 200
    // copies 198 bytes and skips 2 per row.
    size_t row = size_t(width) * size_t(bytes);
    for (int y = 0; y < height; y++)
        std::memcpy(frame + kWpRawHeaderSize + size_t(y) * row, pixels + size_t(y) * stride, row);
    *size = int(total);
    return frame;
}

// The whole frame under the name, written under a temporary name first; false when it could not be.
bool writeWhole(const char* path, const uint8_t* frame, int size) {
    char temporary[kScriptPathSize];
    // The temporary name is the path plus "~"; a path too long for that fails before any file is
    // opened.
    if (std::snprintf(temporary, sizeof temporary, "%s~", path) >= int(sizeof temporary)) return false;
    int handle = wpfile_open(temporary, WPFILE_WRITE, WPFILE_AREA_ABS);
    if (handle < 0) return false;
    // Anything short of the whole frame counts as a failed write.
    bool written = wpfile_write(handle, frame, size) == size;
    // The handle is closed even after a failed write, and a failed close also fails the save.
    written = wpfile_close(handle) >= 0 && written;
    // If the rename fails, the real file is removed and the rename tried once more; this covers a
    // target that already exists.
    if (written && wpfile_rename(temporary, path, WPFILE_AREA_ABS) != 1) {
        wpfile_remove(path, WPFILE_AREA_ABS);
        written = wpfile_rename(temporary, path, WPFILE_AREA_ABS) == 1;
    }
    // A failure leaves no temporary file behind.
    if (!written) wpfile_remove(temporary, WPFILE_AREA_ABS);
    return written;
}

// The file's full path below the widget's folder; false for a name that leaves it or does not fit.
bool pathOf(JSContext* cx, ximage_private_t* record, jsval name, char* path) {
    JSString* str = js_value_to_string(cx, name);
    const char* text = str ? widget_get_js_string_bytes(str) : nullptr;
    // An empty name is refused before jssys_full_path builds and checks the full path.
    return text && *text && jssys_full_path(record->context, text, path, kScriptPathSize);
}

JSBool save(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Exactly one non-null string; any other call fails without a message.
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, nullptr, __LINE__);
    ximage_private_t* record = recordOf(cx, obj);
    if (!record) return fail(JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    // With no picture held, nothing is written and the answer is still true.
    if (record->image.isNull()) return answer(rval, true);
    char path[kScriptPathSize];
    if (!pathOf(cx, record, argv[0], path)) return answer(rval, false);
    int size = 0;
    uint8_t* frame = frameOf(record->image.get(), &size);
    if (!frame) return answer(rval, false);
    bool written = writeWhole(path, frame, size);
    // The frame is freed whether or not it was written.
    wp_free(frame);
    return answer(rval, written);
}

// A 16-bit RAW0 frame read whole from the file, checked against its header and the file; null for anything else.
uint8_t* readFrame(const char* path, int* size) {
    int handle = wpfile_open(path, WPFILE_READ, WPFILE_AREA_ABS);
    if (handle < 0) return nullptr;
    uint8_t header[kWpRawHeaderSize];
    WpRawHeader fields;
    // The file's length, taken by seeking to its end, bounds what the header may claim.
    int64_t length = wpfile_seek(handle, 0, SEEK_END);
    uint8_t* frame = nullptr;
    bool ok = length >= int64_t(kWpRawHeaderSize) && wpfile_seek(handle, 0, SEEK_SET) == 0 &&
              wpfile_read(handle, header, int(sizeof header)) == int(sizeof header) &&
              wp_raw_read_header(header, sizeof header, &fields);
    // The header's size must be the one its width and height give, within the file and the cap, before anything
    // is allocated.
    size_t total = ok ? wp_raw_rgb565_size(fields, uint64_t(length), kXImageMaxFrame) : 0;
    // A zero total means the header was rejected, and nothing is allocated.
    if (total) frame = static_cast<uint8_t*>(wp_malloc(total));
    // The whole file is read again from its start, header included, and the check must accept
    // every one of the total bytes.
    if (frame && (wpfile_seek(handle, 0, SEEK_SET) != 0 || wpfile_read(handle, frame, int(total)) != int(total) ||
                  wp_raw_check_rgb565(frame, total, kXImageMaxFrame, nullptr) != total)) {
        wp_free(frame);
        frame = nullptr;
    }
    // The handle is closed on every path once the file is open.
    wpfile_close(handle);
    // *size is written only for a frame that is returned.
    if (frame) *size = int(total);
    return frame;
}

JSBool load(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (argc != 1 || !isText(argv[0])) return fail(JS_ERR_INVALIDPARAM, nullptr, __LINE__);
    ximage_private_t* record = recordOf(cx, obj);
    if (!record) return fail(JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    char path[kScriptPathSize];
    if (!pathOf(cx, record, argv[0], path)) return answer(rval, false);
    int size = 0;
    uint8_t* frame = readFrame(path, &size);
    // A missing or invalid frame still answers true, and the picture held is unchanged.
    if (!frame) return answer(rval, true);
    WpRawHeader fields;
    // The header is read again from the frame to get the size the picture is built at.
    wp_raw_read_header(frame, size_t(size), &fields);
    // The image is made from the whole frame, header included, at the header's width and height.
    TImage* image = jsui_createImage(frame, size, int(fields.width), int(fields.height));
    wp_free(frame);
    // If the picture cannot be made, the one held stays and the answer is still true.
    if (image) holdPicture(cx, obj, record, image);
    return answer(rval, true);
}

// Each method checks its own argument count, so the arities are left at 0.
JSFunctionSpec g_functions[] = {
    {"getWidth", getWidth, 0, 0, 0}, {"getHeight", getHeight, 0, 0, 0}, {"setImage", setImage, 0, 0, 0},
    {"save", save, 0, 0, 0},         {"load", load, 0, 0, 0},           {nullptr, nullptr, 0, 0, 0},
};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    // The widget argument may be null because JSVAL_IS_OBJECT accepts null; either one argument or
    // three are allowed, and with three the last two must be integers.
    if ((argc != 1 && argc != 3) || !JSVAL_IS_OBJECT(argv[0]) ||
        (argc == 3 && (!isInteger(argv[1]) || !isInteger(argv[2]))))
        return fail(JS_ERR_INVALIDPARAM, "XImage() invalid parameter", __LINE__);
    // A null widget makes an object without record, whose methods then fail.
    if (JSVAL_IS_NULL(argv[0])) return JS_TRUE;
    WidgetContext* context = widget_context_of_widget_object(cx, JSVAL_TO_OBJECT(argv[0]));
    if (!context) return fail(JS_ERR_NULLPOINTER, "XImage() null value", __LINE__);
    // Width and height start at -1, meaning no size was asked.
    auto* record = new (std::nothrow) ximage_private_t{context, TObjectRef<TImage>(), -1, -1, false};
    if (!record) return fail(JS_ERR_OUTOFMEMORY, "XImage() allocation failed", __LINE__);
    if (argc == 3) {
        record->width = JSVAL_TO_INT(argv[1]);
        record->height = JSVAL_TO_INT(argv[2]);
    }
    // From here the record belongs to the object, and finalize deletes it.
    js_set_private(cx, obj, record);
    return JS_TRUE;
}

int initializeClass(JSContext* cx, void*) {
    JSObject* global = js_get_global_object(cx);
    // Defines XImage on the context's global object with a constructor taking at least one
    // argument; 0 on success, -1 on failure.
    return js_init_class(cx, global, nullptr, &g_ximageClass, construct, 1, g_properties, g_functions, nullptr,
                         nullptr)
               ? 0
               : -1;
}

}  // namespace

// The class is defined by the initializer for each widget context, not at registration.
int js_ximage_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }

TImage* js_ximage_get_image(JSContext* cx, JSObject* obj) {
    ximage_private_t* record = recordOf(cx, obj);
    return record ? record->image.get() : nullptr;
}

bool js_ximage_get_requested_size(JSContext* cx, JSObject* obj, int* width, int* height) {
    ximage_private_t* record = recordOf(cx, obj);
    if (!record) return false;
    if (width) *width = record->width;
    if (height) *height = record->height;
    return true;
}

bool js_ximage_set_image(JSContext* cx, JSObject* obj, TImage* image) {
    ximage_private_t* record = recordOf(cx, obj);
    if (!record) return false;
    // Assigned directly rather than through holdPicture, so src keeps its value.
    record->image = image;
    return true;
}
