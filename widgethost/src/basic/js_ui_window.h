// The "window" tag: a page root over a plain container whose geometry is its parent's.
#ifndef WIDGETHOST_JS_UI_WINDOW_H
#define WIDGETHOST_JS_UI_WINDOW_H

int JsUiWindow_register(void);

#endif
