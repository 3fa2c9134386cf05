// The "listbox" tag: a vertically scrolling list of free-form rows ("listitem" objects), each row sized to the
// list's width and item height.
#ifndef WIDGETHOST_JS_UI_LISTBOX_H
#define WIDGETHOST_JS_UI_LISTBOX_H

int JsUiListbox_register(void);

#endif
