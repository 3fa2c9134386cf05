// The "simplelistbox" tag: a scrolling list of one-line rows described by "simplelistitem" objects, with numbers,
// arrows, thumbnails, check marks or radio marks by its list type.
#ifndef WIDGETHOST_JS_UI_SIMPLE_LISTBOX_H
#define WIDGETHOST_JS_UI_SIMPLE_LISTBOX_H

int JsUiSimpleListbox_register(void);

#endif
