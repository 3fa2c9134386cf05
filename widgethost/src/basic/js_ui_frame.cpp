// The "frame" tag.
#include "js_ui_frame.h"

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Per-object state of a frame on top of the common record; kFrameTag gives its size as
// sizeof(FrameRecord), and recordOf casts to this type.
struct FrameRecord : JsuiRecord {
    // Passed by address to jsui_set_bg_image when bgImage is written, and read by value on each
    // bgColor or bgAlpha write, so colour writes can depend on whether an image has been set.
    bool bgImageSet;
};

// The order is relied on. kX..kEnable map onto JsuiCommonProperty by which - kX, so kVisible (5) -
// kX (1) gives common index 4. getProperty reads natively only the ids from kX to kScrollPointY.
// New members must keep these ranges intact.
enum FrameProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kAutoSize, kBgImage, kBgColor, kBgAlpha,
    kAutoScroll, kTraversable, kScrollPointY, kScrollbarBgImage, kScrollbarFgImage, kOnFocused, kOnKeyEvent,
    kOnTouchEvent
};

// Skin properties of the scroll bar's background and foreground pictures (each in two states).
constexpr int kScrollbarBgIds[] = {11000, 11005};
constexpr int kScrollbarFgIds[] = {11002, 11007};

// Declared ahead because recordOf and the hooks below report under the tag before its definition.
extern const JsuiTag kFrameTag;

// The pane handles touches no child takes and moves by keys one child or one view at a time.
class FrameComponent : public JsuiComponent<TScrollPane> {
public:
    explicit FrameComponent(JsuiRecord* record) : JsuiComponent<TScrollPane>(record) {
        setTouchFallback(true);
        setKeyScrollMode(2);
    }
};

// Handed to kFrameTag as the factory that makes the native pane for a record.
TComponent* makeFrame(JsuiRecord* record) { return new FrameComponent(record); }

// The static_cast relies on records of this tag being FrameRecords, the size kFrameTag declares.
FrameRecord* recordOf(JSContext* cx, JSObject* obj) {
    return static_cast<FrameRecord*>(jsui_record_of(cx, obj, kFrameTag));
}

// Null when there is no record or its obj is not a TScrollPane. The getters and setters then leave
// the native side alone and still succeed.
TScrollPane* paneOf(FrameRecord* r) { return r ? dynamic_cast<TScrollPane*>(r->obj) : nullptr; }

// Ids outside kX..kScrollPointY, and kBgImage, return JS_TRUE with *vp as it came in. The
// background values come from jsui_get_bg_value, the flags and the scroll point come from the
// pane, and kX..kEnable fall to the common getter.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // kName (0) fails the lower bound. kBgImage is never read back natively.
    if (which < kX || which > kScrollPointY || which == kBgImage) return JS_TRUE;
    FrameRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kFrameTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    TScrollPane* pane = paneOf(r);
    switch (which) {
        case kBgColor: case kBgAlpha: jsui_get_bg_value(r, which == kBgAlpha, vp); return JS_TRUE;
        // Without a pane, *vp stays as it came in for these four ids.
        case kAutoSize: if (pane) *vp = BOOLEAN_TO_JSVAL(pane->isAutoSize()); return JS_TRUE;
        case kAutoScroll: if (pane) *vp = BOOLEAN_TO_JSVAL(pane->isAutoScroll()); return JS_TRUE;
        case kTraversable: if (pane) *vp = BOOLEAN_TO_JSVAL(pane->isTraversable()); return JS_TRUE;
        // Only the vertical scroll position is exposed.
        case kScrollPointY: if (pane) *vp = INT_TO_JSVAL(pane->getScrollPosition().y); return JS_TRUE;
        default: return jsui_get_common(cx, kFrameTag, r, JsuiCommonProperty(which - kX), vp);
    }
}

// Shared setter for autoSize, autoScroll and traversable. The value is converted by
// jsui_bool_value and written back to *vp as a real boolean before the pane is touched. Any which
// other than kAutoSize or kAutoScroll lands on setTraversable, so only these three ids may be
// passed.
JSBool setFlag(FrameRecord* r, int which, jsval* vp) {
    bool on = false;
    if (!jsui_bool_value(*vp, &on)) return jsui_fail(kFrameTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    *vp = BOOLEAN_TO_JSVAL(on);
    TScrollPane* pane = paneOf(r);
    // Without a pane, *vp already holds the normalised boolean and the write succeeds.
    if (!pane) return JS_TRUE;
    if (which == kAutoSize) pane->setAutoSize(on);
    else if (which == kAutoScroll) pane->setAutoScroll(on);
    else pane->setTraversable(on);
    return JS_TRUE;
}

// The scroll bar moves to the point; the view follows only while auto-scroll is on.
JSBool setScrollPoint(FrameRecord* r, jsval* vp) {
    int y = 0;
    if (!jsui_int_value(*vp, &y)) return jsui_fail(kFrameTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    *vp = INT_TO_JSVAL(y);
    TScrollPane* pane = paneOf(r);
    if (!pane) return JS_TRUE;
    // The steps run in order: stop a running flick, move the bar if there is one, then move the
    // view.
    if (pane->isFlicking()) pane->stopScrolling();
    if (TScrollBar* bar = pane->getScrollBar()) bar->setValue(y);
    // x is always 0. For example, scrollPointY = 120 sets the bar value to 120 and asks for
    // position (0, 120).
    pane->setScrollPosition(CJepPoint(0, y));
    return JS_TRUE;
}

// Applies one image name to both skin ids of one scroll-bar part, either kScrollbarBgIds or
// kScrollbarFgIds. null is accepted and changes nothing. A non-string fails as an invalid
// parameter. A failed string conversion returns JS_FALSE without a message from here.
JSBool setScrollbarImage(JSContext* cx, FrameRecord* r, const int (&ids)[2], jsval* vp) {
    if (JSVAL_IS_NULL(*vp)) return JS_TRUE;
    if (!JSVAL_IS_STRING(*vp)) return jsui_fail(kFrameTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    // jsui_getCString receives a copy, so whatever it does to its argument leaves *vp as the
    // script set it.
    jsval copy = *vp;
    const char* name = jsui_getCString(cx, &copy);
    if (!name) return JS_FALSE;
    // Without a native object the name is dropped, but the write still succeeds.
    if (r->obj)
        for (int id : ids) jsui_setScrollbarImage(r->context, r->obj, id, name);
    return JS_TRUE;
}

// Routes writes by tiny id. Geometry and state go to jsui_set_common with which - kX. The flags go
// to setFlag, backgrounds to the shared bg helpers, and scroll point and scrollbar images to the
// helpers above. kName and unknown ids are ignored.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which == kName) return JS_TRUE;
    FrameRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kFrameTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    switch (which) {
        case kX: case kY: case kWidth: case kHeight: case kVisible: case kFocusable: case kEnable:
            return jsui_set_common(cx, kFrameTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
        case kAutoSize: case kAutoScroll: case kTraversable: return setFlag(r, which, vp);
        // This call updates bgImageSet, which later bgColor and bgAlpha writes pass on.
        case kBgImage: return jsui_set_bg_image(cx, r, &r->bgImageSet, vp);
        case kBgColor: case kBgAlpha:
            return jsui_set_bg_value(kFrameTag, r, r->bgImageSet, which == kBgAlpha, vp, "invalid parameter");
        case kScrollPointY: return setScrollPoint(r, vp);
        case kScrollbarBgImage: return setScrollbarImage(cx, r, kScrollbarBgIds, vp);
        case kScrollbarFgImage: return setScrollbarImage(cx, r, kScrollbarFgIds, vp);
        case kOnFocused: case kOnKeyEvent: case kOnTouchEvent:
            // Handlers are only checked here. Nothing is stored on the native side.
            return jsui_check_handler(kFrameTag, *vp, "Frame callback should be function");
        default: return JS_TRUE;
    }
}

// Returns the height of the children's bounds, that is, how tall the content is. argc goes to
// jsui_native_component with the expected count 0. An object that is not a TContainer fails with
// JS_FALSE.
JSBool getExtentHeight(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    auto* box = dynamic_cast<TContainer*>(jsui_native_component(cx, obj, argc, 0, "getExtentHeight", nullptr));
    if (!box) return JS_FALSE;
    *rval = INT_TO_JSVAL(box->getChildrenBounds().getHeight());
    return JS_TRUE;
}

// getProperty and setProperty handle every tiny-id property. jsui_finalize runs when the engine
// collects the object.
JSClass g_frameClass = {"frame",          JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                        js_property_stub, js_property_stub,
                        getProperty,      setProperty,
                        js_enumerate_stub, js_resolve_stub,
                        js_convert_stub,  jsui_finalize,
                        JSCLASS_NO_OPTIONAL_MEMBERS};

// Every property is enumerable and cannot be deleted.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// The frame's own entries start at kAutoSize, after JSUI_COMMON_PROPERTIES. Each id must match
// FrameProperty.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"autoSize", kAutoSize, kPlain, nullptr, nullptr},
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"bgColor", kBgColor, kPlain, nullptr, nullptr},
    {"bgAlpha", kBgAlpha, kPlain, nullptr, nullptr},
    {"autoScroll", kAutoScroll, kPlain, nullptr, nullptr},
    {"traversable", kTraversable, kPlain, nullptr, nullptr},
    {"scrollPointY", kScrollPointY, kPlain, nullptr, nullptr},
    {"scrollbarBgImage", kScrollbarBgImage, kPlain, nullptr, nullptr},
    {"scrollbarFgImage", kScrollbarFgImage, kPlain, nullptr, nullptr},
    {"onFocused", kOnFocused, kPlain, nullptr, nullptr},
    {"onKeyEvent", kOnKeyEvent, kPlain, nullptr, nullptr},
    {"onTouchEvent", kOnTouchEvent, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

JSFunctionSpec g_functions[] = {
    JSUI_COMMON_FUNCTIONS,
    JSUI_CONTAINER_FUNCTIONS,
    {"getExtentHeight", getExtentHeight, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Types and defaults of the markup attributes: a white background at alpha 255, every flag off,
// scroll point 0 and no scrollbar images. The count beside it is computed from this array.
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"autoSize", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"bgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"bgAlpha", kJsuiInt, kJsuiDefaultInt, 255, nullptr},
    {"autoScroll", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"traversable", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"scrollPointY", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"scrollbarBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"scrollbarFgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
};

const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {0, nullptr}};

// Ties together the class, the property and function tables, the attributes, the record size, the
// factory and the handler table. The last entry is the message text for a missing native object.
const JsuiTag kFrameTag = {"frame",        "..\\..\\src\\basic\\JsUiFrame",
                           "frame",        &g_frameClass,
                           g_properties,   g_functions,
                           kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                           "frame_%d",     sizeof(FrameRecord),
                           makeFrame,      jsui_dispatch,
                           kHandlers,      false,
                           "xlwc_frame->obj is null"};

// List items belong in lists; timers, popups and pickers in windows.
const char* const kRefused[] = {"listitem", "simplelistitem", "timer", "popup", "timepicker", "datepicker", nullptr};

// Builds the frame from its element, then its child elements with kRefused passed as the tags not
// allowed inside. Returns null when the frame itself cannot be made.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kFrameTag, context, element);
    if (!r) return nullptr;
    jsui_build_children(kFrameTag, context, element, r->obj, kRefused, nullptr);
    return r->obj;
}

// Script-side constructor, delegated wholly to jsui_script_construct with the frame tag.
JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kFrameTag, cx, argc, argv);
}

}  // namespace

// Registers the tag with both constructors and returns jsui_register_tag's result.
int JsUiFrame_register(void) { return jsui_register_tag(&kFrameTag, fromScript, fromElement); }
