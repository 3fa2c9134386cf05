// The "simplelistbox" tag.
#include "js_ui_simple_listbox.h"

#include <cstring>

#include "js_ui_component.h"
#include "js_ui_simple_listitem.h"
#include "js_ui_util.h"
#include "t_application.h"
#include "t_font.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

enum SimpleProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kListType, kTraversable, kItemTicker,
    kItemBgColor1, kItemBgColor2, kFocusedItemBgImage, kArrowImage, kFocusedArrowImage, kNumberImage,
    kFocusedNumberImage, kCheckImage, kFocusedCheckImage, kRadioImage, kFocusedRadioImage, kNoImage,
    kFocusedNoImage, kFont, kFontSize, kFontStyle, kFontColor, kFocusedFontColor, kScrollPointY, kFocusedIndex,
    kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnItemSelected, kOnItemFocused
};

extern const JsuiTag kListTag;

// A TList bound to a script record. itemAt turns a row into the SimpleListItem whose script object
// owns that row's component. fireComponentEvent copies the list's selection into the items'
// checked flags, so handlers read current values.
class SimpleList : public JsuiComponent<TList> {
public:
    // Every list starts with two skin properties set through jsui_setUiProperty: one to the
    // integer 1, the other to the colour held in grey.
    explicit SimpleList(JsuiRecord* record) : JsuiComponent<TList>(record) {
        int one = 1;
        TColor grey(0xD2D2D3u);
        jsui_setUiProperty(this, 13036, &one);
        jsui_setUiProperty(this, 13021, &grey);
    }

    // Goes from the row's component to its script object, then to the SimpleListItem. The result
    // is null for a negative or past-the-end row, for a list without a record, and for a row whose
    // component has no script object or whose object is not a simplelistitem.
    SimpleListItem* itemAt(int row) {
        JsuiRecord* r = record();
        if (!r || row < 0 || row >= getComponentCount()) return nullptr;
        JSObject* o = jsui_getJsObject(r->context, getComponent(row));
        return o ? jsui_simple_item_of(r->context->jsContext, OBJECT_TO_JSVAL(o)) : nullptr;
    }

    // On a selection event the items' flags are updated first, then raiseRowEvent gets the focused
    // row. A non-zero result counts as handled and the base class never sees the event. Example:
    // in a radio list of 3 rows with row 1 focused, items 0 and 2 get false and item 1 gets true.
    // In a check list, only item 1 copies isItemSelected(1), and the other items keep their flags.
    bool fireComponentEvent(TEvent* event) override {
        if (record() && event && event->getType() == TEvent::COMPONENT_EVENT &&
            event->getComponentEventType() == JEP_EV_SELECTION) {
            // The items learn the rows' checked state before the handler runs.
            int f = getFocusedIndex();
            for (int i = 0, n = getComponentCount(); i < n; i++) {
                SimpleListItem* item = itemAt(i);
                if (!item) continue;
                if (getSelectionType() == SELECT_SINGLE) item->checked = i == f;
                if (getSelectionType() == SELECT_MULTIPLE && i == f) item->checked = isItemSelected(f);
            }
        }
        if (raiseRowEvent(event, getFocusedIndex()) != 0) return true;
        return JsuiComponent<TList>::fireComponentEvent(event);
    }
};

// The factory that kListTag hands over, so each new record gets its own SimpleList.
TComponent* makeList(JsuiRecord* record) { return new SimpleList(record); }

// Null when obj has no record for this tag.
JsuiRecord* recordOf(JSContext* cx, JSObject* obj) { return jsui_record_of(cx, obj, kListTag); }

// Only the live properties are read from the component. Any other tinyid returns JS_TRUE with *vp
// left as the engine passed it. The common ones are shifted onto JsuiCommonProperty: kWidth (3)
// minus kX (1) gives 2.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    bool live = (which >= kX && which <= kEnable) || which == kTraversable || which == kItemTicker ||
                which == kScrollPointY || which == kFocusedIndex;
    if (!live) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kListTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    if (which <= kEnable) return jsui_get_common(cx, kListTag, r, JsuiCommonProperty(which - kX), vp);
    auto* list = static_cast<SimpleList*>(r->obj);
    // A record without a component also returns JS_TRUE and leaves *vp unchanged.
    if (!list) return JS_TRUE;
    if (which == kTraversable) *vp = BOOLEAN_TO_JSVAL(list->isTraversable());
    if (which == kItemTicker) *vp = BOOLEAN_TO_JSVAL(list->isItemTicker());
    // Only the y of the scroll position is exposed; x is not readable.
    if (which == kScrollPointY) *vp = INT_TO_JSVAL(list->getScrollPosition().y);
    if (which == kFocusedIndex) *vp = INT_TO_JSVAL(list->getFocusedIndex());
    return JS_TRUE;
}

// The comparisons are case-sensitive. "CHECK" and "RADIO" change only the selection type and keep
// the current item style. Any other string, including the "" that setProperty passes for null,
// picks a style and turns selection off. Unknown names, such as "check", fall to STYLE_PLAIN.
void setListType(SimpleList* list, const char* type) {
    if (!std::strcmp(type, "CHECK")) return list->setSelectionType(TList::SELECT_MULTIPLE);
    if (!std::strcmp(type, "RADIO")) return list->setSelectionType(TList::SELECT_SINGLE);
    int style = !std::strcmp(type, "NUMBER")      ? TList::STYLE_NUMBER
                : !std::strcmp(type, "ARROW")     ? TList::STYLE_ARROW
                : !std::strcmp(type, "THUMBNAIL") ? TList::STYLE_THUMBNAIL
                                                  : TList::STYLE_PLAIN;
    list->setItemStyle(style);
    list->setSelectionType(TList::SELECT_NONE);
}

// A new item font with one part of the current one replaced (0 face, 1 pixel size, 2 style).
JSBool setFontPart(JSContext* cx, SimpleList* list, int part, jsval* vp) {
    const char* face = nullptr;
    int size = 0, style = 0;
    // The size must be an int and the style must be a string. The face gets no type check and is
    // converted by jsui_getCString like the style. A null conversion returns JS_FALSE.
    if (part == 1 && !jsui_int_value(*vp, &size))
        return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "vp is not String", __LINE__);
    if (part == 2 && !JSVAL_IS_STRING(*vp)) return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "vp is not String", __LINE__);
    if (part != 1) {
        jsval copy = *vp;
        const char* text = jsui_getCString(cx, &copy);
        if (!text) return JS_FALSE;
        if (part == 0) face = text;
        else style = jsui_parseFontStyle(text);
    }
    TComponentUi* ui = list->getComponentUi();
    auto* current = ui ? static_cast<TFont*>(ui->getProperty(13013)) : nullptr;
    // Without a current font, the error is recorded with widget_set_error but the setter still
    // returns JS_TRUE, so the script goes on. Example: setting fontSize = 30 on a list whose font
    // has face F and style S builds TFont(F, 30, S).
    if (!current) {
        widget_set_error(JS_ERR_NOTSUPPORT, "Fail to get Font data", kListTag.module, __LINE__);
        return JS_TRUE;
    }
    TString currentFace = current->getFontName();
    TObjectRef<TFont> font(new TFont(part == 0 ? face : currentFace.c_str(),
                                     part == 1 ? size : current->getFontSizeEx(),
                                     FontStyle(part == 2 ? style : current->getFontStyle()), 0));
    if (font.isNull()) return jsui_fail(kListTag, JS_ERR_NULLPOINTER, "Fail to make new TFont", __LINE__);
    // The same new font object is stored under both ids, and layout is marked as needed so the
    // change is applied.
    jsui_setUiProperty(list, 13013, static_cast<IObject*>(font.get()));
    jsui_setUiProperty(list, 13014, static_cast<IObject*>(font.get()));
    list->setLayoutNeeded(true);
    return JS_TRUE;
}

// The steps run in this order: name is ignored; the record is required; handler ids are only
// validated; common properties go out before the component check; the tag's own properties need
// the component. A missing component makes the rest a silent JS_TRUE.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which == kName) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kListTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    auto* list = static_cast<SimpleList*>(r->obj);
    // Every id from kOnFocused on is a handler. Its value is checked by jsui_check_handler, and
    // nothing is passed to the component here.
    if (which >= kOnFocused) return jsui_check_handler(kListTag, *vp, "SimpleListbox callback should be function");
    if (which >= kX && which <= kEnable)
        return jsui_set_common(cx, kListTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
    if (!list) return JS_TRUE;
    if (which == kTraversable || which == kItemTicker) {
        bool on = false;
        if (!jsui_bool_value(*vp, &on)) return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
        if (which == kTraversable) list->setTraversable(on);
        else list->setItemTicker(on);
        return JS_TRUE;
    }
    // For the list type and the images, null is taken as "". Any other value is converted with
    // jsui_getCString, and a failed conversion returns JS_FALSE.
    if (which == kListType || (which >= kFocusedItemBgImage && which <= kFocusedNoImage)) {
        jsval copy = *vp;
        const char* text = JSVAL_IS_NULL(*vp) ? "" : jsui_getCString(cx, &copy);
        if (!text) return JS_FALSE;
        if (which == kListType) {
            setListType(list, text);
            return JS_TRUE;
        }
        if (which == kFocusedItemBgImage) {
            // The target follows the item style at the moment of assignment. A background image
            // set before listType changes to or from THUMBNAIL stays under the id that was chosen
            // then.
            int target = list->getItemStyle() == TList::STYLE_THUMBNAIL ? 13001 : 13000;
            jsui_setMarginImageUiProperty(r->context, list, target, text);
            return JS_TRUE;
        }
        // Arrow, number, check, radio and no-picture images, normal and focused.
        static const int kImageIds[] = {13009, 13010, 13002, 13003, 13007, 13008, 13005, 13006, 13011, 13012};
        // An empty string, including null, leaves the image as it was. The index follows the enum
        // order from kArrowImage: focusedCheckImage is 5, the sixth entry.
        if (*text) jsui_setImageUiProperty(r->context, list, kImageIds[which - kArrowImage], text);
        return JS_TRUE;
    }
    // which - kFont gives 0 for font, 1 for fontSize and 2 for fontStyle, which are the parts
    // setFontPart expects.
    if (which == kFont || which == kFontSize || which == kFontStyle) return setFontPart(cx, list, which - kFont, vp);
    int n = 0;
    if (which == kFocusedIndex) {
        if (!jsui_int_value(*vp, &n)) return JS_FALSE;
        // An index outside the rows is ignored without error: with three rows, 3 or -1 change
        // nothing. A non-int returns JS_FALSE without a jsui_fail record.
        if (n >= 0 && n < list->getComponentCount()) list->setFocusedIndex(n);
        return JS_TRUE;
    }
    if (which == kScrollPointY) {
        // An int is taken as is. Other numbers are cut toward zero (12.7 gives 12, -3.5 gives -3),
        // and non-numbers scroll to 0. A running flick is stopped first. The scroll bar and the
        // list then get the same y, with x fixed at 0.
        if (!jsui_int_value(*vp, &n)) n = JSVAL_IS_DOUBLE(*vp) ? int(JSVAL_TO_DOUBLE(*vp)) : 0;
        if (list->isFlicking()) list->stopScrolling();
        if (TScrollBar* bar = list->getScrollBar()) bar->setValue(n);
        list->setScrollPosition(CJepPoint(0, n));
        return JS_TRUE;
    }
    // Only the four colour properties reach this point. The value must be an int, and the cast to
    // uint32_t turns -1 into 0xFFFFFFFF before it becomes a TColor.
    if (!jsui_int_value(*vp, &n)) return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    // Maps each colour property to its skin id. Exactly one entry matches each id that reaches the
    // loop.
    static const struct {
        int property, skin;
    } kColours[] = {{kItemBgColor1, 13019}, {kItemBgColor2, 13020}, {kFontColor, 13016}, {kFocusedFontColor, 13017}};
    for (const auto& c : kColours)
        if (c.property == which) {
            TColor colour(static_cast<uint32_t>(n));
            jsui_setUiProperty(list, c.skin, &colour);
            list->setLayoutNeeded(true);
        }
    return JS_TRUE;
}

// The checks of the natives that use the list: the count, the record, the component.
SimpleList* nativeList(JSContext* cx, JSObject* obj, uintN argc, uintN expected, const char* native) {
    // A null result means jsui_native_component refused the call, and each native then returns
    // JS_FALSE.
    return static_cast<SimpleList*>(jsui_native_component(cx, obj, argc, expected, native, nullptr));
}

JSBool simpleSetFocus(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 0, "setFocus");
    if (!list) return JS_FALSE;
    // An empty list takes focus itself; otherwise the first row's component asks for it.
    if (list->getComponentCount() == 0)
        list->requestFocus(0);
    else
        list->getComponent(0)->requestFocus(0);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// The item argument of add, insert, getItemIndex and removeItem.
SimpleListItem* itemArgument(JSContext* cx, jsval v, const char* notObject) {
    if (!JSVAL_IS_OBJECT(v)) {
        jsui_fail(kListTag, JS_ERR_INVALIDPARAM, notObject, __LINE__);
        return nullptr;
    }
    // JSVAL_IS_OBJECT is true for JSVAL_NULL in SpiderMonkey. A null argument therefore passes the
    // first test and is reported here as a null pointer.
    if (JSVAL_IS_NULL(v)) {
        jsui_fail(kListTag, JS_ERR_NULLPOINTER, "js_object is null", __LINE__);
        return nullptr;
    }
    SimpleListItem* item = jsui_simple_item_of(cx, v);
    // An object of any other tag also ends here, as "item is null".
    if (!item) jsui_fail(kListTag, JS_ERR_NULLPOINTER, "item is null", __LINE__);
    return item;
}

// Puts a row for the item at the index (appended for -1); the index used, or -1 when the list refused it.
int placeRow(SimpleList* list, SimpleListItem* item, int index, bool enabled) {
    JsuiRecord* r = list->record();
    // The picture is loaded before the row exists. An empty image path gives no picture.
    TObjectRef<TImage> picture(item->image.empty() ? nullptr : jsui_loadImage(r->context, item->image.c_str()));
    int n = list->getComponentCount();
    // An index outside 0..n means append. With 3 rows, index 7 becomes 3 and goes through addItem,
    // while index 1 goes through insertItem at 1. The item's tag is passed in both id positions.
    if (index < 0 || index > n) index = n;
    TString text(item->text.c_str());
    bool taken = index == n ? list->addItem(text, item->getTag(), item->getTag(), enabled)
                            : list->insertItem(index, text, item->getTag(), item->getTag(), enabled);
    if (!taken) return -1;
    if (!picture.isNull()) list->setItemImage(index, picture.get());
    // The item is linked only after the list accepted the row. row(), getItemIndex and removeItem
    // depend on this link.
    item->list = list;
    return index;
}

JSBool simpleAdd(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 1, "add");
    if (!list) return JS_FALSE;
    SimpleListItem* item = itemArgument(cx, argv[0], "Invalid Argument");
    if (!item) return JS_FALSE;
    int at = placeRow(list, item, -1, true);
    if (at < 0) return jsui_fail(kListTag, JS_ERR_NOTSUPPORT, "the list refused the item", __LINE__);
    // The item's checked flag becomes the row's selection only in check or radio lists. In other
    // lists it stays on the item alone.
    if (jsui_simple_list_marks(list)) list->setItemSelected(at, item->checked);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool simpleInsert(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 2, "insert");
    if (!list) return JS_FALSE;
    int index = 0;
    if (!jsui_int_value(argv[0], &index)) return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    SimpleListItem* item = itemArgument(cx, argv[1], "invalid argument");
    if (!item) return JS_FALSE;
    // A negative index becomes 0, so insert(-5, item) puts the item first; an index past the end
    // appends. A refused row gives -1 with no error, unlike add.
    if (index < 0) index = 0;
    int at = placeRow(list, item, index, true);
    if (at >= 0 && jsui_simple_list_marks(list)) list->setItemSelected(at, item->checked);
    *rval = INT_TO_JSVAL(at);
    return JS_TRUE;
}

JSBool simpleGetItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 1, "getItemAt");
    if (!list) return JS_FALSE;
    int index = 0;
    *rval = JSVAL_NULL;
    // *rval is already null, so every failure leaves null as the result.
    if (!jsui_int_value(argv[0], &index) || index < 0)
        return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    SimpleListItem* item = list->itemAt(index);
    // An index past the last row fails here as a null pointer, not as an invalid argument.
    if (!item) return jsui_fail(kListTag, JS_ERR_NULLPOINTER, "item is null", __LINE__);
    *rval = OBJECT_TO_JSVAL(item->record()->jsObject);
    return JS_TRUE;
}

JSBool simpleGetItemIndex(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 1, "getItemIndex");
    if (!list) return JS_FALSE;
    SimpleListItem* item = itemArgument(cx, argv[0], "invalid argument");
    if (!item) return JS_FALSE;
    *rval = INT_TO_JSVAL(item->list.get() == list ? item->row() : -1);
    return JS_TRUE;
}

void removeRow(SimpleList* list, int index) {
    // The item is unlinked before removeAt, because itemAt can only find the item while its row
    // still exists.
    if (SimpleListItem* item = list->itemAt(index)) item->list = nullptr;
    list->removeAt(index);
}

JSBool simpleRemoveItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 1, "removeItemAt");
    if (!list) return JS_FALSE;
    int index = 0;
    // Past the last row is an invalid argument, as getItemAt says for the same index.
    if (!jsui_int_value(argv[0], &index) || index < 0 || index >= list->getComponentCount())
        return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    removeRow(list, index);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool simpleRemoveItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 1, "removeItem");
    if (!list) return JS_FALSE;
    SimpleListItem* item = itemArgument(cx, argv[0], "invalid argument");
    if (!item) return JS_FALSE;
    // An item that is not in this list is ignored without error.
    int row = item->list.get() == list ? item->row() : -1;
    if (row >= 0) removeRow(list, row);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool simpleRemoveAll(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 0, "removeAll");
    if (!list) return JS_FALSE;
    // Every item is unlinked while the rows still exist, then all rows are removed in one call.
    for (int i = 0, n = list->getComponentCount(); i < n; i++)
        if (SimpleListItem* item = list->itemAt(i)) item->list = nullptr;
    list->removeAll();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool simpleGetItemCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    SimpleList* list = nativeList(cx, obj, argc, 0, "getItemCount");
    if (!list) return JS_FALSE;
    *rval = INT_TO_JSVAL(list->getComponentCount());
    return JS_TRUE;
}

JSBool simpleSetFocusIndex(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    int index = 0;
    // argc is checked here before argv[0] is read, so a call without arguments fails with "Not
    // Exist Argument". The index then goes to setFocusedIndex without the range check that the
    // focusedIndex property applies.
    if (argc != 1 || !jsui_int_value(argv[0], &index))
        return jsui_fail(kListTag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
    SimpleList* list = nativeList(cx, obj, argc, 1, "setFocusIndex");
    if (!list) return JS_FALSE;
    list->setFocusedIndex(index);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// getProperty and setProperty are the class-wide getter and setter, so every tinyid property of a
// simplelistbox object passes through them. Finalization goes to jsui_finalize.
JSClass g_listClass = {"simplelistbox",   JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                       js_property_stub,  js_property_stub,
                       getProperty,       setProperty,
                       js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   jsui_finalize,
                       JSCLASS_NO_OPTIONAL_MEMBERS};

// Enumerable and permanent, so scripts can list these properties but cannot delete them.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
#define SIMPLE_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
// The tinyid of each entry is the SimpleProperty value the hooks test. The table ends with a
// null-named entry.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES, SIMPLE_PROPERTY("listType", kListType), SIMPLE_PROPERTY("traversable", kTraversable),
    SIMPLE_PROPERTY("itemTicker", kItemTicker), SIMPLE_PROPERTY("itemBgColor1", kItemBgColor1),
    SIMPLE_PROPERTY("itemBgColor2", kItemBgColor2), SIMPLE_PROPERTY("focusedItemBgImage", kFocusedItemBgImage),
    SIMPLE_PROPERTY("arrowImage", kArrowImage), SIMPLE_PROPERTY("focusedArrowImage", kFocusedArrowImage),
    SIMPLE_PROPERTY("numberImage", kNumberImage), SIMPLE_PROPERTY("focusedNumberImage", kFocusedNumberImage),
    SIMPLE_PROPERTY("checkImage", kCheckImage), SIMPLE_PROPERTY("focusedCheckImage", kFocusedCheckImage),
    SIMPLE_PROPERTY("radioImage", kRadioImage), SIMPLE_PROPERTY("focusedRadioImage", kFocusedRadioImage),
    SIMPLE_PROPERTY("noImage", kNoImage), SIMPLE_PROPERTY("focusedNoImage", kFocusedNoImage),
    SIMPLE_PROPERTY("font", kFont), SIMPLE_PROPERTY("fontSize", kFontSize), SIMPLE_PROPERTY("fontStyle", kFontStyle),
    SIMPLE_PROPERTY("fontColor", kFontColor), SIMPLE_PROPERTY("focusedFontColor", kFocusedFontColor),
    SIMPLE_PROPERTY("scrollPointY", kScrollPointY), SIMPLE_PROPERTY("focusedIndex", kFocusedIndex),
    SIMPLE_PROPERTY("onFocused", kOnFocused), SIMPLE_PROPERTY("onKeyEvent", kOnKeyEvent),
    SIMPLE_PROPERTY("onTouchEvent", kOnTouchEvent), SIMPLE_PROPERTY("onItemSelected", kOnItemSelected),
    SIMPLE_PROPERTY("onItemFocused", kOnItemFocused), {nullptr, 0, 0, nullptr, nullptr},
};
#undef SIMPLE_PROPERTY

// Every native declares 0 arguments and checks its own count through nativeList. The table ends
// with a null-named entry.
JSFunctionSpec g_functions[] = {
    {"setFocus", simpleSetFocus, 0, 0, 0},
    {"refresh", jsui_native_refresh, 0, 0, 0},
    {"getParent", jsui_native_getParent, 0, 0, 0},
    {"setBounds", jsui_native_setBounds, 0, 0, 0},
    {"add", simpleAdd, 0, 0, 0},
    {"insert", simpleInsert, 0, 0, 0},
    {"getItemAt", simpleGetItemAt, 0, 0, 0},
    {"getItemIndex", simpleGetItemIndex, 0, 0, 0},
    {"removeItemAt", simpleRemoveItemAt, 0, 0, 0},
    {"removeItem", simpleRemoveItem, 0, 0, 0},
    {"removeAll", simpleRemoveAll, 0, 0, 0},
    {"getItemCount", simpleGetItemCount, 0, 0, 0},
    {"setFocusIndex", simpleSetFocusIndex, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// The attributes read from markup and their defaults: ARROW list type, DEFAULT font, size 24,
// NORMAL style. The count is taken with sizeof, so adding an entry needs no other change here.
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"listType", kJsuiString, kJsuiDefaultString, 0, "ARROW"},
    {"traversable", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"itemTicker", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"itemBgColor1", kJsuiColor, kJsuiDefaultInt, 0xE7E7EB, nullptr},
    {"itemBgColor2", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"focusedItemBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"arrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"numberImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedNumberImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"checkImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedCheckImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"radioImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedRadioImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"noImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedNoImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"font", kJsuiString, kJsuiDefaultString, 0, "DEFAULT"},
    {"fontSize", kJsuiInt, kJsuiDefaultInt, 24, nullptr},
    {"fontStyle", kJsuiString, kJsuiDefaultString, 0, "NORMAL"},
    {"fontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    {"focusedFontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onItemSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onItemFocused", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// The list's two extra handler names take ids 9 and 10 after JSUI_HANDLERS. The {0, nullptr} entry
// ends the table.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {9, "onItemSelected"}, {10, "onItemFocused"}, {0, nullptr}};

// Ties the class, the property and function tables, the attributes, the makeList factory and
// jsui_dispatch to the tag name. Instance names follow the "simplelistbox_%d" pattern.
const JsuiTag kListTag = {"simplelistbox",  "..\\..\\src\\extend\\common\\JsUiSimpleListbox",
                          "SimpleListbox",  &g_listClass,
                          g_properties,     g_functions,
                          kAttributes,      int(sizeof kAttributes / sizeof kAttributes[0]),
                          "simplelistbox_%d", sizeof(JsuiRecord),
                          makeList,         jsui_dispatch,
                          kHandlers,        false,
                          "xlwc_simplelistbox->obj is null"};

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kListTag, context, element);
    if (!r) return nullptr;
    auto* list = static_cast<SimpleList*>(r->obj);
    // Only simplelistitem children become rows, in document order. Children without a name are
    // skipped.
    for (OrbxmlNode* child = orbxml_get_next_child(element, nullptr); child;
         child = orbxml_get_next_child(element, child)) {
        const char* tag = orbxml_get_name(child);
        if (!tag) continue;
        if (std::strcmp(tag, "simplelistitem") != 0) {
            // Any other child tag is recorded as an error and skipped; the remaining children are
            // still read.
            widget_set_error(JS_ERR_NOTSUPPORT, "Not allowed tag has found!", kListTag.module, __LINE__);
            continue;
        }
        TComponent* made = widget_create_from_element(context, child);
        // A child that fails to build ends the loop. Rows added so far stay, and the list is still
        // returned.
        if (!made) break;
        auto* item = static_cast<SimpleListItem*>(made);
        // The row takes its enabled state from the item's enable attribute, while add and insert
        // always enable the row.
        int at = placeRow(list, item, -1, item->enable);
        if (at >= 0 && jsui_simple_list_marks(list)) list->setItemSelected(at, item->checked);
    }
    return r->obj;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    // Script construction goes entirely through jsui_script_construct with this tag.
    return jsui_script_construct(kListTag, cx, argc, argv);
}

}  // namespace

// Registers the tag with both constructors and returns jsui_register_tag's result.
int JsUiSimpleListbox_register(void) { return jsui_register_tag(&kListTag, fromScript, fromElement); }
