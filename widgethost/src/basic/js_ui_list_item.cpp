// The "listitem" tag.
#include "js_ui_list_item.h"

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_application.h"
#include "t_container.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// There are no geometry ids. visible..enable map by kJsuiVisible + which - kVisible, so kEnable
// (3) gives kJsuiVisible + 2.
enum ItemProperty {
    kName, kVisible, kFocusable, kEnable, kBgImage, kBgColor, kBgAlpha, kFocusedBgImage, kFocusedBgColor,
    kFocusedBgAlpha, kOnFocused, kOnKeyEvent, kOnTouchEvent
};

// Declared ahead because the hooks below report under the tag before its definition.
extern const JsuiTag kItemTag;

// The row: focus follows the press in touch mode and the focus in key mode.
class ItemComponent : public JsuiComponent<TContainer> {
public:
    explicit ItemComponent(JsuiRecord* record) : JsuiComponent<TContainer>(record) { setTouchFallback(true); }
    // Turns a press or release in touch mode, or a focus gain or loss in key mode, into flag 1 or
    // 0. It raises script event 6 with the item's script object and that flag. If the script
    // claims the event it stops there. Otherwise, and for every other event,
    // TContainer::fireComponentEvent runs. For example, a focus gain in touch mode gives -1 and
    // raises nothing.
    bool fireComponentEvent(TEvent* event) override {
        if (record() && event && event->getType() == TEvent::COMPONENT_EVENT) {
            int code = event->getComponentEventType();
            bool touch = TApplication::isTouchMode();
            int flag = -1;
            if (touch && (code == JEP_EV_PRESSED || code == JEP_EV_RELEASED)) flag = code == JEP_EV_PRESSED;
            if (!touch && (code == JEP_EV_FOCUS_GAINED || code == JEP_EV_FOCUS_LOST)) flag = code == JEP_EV_FOCUS_GAINED;
            // The flag travels in the second pointer slot as an integer.
            const void* block[2] = {record()->jsObject, reinterpret_cast<const void*>(intptr_t(flag))};
            if (flag >= 0 && raiseEvent(6, block) != 0) return true;
        }
        return TContainer::fireComponentEvent(event);
    }
};

// Handed to kItemTag as the factory for a record's native row content.
TComponent* makeItem(JsuiRecord* record) { return new ItemComponent(record); }

JsuiRecord* recordOf(JSContext* cx, JSObject* obj) { return jsui_record_of(cx, obj, kItemTag); }

// Only visible, focusable and enable are read natively. Other ids return JS_TRUE with *vp
// untouched.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < kVisible || which > kEnable) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kItemTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    return jsui_get_common(cx, kItemTag, r, JsuiCommonProperty(kJsuiVisible + which - kVisible), vp);
}

// bgImage and focusedBgImage: null keeps the background, the empty text restores the tag's own default.
JSBool setBackground(JSContext* cx, JsuiRecord* r, bool focused, jsval* vp) {
    // A failed string conversion or a missing native object ends with JS_TRUE and changes nothing.
    // For the empty text, a new plain item is made only to borrow its backgrounds: its focused one
    // for the focused state, its chosen one for the normal state.
    if (JSVAL_IS_NULL(*vp)) return JS_TRUE;
    if (!JSVAL_IS_STRING(*vp)) return jsui_fail(kItemTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    jsval copy = *vp;
    const char* name = jsui_getCString(cx, &copy);
    if (!name || !r->obj) return JS_TRUE;
    if (*name) {
        jsui_setBackgroundImage(r->context, r->obj, name, focused);
        return JS_TRUE;
    }
    TObjectRef<TContainer> plain(jsui_make_plain_list_item());
    if (!plain.isNull())
        r->obj->setBackground(plain->getBackground(focused ? TComponent::BG_FOCUSED : TComponent::BG_CHOOSE),
                              focused ? TComponent::BG_FOCUSED : TComponent::BG_NORMAL);
    return JS_TRUE;
}

// Routes writes by tiny id. State writes also reach the parent row. Images, colours and alphas go
// through the background helpers. Handlers are only checked to be functions. kName and unknown ids
// are ignored.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which == kName) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kItemTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    switch (which) {
        case kVisible: case kFocusable: case kEnable: {
            JsuiCommonProperty common = JsuiCommonProperty(kJsuiVisible + which - kVisible);
            if (!jsui_set_common(cx, kItemTag, r, common, vp, "invalid parameter")) return JS_FALSE;
            // The row that holds the item follows it.
            TComponent* row = r->obj ? r->obj->getParent() : nullptr;
            // The row gets the value as it stands in *vp after the common setter.
            bool on = JSVAL_TO_BOOLEAN(*vp) != 0;
            // Only the item's direct parent is changed, and nothing happens when the item has
            // none.
            if (row && which == kVisible) row->setVisible(on);
            if (row && which == kFocusable) row->setFocusable(on);
            if (row && which == kEnable) row->setEnabled(on);
            return JS_TRUE;
        }
        case kBgImage: case kFocusedBgImage: return setBackground(cx, r, which == kFocusedBgImage, vp);
        case kBgColor: case kBgAlpha: case kFocusedBgColor: case kFocusedBgAlpha: {
            int n = 0;
            // A non-integral value fails even without a native object, which is checked only
            // afterwards. The int is not written back to *vp.
            if (!jsui_int_value(*vp, &n)) return jsui_fail(kItemTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
            bool focused = which == kFocusedBgColor || which == kFocusedBgAlpha;
            if (!r->obj) return JS_TRUE;
            if (which == kBgColor || which == kFocusedBgColor)
                jsui_setBackgroundColor(r->context, r->obj, n, focused);
            else
                jsui_setBackgroundAlpha(r->context, r->obj, n, focused);
            return JS_TRUE;
        }
        case kOnFocused: case kOnKeyEvent: case kOnTouchEvent:
            return jsui_check_handler(kItemTag, *vp, "listitem callback should be function");
        default: return JS_TRUE;
    }
}

// The list that holds the item's row; null (and success) for a free item.
JSBool itemGetParent(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // The list is two levels up: item, row, list. A free item records the error through
    // widget_set_error, but the call succeeds with null.
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "getParent", nullptr);
    if (!c) return JS_FALSE;
    TComponent* row = c->getParent();
    TComponent* list = row ? row->getParent() : nullptr;
    *rval = JSVAL_NULL;
    if (!list) {
        widget_set_error(JS_ERR_NULLPOINTER, "parent is null", kItemTag.module, __LINE__);
        return JS_TRUE;
    }
    JsuiRecord* r = recordOf(cx, obj);
    JSObject* o = jsui_getJsObject(r->context, list);
    // A list without a script object fails the call.
    if (!o) return jsui_fail(kItemTag, JS_ERR_NULLPOINTER, "js_object is null", __LINE__);
    *rval = OBJECT_TO_JSVAL(o);
    return JS_TRUE;
}

JSClass g_itemClass = {"listitem",        JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                       js_property_stub,  js_property_stub,
                       getProperty,       setProperty,
                       js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   jsui_finalize,
                       JSCLASS_NO_OPTIONAL_MEMBERS};

// Every property is enumerable and cannot be deleted.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// The list is spelled out rather than taken from JSUI_COMMON_PROPERTIES: name and the three state
// properties, with no geometry.
JSPropertySpec g_properties[] = {
    {"name", kName, kPlain, nullptr, nullptr},
    {"visible", kVisible, kPlain, nullptr, nullptr},
    {"focusable", kFocusable, kPlain, nullptr, nullptr},
    {"enable", kEnable, kPlain, nullptr, nullptr},
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"bgColor", kBgColor, kPlain, nullptr, nullptr},
    {"bgAlpha", kBgAlpha, kPlain, nullptr, nullptr},
    {"focusedBgImage", kFocusedBgImage, kPlain, nullptr, nullptr},
    {"focusedBgColor", kFocusedBgColor, kPlain, nullptr, nullptr},
    {"focusedBgAlpha", kFocusedBgAlpha, kPlain, nullptr, nullptr},
    {"onFocused", kOnFocused, kPlain, nullptr, nullptr},
    {"onKeyEvent", kOnKeyEvent, kPlain, nullptr, nullptr},
    {"onTouchEvent", kOnTouchEvent, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// Besides focus, refresh and parent, an item manages its own children like a container.
JSFunctionSpec g_functions[] = {
    {"setFocus", jsui_native_setFocus, 0, 0, 0},
    {"refresh", jsui_native_refresh, 0, 0, 0},
    {"getParent", itemGetParent, 0, 0, 0},
    {"add", jsui_native_add, 0, 0, 0},
    {"insert", jsui_native_insert, 0, 0, 0},
    {"getChildAt", jsui_native_getChildAt, 0, 0, 0},
    {"getChildIndex", jsui_native_getChildIndex, 0, 0, 0},
    {"removeChildAt", jsui_native_removeChildAt, 0, 0, 0},
    {"removeChild", jsui_native_removeChild, 0, 0, 0},
    {"removeAll", jsui_native_removeAll, 0, 0, 0},
    {"getChildCount", jsui_native_getChildCount, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Defaults: visible, focusable and enabled, with white backgrounds at alpha 255 for both states.
const JsuiAttribute kAttributes[] = {
    {"visible", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"focusable", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"enable", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"bgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"bgAlpha", kJsuiInt, kJsuiDefaultInt, 255, nullptr},
    {"focusedBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedBgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"focusedBgAlpha", kJsuiInt, kJsuiDefaultInt, 255, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
};

const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {0, nullptr}};

// The record size is the plain JsuiRecord, since an item keeps no state of its own.
const JsuiTag kItemTag = {"listitem",     "..\\..\\src\\basic\\JsUiListItem",
                          "ListItem",     &g_itemClass,
                          g_properties,   g_functions,
                          kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                          "listitem_%d",  sizeof(JsuiRecord),
                          makeItem,       jsui_dispatch,
                          kHandlers,      false,
                          "xlwc_listitem->obj is null"};

// Tags that make no row content: pages, lists, timers and pop-ups.
const char* const kRefused[] = {"frame", "listbox", "listitem", "simplelistbox", "simplelistitem", "tab", "timer",
                                "popup", "timepicker", "datepicker", nullptr};

// Builds the item, then its child elements, with kRefused passed as the tags not allowed inside.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kItemTag, context, element);
    if (!r) return nullptr;
    jsui_build_children(kItemTag, context, element, r->obj, kRefused, nullptr);
    return r->obj;
}

// Script-side constructor, delegated wholly to jsui_script_construct with the item tag.
JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kItemTag, cx, argc, argv);
}

}  // namespace

// A bare item with no record. setBackground borrows its default backgrounds. Without a record, its
// fireComponentEvent raises nothing.
TContainer* jsui_make_plain_list_item() { return new ItemComponent(nullptr); }

// Registers the tag with both constructors and returns jsui_register_tag's result.
int JsUiListItem_register(void) { return jsui_register_tag(&kItemTag, fromScript, fromElement); }
