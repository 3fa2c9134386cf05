// The "listitem" tag: a free-form row of a listbox, a container of other UI components placed by the widget.
#ifndef WIDGETHOST_JS_UI_LIST_ITEM_H
#define WIDGETHOST_JS_UI_LIST_ITEM_H

class TContainer;

int JsUiListItem_register(void);

// The component a "listitem" tag makes without a record: what the empty background text restores from.
TContainer* jsui_make_plain_list_item();

#endif
