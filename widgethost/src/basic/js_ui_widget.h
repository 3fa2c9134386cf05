// The "widget" tag: the root element of a widget's main UI XML, whose script object is the script's handle to the
// widget (pages, scripts, components by tag name, manifest texts, host commands, lifecycle handlers).
#ifndef WIDGETHOST_JS_UI_WIDGET_H
#define WIDGETHOST_JS_UI_WIDGET_H

int JsUiWidget_register(void);

#endif
