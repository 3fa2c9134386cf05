// What every UI tag of the script bindings shares: the private record that ties a script object to its toolkit
// component, the tag's description (class, property and function tables, attributes with defaults, record size,
// component maker, dispatcher), the constructors from a UI XML element and from script, the component subclass
// hooks that raise focus, key and touch events, the dispatcher's handler lookup, the value checks of getters,
// setters and natives, and the common and container natives. Main thread only.
#ifndef WIDGETHOST_JS_UI_COMPONENT_H
#define WIDGETHOST_JS_UI_COMPONENT_H

#include <cstddef>

#include "js_api.h"
#include "orbxml.h"
#include "t_font.h"
#include "t_component.h"
#include "t_event.h"
#include "widget_common.h"
#include "widget_runtime.h"

class JsuiBinding;

// The private record of every UI script object; a tag that keeps more state derives from it. It starts as the
// runtime expects of a registered object (and, for the widget object, of a `widget` record).
struct JsuiRecord {
    WidgetObjectPrivate head;  // the current event's argument block and the tag's dispatcher
    WidgetContext* context;
    TComponent* obj;      // the native component; the record holds one reference to it
    JSObject* jsObject;   // the script object owning the record
    JsuiBinding* binding;  // the component's link back to this record, cut when the record goes
};

// Attribute kinds and defaults of a tag's attribute table.
enum JsuiAttrKind { kJsuiString, kJsuiInt, kJsuiBool, kJsuiColor };
enum JsuiDefault { kJsuiNoDefault, kJsuiDefaultString, kJsuiDefaultNull, kJsuiDefaultInt, kJsuiDefaultBool };
struct JsuiAttribute {
    const char* name;
    JsuiAttrKind kind;
    JsuiDefault defaultKind;
    int number;        // default of integers and booleans
    const char* text;  // default of strings
};

// Event codes of the component tags besides the runtime's key (7) and touch (8).
constexpr int kJsuiEventFocus = 6;
constexpr int kJsuiEventClick = 11;

// Table rows every component tag starts with: the properties 0-7 ("name", bounds, flags), the attributes of the
// bounds (copied only when present) and flags (true by default), and the handler attributes.
#define JSUI_COMMON_PROPERTIES                                                                  \
    {"name", 0, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},                         \
        {"x", 1, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},                        \
        {"y", 2, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},                        \
        {"width", 3, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},                    \
        {"height", 4, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},                   \
        {"visible", 5, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},                  \
        {"focusable", 6, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},                \
        {"enable", 7, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr}
#define JSUI_COMMON_ATTRIBUTES                                                                  \
    {"x", kJsuiInt, kJsuiNoDefault, 0, nullptr}, {"y", kJsuiInt, kJsuiNoDefault, 0, nullptr},   \
        {"width", kJsuiInt, kJsuiNoDefault, 0, nullptr},                                        \
        {"height", kJsuiInt, kJsuiNoDefault, 0, nullptr},                                       \
        {"visible", kJsuiBool, kJsuiDefaultBool, 1, nullptr},                                   \
        {"focusable", kJsuiBool, kJsuiDefaultBool, 1, nullptr},                                 \
        {"enable", kJsuiBool, kJsuiDefaultBool, 1, nullptr}
#define JSUI_HANDLER_ATTRIBUTES                                                                 \
    {"onFocused", kJsuiString, kJsuiNoDefault, 0, nullptr},                                     \
        {"onKeyEvent", kJsuiString, kJsuiNoDefault, 0, nullptr},                                \
        {"onTouchEvent", kJsuiString, kJsuiNoDefault, 0, nullptr}
#define JSUI_HANDLERS \
    {kJsuiEventFocus, "onFocused"}, {kEventKey, "onKeyEvent"}, {kEventTouch, "onTouchEvent"}
// The common natives of the older form and the container natives, in table order.
#define JSUI_COMMON_FUNCTIONS                                                                   \
    {"setFocus", jsui_native_setFocus, 0, 0, 0}, {"refresh", jsui_native_refresh, 0, 0, 0},     \
        {"getParent", jsui_native_getParent, 0, 0, 0}, {"setBounds", jsui_native_setBounds, 0, 0, 0}
// The bar tags' form of the common natives.
#define JSUI_BAR_FUNCTIONS                                                                      \
    {"setFocus", jsui_native_setFocus, 0, 0, 0}, {"refresh", jsui_native_refresh, 0, 0, 0},     \
        {"getParent", jsui_native_getParentRequired, 0, 0, 0},                                  \
        {"setBounds", jsui_native_setBoundsOfBar, 0, 0, 0}
#define JSUI_CONTAINER_FUNCTIONS                                                                \
    {"add", jsui_native_add, 0, 0, 0}, {"insert", jsui_native_insert, 0, 0, 0},                 \
        {"getChildAt", jsui_native_getChildAt, 0, 0, 0},                                        \
        {"getChildIndex", jsui_native_getChildIndex, 0, 0, 0},                                  \
        {"removeChildAt", jsui_native_removeChildAt, 0, 0, 0},                                  \
        {"removeChild", jsui_native_removeChild, 0, 0, 0},                                      \
        {"removeAll", jsui_native_removeAll, 0, 0, 0},                                          \
        {"getChildCount", jsui_native_getChildCount, 0, 0, 0}

// The event code and handler property of one event a tag raises.
struct JsuiHandler {
    int code;
    const char* property;
};

struct JsuiTag {
    const char* tag;      // the UI XML tag name, as in messages ("xlwc_frame->obj is null")
    const char* module;   // the source path given with errors
    const char* label;    // the tag as the natives' debug lines name it ("Frame")
    JSClass* jsClass;
    JSPropertySpec* properties;  // ends with a null name
    JSFunctionSpec* functions;   // ends with a null name
    const JsuiAttribute* attributes;
    int attributeCount;
    const char* defaultName;  // a format with one %d for the id ("frame_%d")
    size_t recordSize;        // at least sizeof(JsuiRecord), zero-filled
    // Makes the component subclass bound to the record (null when it cannot be made).
    TComponent* (*makeComponent)(JsuiRecord* record);
    WidgetEventFunction dispatch;  // null for a tag without events
    const JsuiHandler* handlers;   // ends with a null property
    bool newerForm;  // natives report argument and component faults with their own messages (code 12)
    const char* noComponent;  // the natives' message for a record without component ("xlwc_frame->obj is null")
};

// The link a bound component keeps to its record. The record's finalizer cuts it, after which the component
// dispatches nothing and behaves as its base class.
class JsuiBinding {
public:
    JsuiRecord* record() const { return m_record; }
    void unbind() { m_record = nullptr; }

protected:
    explicit JsuiBinding(JsuiRecord* record) : m_record(record) {}
    ~JsuiBinding() = default;
    // 1 when a script handler took the event; these fill the argument block and call the dispatcher.
    int raiseKey(TEvent* event);
    int raiseTouch(TEvent* event);
    // Focus gained and lost (code 6) and the action (code 11); other component events raise nothing.
    int raiseComponentEvent(TEvent* event);
    // Any event code with its argument block (the tag's own events).
    int raiseEvent(int kind, const void** block);
    // The list tags' row events: code 9 when a row is acted on (component event 33, with the focused row), code
    // 10 when the focused row changes (event 34 in touch mode, 32 otherwise, with the event's row).
    int raiseRowEvent(TEvent* event, int focusedRow);

private:
    JsuiRecord* m_record;
};

// A toolkit component class with the bindings' hooks.
template <class Base>
class JsuiComponent : public Base, public JsuiBinding {
public:
    explicit JsuiComponent(JsuiRecord* record) : JsuiBinding(record) {}
    bool handleKeyEvent(TEvent* event) override {
        if (!record()) return Base::handleKeyEvent(event);
        if (!event || event->getType() != TEvent::KEY_EVENT) return false;
        return raiseKey(event) != 0 || Base::handleKeyEvent(event);
    }
    bool handleTouchEvent(TEvent* event) override {
        if (!record()) return Base::handleTouchEvent(event);
        if (!event || event->getType() != TEvent::TOUCH_EVENT || event->getTouchEventType() == 3 ||
            event->getTouchEventType() == 4)
            return false;
        return raiseTouch(event) != 0 || Base::handleTouchEvent(event);
    }
    bool fireComponentEvent(TEvent* event) override {
        if (record() && raiseComponentEvent(event) != 0) return true;
        return Base::fireComponentEvent(event);
    }
};

// ---- Registration and constructors. ----
// Registers the tag's script constructor (unless null) with the component class list and its XML constructor.
int jsui_register_tag(const JsuiTag* tag, WidgetComponentConstructor scriptConstructor, WidgetTagHandler xml);
// The tag whose class the object has; null for objects of other classes.
const JsuiTag* jsui_tag_of(JSObject* obj);
// The XML constructor's common steps: the global named by the element's "name", the record, the component, the
// attributes in table order, "name" made read-only, the component's slot and id. The record, or null (reported).
JsuiRecord* jsui_construct_from_element(const JsuiTag& tag, WidgetContext* context, OrbxmlNode* element);
// Copies the attributes in table order through the object's setter, each missing one as its default.
void jsui_copy_attributes(JSContext* cx, JSObject* obj, OrbxmlNode* element, const JsuiAttribute* attributes,
                          int count);
// The script constructor's: the given name (31 characters at most) or the default one made of the id, the tag's
// defaults. The record, or null (reported).
JsuiRecord* jsui_construct_from_script(const JsuiTag& tag, WidgetContext* context, const char* name);
// Builds the element's child elements into the container; stops at the first child that fails. Children named
// in `refused` (null-ended, or null) are reported with code 6 and skipped; those in `detached` are built but not
// added.
void jsui_build_children(const JsuiTag& tag, WidgetContext* context, OrbxmlNode* element, TComponent* container,
                         const char* const* refused, const char* const* detached);
// A tag's script constructor: the optional name argument (a string), then jsui_construct_from_script.
JSObject* jsui_script_construct(const JsuiTag& tag, JSContext* cx, uintN argc, jsval* argv);
// The finalizer every tag uses (a tag with more to release does that first).
void jsui_finalize(JSContext* cx, JSObject* obj);

// ---- Records, reports and values. ----
// The record of an object of the tag's class; null for any other object.
JsuiRecord* jsui_record_of(JSContext* cx, JSObject* obj, const JsuiTag& tag);
// The record with its component; null after reporting: code 2 "getting private fail.." without a record, the
// tag's message without a component (code 12 in the newer form, else 2).
JsuiRecord* jsui_live_record(JSContext* cx, JSObject* obj, const JsuiTag& tag);
// Records the error with the tag's module; JS_FALSE.
JSBool jsui_fail(const JsuiTag& tag, int code, const char* message, int line);
// Integral numbers (an integer, or a double with an integral value in range) give true.
bool jsui_int_value(jsval v, int* out);
// Booleans and the numbers 0 and 1 give true.
bool jsui_bool_value(jsval v, bool* out);
// Calls the handler the object's property names for the code, when the tag raises that code; nonzero when handled.
int jsui_dispatch(WidgetContext* context, JSObject* object, int kind, WidgetObjectPrivate* data);

// ---- Natives every component tag carries, and those of containers. ----
// The checks every native makes first (argument count, record, component); the component, or null (reported).
TComponent* jsui_native_component(JSContext* cx, JSObject* obj, uintN argc, uintN expected, const char* native,
                                  const char* countMessage);
// The component of a script object argument of a native of the tag: an object (else code 4 with notObject), not
// null, with a record of a UI tag, with a component (else code 2 with noComponent); null when reported.
TComponent* jsui_argument_component(JSContext* cx, const JsuiTag& tag, jsval v, const char* notObject,
                                    const char* noComponent);
JSBool jsui_native_setFocus(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_refresh(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_getParent(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_setBounds(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
// getParent of the bar tags: a component outside any container, or a parent without script object, is a failure
// (code 2) rather than null.
JSBool jsui_native_getParentRequired(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
// setBounds of the bar tags: a value that is no integer is refused with the count's message.
JSBool jsui_native_setBoundsOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_add(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_insert(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_getChildAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_getChildIndex(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_removeChildAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_removeChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_removeAll(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_getChildCount(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);

// ---- Common properties (bounds, flags) read from and applied to the component. ----
enum JsuiCommonProperty { kJsuiX, kJsuiY, kJsuiWidth, kJsuiHeight, kJsuiVisible, kJsuiFocusable, kJsuiEnabled };
// The live value into *vp; false (reported) without a component.
JSBool jsui_get_common(JSContext* cx, const JsuiTag& tag, JsuiRecord* record, JsuiCommonProperty which, jsval* vp);
// Checks the value's kind (code 4 with the message when wrong) and applies it to the component.
JSBool jsui_set_common(JSContext* cx, const JsuiTag& tag, JsuiRecord* record, JsuiCommonProperty which, jsval* vp,
                       const char* message);
// The class getter of the tags whose only live properties are the bounds and flags (ids 1-7).
JSBool jsui_get_bounds_and_flags(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
// The first steps of the page bars' setters: the live record, and the flags (ids 5-7) taking booleans only (code 4
// "invalid parameter"); null after reporting.
JsuiRecord* jsui_strict_record(JSContext* cx, JSObject* obj, const JsuiTag& tag, int which, jsval v);
// The rows of the handler properties every component tag has, from the tiny id `first` on.
#define JSUI_HANDLER_PROPERTIES(first)                                                           \
    {"onFocused", (first), JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},               \
        {"onKeyEvent", (first) + 1, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},      \
        {"onTouchEvent", (first) + 2, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr}

// ---- Fonts and text colours of a component's own look. ----
// The font the component's look holds as the property; null with code 6 "Fail to get Font data" recorded.
TFont* jsui_look_font(const JsuiTag& tag, TComponent* component, int id);
// A new font of `current` with one part replaced by the value (0 the face, 1 the pixel size, 2 the style words; a
// null text is taken, and left in *vp, as the empty text); null with the error recorded (code 4 with `sizeMessage` for a size that is no integral number, code 2 when it
// cannot be made).
TFont* jsui_font_with_part(JSContext* cx, const JsuiTag& tag, TFont* current, int part, jsval* vp,
                           const char* sizeMessage);
// A colour (an integral number, else code 4 "invalid parameter") set as each of the look's properties `ids`.
JSBool jsui_set_colours(const JsuiTag& tag, TComponent* component, const int* ids, int count, jsval* vp);

// ---- Background properties of the tags with a background-image flag. ----
// "bgImage": a non-empty file name sets the flag and the normal background's picture (a missing file leaves the
// background as it was); the empty text or null drops the normal background and clears the flag.
JSBool jsui_set_bg_image(JSContext* cx, JsuiRecord* record, bool* flag, jsval* vp);
// "bgColor"/"bgAlpha": refused without a record (JS_FALSE, nothing recorded) while the flag is set; an integral
// number otherwise (code 4 with the message when not).
JSBool jsui_set_bg_value(const JsuiTag& tag, JsuiRecord* record, bool flag, bool alpha, jsval* vp,
                         const char* message);
// The current background's colour (masked to 0xFFFFFF) or alpha; 0 without a background.
void jsui_get_bg_value(JsuiRecord* record, bool alpha, jsval* vp);
// "bgImage" of the bar tags: the value's text (null becomes the empty text in place); the empty text gives the
// component back the look a new one has (no background of its own, so the skin's shows), any other the
// picture as its normal background (a missing file changes nothing). Refused only for a value that is no text.
JSBool jsui_set_bar_background(JSContext* cx, JsuiRecord* record, jsval* vp);
// A handler property takes only a string; code 4 with the message for anything else.
JSBool jsui_check_handler(const JsuiTag& tag, jsval v, const char* message);

#endif
