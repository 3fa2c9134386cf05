// The "image" tag: a picture of the widget shown in a rectangle (once, centred, tiled or stretched), with an
// offset, backgrounds of its own and a border whose colour follows the focus.
#ifndef WIDGETHOST_JS_UI_IMAGE_H
#define WIDGETHOST_JS_UI_IMAGE_H

int JsUiImage_register(void);

#endif
