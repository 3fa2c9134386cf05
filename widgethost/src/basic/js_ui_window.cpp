// The "window" tag.
#include "js_ui_window.h"

#include <cstring>
#include <initializer_list>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_container.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Per-window script state. bgImageSet is written through a pointer by jsui_set_bg_image and read
// by jsui_set_bg_value, so colour and alpha writes know whether a background image is in place.
// kWindowTag sizes the record with sizeof(WindowRecord).
struct WindowRecord : JsuiRecord {
    bool bgImageSet;
};

// These values are the tinyids in g_properties, and the code does arithmetic on their order. which
// - kX maps kX through kEnable onto JsuiCommonProperty (kVisible gives 4). which - kLeftSoftkey
// gives the softkey slots 0, 1 and 2.
enum WindowProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kBgImage, kBgColor, kBgAlpha, kDimmed,
    kLeftSoftkey, kCenterSoftkey, kRightSoftkey, kJavascript, kOnFocused, kOnKeyEvent, kOnTouchEvent
};

// Declared ahead because recordOf and the accessors use the tag before its definition further
// down.
extern const JsuiTag kWindowTag;

// The tag's component factory: every window's component is a JsuiComponent over a plain
// TContainer.
TComponent* makeWindow(JsuiRecord* record) { return new JsuiComponent<TContainer>(record); }

// Returns null when the object's record cannot be had for this tag; every caller checks for that.
WindowRecord* recordOf(JSContext* cx, JSObject* obj) {
    return static_cast<WindowRecord*>(jsui_record_of(cx, obj, kWindowTag));
}

// Ids that are not ints, and tinyids outside x…bgAlpha, return JS_TRUE with *vp untouched. Name,
// dimmed, softkeys, javascript and handlers are therefore never answered here.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // kBgImage lies inside the x…bgAlpha range, so it has to be excluded by name.
    if (which < kX || which > kBgAlpha || which == kBgImage) return JS_TRUE;
    WindowRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kWindowTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    if (which == kBgColor || which == kBgAlpha) {
        jsui_get_bg_value(r, which == kBgAlpha, vp);
        return JS_TRUE;
    }
    // With a parent, geometry is read from the parent's bounds. For example, parent bounds
    // (10,20,200,300) and which == kY gives values[1] = 20.
    if (which <= kHeight && r->obj && r->obj->getParent()) {
        TRectangle b = r->obj->getParent()->getBounds();
        const int values[] = {b.getX(), b.getY(), b.getWidth(), b.getHeight()};
        *vp = INT_TO_JSVAL(values[which - kX]);
        return JS_TRUE;
    }
    // Reached for visible, focusable and enable, and for geometry when there is no component or no
    // parent.
    return jsui_get_common(cx, kWindowTag, r, JsuiCommonProperty(which - kX), vp);
}

// A window with a parent moves and sizes the parent and fills it.
JSBool setGeometry(JSContext* cx, WindowRecord* r, int which, jsval* vp) {
    // Without a component or a parent, the write falls back to the common setter.
    TComponent* parent = r->obj ? r->obj->getParent() : nullptr;
    if (!parent) return jsui_set_common(cx, kWindowTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
    int n = 0;
    if (!jsui_int_value(*vp, &n)) return jsui_fail(kWindowTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    *vp = INT_TO_JSVAL(n);
    TRectangle b = parent->getBounds();
    if (which == kX) b.setX(n);
    else if (which == kY) b.setY(n);
    else if (which == kWidth) b.setWidth(n);
    else b.setHeight(n);
    // The parent is moved or resized first. The window's own bounds are then derived from the
    // parent's new bounds.
    parent->setBounds(b);
    TRectangle own = r->obj->getBounds();
    // Traced: parent width 240 and x = 40 gives the window width 200. A width or height write
    // resets the window to (0,0,parent width,parent height).
    if (which == kX) own.setWidth(b.getWidth() - n);
    else if (which == kY) own.setHeight(b.getHeight() - n);
    else own = TRectangle(0, 0, b.getWidth(), b.getHeight());
    r->obj->setBounds(own);
    return JS_TRUE;
}

JSBool loadScript(JSContext* cx, WindowRecord* r, jsval* vp) {
    // Anything other than a string is ignored without error, and so are an empty name (86) and an
    // unreadable file (89).
    if (JSVAL_IS_NULL(*vp) || !JSVAL_IS_STRING(*vp)) return JS_TRUE;
    // Converts a copy, so *vp keeps the value the script assigned.
    jsval copy = *vp;
    const char* name = jsui_getCString(cx, &copy);
    if (!name || !*name) return JS_TRUE;
    int length = 0;
    void* text = widget_read_file(r->context, name, &length);
    if (!text) return JS_TRUE;
    WidgetScript script = {name, static_cast<const char*>(text), length};
    // Runs the file's text in the widget's context, then frees the buffer that widget_read_file
    // returned.
    widget_run_script(r->context, &script);
    widget_free_file(r->context, text);
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Writes to name and dimmed succeed without effect, before any record lookup.
    if (which == kName || which == kDimmed) return JS_TRUE;
    WindowRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kWindowTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    switch (which) {
        case kX: case kY: case kWidth: case kHeight: return setGeometry(cx, r, which, vp);
        case kVisible: case kFocusable: case kEnable:
            return jsui_set_common(cx, kWindowTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
        // Passes the flag by address so the image setter can record whether an image is set.
        case kBgImage: return jsui_set_bg_image(cx, r, &r->bgImageSet, vp);
        case kBgColor: case kBgAlpha:
            return jsui_set_bg_value(kWindowTag, r, r->bgImageSet, which == kBgAlpha, vp, "invalid parameter");
        case kLeftSoftkey: case kCenterSoftkey: case kRightSoftkey: {
            jsval copy = *vp;
            const char* text = jsui_getCString(cx, &copy);
            // A failed conversion fails the assignment without a jsui_fail report.
            if (!text) return JS_FALSE;
            // Without a component the text is dropped, but the write still succeeds.
            if (r->obj) jsui_setSoftkey(r->context, r->obj, which - kLeftSoftkey, text);
            return JS_TRUE;
        }
        case kJavascript: return loadScript(cx, r, vp);
        case kOnFocused: case kOnKeyEvent: case kOnTouchEvent:
            // Handler writes are only checked to be functions; nothing is stored on the record
            // here.
            return jsui_check_handler(kWindowTag, *vp, "Window callback should be function");
        default: return JS_TRUE;
    }
}

// The window's own forms of the common natives.
JSBool windowSetFocus(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "setFocus", nullptr);
    // jsui_native_component yields null on failure, and the native then fails.
    if (!c) return JS_FALSE;
    c->requestFocus(1);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool windowGetParent(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    // Runs the common native for its checks, then always answers null when that succeeds.
    if (!jsui_native_getParent(cx, obj, argc, argv, rval)) return JS_FALSE;
    *rval = JSVAL_NULL;
    return JS_TRUE;
}

JSBool windowSetBounds(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 4, "setBounds", nullptr);
    if (!c) return JS_FALSE;
    // All four arguments must convert to ints; the first failure reports and fails the call.
    int v[4];
    for (int i = 0; i < 4; i++)
        if (!jsui_int_value(argv[i], &v[i]))
            return jsui_fail(kWindowTag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
    // setBounds(10,20,100,50) with a parent gives the parent (10,20,100,50) and the window
    // (0,0,100,50). Without a parent the window itself takes the rectangle.
    if (TComponent* parent = c->getParent()) {
        parent->setBounds(v[0], v[1], v[2], v[3]);
        c->setBounds(0, 0, v[2], v[3]);
    } else {
        c->setBounds(v[0], v[1], v[2], v[3]);
    }
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool windowShow(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "show", nullptr);
    if (!c) return JS_FALSE;
    // Made visible before focus is requested.
    c->setVisible(true);
    c->requestFocus(0);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool windowHide(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "hide", nullptr);
    if (!c) return JS_FALSE;
    c->setVisible(false);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// Property reads and writes go through getProperty and setProperty keyed by tinyid. jsui_finalize
// runs when the object is collected.
JSClass g_windowClass = {"window",         JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                         js_property_stub, js_property_stub,
                         getProperty,      setProperty,
                         js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,  jsui_finalize,
                         JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// Each entry's tinyid is a WindowProperty value, which ties this table to the switches above. The
// null entry ends it.
JSPropertySpec g_properties[] = {
    {"name", kName, kPlain, nullptr, nullptr},
    {"x", kX, kPlain, nullptr, nullptr},
    {"y", kY, kPlain, nullptr, nullptr},
    {"width", kWidth, kPlain, nullptr, nullptr},
    {"height", kHeight, kPlain, nullptr, nullptr},
    {"visible", kVisible, kPlain, nullptr, nullptr},
    {"focusable", kFocusable, kPlain, nullptr, nullptr},
    {"enable", kEnable, kPlain, nullptr, nullptr},
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"bgColor", kBgColor, kPlain, nullptr, nullptr},
    {"bgAlpha", kBgAlpha, kPlain, nullptr, nullptr},
    {"dimmed", kDimmed, kPlain, nullptr, nullptr},
    {"leftSoftkey", kLeftSoftkey, kPlain, nullptr, nullptr},
    {"centerSoftkey", kCenterSoftkey, kPlain, nullptr, nullptr},
    {"rightSoftkey", kRightSoftkey, kPlain, nullptr, nullptr},
    {"javascript", kJavascript, kPlain, nullptr, nullptr},
    {"onFocused", kOnFocused, kPlain, nullptr, nullptr},
    {"onKeyEvent", kOnKeyEvent, kPlain, nullptr, nullptr},
    {"onTouchEvent", kOnTouchEvent, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// nargs is 0 throughout; each native checks its own argument count.
JSFunctionSpec g_functions[] = {
    {"setFocus", windowSetFocus, 0, 0, 0},
    {"refresh", jsui_native_refresh, 0, 0, 0},
    {"getParent", windowGetParent, 0, 0, 0},
    {"setBounds", windowSetBounds, 0, 0, 0},
    {"add", jsui_native_add, 0, 0, 0},
    {"insert", jsui_native_insert, 0, 0, 0},
    {"getChildAt", jsui_native_getChildAt, 0, 0, 0},
    {"getChildIndex", jsui_native_getChildIndex, 0, 0, 0},
    {"removeChildAt", jsui_native_removeChildAt, 0, 0, 0},
    {"removeChild", jsui_native_removeChild, 0, 0, 0},
    {"removeAll", jsui_native_removeAll, 0, 0, 0},
    {"getChildCount", jsui_native_getChildCount, 0, 0, 0},
    {"show", windowShow, 0, 0, 0},
    {"hide", windowHide, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// The element attributes the window reads, with their defaults: visible, focusable, enable and
// dimmed true, bgColor 0xFFFFFF, bgAlpha 255. name is not among them. The tag takes the count from
// sizeof.
const JsuiAttribute kAttributes[] = {
    {"x", kJsuiInt, kJsuiNoDefault, 0, nullptr},
    {"y", kJsuiInt, kJsuiNoDefault, 0, nullptr},
    {"width", kJsuiInt, kJsuiNoDefault, 0, nullptr},
    {"height", kJsuiInt, kJsuiNoDefault, 0, nullptr},
    {"visible", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"focusable", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"enable", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"bgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"bgAlpha", kJsuiInt, kJsuiDefaultInt, 255, nullptr},
    {"dimmed", kJsuiBool, kJsuiDefaultBool, 1, nullptr},
    {"leftSoftkey", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"centerSoftkey", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"rightSoftkey", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"javascript", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"onFocused", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onKeyEvent", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onTouchEvent", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Maps event codes to handler property names. The {0, nullptr} entry ends the table.
const JsuiHandler kHandlers[] = {{6, "onFocused"}, {kEventKey, "onKeyEvent"}, {kEventTouch, "onTouchEvent"}, {0, nullptr}};

// Binds class, tables, record size, factory, dispatcher and handlers into the one descriptor that
// every function here passes around.
const JsuiTag kWindowTag = {"window",       "..\\..\\src\\basic\\JsUiWindow",
                            "Window",       &g_windowClass,
                            g_properties,   g_functions,
                            kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                            "window_%d",    sizeof(WindowRecord),
                            makeWindow,     jsui_dispatch,
                            kHandlers,      false,
                            "xlwc_window->obj is null"};

// Timers, popups and pickers live as script objects only; list items belong in lists.
bool keptOut(const char* name) {
    // Exact, case-sensitive matches only.
    for (const char* n : {"timer", "popup", "timepicker", "datepicker"})
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kWindowTag, context, element);
    if (!r) return nullptr;
    auto* box = static_cast<TContainer*>(r->obj);
    for (OrbxmlNode* child = orbxml_get_next_child(element, nullptr); child;
         child = orbxml_get_next_child(element, child)) {
        const char* name = orbxml_get_name(child);
        if (!name) continue;
        // List items are reported as unsupported and skipped; the rest of the children are still
        // built.
        if (!std::strcmp(name, "listitem") || !std::strcmp(name, "simplelistitem")) {
            widget_set_error(JS_ERR_NOTSUPPORT, "Not allowed tag has found!", kWindowTag.module, __LINE__);
            continue;
        }
        // Creation runs before the kept-out check, so timers, popups and pickers are still built;
        // they are just never added to the box.
        TComponent* made = widget_create_from_element(context, child);
        // A timer has no component to add: its null is no failure.
        if (keptOut(name)) continue;
        // The first other child that fails to build stops the walk. Later children are left out,
        // but the window is still returned.
        if (!made) break;
        box->add(made);
    }
    return r->obj;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    auto* context = static_cast<WidgetContext*>(js_get_context_private(cx));
    const char* name = nullptr;
    // The name is optional; a missing or non-string first argument leaves it null for
    // jsui_construct_from_script.
    if (argc > 0 && JSVAL_IS_STRING(argv[0]) && !JSVAL_IS_NULL(argv[0])) name = jsui_getCString(cx, &argv[0]);
    JsuiRecord* r = jsui_construct_from_script(kWindowTag, context, name);
    return r ? r->jsObject : nullptr;
}

}  // namespace

// Registers the tag with both construction paths: from a script call and from a UI XML element.
int JsUiWindow_register(void) { return jsui_register_tag(&kWindowTag, fromScript, fromElement); }
