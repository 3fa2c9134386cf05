// The item natives and shared properties of the "tab" and "spin" tags.
#include "js_ui_item_list.h"

#include <cstring>
#include <string>

#include "js_ui_util.h"
#include "ui_set.h"
#include "widget_common.h"

// All items are replaced by the comma-separated pieces. For example, "a,,b" gives "a", "", "b";
// "a," gives "a", ""; and "" gives one empty item. Null arguments leave the list untouched.
void jsui_items_replace(JsuiItemList* items, const char* text) {
    if (!items || !text) return;
    items->removeAllItems();
    for (const char* at = text;; ) {
        const char* comma = std::strchr(at, ',');
        size_t length = comma ? size_t(comma - at) : std::strlen(at);
        TString piece;
        piece.setBytes(at, int(length));
        // Each piece is appended at the current end, so the items keep the text's order.
        items->insertItemText(items->itemCount(), piece);
        if (!comma) break;
        at = comma + 1;
    }
}

namespace {
// The result is null when the record has no component, or when the component does not implement
// the item list.
JsuiItemList* itemsOf(JsuiRecord* r) { return r ? dynamic_cast<JsuiItemList*>(r->obj) : nullptr; }
}  // namespace

JSBool jsui_items_get(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    const JsuiTag* found = jsui_tag_of(obj);
    if (!found || !JSVAL_IS_INT(id)) return JS_TRUE;
    const JsuiTag& tag = *found;
    int which = JSVAL_TO_INT(id);
    // The readable ids are the common range plus selectedIndex and traversable. Every other id
    // keeps the engine's value.
    bool live = (which >= kJsuiItemsX && which <= kJsuiItemsEnable) || which == kJsuiItemsSelectedIndex ||
                which == kJsuiItemsTraversable;
    if (!live) return JS_TRUE;
    JsuiRecord* r = jsui_live_record(cx, obj, tag);
    if (!r) return JS_FALSE;
    // Common ids are mapped by their offset from kJsuiItemsX, so kJsuiItemsX+2 becomes
    // JsuiCommonProperty(2). This requires both enums to list the common properties in the same
    // order.
    if (which <= kJsuiItemsEnable) return jsui_get_common(cx, tag, r, JsuiCommonProperty(which - kJsuiItemsX), vp);
    JsuiItemList* items = itemsOf(r);
    if (!items) return JS_TRUE;
    *vp = which == kJsuiItemsSelectedIndex ? INT_TO_JSVAL(items->selectedItem()) : BOOLEAN_TO_JSVAL(items->isWrapping());
    return JS_TRUE;
}

// *done becomes false only when no branch below applies. That includes selectedIndex and
// traversable on a component without an item list, which leaves the id to the caller.
JSBool jsui_items_set_common(JSContext* cx, const JsuiTag& tag, JsuiRecord* r, int which, jsval* vp,
                             const char* handlerMessage, bool* done) {
    *done = true;
    if (which >= kJsuiItemsX && which <= kJsuiItemsEnable)
        return jsui_set_common(cx, tag, r, JsuiCommonProperty(which - kJsuiItemsX), vp, "invalid parameter");
    if (which >= kJsuiItemsFirstHandler && which <= kJsuiItemsLast) return jsui_check_handler(tag, *vp, handlerMessage);
    JsuiItemList* items = itemsOf(r);
    if (which == kJsuiItemsSelectedIndex && items) {
        int index = 0;
        if (!jsui_int_value(*vp, &index)) return jsui_fail(tag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
        items->selectItem(index);
        return JS_TRUE;
    }
    if (which == kJsuiItemsTraversable && items) {
        bool on = false;
        if (!jsui_bool_value(*vp, &on)) return jsui_fail(tag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
        items->setWrapping(on);
        return JS_TRUE;
    }
    *done = false;
    return JS_TRUE;
}

TComponentUi* jsui_items_own_look(TComponent* component) {
    TComponentUi* current = component ? component->getComponentUi() : nullptr;
    // A look that differs from the manager's look for the component's class is returned as is.
    // Only the class-wide one is replaced.
    if (!current || current != TPlugUiManager::getUi(component->getClass())) return current;
    // The reference keeps the copy alive while it is installed. It is dropped on return, so it
    // must not be returned if setComponentUi fails.
    TObjectRef<TComponentUi> own(current->getUnshared(true));
    if (own.isNull() || !component->setComponentUi(own.get(), true)) return nullptr;
    return own.get();  // the component holds it now
}

TFont* jsui_items_font_part(JSContext* cx, const JsuiTag& tag, TComponent* component, int id, int part, jsval v,
                            bool* noFont) {
    // *noFont separates a missing look font, which returns null with *noFont true, from a failure
    // while building the changed font, which returns null with *noFont false.
    TFont* current = jsui_look_font(tag, component, id);
    *noFont = !current;
    return current ? jsui_font_with_part(cx, tag, current, part, &v, "vp is not String") : nullptr;
}

const char* jsui_items_image_text(JSContext* cx, jsval* vp) {
    // Null means no image and becomes the empty text. Other values are converted through a local
    // copy, so *vp is left as passed.
    if (JSVAL_IS_NULL(*vp)) return "";
    jsval copy = *vp;
    return jsui_getCString(cx, &copy);
}

void jsui_items_restore_background(TComponent* component, TComponent* fresh, bool focused) {
    if (!component || !fresh) return;
    // fresh is held for the duration of the call and released on return.
    TObjectRef<TComponent> hold(fresh);
    // When focused, fresh's focused background fills the focused slot. Otherwise fresh's chosen
    // background fills the normal slot.
    if (focused)
        component->setBackground(fresh->getBackground(TComponent::BG_FOCUSED), TComponent::BG_FOCUSED);
    else
        component->setBackground(fresh->getBackground(TComponent::BG_CHOOSE), TComponent::BG_NORMAL);
}

// ---- natives -----------------------------------------------------------------------------------------------------

namespace {

struct ItemCall {
    const JsuiTag* tag = nullptr;
    JsuiItemList* items = nullptr;
};

// The count, record and component checks, then the component's item side.
bool itemCall(JSContext* cx, JSObject* obj, uintN argc, uintN expected, const char* native, ItemCall& call) {
    // The argument count and the record and component lookups are all checked by
    // jsui_native_component.
    TComponent* c = jsui_native_component(cx, obj, argc, expected, native, nullptr);
    if (!c) return false;
    call.tag = jsui_tag_of(obj);
    // A component that does not implement the item list fails the call here without a further
    // report.
    call.items = dynamic_cast<JsuiItemList*>(c);
    return call.items != nullptr;
}

bool indexArgument(const ItemCall& call, jsval v, int* out) {
    if (jsui_int_value(v, out)) return true;
    jsui_fail(*call.tag, JS_ERR_INVALIDPARAM, "index is not a number", __LINE__);
    return false;
}

// A string argument's bytes; null (reported) for any other kind, null included.
const char* textArgument(JSContext* cx, const ItemCall& call, jsval* v) {
    if (!JSVAL_IS_STRING(*v) || JSVAL_IS_NULL(*v)) {
        jsui_fail(*call.tag, JS_ERR_INVALIDPARAM, "text is not a string", __LINE__);
        return nullptr;
    }
    const char* text = jsui_getCString(cx, v);
    if (!text) jsui_fail(*call.tag, JS_ERR_JSAPIFAIL, "Fail to get bytes", __LINE__);
    return text;
}

// Matching compares exact bytes and is case-sensitive. It returns the first match, so for items
// "a", "b", "a" and text "a" the result is 0; if nothing matches it returns -1.
int indexOfText(JsuiItemList* items, const char* text) {
    size_t length = std::strlen(text);
    for (int i = 0, n = items->itemCount(); i < n; i++) {
        TString item = items->itemText(i);
        if (size_t(item.length()) == length && std::memcmp(item.c_str(), text, length) == 0) return i;
    }
    return -1;
}

}  // namespace

JSBool jsui_items_add(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 1, "add", call)) return JS_FALSE;
    const char* text = textArgument(cx, call, &argv[0]);
    if (!text) return JS_FALSE;
    call.items->insertItemText(call.items->itemCount(), TString(text));
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_items_insert(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 2, "insert", call)) return JS_FALSE;
    int index = 0;
    if (!indexArgument(call, argv[0], &index)) return JS_FALSE;
    const char* text = textArgument(cx, call, &argv[1]);
    if (!text) return JS_FALSE;
    int n = call.items->itemCount();
    // Out-of-range indexes are clamped rather than refused: with 4 items, -3 inserts at 0 and 10
    // appends at 4.
    if (index < 0) index = 0;
    if (index > n) index = n;
    *rval = INT_TO_JSVAL(call.items->insertItemText(index, TString(text)) ? index : -1);
    return JS_TRUE;
}

JSBool jsui_items_getItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 1, "getItemAt", call)) return JS_FALSE;
    int index = 0;
    if (!indexArgument(call, argv[0], &index)) return JS_FALSE;
    TString text = call.items->itemText(index);
    // The copy uses the item's stored length, so the item text is copied byte for byte.
    JSString* s = js_new_string_copy_n(cx, text.c_str(), size_t(text.length()));
    if (!s) return jsui_fail(*call.tag, JS_ERR_JSAPIFAIL, "Fail to make new string", __LINE__);
    *rval = STRING_TO_JSVAL(s);
    return JS_TRUE;
}

JSBool jsui_items_getItemIndex(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 1, "getItemIndex", call)) return JS_FALSE;
    const char* text = textArgument(cx, call, &argv[0]);
    if (!text) return JS_FALSE;
    *rval = INT_TO_JSVAL(indexOfText(call.items, text));
    return JS_TRUE;
}

JSBool jsui_items_removeItemAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 1, "removeItemAt", call)) return JS_FALSE;
    int index = 0;
    if (!indexArgument(call, argv[0], &index)) return JS_FALSE;
    call.items->removeItemIndex(index);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_items_removeItem(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 1, "removeItem", call)) return JS_FALSE;
    const char* text = textArgument(cx, call, &argv[0]);
    if (!text) return JS_FALSE;
    int index = indexOfText(call.items, text);
    // Only the first matching item is removed. Text that matches no item leaves the list unchanged
    // and still succeeds.
    if (index >= 0) call.items->removeItemIndex(index);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_items_removeAll(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 0, "removeAll", call)) return JS_FALSE;
    call.items->removeAllItems();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// A count of zero passes the zero-argument check; any argument makes the call fail.
JSBool jsui_items_getItemCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    ItemCall call;
    if (!itemCall(cx, obj, argc, 0, "getItemCount", call)) return JS_FALSE;
    *rval = INT_TO_JSVAL(call.items->itemCount());
    return JS_TRUE;
}
