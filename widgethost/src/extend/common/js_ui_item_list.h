// What the "tab" and "spin" tags share: a component with a list of plain item texts, one selected, that may wrap
// around; its item natives, the comma-separated "items" text, the properties read from the component, and the
// checks of their values. Main thread only.
#ifndef WIDGETHOST_JS_UI_ITEM_LIST_H
#define WIDGETHOST_JS_UI_ITEM_LIST_H

#include "js_ui_component.h"
#include "t_font.h"
#include "t_string.h"

// The item side of a tag's component.
class JsuiItemList {
public:
    virtual int itemCount() = 0;
    virtual TString itemText(int index) = 0;
    virtual bool insertItemText(int index, const TString& text) = 0;
    virtual bool removeItemIndex(int index) = 0;
    virtual void removeAllItems() = 0;
    virtual int selectedItem() = 0;
    virtual bool selectItem(int index) = 0;
    virtual bool isWrapping() = 0;
    virtual void setWrapping(bool on) = 0;

protected:
    ~JsuiItemList() = default;
};

// Property ids the two tags share; 11-21 are the tag's own looks, 22-25 its handlers.
enum JsuiItemProperty {
    kJsuiItemsName, kJsuiItemsX, kJsuiItemsEnable = 7, kJsuiItemsItems = 8, kJsuiItemsSelectedIndex = 9,
    kJsuiItemsTraversable = 10, kJsuiItemsFirstLook = 11, kJsuiItemsFirstHandler = 22, kJsuiItemsLast = 25
};

// A tag's component over a toolkit class with items: the bindings' hooks, the selection and wrapping through the
// class's own calls, and one toolkit event raised as the tag's event `kind` with the script object and the
// event's parameter (a zero answer goes on to the toolkit class). The tag gives the item calls.
template <class Base>
class JsuiItemComponent : public JsuiComponent<Base>, public JsuiItemList {
public:
    JsuiItemComponent(JsuiRecord* record, int toolkitEvent, int kind)
        : JsuiComponent<Base>(record), m_toolkitEvent(toolkitEvent), m_kind(kind) {}
    int selectedItem() override { return Base::getSelectedIndex(); }
    bool selectItem(int index) override { return Base::setSelectedIndex(index); }
    bool isWrapping() override { return Base::isTraversable(); }
    void setWrapping(bool on) override { Base::setTraversable(on); }
    bool fireComponentEvent(TEvent* event) override {
        if (this->record() && event && event->getType() == TEvent::COMPONENT_EVENT &&
            event->getComponentEventType() == m_toolkitEvent) {
            const void* block[2] = {this->record()->jsObject,
                                    reinterpret_cast<const void*>(event->getComponentEventParam())};
            if (this->raiseEvent(m_kind, block) != 0) return true;
            return Base::fireComponentEvent(event);
        }
        return JsuiComponent<Base>::fireComponentEvent(event);
    }

private:
    int m_toolkitEvent;
    int m_kind;
};

// Removes every item and adds the text's pieces cut at each comma, empty pieces and spaces kept.
void jsui_items_replace(JsuiItemList* items, const char* text);
// The class getter: the bounds and flags, the selected index and wrapping from the component; other ids as stored.
JSBool jsui_items_get(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
// The setter's shared ids (bounds, flags, selected index, wrapping, handlers, with `handlerMessage` for a handler
// that is no string); *done false for the ids the tag sets itself.
JSBool jsui_items_set_common(JSContext* cx, const JsuiTag& tag, JsuiRecord* record, int which, jsval* vp,
                             const char* handlerMessage, bool* done);

// The component's own delegate, made from its class's shared one on first change so that no other component
// sees the change; null when it has none.
TComponentUi* jsui_items_own_look(TComponent* component);
// A new font of the one the look holds as property `id`, with one part replaced by the value (0 the face, 1 the
// pixel size, 2 the style words; the stored value stays as given); null with the error recorded (code 6 without
// a font, which the setter takes as done, 4 for a value of the wrong kind, 2 when it cannot be made), *noFont
// telling which.
TFont* jsui_items_font_part(JSContext* cx, const JsuiTag& tag, TComponent* component, int id, int part, jsval v,
                            bool* noFont);
// The text of an image property's value: the empty text for null, null (reported) for anything but a string.
const char* jsui_items_image_text(JSContext* cx, jsval* vp);
// An emptied background property: the component takes a new component's background of the same state (normal
// or focused) as its own.
void jsui_items_restore_background(TComponent* component, TComponent* fresh, bool focused);

// The item natives. Index arguments must be integral numbers and texts strings: anything else is refused with
// code 4.
JSBool jsui_items_add(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_items_insert(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_items_getItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_items_getItemIndex(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_items_removeItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_items_removeItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_items_removeAll(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_items_getItemCount(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);

// The properties and attributes both tags start with; their looks follow, then the font attributes.
#define JSUI_ITEM_PROPERTIES                                                                                        \
    JSUI_COMMON_PROPERTIES, {"items", kJsuiItemsItems, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},      \
        {"selectedIndex", kJsuiItemsSelectedIndex, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},          \
        {"traversable", kJsuiItemsTraversable, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr}
#define JSUI_ITEM_ATTRIBUTES                                                                                        \
    JSUI_COMMON_ATTRIBUTES, {"items", kJsuiString, kJsuiDefaultNull, 0, nullptr},                                   \
        {"selectedIndex", kJsuiInt, kJsuiDefaultInt, -1, nullptr}, {"traversable", kJsuiBool, kJsuiDefaultBool, 0, nullptr}
#define JSUI_ITEM_FONT_ATTRIBUTES                                                                                   \
    {"font", kJsuiString, kJsuiDefaultString, 0, "DEFAULT"}, {"fontSize", kJsuiInt, kJsuiDefaultInt, 24, nullptr},  \
        {"fontStyle", kJsuiString, kJsuiDefaultString, 0, "NORMAL"}

#define JSUI_ITEM_FUNCTIONS                                                                                         \
    JSUI_COMMON_FUNCTIONS, {"add", jsui_items_add, 0, 0, 0}, {"insert", jsui_items_insert, 0, 0, 0},                \
        {"getItemAt", jsui_items_getItemAt, 0, 0, 0}, {"getItemIndex", jsui_items_getItemIndex, 0, 0, 0},           \
        {"removeItemAt", jsui_items_removeItemAt, 0, 0, 0}, {"removeItem", jsui_items_removeItem, 0, 0, 0},         \
        {"removeAll", jsui_items_removeAll, 0, 0, 0}, {"getItemCount", jsui_items_getItemCount, 0, 0, 0},          \
    {                                                                                                               \
        nullptr, nullptr, 0, 0, 0                                                                                   \
    }

#endif
