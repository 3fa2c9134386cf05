// The "text" tag: a static or ticker text over the toolkit label.
#ifndef WIDGETHOST_JS_UI_TEXT_H
#define WIDGETHOST_JS_UI_TEXT_H

int JsUiText_register(void);

#endif
