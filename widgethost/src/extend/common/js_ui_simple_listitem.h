// The "simplelistitem" tag: a named description of one row of a simple list (text, picture, checked, enabled),
// never shown itself. Its row in a list carries the item's component id, which leads from the row to the item.
#ifndef WIDGETHOST_JS_UI_SIMPLE_LISTITEM_H
#define WIDGETHOST_JS_UI_SIMPLE_LISTITEM_H

#include <string>

#include "js_ui_component.h"
#include "object_ref.h"
#include "t_list.h"

class SimpleListItem : public TComponent, public JsuiBinding {
public:
    explicit SimpleListItem(JsuiRecord* record) : JsuiBinding(record) {}
    // The text and picture name are kept whole.
    std::string text;
    std::string image;
    bool checked = false;
    bool enable = true;
    // The list showing the item's row, or none.
    TObjectRef<TList> list;

    // The item's row in its list (the row whose id names the item's object); -1 when it has none.
    int row();
};

int JsUiSimpleListitem_register(void);

// The item of a script object of the tag; null for any other object (nothing reported).
SimpleListItem* jsui_simple_item_of(JSContext* cx, jsval v);
// Whether the list marks rows (check or radio list).
bool jsui_simple_list_marks(TList* list);

#endif
