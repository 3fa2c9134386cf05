// The "simplelistitem" tag.
#include "js_ui_simple_listitem.h"

#include "js_ui_util.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// These values are the tinyids in g_properties. setProperty ignores name and every id above
// kEnable.
enum ItemProperty { kName, kText, kImage, kChecked, kEnable };

extern const JsuiTag kItemTag;

TComponent* makeItem(JsuiRecord* record) { return new SimpleListItem(record); }

// *ok is JS_FALSE exactly when null is returned. The hooks pass it straight back to the engine
// after jsui_fail has recorded the cause.
SimpleListItem* itemOf(JSContext* cx, JSObject* obj, JSBool* ok) {
    JsuiRecord* r = jsui_record_of(cx, obj, kItemTag);
    *ok = JS_FALSE;
    if (!r) {
        jsui_fail(kItemTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(kItemTag, JS_ERR_NOTEXIST, "xlwc_simplelistitem not eixst", __LINE__);
        return nullptr;
    }
    *ok = JS_TRUE;
    return static_cast<SimpleListItem*>(r->obj);
}

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Only checked is live. Other reads keep the value the engine passed in.
    if (!JSVAL_IS_INT(id) || JSVAL_TO_INT(id) != kChecked) return JS_TRUE;
    JSBool ok = JS_TRUE;
    SimpleListItem* item = itemOf(cx, obj, &ok);
    if (!item) return ok;
    // In a check or radio list that holds the item, the list's selection is read. In any other
    // case, such as a plain list or a removed item, the stored flag is read.
    int row = jsui_simple_list_marks(item->list.get()) ? item->row() : -1;
    *vp = BOOLEAN_TO_JSVAL(row >= 0 ? item->list->isItemSelected(row) : item->checked);
    return JS_TRUE;
}

// text and image: null or "" empties the stored text and leaves the row as it is.
JSBool setText(JSContext* cx, SimpleListItem* item, bool image, jsval* vp) {
    // text and image share this path; field is whichever string the flag selects.
    std::string& field = image ? item->image : item->text;
    if (JSVAL_IS_NULL(*vp)) {
        field.clear();
        return JS_TRUE;
    }
    JSString* s = js_value_to_string(cx, *vp);
    if (!s) return jsui_fail(kItemTag, JS_ERR_JSAPIFAIL, "js_value_to_string fails", __LINE__);
    const char* bytes = js_get_string_bytes(s);
    if (!bytes) return jsui_fail(kItemTag, JS_ERR_JSAPIFAIL, "js get bytes fail..", __LINE__);
    std::string value(bytes, js_get_string_length(s));
    if (value.empty()) {
        field.clear();
        return JS_TRUE;
    }
    // An unchanged value returns early, so there is no reload and no repaint.
    if (value == field) return JS_TRUE;
    field = value;
    int row = item->row();
    // An item that is not in a list only stores the value. Example: setting text to "Bye" on the
    // item at row 2 calls setItemText(2, "Bye") and then repaints.
    if (row < 0) return JS_TRUE;
    if (image) {
        JsuiRecord* r = item->record();
        TObjectRef<TImage> picture(jsui_loadImage(r->context, field.c_str()));
        item->list->setItemImage(row, picture.get());
    } else {
        item->list->setItemText(row, TString(field.c_str()));
    }
    item->list->repaint();
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which == kName || which > kEnable) return JS_TRUE;
    JSBool ok = JS_TRUE;
    SimpleListItem* item = itemOf(cx, obj, &ok);
    if (!item) return ok;
    if (which == kText || which == kImage) return setText(cx, item, which == kImage, vp);
    bool on = false;
    // checked and enable are both read as bool into on, which starts as false.
    jsui_bool_value(*vp, &on);
    int row = item->row();
    if (which == kChecked) {
        // The flag is always stored, so a later add or insert into a check or radio list applies
        // it. The list is updated now only when the item is already in such a list.
        item->checked = on;
        if (row >= 0 && jsui_simple_list_marks(item->list.get())) {
            item->list->setItemSelected(row, on);
            item->list->repaint();
        }
        return JS_TRUE;
    }
    item->enable = on;
    if (row >= 0) {
        // The row is rebuilt with the same text; its picture stays in its marker.
        TString text = item->list->getItemText(row);
        // If the row has no text, the item's stored text is used; the row id stays the same.
        if (text.length() == 0) text = TString(item->text.c_str());
        item->list->setItem(row, text, item->list->getItemId(row), on);
        // After setItem, the row's content gets the item's tag set again.
        if (TComponent* content = item->list->getItemContent(row)) content->setTag(item->getTag());
    }
    return JS_TRUE;
}

JSClass g_itemClass = {"simplelistitem",  JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                       js_property_stub,  js_property_stub,
                       getProperty,       setProperty,
                       js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   jsui_finalize,
                       JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    {"name", kName, kPlain, nullptr, nullptr},
    {"text", kText, kPlain, nullptr, nullptr},
    {"image", kImage, kPlain, nullptr, nullptr},
    {"checked", kChecked, kPlain, nullptr, nullptr},
    {"enable", kEnable, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

JSFunctionSpec g_functions[] = {{nullptr, nullptr, 0, 0, 0}};

// enable defaults to 1, so rows built from markup are enabled unless the markup says otherwise.
const JsuiAttribute kAttributes[] = {
    {"text", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"image", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"checked", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"enable", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
};

// There is no dispatch function and no handler table, so items raise no events of their own; the
// list carries them.
const JsuiTag kItemTag = {"simplelistitem",  "..\\..\\src\\extend\\common\\JsUiSimpleListitem",
                          "SimpleListitem",  &g_itemClass,
                          g_properties,      g_functions,
                          kAttributes,       int(sizeof kAttributes / sizeof kAttributes[0]),
                          "simplelistitem_%d", sizeof(JsuiRecord),
                          makeItem,          nullptr,
                          nullptr,           true,
                          "xlwc_simplelistitem not eixst"};

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kItemTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kItemTag, cx, argc, argv);
}

}  // namespace

// A linear scan that compares each row component's script object with this item's. It returns -1
// when the item is unlinked, has no record or is not found. Example: an item owning the third row
// gives 2. The cost grows with the row count on every call.
int SimpleListItem::row() {
    JsuiRecord* r = record();
    if (list.isNull() || !r) return -1;
    for (int i = 0, n = list->getComponentCount(); i < n; i++)
        if (jsui_getJsObject(r->context, list->getComponent(i)) == r->jsObject) return i;
    return -1;
}

SimpleListItem* jsui_simple_item_of(JSContext* cx, jsval v) {
    // Null for non-objects, for null, and for objects of any other tag.
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    JsuiRecord* r = jsui_record_of(cx, JSVAL_TO_OBJECT(v), kItemTag);
    return r ? static_cast<SimpleListItem*>(r->obj) : nullptr;
}

bool jsui_simple_list_marks(TList* list) {
    // True only for lists set to "CHECK" (SELECT_MULTIPLE) or "RADIO" (SELECT_SINGLE). False for
    // null and for every other list.
    return list && (list->getSelectionType() == TList::SELECT_MULTIPLE || list->getSelectionType() == TList::SELECT_SINGLE);
}

// Registers the item tag with both constructors.
int JsUiSimpleListitem_register(void) { return jsui_register_tag(&kItemTag, fromScript, fromElement); }
