// The "subtitle" tag: the sub-title bar of a widget page, a container over the toolkit's sub-title that holds the
// components built from its child elements or added by script.
#ifndef WIDGETHOST_JS_UI_SUBTITLE_H
#define WIDGETHOST_JS_UI_SUBTITLE_H

int JsUiSubtitle_register(void);

#endif
