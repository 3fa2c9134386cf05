// The "textfield" tag: a multi-line text area with its own scroll bar, fonts, colours, backgrounds, password
// character, input modes and limits, raising focus, key, touch, click and text-change events.
#ifndef WIDGETHOST_JS_UI_TEXTAREA_H
#define WIDGETHOST_JS_UI_TEXTAREA_H

int JsUiTextarea_register(void);

#endif
