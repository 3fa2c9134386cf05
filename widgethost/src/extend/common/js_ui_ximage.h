// The script class `XImage` (module "js_ximage"): one picture held for a widget, made from encoded bytes, from a
// file of the widget or from a RAW0 raw frame saved earlier; it answers its size and saves the picture as a RAW0
// frame below the widget's folder. The accessors below are how other script classes and tags reach an XImage's
// picture (never through the layout of its record).
#ifndef WIDGETHOST_JS_UI_XIMAGE_H
#define WIDGETHOST_JS_UI_XIMAGE_H

#include <cstddef>

#include "js_api.h"

class TImage;

// Adds the class initializer that defines `XImage` on every new widget context; 0.
int js_ximage_register(void);

// The picture an XImage object holds (the object keeps its reference; the caller gets none); null when it holds
// none, or for a null object or one of another class.
TImage* js_ximage_get_image(JSContext* cx, JSObject* obj);
// The width and height asked when the object was made (-1 for each not given); false, with nothing written, for
// a null object or one of another class.
bool js_ximage_get_requested_size(JSContext* cx, JSObject* obj, int* width, int* height);
// Holds the picture in place of the one held (released); a null picture empties the object. The object's `src`
// is not touched. False for a null object or one of another class.
bool js_ximage_set_image(JSContext* cx, JSObject* obj, TImage* image);

// The largest RAW0 frame load reads: 16 bytes of header and 2048 x 2048 16-bit pixels.
constexpr size_t kXImageMaxFrame = 16 + size_t(2048) * 2048 * 2;

#endif
