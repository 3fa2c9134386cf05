// The "listbox" tag.
#include "js_ui_listbox.h"

#include <cstring>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_application.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Tiny ids of the tag's properties, and their order is relied on. kX through kEnable map onto the
// common properties as which - kX, and setProperty treats every id from kOnFocused upwards as an
// event handler, so a new value property must go before kOnFocused.
enum ListboxProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kBgImage, kBgColor, kBgAlpha, kItemHeight,
    kSeparatorColor, kSeparatorThickness, kSelectedIndex, kAutoScroll, kTraversable, kScrollbarBgImage,
    kScrollbarFgImage, kScrollPointY, kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnItemSelected, kOnItemFocused
};

// The list skin's values the tag sets: text gap, item height, striped rows, separator colour and thickness.
enum { kSkinTextGap = 13024, kSkinItemHeight = 13025, kSkinStriped = 13032, kSkinSeparatorColour = 13021,
       kSkinSeparatorThickness = 13036 };

// Declared here because the getters, setters and natives below name the tag before its table is
// defined near the end of the file.
extern const JsuiTag kListboxTag;

// The TList the tag builds. It adds the row height that rows are sized to, and routes events
// through the focused row first.
class ListboxComponent : public JsuiComponent<TList> {
public:
    // The record may be null: setBackground builds a throwaway instance with no record only to
    // read the default background.
    explicit ListboxComponent(JsuiRecord* record) : JsuiComponent<TList>(record) {
        // Plain rows that draw no marker, no focus bar and no stripes: the rows draw themselves.
        setItemStyle(STYLE_PLAIN);
        setPageMode(false);
        setItemTicker(false);
        int zero = 0;
        bool off = false;
        jsui_setUiProperty(this, kSkinTextGap, &zero);
        jsui_setUiProperty(this, kSkinStriped, &off);
    }
    // Row height in pixels, read by fitItems and appendItem. It stays 0 until the itemHeight
    // property is set, so rows added before then get zero height.
    int itemHeight = 0;

    // Sizes the item of one row (or of every row for an index out of range) to the list's width and item height.
    void fitItems(int index) {
        // Example: with 5 rows, index 2 sizes only row 2, while index -1 or 5 is out of range and
        // sizes all five rows.
        int n = getComponentCount(), w = getBounds().getWidth();
        for (int i = 0; i < n; i++) {
            if (index >= 0 && index < n && i != index) continue;
            // Rows without content are skipped. Every sized item gets the list's current width, so
            // width and itemHeight changes call this again.
            if (TComponent* item = getItemContent(i)) item->setBounds(0, 0, w, itemHeight);
        }
    }

    // The event goes first to the focused row; a nonzero answer means it was consumed and the
    // list's own handling is skipped.
    bool fireComponentEvent(TEvent* event) override {
        if (raiseRowEvent(event, getFocusedIndex()) != 0) return true;
        return JsuiComponent<TList>::fireComponentEvent(event);
    }
};

// The factory the tag table holds for building the native component of a new record.
TComponent* makeListbox(JsuiRecord* record) { return new ListboxComponent(record); }

// Looks up the record behind the script object, matched against this tag.
JsuiRecord* recordOf(JSContext* cx, JSObject* obj) { return jsui_record_of(cx, obj, kListboxTag); }
// A null record gives a null list; the record's component may itself be null, and callers test for
// that.
ListboxComponent* listOf(JsuiRecord* r) { return r ? static_cast<ListboxComponent*>(r->obj) : nullptr; }

// Only bounds, flags, selectedIndex and scrollPointY are read from the component. For every other
// id the getter returns without touching *vp, so the script reads back the last value the engine
// stored.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    bool live = (which >= kX && which <= kEnable) || which == kSelectedIndex || which == kScrollPointY;
    if (!live) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kListboxTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    ListboxComponent* list = listOf(r);
    // Without a component the stored value stays in *vp.
    if (which == kSelectedIndex && list) *vp = INT_TO_JSVAL(list->getFocusedIndex());
    if (which == kScrollPointY && list) *vp = INT_TO_JSVAL(list->getScrollPosition().y);
    // kSelectedIndex and kScrollPointY lie above kEnable, so they skip this and end at the return
    // below.
    if (which <= kEnable) return jsui_get_common(cx, kListboxTag, r, JsuiCommonProperty(which - kX), vp);
    return JS_TRUE;
}

// bgImage: null keeps the background, the empty text restores the tag's own default.
JSBool setBackground(JSContext* cx, JsuiRecord* r, jsval* vp) {
    if (JSVAL_IS_NULL(*vp)) return JS_TRUE;
    if (!JSVAL_IS_STRING(*vp)) return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    jsval copy = *vp;
    const char* name = jsui_getCString(cx, &copy);
    // A string that cannot be read, or a record without a component, is accepted without effect.
    if (!name || !r->obj) return JS_TRUE;
    if (*name) {
        jsui_setBackgroundImage(r->context, r->obj, name, false);
        return JS_TRUE;
    }
    // A record-less list is built only so its chosen background can be copied in as this list's
    // normal background.
    TObjectRef<TComponent> plain(new ListboxComponent(nullptr));
    if (!plain.isNull()) r->obj->setBackground(plain->getBackground(TComponent::BG_CHOOSE), TComponent::BG_NORMAL);
    return JS_TRUE;
}

// keyId is the key-mode skin id. Example: 11000 also sets 11005, and 11002 also sets 11007.
JSBool setScrollbarImage(JSContext* cx, JsuiRecord* r, int keyId, jsval* vp) {
    if (JSVAL_IS_NULL(*vp)) return JS_TRUE;
    if (!JSVAL_IS_STRING(*vp)) return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    jsval copy = *vp;
    const char* name = jsui_getCString(cx, &copy);
    if (!name || !r->obj) return JS_TRUE;
    // The key-mode look and then the touch-mode one (five properties further on).
    jsui_setScrollbarImage(r->context, r->obj, keyId, name);
    jsui_setScrollbarImage(r->context, r->obj, keyId + 5, name);
    return JS_TRUE;
}

// Checks run in a fixed order: name is ignored, the record must exist, handlers are checked, then
// common properties, then boolean and image properties, then integers. A missing component only
// stops the integer cases.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which == kName) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kListboxTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    ListboxComponent* list = listOf(r);
    // Handler properties are only checked to be functions; the engine keeps the value itself.
    if (which >= kOnFocused) return jsui_check_handler(kListboxTag, *vp, "listbox callback should be function");
    if (which >= kX && which <= kEnable) {
        if (!jsui_set_common(cx, kListboxTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter"))
            return JS_FALSE;
        // A new width must reach every row, because rows are sized to the list's width.
        if (which == kWidth && list) list->fitItems(-1);
        return JS_TRUE;
    }
    switch (which) {
        // The image setters ignore null, and the empty text has its own meaning in each, so they
        // take the raw value.
        case kBgImage: return setBackground(cx, r, vp);
        case kScrollbarBgImage: return setScrollbarImage(cx, r, 11000, vp);
        case kScrollbarFgImage: return setScrollbarImage(cx, r, 11002, vp);
        case kAutoScroll: case kTraversable: {
            bool on = false;
            if (!jsui_bool_value(*vp, &on))
                return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
            if (list && which == kAutoScroll) list->setAutoScroll(on);
            if (list && which == kTraversable) list->setTraversable(on);
            return JS_TRUE;
        }
        default: break;
    }
    // Every remaining property takes an integer; a non-integer fails, except for scrollPointY.
    int n = 0;
    if (!jsui_int_value(*vp, &n)) {
        if (which != kScrollPointY)
            return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
        // scrollPointY also takes a double, cut toward zero (12.7 gives 12). Any other value
        // scrolls to 0.
        double d = 0;
        if (JSVAL_IS_DOUBLE(*vp)) d = JSVAL_TO_DOUBLE(*vp);
        n = int(d);
    }
    // With no component the value is still accepted and left stored by the engine.
    if (!list) return JS_TRUE;
    switch (which) {
        case kBgColor: jsui_setBackgroundColor(r->context, list, n, false); break;
        case kBgAlpha: jsui_setBackgroundAlpha(r->context, list, n, false); break;
        // The skin height, the field and the row bounds are set together so that drawing and the
        // item sizes agree. fitItems must run after the field changes.
        case kItemHeight:
            jsui_setUiProperty(list, kSkinItemHeight, &n);
            list->itemHeight = n;
            list->fitItems(-1);
            break;
        case kSeparatorColor: {
            // The integer's bits become the colour: -1 gives 0xFFFFFFFF.
            TColor colour(static_cast<uint32_t>(n));
            jsui_setUiProperty(list, kSkinSeparatorColour, &colour);
            // Separators change how rows are laid out, so a fresh layout is requested.
            list->setLayoutNeeded(true);
            break;
        }
        case kSeparatorThickness:
            jsui_setUiProperty(list, kSkinSeparatorThickness, &n);
            list->setLayoutNeeded(true);
            break;
        case kSelectedIndex: list->setFocusedIndex(n); break;
        // An ongoing flick is stopped first. The scroll bar and the scroll position are both set,
        // so the bar matches the new offset.
        case kScrollPointY:
            if (list->isFlicking()) list->stopScrolling();
            if (TScrollBar* bar = list->getScrollBar()) bar->setValue(n);
            list->setScrollPosition(CJepPoint(0, n));
            break;
        default: break;
    }
    return JS_TRUE;
}

// Casts the component found for the script object. A null message lets jsui_native_component use
// its own report.
ListboxComponent* nativeList(JSContext* cx, JSObject* obj, uintN argc, uintN expected, const char* native) {
    return static_cast<ListboxComponent*>(jsui_native_component(cx, obj, argc, expected, native, nullptr));
}

// The base setBounds runs first; rows are then refitted to the new width.
JSBool listSetBounds(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    if (!jsui_native_setBounds(cx, obj, argc, argv, rval)) return JS_FALSE;
    if (ListboxComponent* list = listOf(recordOf(cx, obj))) list->fitItems(-1);
    return JS_TRUE;
}

// Appends a row for the item: placed below the rows there are, enabled and focusable as the item is.
bool appendItem(ListboxComponent* list, TComponent* item) {
    int n = list->getComponentCount();
    // Example: with 3 rows and itemHeight 86, the new item is placed at y 258, width of the list,
    // height 86.
    item->setBounds(0, n * list->itemHeight, list->getBounds().getWidth(), list->itemHeight);
    // An item that is disabled or not focusable gets a row that is not marked usable.
    bool usable = item->isEnabled() && item->isFocusable();
    return list->addItem(item, -1, -1, usable);
}

JSBool listAdd(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ListboxComponent* list = nativeList(cx, obj, argc, 1, "add");
    if (!list) return JS_FALSE;
    TComponent* item = jsui_argument_component(cx, kListboxTag, argv[0], "Invalid Argument", "addComp is null");
    if (!item) return JS_FALSE;
    // A row the list refuses would leave the item without a row: reported.
    if (!appendItem(list, item)) return jsui_fail(kListboxTag, JS_ERR_NOTSUPPORT, "the list refused the item", __LINE__);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// Takes an index and an item and returns the index actually used.
JSBool listInsert(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ListboxComponent* list = nativeList(cx, obj, argc, 2, "insert");
    if (!list) return JS_FALSE;
    int index = 0;
    if (!jsui_int_value(argv[0], &index))
        return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    // A negative index fails, while one past the end is clamped: 10 with 4 rows inserts at 4 and
    // returns 4.
    if (index < 0) return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "index is negative", __LINE__);
    TComponent* item = jsui_argument_component(cx, kListboxTag, argv[1], "invalid argument", "addComp is null");
    if (!item) return JS_FALSE;
    int n = list->getComponentCount();
    if (index > n) index = n;
    // The row is always marked usable here, whatever the item's own flags.
    bool taken = list->insertItem(index, item, -1, -1, true);
    // Only the new row is sized, and it is sized even when the list did not take the item.
    list->fitItems(index);
    if (!taken) return jsui_fail(kListboxTag, JS_ERR_NOTSUPPORT, "the list refused the item", __LINE__);
    *rval = INT_TO_JSVAL(index);
    return JS_TRUE;
}

// The index argument of getItemAt and removeItemAt: one integer, not negative.
bool indexArgument(uintN argc, jsval* argv, int* index) {
    // Exactly one argument, an integer, at least 0; the upper bound is left to each caller.
    return argc == 1 && jsui_int_value(argv[0], index) && *index >= 0;
}

JSBool listGetItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // The expected count is 1 only when argc is 1; any other argc is checked against 99, so a
    // wrong count is reported by jsui_native_component.
    ListboxComponent* list = nativeList(cx, obj, argc, argc == 1 ? 1 : 99, "getItemAt");
    if (!list) return JS_FALSE;
    int index = 0;
    if (!indexArgument(argc, argv, &index))
        return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    *rval = JSVAL_NULL;
    // A row without content, or one that does not exist, answers null rather than failing.
    TComponent* item = list->getItemContent(index);
    if (!item) return JS_TRUE;
    JSObject* o = jsui_getJsObject(recordOf(cx, obj)->context, item);
    if (!o) return jsui_fail(kListboxTag, JS_ERR_NULLPOINTER, "js_object is null", __LINE__);
    *rval = OBJECT_TO_JSVAL(o);
    return JS_TRUE;
}

// Linear search by identity that returns the first matching row, or -1 when the item is in no row.
int rowOf(ListboxComponent* list, TComponent* item) {
    for (int i = 0, n = list->getComponentCount(); i < n; i++)
        if (list->getItemContent(i) == item) return i;
    return -1;
}

JSBool listGetItemIndex(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ListboxComponent* list = nativeList(cx, obj, argc, 1, "getItemIndex");
    if (!list) return JS_FALSE;
    TComponent* item = jsui_argument_component(cx, kListboxTag, argv[0], "invalid argument", "comp is null");
    if (!item) return JS_FALSE;
    *rval = INT_TO_JSVAL(rowOf(list, item));
    return JS_TRUE;
}

JSBool listRemoveItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ListboxComponent* list = nativeList(cx, obj, argc, argc == 1 ? 1 : 99, "removeItemAt");
    if (!list) return JS_FALSE;
    int index = 0;
    // Unlike getItemAt, an index past the last row is an error here.
    if (!indexArgument(argc, argv, &index) || index >= list->getComponentCount())
        return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    list->removeAt(index);
    // Rows from the removed index move up and are refitted from there. Example: removing row 4 of
    // 5 leaves index 4 out of range, so all rows are refitted.
    list->fitItems(index);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool listRemoveItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ListboxComponent* list = nativeList(cx, obj, argc, 1, "removeItem");
    if (!list) return JS_FALSE;
    TComponent* item = jsui_argument_component(cx, kListboxTag, argv[0], "invalid argument", "comp is null");
    if (!item) return JS_FALSE;
    // Removing an item that is not in the list does nothing and reports no error.
    int index = rowOf(list, item);
    if (index >= 0) {
        list->removeAt(index);
        list->fitItems(index);
    }
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool listRemoveAll(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // The argument count is checked before the component lookup, so a wrong count gets this tag's
    // own message.
    if (argc != 0) return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "No argument needs", __LINE__);
    ListboxComponent* list = nativeList(cx, obj, argc, 0, "removeAll");
    if (!list) return JS_FALSE;
    list->removeAll();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool listGetItemCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "Invalid argument", __LINE__);
    ListboxComponent* list = nativeList(cx, obj, argc, 0, "getItemCount");
    if (!list) return JS_FALSE;
    *rval = INT_TO_JSVAL(list->getComponentCount());
    return JS_TRUE;
}

JSBool listLayoutChanged(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) return jsui_fail(kListboxTag, JS_ERR_INVALIDPARAM, "Invalid argument", __LINE__);
    ListboxComponent* list = nativeList(cx, obj, argc, 0, "layoutChanged");
    if (!list) return JS_FALSE;
    // Only flags the list for a new layout; rows are not refitted here.
    list->setLayoutNeeded(true);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// Script class whose getter and setter hooks are the switches above, with the shared finalizer.
JSClass g_listboxClass = {"listbox",         JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                          js_property_stub,  js_property_stub,
                          getProperty,       setProperty,
                          js_enumerate_stub, js_resolve_stub,
                          js_convert_stub,   jsui_finalize,
                          JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// Each id here must match the enum, because getProperty and setProperty switch on these tiny ids.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"bgColor", kBgColor, kPlain, nullptr, nullptr},
    {"bgAlpha", kBgAlpha, kPlain, nullptr, nullptr},
    {"itemHeight", kItemHeight, kPlain, nullptr, nullptr},
    {"separatorColor", kSeparatorColor, kPlain, nullptr, nullptr},
    {"separatorThickness", kSeparatorThickness, kPlain, nullptr, nullptr},
    {"selectedIndex", kSelectedIndex, kPlain, nullptr, nullptr},
    {"autoScroll", kAutoScroll, kPlain, nullptr, nullptr},
    {"traversable", kTraversable, kPlain, nullptr, nullptr},
    {"scrollbarBgImage", kScrollbarBgImage, kPlain, nullptr, nullptr},
    {"scrollbarFgImage", kScrollbarFgImage, kPlain, nullptr, nullptr},
    {"scrollPointY", kScrollPointY, kPlain, nullptr, nullptr},
    {"onFocused", kOnFocused, kPlain, nullptr, nullptr},
    {"onKeyEvent", kOnKeyEvent, kPlain, nullptr, nullptr},
    {"onTouchEvent", kOnTouchEvent, kPlain, nullptr, nullptr},
    {"onItemSelected", kOnItemSelected, kPlain, nullptr, nullptr},
    {"onItemFocused", kOnItemFocused, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

JSFunctionSpec g_functions[] = {
    {"setFocus", jsui_native_setFocus, 0, 0, 0},
    {"refresh", jsui_native_refresh, 0, 0, 0},
    {"getParent", jsui_native_getParent, 0, 0, 0},
    {"setBounds", listSetBounds, 0, 0, 0},
    {"add", listAdd, 0, 0, 0},
    {"insert", listInsert, 0, 0, 0},
    {"getItemAt", listGetItemAt, 0, 0, 0},
    {"getItemIndex", listGetItemIndex, 0, 0, 0},
    {"removeItemAt", listRemoveItemAt, 0, 0, 0},
    {"removeItem", listRemoveItem, 0, 0, 0},
    {"removeAll", listRemoveAll, 0, 0, 0},
    {"getItemCount", listGetItemCount, 0, 0, 0},
    {"layoutChanged", listLayoutChanged, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Defaults for element attributes: white opaque background, rows 86 high, no row selected,
// auto-scroll on.
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"bgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"bgAlpha", kJsuiInt, kJsuiDefaultInt, 255, nullptr},
    {"itemHeight", kJsuiInt, kJsuiDefaultInt, 86, nullptr},
    {"separatorColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    {"separatorThickness", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"selectedIndex", kJsuiInt, kJsuiDefaultInt, -1, nullptr},
    {"autoScroll", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"scrollPointY", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"traversable", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"scrollbarBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"scrollbarFgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onItemSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onItemFocused", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// The shared handlers plus the two row handlers, ended by the null entry.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {9, "onItemSelected"}, {10, "onItemFocused"}, {0, nullptr}};

const JsuiTag kListboxTag = {"listbox",      "..\\..\\src\\basic\\JsUiListbox",
                             "Listbox",      &g_listboxClass,
                             g_properties,   g_functions,
                             kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                             "listbox_%d",   sizeof(JsuiRecord),
                             makeListbox,    jsui_dispatch,
                             kHandlers,      false,
                             "xlwc_listbox->obj is null"};

// Builds the list, then turns each "listitem" child into a row in document order.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kListboxTag, context, element);
    if (!r) return nullptr;
    ListboxComponent* list = listOf(r);
    for (OrbxmlNode* child = orbxml_get_next_child(element, nullptr); child;
         child = orbxml_get_next_child(element, child)) {
        const char* tag = orbxml_get_name(child);
        if (!tag) continue;
        // Other child tags are reported and skipped, and the remaining children are still read.
        if (std::strcmp(tag, "listitem") != 0) {
            widget_set_error(JS_ERR_NOTSUPPORT, "Not allowed tag has found!", kListboxTag.module, __LINE__);
            continue;
        }
        TComponent* item = widget_create_from_element(context, child);
        // A child that cannot be built stops the loop, so any later rows are dropped.
        if (!item) break;
        // The list's answer is not checked here, unlike in add.
        appendItem(list, item);
    }
    return r->obj;
}

// Builds the listbox from the script's arguments through the shared construction path.
JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kListboxTag, cx, argc, argv);
}

}  // namespace

// Registers the tag with its script and element constructors; the tag registry's answer is
// returned.
int JsUiListbox_register(void) { return jsui_register_tag(&kListboxTag, fromScript, fromElement); }
