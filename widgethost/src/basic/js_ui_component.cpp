// The UI tags' shared machinery.
#include "js_ui_component.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "component_ui.h"
#include "js_ui_util.h"
#include "t_application.h"
#include "t_container.h"
#include "widget_common.h"
#include "wp_runtime.h"

namespace {

// Module named in the report when an object's class matches no registered tag, so no tag's module
// is known.
const char kModule[] = "..\\..\\src\\basic\\JsUiComponent";
// The longest name a script constructor takes.
constexpr size_t kNameMax = 31;
// "<label> <native>() [ERROR] : wrong function arguments." in the handset's narrow text.
const char kArgumentLine[] = "%s %s() [ERROR] : \xC0\xDF\xB8\xF8\xB5\xC8 \xC7\xD4\xBC\xF6 \xC0\xCE\xC0\xDA "
                             "\xBB\xE7\xBF\xEB.\n";

// The tags registered in this process, found again from their objects' classes.
constexpr int kMaxTags = 40;
// Kept in registration order and searched linearly by class. The pointers refer to each tag's own
// static table and are not owned here.
const JsuiTag* g_tags[kMaxTags];
int g_tagCount = 0;

// Prints the module and source line, then the message and a blank line. It sets no widget error,
// so callers that need one set it themselves.
void constructorFailure(const JsuiTag& tag, const char* message, int line) {
    wp_printf("[JSERR] [%s][%d]\n", tag.module, line);
    wp_printf("%s\n", message);
    wp_printf("\n");
}

// A tag may leave either table null, and that table is then skipped. The first refused definition
// fails the whole step.
bool defineTables(JSContext* cx, JSObject* obj, const JsuiTag& tag) {
    if (tag.properties && !js_define_properties(cx, obj, tag.properties)) return false;
    return !tag.functions || js_define_functions(cx, obj, tag.functions);
}

// The dispatcher the runtime calls. A bound component raises its own key and touch events from its hooks, in
// the toolkit's order (before its base class moves the focus); the runtime's walk over the keys and touches the
// toolkit left would reach the same handlers a second time, so it finds none there.
int runtimeDispatch(WidgetContext* context, JSObject* object, int kind, WidgetObjectPrivate* data) {
    // The runtime hands back the record's head, and it is read here as the whole record bindObject
    // allocated.
    auto* record = reinterpret_cast<JsuiRecord*>(data);
    // Returning 0 tells the runtime the event was not handled here.
    if ((kind == kEventKey || kind == kEventTouch) && record->binding) return 0;
    const JsuiTag* tag = jsui_tag_of(object);
    return tag && tag->dispatch ? tag->dispatch(context, object, kind, data) : 0;
}

// Steps shared by both constructors: the global, the tables, the record and the component.
JsuiRecord* bindObject(const JsuiTag& tag, WidgetContext* context, const char* name) {
    JSContext* cx = context->jsContext;
    // The script object becomes a property of the global under the given name, so scripts reach
    // the component by that name.
    JSObject* obj = js_define_object(cx, context->globalObject, name, tag.jsClass, nullptr, 0);
    if (!obj) {
        constructorFailure(tag, "fail to define object", __LINE__);
        return nullptr;
    }
    if (!defineTables(cx, obj, tag)) {
        constructorFailure(tag, "fail to define properties", __LINE__);
        return nullptr;
    }
    // At least a JsuiRecord is always allocated, even if a tag gives a smaller size. The zeroed
    // memory starts every field null.
    auto* record = static_cast<JsuiRecord*>(wp_zalloc(tag.recordSize < sizeof(JsuiRecord) ? sizeof(JsuiRecord)
                                                                                           : tag.recordSize));
    if (!record) {
        constructorFailure(tag, "fail to alloc private", __LINE__);
        return nullptr;
    }
    // A tag without a factory fails here just as a factory returning null does.
    TComponent* component = tag.makeComponent ? tag.makeComponent(record) : nullptr;
    if (!component) {
        wp_free(record);
        constructorFailure(tag, "fail to create component", __LINE__);
        return nullptr;
    }
    // This is the one reference the record holds. dropComponent gives it back.
    component->addRef();
    // Only tags with a dispatcher get an event function, so the runtime never calls
    // runtimeDispatch for the others.
    record->head.eventFunction = tag.dispatch ? runtimeDispatch : nullptr;
    record->context = context;
    record->obj = component;
    record->jsObject = obj;
    // Non-null only for components that also derive from JsuiBinding. runtimeDispatch uses this to
    // skip key and touch events such components raise themselves, and teardown unbinds it.
    record->binding = dynamic_cast<JsuiBinding*>(component);
    // Undone in the reverse order of setup: unbind, release the reference, then free the record.
    if (!js_set_private(cx, obj, record)) {
        if (record->binding) record->binding->unbind();
        component->release();
        wp_free(record);
        constructorFailure(tag, "fail to set private", __LINE__);
        return nullptr;
    }
    return record;
}

// Lets the record's component go: the component keeps nothing of the record.
void dropComponent(JsuiRecord* record) {
    // Returns early when the component is already gone, so a failed constructor followed by
    // finalisation releases only once.
    if (!record->obj) return;
    // Unbinding comes first so the component stops reaching the record. The record's fields are
    // cleared before the release so it never points at a released component.
    if (record->binding) record->binding->unbind();
    record->binding = nullptr;
    TComponent* component = record->obj;
    record->obj = nullptr;
    component->release();
}

// The last steps of both constructors: "name" read-only, the slot and the component's id. A refused slot leaves
// the global without a component.
bool finishObject(const JsuiTag& tag, JsuiRecord* record, const char* name) {
    JSContext* cx = record->context->jsContext;
    JSBool found = JS_FALSE;
    // Both constructors set "name" just before this. If the attribute change fails or the property
    // isn't found, the object is refused.
    if (!js_set_property_attributes(cx, record->jsObject, "name", JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT,
                                    &found) ||
        !found) {
        // The record stays the object's private with no component. Later natives then report the
        // tag's missing-component message, and jsui_finalize frees it.
        dropComponent(record);
        constructorFailure(tag, "fail to set name attribute", __LINE__);
        return false;
    }
    // A negative result means the context's component table is full. The global name is then
    // removed as well, so scripts cannot reach the empty object by name.
    if (widget_register_component(record->context, record->obj, record->jsObject) < 0) {
        dropComponent(record);
        js_delete_property(cx, record->context->globalObject, name);
        constructorFailure(tag, "component table is full", __LINE__);
        return false;
    }
    return true;
}

// The bool default is read from the number field: 0 gives false and anything else true.
void setDefault(JSContext* cx, JSObject* obj, const JsuiAttribute& a) {
    switch (a.defaultKind) {
        case kJsuiDefaultString: jsui_setStringProperty(cx, obj, a.name, a.text); break;
        case kJsuiDefaultNull: jsui_setNullProperty(cx, obj, a.name); break;
        case kJsuiDefaultInt: jsui_setIntProperty(cx, obj, a.name, a.number); break;
        case kJsuiDefaultBool: jsui_setBoolProperty(cx, obj, a.name, a.number); break;
        case kJsuiNoDefault: break;
    }
}

// The result is passed through from the attribute readers. -1 is what jsui_copy_attributes takes
// as the cue to set the default. The string kind, like any kind not listed, copies the attribute
// as text.
int copyAttribute(JSContext* cx, JSObject* obj, OrbxmlNode* element, const JsuiAttribute& a) {
    switch (a.kind) {
        case kJsuiInt: return widget_attr_to_int_property(cx, obj, element, a.name);
        case kJsuiBool: return widget_attr_to_bool_property(cx, obj, element, a.name);
        case kJsuiColor: return jsui_attrToColorProperty(cx, obj, element, a.name);
        case kJsuiString: break;
    }
    return widget_attr_to_string_property(cx, obj, element, a.name);
}

}  // namespace

// ---- Registration and constructors. ----

int jsui_register_tag(const JsuiTag* tag, WidgetComponentConstructor scriptConstructor, WidgetTagHandler xml) {
    // A null tag is refused before the list is touched.
    if (!tag) return -1;
    bool known = false;
    // A tag registered again is listed once, and only its runtime registrations run again.
    for (int i = 0; i < g_tagCount; i++) known = known || g_tags[i] == tag;
    if (!known) {
        // A full list refuses a new tag before anything is registered with the runtime.
        if (g_tagCount == kMaxTags) return -1;
        g_tags[g_tagCount++] = tag;
    }
    // The script constructor is optional. The markup handler is always registered, and either
    // refusal gives -1.
    if (scriptConstructor && widget_register_component_class(tag->tag, scriptConstructor) != 0) return -1;
    return widget_register_tag(tag->tag, xml, nullptr) == 0 ? 0 : -1;
}

// Null for a null object or for a class no registered tag uses.
const JsuiTag* jsui_tag_of(JSObject* obj) {
    JSClass* cls = obj ? js_get_class(obj) : nullptr;
    for (int i = 0; cls && i < g_tagCount; i++)
        if (g_tags[i]->jsClass == cls) return g_tags[i];
    return nullptr;
}

JsuiRecord* jsui_construct_from_element(const JsuiTag& tag, WidgetContext* context, OrbxmlNode* element) {
    if (!context || !context->jsContext || !element) return nullptr;
    // An element without a non-empty name attribute is refused, since that name becomes both the
    // global property and the "name" value.
    OrbxmlAttribute* attribute = orbxml_find_attribute(element, "name");
    const char* name = attribute ? orbxml_get_attribute_value(attribute) : nullptr;
    if (!name || !*name) {
        constructorFailure(tag, "name attribute is missing", __LINE__);
        return nullptr;
    }
    JsuiRecord* record = bindObject(tag, context, name);
    if (!record) return nullptr;
    JSContext* cx = context->jsContext;
    // "name" is stored first and the attributes are copied after it. finishObject makes "name"
    // read-only only after both.
    jsui_setStringProperty(cx, record->jsObject, "name", name);
    jsui_copy_attributes(cx, record->jsObject, element, tag.attributes, tag.attributeCount);
    return finishObject(tag, record, name) ? record : nullptr;
}

void jsui_copy_attributes(JSContext* cx, JSObject* obj, OrbxmlNode* element, const JsuiAttribute* attributes,
                          int count) {
    // Each attribute absent from the element gets its default. An attribute with kJsuiNoDefault
    // stays undefined.
    for (int i = 0; i < count; i++) {
        if (copyAttribute(cx, obj, element, attributes[i]) == -1) setDefault(cx, obj, attributes[i]);
    }
}

JsuiRecord* jsui_construct_from_script(const JsuiTag& tag, WidgetContext* context, const char* name) {
    // The registry is required even when a name is given, because a missing name is made from it.
    if (!context || !context->jsContext || !context->components) return nullptr;
    char buffer[kNameMax + 1];
    if (name && *name) {
        // The buffer holds kNameMax characters and a terminator. A 31-character name fits, and a
        // 32-character one is refused with both a widget error and a printed report.
        if (std::strlen(name) > kNameMax) {
            widget_set_error(JS_ERR_INVALIDPARAM, "component name is too long", tag.module, __LINE__);
            constructorFailure(tag, "component name is too long", __LINE__);
            return nullptr;
        }
        std::memcpy(buffer, name, std::strlen(name) + 1);
    } else {
        const ComponentRegistry* r = context->components;
        // The tag's format is filled with widget_component_tag's result. For example,
        // "checkbox_%d" and a result of 5 give "checkbox_5". snprintf cuts anything longer than
        // the buffer.
        std::snprintf(buffer, sizeof buffer, tag.defaultName, widget_component_tag(r->serial, r->nextIndex));
    }
    JsuiRecord* record = bindObject(tag, context, buffer);
    if (!record) return nullptr;
    JSContext* cx = context->jsContext;
    // No markup is available, so every attribute takes its default before "name" is set.
    for (int i = 0; i < tag.attributeCount; i++) setDefault(cx, record->jsObject, tag.attributes[i]);
    jsui_setStringProperty(cx, record->jsObject, "name", buffer);
    return finishObject(tag, record, buffer) ? record : nullptr;
}

namespace {
// The list ends at a null entry. A null list matches nothing.
bool named(const char* const* names, const char* name) {
    for (; names && *names; names++)
        if (std::strcmp(*names, name) == 0) return true;
    return false;
}
}  // namespace

void jsui_build_children(const JsuiTag& tag, WidgetContext* context, OrbxmlNode* element, TComponent* container,
                         const char* const* refused, const char* const* detached) {
    auto* box = dynamic_cast<TContainer*>(container);
    // Only containers take children. Any other component leaves the element's children unbuilt.
    if (!box) return;
    for (OrbxmlNode* child = orbxml_get_next_child(element, nullptr); child;
         child = orbxml_get_next_child(element, child)) {
        const char* name = orbxml_get_name(child);
        if (!name) continue;
        // A refused tag is reported and skipped, and building goes on with the next child.
        if (named(refused, name)) {
            widget_set_error(JS_ERR_NOTSUPPORT, "Not allowed tag has found!", tag.module, __LINE__);
            continue;
        }
        // Built before the detached test, so a detached child's element is still processed even
        // though nothing is added for it.
        TComponent* made = widget_create_from_element(context, child);
        // A detached tag (a timer) may build no component at all: that null is no failure.
        if (named(detached, name)) continue;
        // The first child that fails to build stops the loop. Children added before it stay in the
        // container.
        if (!made) return;
        box->add(made);
    }
}

JSObject* jsui_script_construct(const JsuiTag& tag, JSContext* cx, uintN argc, jsval* argv) {
    auto* context = static_cast<WidgetContext*>(js_get_context_private(cx));
    const char* name = nullptr;
    // Only a string first argument names the object. Any other argument leaves the name null, so a
    // default name is made.
    if (argc > 0 && JSVAL_IS_STRING(argv[0]) && !JSVAL_IS_NULL(argv[0])) name = jsui_getCString(cx, &argv[0]);
    JsuiRecord* r = jsui_construct_from_script(tag, context, name);
    return r ? r->jsObject : nullptr;
}

void jsui_finalize(JSContext* cx, JSObject* obj) {
    // A record is freed only through this path. After its component is dropped, the private is
    // cleared so the object no longer refers to freed memory.
    auto* record = static_cast<JsuiRecord*>(js_get_private(cx, obj));
    if (!record) return;
    dropComponent(record);
    js_set_private(cx, obj, nullptr);
    wp_free(record);
}

// ---- Records, reports and values. ----

JsuiRecord* jsui_record_of(JSContext* cx, JSObject* obj, const JsuiTag& tag) {
    // The private is read only when the object's class is the tag's class, so an object of another
    // tag gives no record.
    return obj ? static_cast<JsuiRecord*>(js_get_instance_private(cx, obj, tag.jsClass, nullptr)) : nullptr;
}

// Tells the two failures apart: no record is a null-pointer error, while a record whose component
// is gone gets the tag's own message.
JsuiRecord* jsui_live_record(JSContext* cx, JSObject* obj, const JsuiTag& tag) {
    JsuiRecord* r = jsui_record_of(cx, obj, tag);
    if (!r) {
        jsui_fail(tag, JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(tag, tag.newerForm ? JS_ERR_NOTEXIST : JS_ERR_NULLPOINTER, tag.noComponent, __LINE__);
        return nullptr;
    }
    return r;
}

// Always returns JS_FALSE, so natives can return its result directly.
JSBool jsui_fail(const JsuiTag& tag, int code, const char* message, int line) {
    widget_set_error(code, message, tag.module, line);
    return JS_FALSE;
}

// Doubles pass only when whole and in int range. For example, 3.0 gives 3, while 3.5 and
// 2147483648.0 fail. NaN fails the range test because its comparisons are false.
bool jsui_int_value(jsval v, int* out) {
    if (JSVAL_IS_INT(v)) {
        *out = JSVAL_TO_INT(v);
        return true;
    }
    if (!JSVAL_IS_DOUBLE(v)) return false;
    double d = JSVAL_TO_DOUBLE(v);
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || std::floor(d) != d) return false;
    *out = int(d);
    return true;
}

// Besides booleans, only numbers equal to 0 or 1 pass: 1.0 gives true and 2 fails.
bool jsui_bool_value(jsval v, bool* out) {
    if (JSVAL_IS_BOOLEAN(v)) {
        *out = JSVAL_TO_BOOLEAN(v) != 0;
        return true;
    }
    int n = 0;
    if (!jsui_int_value(v, &n) || (n != 0 && n != 1)) return false;
    *out = n == 1;
    return true;
}

int jsui_dispatch(WidgetContext* context, JSObject* object, int kind, WidgetObjectPrivate* data) {
    const JsuiTag* tag = jsui_tag_of(object);
    if (!tag || !context || !data) return 0;
    // The handler table ends at an entry with no property. Only the first entry whose code matches
    // the event kind is used.
    for (const JsuiHandler* h = tag->handlers; h && h->property; h++) {
        if (h->code != kind) continue;
        jsval handler = JSVAL_VOID;
        // The handler is the current value of the object's property, read at event time, so
        // scripts can replace it. A failed read reports the event as unhandled.
        if (!js_get_property(context->jsContext, object, h->property, &handler)) return 0;
        return widget_fire_event(context, kind, static_cast<void* const*>(data->eventArguments), handler) ? 1 : 0;
    }
    return 0;
}

// ---- Hooks. ----
namespace {
// The argument block is visible through the record's head only while dispatch runs. Clearing it
// afterwards keeps the head from holding a pointer into the caller's stack.
int raise(JsuiRecord* r, int kind, const void** block) {
    const JsuiTag* tag = r ? jsui_tag_of(r->jsObject) : nullptr;
    if (!tag || !tag->dispatch) return 0;
    r->head.eventArguments = block;
    int rc = tag->dispatch(r->context, r->jsObject, kind, &r->head);
    r->head.eventArguments = nullptr;
    return rc;
}
}  // namespace

int JsuiBinding::raiseKey(TEvent* event) {
    JsuiRecord* r = record();
    // Slots are read by position: the object, the key action's name, then the key's name.
    const void* block[3] = {r->jsObject, jsui_keyActionName(event->getKeyEventType()),
                            jsui_keyName(int(event->getKeyValue()))};
    return raise(r, kEventKey, block);
}

int JsuiBinding::raiseTouch(TEvent* event) {
    JsuiRecord* r = record();
    CJepPoint p = event->getPoint();
    // The coordinates travel as pointer-sized integers in the untyped block.
    const void* block[4] = {r->jsObject, jsui_touchActionName(event->getTouchEventType()),
                            reinterpret_cast<const void*>(intptr_t(p.x)), reinterpret_cast<const void*>(intptr_t(p.y))};
    return raise(r, kEventTouch, block);
}

int JsuiBinding::raiseEvent(int kind, const void** block) { return raise(record(), kind, block); }

// A selection raises kind 9 with the focused row. A child press in touch mode, or a focus change
// between children otherwise, raises kind 10 with the event's parameter. Anything else gives 0.
int JsuiBinding::raiseRowEvent(TEvent* event, int focusedRow) {
    if (!record() || !event || event->getType() != TEvent::COMPONENT_EVENT) return 0;
    int code = event->getComponentEventType();
    bool touch = TApplication::isTouchMode();
    int kind = 0;
    intptr_t value = 0;
    if (code == JEP_EV_SELECTION) {
        kind = 9;
        value = focusedRow;
    } else if ((touch && code == JEP_EV_CHILD_PRESSED) || (!touch && code == JEP_EV_FOCUSED_CHILD_CHANGED)) {
        kind = 10;
        value = event->getComponentEventParam();
    }
    // The block is built either way, but it is raised only when one of the cases above set a kind.
    const void* block[2] = {record()->jsObject, reinterpret_cast<const void*>(value)};
    return kind != 0 ? raiseEvent(kind, block) : 0;
}

int JsuiBinding::raiseComponentEvent(TEvent* event) {
    if (!event || event->getType() != TEvent::COMPONENT_EVENT) return 0;
    int code = event->getComponentEventType();
    JsuiRecord* r = record();
    // An action becomes a click. A focus gain or loss becomes a focus event whose second slot is 1
    // for gained and 0 for lost.
    if (code == JEP_EV_ACTION) {
        const void* block[1] = {r->jsObject};
        return raise(r, kJsuiEventClick, block);
    }
    if (code != JEP_EV_FOCUS_GAINED && code != JEP_EV_FOCUS_LOST) return 0;
    const void* block[2] = {r->jsObject, reinterpret_cast<const void*>(intptr_t(code == JEP_EV_FOCUS_GAINED))};
    return raise(r, kJsuiEventFocus, block);
}

// ---- Natives. ----
namespace {

// What prelude found, kept for the native that called it.
struct Call {
    const JsuiTag* tag;
    JsuiRecord* record;
    TComponent* component;
};

// The checks every native makes first: the argument count, the record, the component.
bool prelude(JSContext* cx, JSObject* obj, uintN argc, uintN expected, const char* native, const char* countMessage,
             Call& call) {
    // The tag is looked up first because every later report names the tag's module. Before that,
    // only this file's module can be named.
    call.tag = jsui_tag_of(obj);
    if (!call.tag) {
        widget_set_error(JS_ERR_NULLPOINTER, "Fail to get private", kModule, __LINE__);
        return false;
    }
    const JsuiTag& tag = *call.tag;
    // The argument count must match exactly. Newer-form tags given a count message report it; all
    // others print the argument line and report "Not Exist Argument".
    if (argc != expected) {
        if (tag.newerForm && countMessage) {
            jsui_fail(tag, JS_ERR_INVALIDPARAM, countMessage, __LINE__);
        } else {
            wp_printf(kArgumentLine, tag.label, native);
            jsui_fail(tag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
        }
        return false;
    }
    call.record = jsui_record_of(cx, obj, tag);
    if (!call.record) {
        jsui_fail(tag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
        return false;
    }
    // A record whose component was already dropped fails here with the tag's missing-component
    // message.
    call.component = call.record->obj;
    if (!call.component) {
        jsui_fail(tag, tag.newerForm ? JS_ERR_NOTEXIST : JS_ERR_NULLPOINTER, tag.noComponent, __LINE__);
        return false;
    }
    return true;
}

}  // namespace

// The same checks for natives kept outside this file. It gives only the component, or null once a
// report is made.
TComponent* jsui_native_component(JSContext* cx, JSObject* obj, uintN argc, uintN expected, const char* native,
                                  const char* countMessage) {
    Call call{};
    return prelude(cx, obj, argc, expected, native, countMessage, call) ? call.component : nullptr;
}

namespace {

// The container natives' first checks; the container, or null (reported).
TContainer* containerCall(JSContext* cx, JSObject* obj, uintN argc, uintN expected, const char* native, Call& call) {
    // No count message is passed, so a wrong count always takes the printed-line form here.
    if (!prelude(cx, obj, argc, expected, native, nullptr, call)) return nullptr;
    auto* box = dynamic_cast<TContainer*>(call.component);
    if (!box) jsui_fail(*call.tag, JS_ERR_NOTSUPPORT, "not a container", __LINE__);
    return box;
}

// The component of a script object argument: an object (else code 4 with the message), not null, with a record
// of a UI tag, with a component.
TComponent* childOf(JSContext* cx, const Call& call, jsval v, const char* notObject, const char* noComponent) {
    const JsuiTag& tag = *call.tag;
    // JSVAL_IS_OBJECT is true for null as well, which is why a null object gets its own check
    // next.
    if (!JSVAL_IS_OBJECT(v)) {
        jsui_fail(tag, JS_ERR_INVALIDPARAM, notObject, __LINE__);
        return nullptr;
    }
    JSObject* o = JSVAL_TO_OBJECT(v);
    if (!o) {
        jsui_fail(tag, JS_ERR_NULLPOINTER, "js_object is null", __LINE__);
        return nullptr;
    }
    const JsuiTag* childTag = jsui_tag_of(o);
    JsuiRecord* child = childTag ? jsui_record_of(cx, o, *childTag) : nullptr;
    if (!child) {
        jsui_fail(tag, JS_ERR_NULLPOINTER, "xlwc_comp is null", __LINE__);
        return nullptr;
    }
    // A record without a component is reported, and the null is passed on to the caller.
    if (!child->obj) jsui_fail(tag, JS_ERR_NULLPOINTER, noComponent, __LINE__);
    return child->obj;
}

}  // namespace

TComponent* jsui_argument_component(JSContext* cx, const JsuiTag& tag, jsval v, const char* notObject,
                                    const char* noComponent) {
    // childOf reads only the tag from the call, so the record and component stay null.
    Call call{&tag, nullptr, nullptr};
    return childOf(cx, call, v, notObject, noComponent);
}

JSBool jsui_native_setFocus(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    Call call{};
    if (!prelude(cx, obj, argc, 0, "setFocus", "setFocus() must have no arguments", call)) return JS_FALSE;
    // The focus request goes straight to the toolkit. The result is undefined.
    call.component->requestFocus(0);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_refresh(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    Call call{};
    if (!prelude(cx, obj, argc, 0, "refresh", "refresh() must have no arguments", call)) return JS_FALSE;
    call.component->repaint();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_getParent(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    Call call{};
    if (!prelude(cx, obj, argc, 0, "getParent", "getParent() must have no arguments", call)) return JS_FALSE;
    // A missing parent, or a parent without a script object, both give null here, whereas
    // getParentRequired reports each as an error.
    JSObject* parent = jsui_getJsObject(call.record->context, call.component->getParent());
    *rval = parent ? OBJECT_TO_JSVAL(parent) : JSVAL_NULL;
    return JS_TRUE;
}

JSBool jsui_native_getParentRequired(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    Call call{};
    if (!prelude(cx, obj, argc, 0, "getParent", "getParent() must have no arguments", call)) return JS_FALSE;
    TContainer* parent = call.component->getParent();
    if (!parent) return jsui_fail(*call.tag, JS_ERR_NULLPOINTER, "parent is null", __LINE__);
    JSObject* o = jsui_getJsObject(call.record->context, parent);
    if (!o) return jsui_fail(*call.tag, JS_ERR_NULLPOINTER, "js_object is null", __LINE__);
    *rval = OBJECT_TO_JSVAL(o);
    return JS_TRUE;
}

namespace {
// All four values are checked before any is applied, so one bad value leaves the bounds unchanged.
// The bar variant reports the count message for a non-integer value even on older-form tags.
JSBool setBoundsWith(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval, bool countMessageOnType) {
    Call call{};
    if (!prelude(cx, obj, argc, 4, "setBounds", "setBounds() must have 4 arguments", call)) return JS_FALSE;
    int v[4];
    for (int i = 0; i < 4; i++) {
        if (!jsui_int_value(argv[i], &v[i]))
            return jsui_fail(*call.tag, JS_ERR_INVALIDPARAM,
                             call.tag->newerForm || countMessageOnType ? "setBounds() must have 4 arguments"
                                                                       : "invalid parameter",
                             __LINE__);
    }
    call.component->setBounds(v[0], v[1], v[2], v[3]);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}
}  // namespace

JSBool jsui_native_setBounds(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return setBoundsWith(cx, obj, argc, argv, rval, false);
}

JSBool jsui_native_setBoundsOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    return setBoundsWith(cx, obj, argc, argv, rval, true);
}

JSBool jsui_native_add(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 1, "add", call);
    if (!box) return JS_FALSE;
    TComponent* child = childOf(cx, call, argv[0], "Invalid Argument", "addComp is null");
    if (!child) return JS_FALSE;
    box->add(child);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_insert(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 2, "insert", call);
    if (!box) return JS_FALSE;
    int index = 0;
    // The index and the argument's type are checked before the child is looked up.
    if (!jsui_int_value(argv[0], &index) || !JSVAL_IS_OBJECT(argv[1]))
        return jsui_fail(*call.tag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    if (index < 0) return jsui_fail(*call.tag, JS_ERR_INVALIDPARAM, "index is negative", __LINE__);
    TComponent* child = childOf(cx, call, argv[1], "invalid argument", "addComp is null");
    if (!child) return JS_FALSE;
    // An index past the end is clamped to the count. With 3 children, index 10 inserts at 3, which
    // appends. The result is the index used, or -1 if the container refuses.
    if (index > box->getComponentCount()) index = box->getComponentCount();
    *rval = INT_TO_JSVAL(box->insert(index, child) ? index : -1);
    return JS_TRUE;
}

JSBool jsui_native_getChildAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 1, "getChildAt", call);
    if (!box) return JS_FALSE;
    int index = 0;
    // A non-integer or negative index is an invalid parameter. An index at or past the count falls
    // through to the null-child report.
    if (!jsui_int_value(argv[0], &index) || index < 0)
        return jsui_fail(*call.tag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    TComponent* child = index < box->getComponentCount() ? box->getComponent(index) : nullptr;
    if (!child) return jsui_fail(*call.tag, JS_ERR_NULLPOINTER, "comp is null", __LINE__);
    JSObject* o = jsui_getJsObject(call.record->context, child);
    // A child component with no script object is reported as an invalid argument.
    if (!o) return jsui_fail(*call.tag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    *rval = OBJECT_TO_JSVAL(o);
    return JS_TRUE;
}

JSBool jsui_native_getChildIndex(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 1, "getChildIndex", call);
    if (!box) return JS_FALSE;
    TComponent* child = childOf(cx, call, argv[0], "invalid argument", "comp is null");
    if (!child) return JS_FALSE;
    *rval = INT_TO_JSVAL(box->getComponentIndex(child));
    return JS_TRUE;
}

JSBool jsui_native_removeChildAt(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 1, "removeChildAt", call);
    if (!box) return JS_FALSE;
    int index = 0;
    // Only indexes from 0 to count−1 are accepted. With 3 children, index 3 is refused.
    if (!jsui_int_value(argv[0], &index) || index < 0 || index >= box->getComponentCount())
        return jsui_fail(*call.tag, JS_ERR_INVALIDPARAM, "invalid argument", __LINE__);
    box->removeAt(index);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_removeChild(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 1, "removeChild", call);
    if (!box) return JS_FALSE;
    TComponent* child = childOf(cx, call, argv[0], "invalid argument", "comp is null");
    if (!child) return JS_FALSE;
    box->remove(child);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_removeAll(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 0, "removeAll", call);
    if (!box) return JS_FALSE;
    box->removeAll();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_getChildCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    Call call{};
    TContainer* box = containerCall(cx, obj, argc, 0, "getChildCount", call);
    if (!box) return JS_FALSE;
    *rval = INT_TO_JSVAL(box->getComponentCount());
    return JS_TRUE;
}

// ---- Common properties. ----

JSBool jsui_get_common(JSContext*, const JsuiTag& tag, JsuiRecord* record, JsuiCommonProperty which, jsval* vp) {
    TComponent* c = record ? record->obj : nullptr;
    // Without a component the stored property value is left in place as the result.
    if (!c) return JS_TRUE;  // nothing live to read: the stored value stands
    TRectangle r = c->getBounds();
    switch (which) {
        case kJsuiX: *vp = INT_TO_JSVAL(r.getX()); break;
        case kJsuiY: *vp = INT_TO_JSVAL(r.getY()); break;
        case kJsuiWidth: *vp = INT_TO_JSVAL(r.getWidth()); break;
        case kJsuiHeight: *vp = INT_TO_JSVAL(r.getHeight()); break;
        case kJsuiVisible: *vp = BOOLEAN_TO_JSVAL(c->isVisible()); break;
        case kJsuiFocusable: *vp = BOOLEAN_TO_JSVAL(c->isFocusable()); break;
        case kJsuiEnabled: *vp = BOOLEAN_TO_JSVAL(c->isEnabled()); break;
    }
    (void)tag;
    return JS_TRUE;
}

JSBool jsui_set_common(JSContext*, const JsuiTag& tag, JsuiRecord* record, JsuiCommonProperty which, jsval* vp,
                       const char* message) {
    TComponent* c = record ? record->obj : nullptr;
    // The enum lists the four bounds properties before the three flags, so one comparison picks
    // the flag branch.
    if (which >= kJsuiVisible) {
        bool on = false;
        if (!jsui_bool_value(*vp, &on)) return jsui_fail(tag, JS_ERR_INVALIDPARAM, message, __LINE__);
        *vp = BOOLEAN_TO_JSVAL(on);
        // Without a component the converted value is still stored, but nothing is applied.
        if (!c) return JS_TRUE;
        if (which == kJsuiVisible) c->setVisible(on);
        else if (which == kJsuiFocusable) c->setFocusable(on);
        else c->setEnabled(on);
        return JS_TRUE;
    }
    int n = 0;
    if (!jsui_int_value(*vp, &n)) return jsui_fail(tag, JS_ERR_INVALIDPARAM, message, __LINE__);
    *vp = INT_TO_JSVAL(n);
    if (!c) return JS_TRUE;
    // Read, change one side, write back, so the other three bounds stay as they were.
    TRectangle r = c->getBounds();
    if (which == kJsuiX) r.setX(n);
    else if (which == kJsuiY) r.setY(n);
    else if (which == kJsuiWidth) r.setWidth(n);
    else r.setHeight(n);
    c->setBounds(r);
    return JS_TRUE;
}

JSBool jsui_get_bounds_and_flags(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    const JsuiTag* tag = jsui_tag_of(obj);
    // Only tiny ids 1 to 7 are handled, and id n reads common property n−1. Any other id, or an
    // object of no registered tag, keeps the stored value.
    if (!tag || !JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < 1 || which > 7) return JS_TRUE;
    JsuiRecord* r = jsui_live_record(cx, obj, *tag);
    if (!r) return JS_FALSE;
    return jsui_get_common(cx, *tag, r, JsuiCommonProperty(which - 1), vp);
}

JsuiRecord* jsui_strict_record(JSContext* cx, JSObject* obj, const JsuiTag& tag, int which, jsval v) {
    JsuiRecord* r = jsui_live_record(cx, obj, tag);
    if (!r) return nullptr;
    // Unlike jsui_set_common, which also takes 0 and 1, the flag properties here accept only true
    // booleans.
    if (which - 1 >= kJsuiVisible && which - 1 <= kJsuiEnabled && !JSVAL_IS_BOOLEAN(v)) {
        jsui_fail(tag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
        return nullptr;
    }
    return r;
}

// ---- Fonts and text colours. ----

TFont* jsui_look_font(const JsuiTag& tag, TComponent* component, int id) {
    TComponentUi* look = component ? component->getComponentUi() : nullptr;
    // The font is the look's property with the given id. A missing look or a non-font value sets
    // an error and gives null.
    auto* font = look ? dynamic_cast<TFont*>(static_cast<IObject*>(look->getProperty(id))) : nullptr;
    if (!font) widget_set_error(JS_ERR_NOTSUPPORT, "Fail to get Font data", tag.module, __LINE__);
    return font;
}

TFont* jsui_font_with_part(JSContext* cx, const JsuiTag& tag, TFont* current, int part, jsval* vp,
                           const char* sizeMessage) {
    // The new font starts from the current face, size and style. Part 1 replaces the size, part 0
    // the face, and any other part the style, parsed from the text.
    TString face = current->getFontName();
    int size = current->getFontSizeEx(), style = current->getFontStyle();
    if (part == 1) {
        if (!jsui_int_value(*vp, &size)) {
            jsui_fail(tag, JS_ERR_INVALIDPARAM, sizeMessage, __LINE__);
            return nullptr;
        }
    } else {
        const char* text = jsui_getCString(cx, vp);
        // A failed string conversion returns null without setting a widget error here.
        if (!text) return nullptr;
        if (part == 0) face = TString(text);
        else style = jsui_parseFontStyle(text);
    }
    TFont* font = new TFont(face.c_str(), size, FontStyle(style), 0);
    if (!font) jsui_fail(tag, JS_ERR_NULLPOINTER, "Fail to make new TFont", __LINE__);
    return font;
}

JSBool jsui_set_colours(const JsuiTag& tag, TComponent* component, const int* ids, int count, jsval* vp) {
    int value = 0;
    if (!jsui_int_value(*vp, &value)) return jsui_fail(tag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    // The integer's bits are taken as the colour unchanged. The same colour goes to every look
    // property id listed.
    TColor colour(static_cast<uint32_t>(value));
    for (int i = 0; i < count; i++) jsui_setUiProperty(component, ids[i], &colour);
    return JS_TRUE;
}

// ---- Background properties. ----

JSBool jsui_set_bg_image(JSContext* cx, JsuiRecord* record, bool* flag, jsval* vp) {
    // The copy is converted, so the value stored in the property keeps its original form.
    jsval text = *vp;  // null stays stored as null
    const char* name = jsui_getCString(cx, &text);
    if (!name) return JS_FALSE;
    TComponent* c = record ? record->obj : nullptr;
    // The flag records whether an image is set, which jsui_set_bg_value checks. An empty name
    // clears both the flag and the background.
    if (*name) {
        *flag = true;
        if (c) jsui_setBackgroundImage(record->context, c, name, false);
    } else {
        *flag = false;
        // A new component of these tags has no background of its own.
        if (c) c->setBackground(nullptr, TComponent::BG_NORMAL);
    }
    return JS_TRUE;
}

JSBool jsui_set_bar_background(JSContext* cx, JsuiRecord* record, jsval* vp) {
    const char* name = jsui_getCString(cx, vp);
    if (!name) return JS_FALSE;
    TComponent* c = record ? record->obj : nullptr;
    // Unlike the image setter above, this keeps no flag. With no component, the value is accepted
    // and nothing changes.
    if (!c) return JS_TRUE;
    if (*name) jsui_setBackgroundImage(record->context, c, name, false);
    else c->setBackground(nullptr, TComponent::BG_NORMAL);
    return JS_TRUE;
}

JSBool jsui_set_bg_value(const JsuiTag& tag, JsuiRecord* record, bool flag, bool alpha, jsval* vp,
                         const char* message) {
    // While a background image is set, colour and alpha assignments fail without a widget error.
    if (flag) return JS_FALSE;
    int n = 0;
    if (!jsui_int_value(*vp, &n)) return jsui_fail(tag, JS_ERR_INVALIDPARAM, message, __LINE__);
    *vp = INT_TO_JSVAL(n);
    TComponent* c = record ? record->obj : nullptr;
    if (!c) return JS_TRUE;
    if (alpha) jsui_setBackgroundAlpha(record->context, c, n, false);
    else jsui_setBackgroundColor(record->context, c, n, false);
    return JS_TRUE;
}

void jsui_get_bg_value(JsuiRecord* record, bool alpha, jsval* vp) {
    TBackground* b = record && record->obj ? record->obj->getBackground(TComponent::BG_CHOOSE) : nullptr;
    // With no component or no background, 0 is read.
    if (!b) {
        *vp = INT_TO_JSVAL(0);
        return;
    }
    *vp = INT_TO_JSVAL(alpha ? int(b->getAlpha()) : int(b->getColor().getValue() & 0xFFFFFF));
}

JSBool jsui_check_handler(const JsuiTag& tag, jsval v, const char* message) {
    // Only a string is accepted as a handler value. Anything else is reported with the caller's
    // message.
    if (JSVAL_IS_STRING(v) && !JSVAL_IS_NULL(v)) return JS_TRUE;
    return jsui_fail(tag, JS_ERR_INVALIDPARAM, message, __LINE__);
}
