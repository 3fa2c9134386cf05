// The "timer" tag.
#include "js_ui_timer.h"

#include <cstdio>
#include <cstring>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

// The timer's private record: the shape every registered object starts with, then its runnable.
struct JsUiTimerRecord {
    // This must stay the first field, so code that reads the common head can use the record.
    WidgetObjectPrivate head;  // no dispatcher: the tag raises no events
    WidgetContext* context;
    // The record owns the runnable. It is deleted by finalize, by finishTimer on failure, or by
    // bindTimer when setting the private fails, and it may be null afterwards.
    JsUiTimerRunnable* runnable;
    JSObject* jsObject;
};

namespace {

// These values are the ids in g_properties: name 0, interval 1, onTickFired 2.
enum TimerProperty { kName, kInterval, kOnTickFired };
// Both the script constructor's period and the runnable's starting period, and the one start uses
// when "interval" cannot be read.
constexpr int kDefaultInterval = 1000;
// The longest name a script constructor takes.
constexpr size_t kNameMax = 31;

extern const JsuiTag kTimerTag;

// This only prints the module, the line and the message; it records no script error.
void constructorFailure(const char* message, int line) {
    wp_printf("[JSERR] [%s][%d]\n", kTimerTag.module, line);
    wp_printf("%s\n", message);
    wp_printf("\n");
}

JsUiTimerRecord* recordOf(JSContext* cx, JSObject* obj) {
    // The tag check keeps an object of another class from being cast to a timer record.
    if (!obj || jsui_tag_of(obj) != &kTimerTag) return nullptr;
    return static_cast<JsUiTimerRecord*>(js_get_private(cx, obj));
}

// Only the period and the handler are checked; a refused value keeps the old one.
JSBool setProperty(JSContext*, JSObject*, jsval id, jsval* vp) {
    // Ids that are not integers are stored without checks.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    switch (JSVAL_TO_INT(id)) {
        case kInterval: {
            int n = 0;
            // The value must be an integer jsval of at least 1. So 0, -5 and 1.5 are refused.
            if (!JSVAL_IS_INT(*vp) || !jsui_int_value(*vp, &n) || n < 1)
                return jsui_fail(kTimerTag, JS_ERR_INVALIDPARAM, "interval must be unsigned integer", __LINE__);
            return JS_TRUE;
        }
        case kOnTickFired:
            // Only a string naming a global function is taken; a function object is refused.
            if (!JSVAL_IS_STRING(*vp) || JSVAL_IS_NULL(*vp))
                return jsui_fail(kTimerTag, JS_ERR_INVALIDPARAM, "function name needs", __LINE__);
            return JS_TRUE;
        // "name" is not checked here, but finishTimer makes it read-only.
        default: return JS_TRUE;
    }
}

void finalize(JSContext* cx, JSObject* obj) {
    auto* r = static_cast<JsUiTimerRecord*>(js_get_private(cx, obj));
    if (!r) return;
    // Stopping before the delete resets the TTimer while the runnable still exists.
    if (r->runnable) {
        r->runnable->stop();
        delete r->runnable;
        r->runnable = nullptr;
    }
    // The private is cleared before the free, so recordOf finds nothing later.
    js_set_private(cx, obj, nullptr);
    wp_free(r);
}

// The checks of both natives: no argument, a record.
JsUiTimerRecord* nativeRecord(JSContext* cx, JSObject* obj, uintN argc, const char* native) {
    // Any argument is an error, and the record is not looked up.
    if (argc != 0) {
        wp_printf("%s %s() [ERROR] : wrong function arguments.\n", kTimerTag.label, native);
        jsui_fail(kTimerTag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
        return nullptr;
    }
    JsUiTimerRecord* r = recordOf(cx, obj);
    if (!r) jsui_fail(kTimerTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
    return r;
}

JSBool timerStart(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    JsUiTimerRecord* r = nativeRecord(cx, obj, argc, "start");
    if (!r) return JS_FALSE;
    jsval v = JSVAL_VOID;
    int interval = kDefaultInterval;
    // The period is read again on each start. If the property cannot be read, 1000 is used.
    if (js_get_property(cx, obj, "interval", &v)) jsui_int_value(v, &interval);
    // Without a runnable (after finishTimer failed), start does nothing but still returns true.
    if (r->runnable) r->runnable->start(interval);
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSBool timerStop(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    JsUiTimerRecord* r = nativeRecord(cx, obj, argc, "stop");
    if (!r) return JS_FALSE;
    if (r->runnable) r->runnable->stop();
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

// There is no getter, so properties read back as they were stored.
JSClass g_timerClass = {"timer",          JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                        js_property_stub, js_property_stub,
                        js_property_stub, setProperty,
                        js_enumerate_stub, js_resolve_stub,
                        js_convert_stub,  finalize,
                        JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    {"name", kName, kPlain, nullptr, nullptr},
    {"interval", kInterval, kPlain, nullptr, nullptr},
    {"onTickFired", kOnTickFired, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

JSFunctionSpec g_functions[] = {
    {"start", timerStart, 0, 0, 0},
    {"stop", timerStop, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// The tag has no attributes, component maker, dispatcher, handlers or missing-record message,
// because the timer is no component.
const JsuiTag kTimerTag = {"timer",   "..\\..\\src\\basic\\JsUiTimer",
                           "Timer",   &g_timerClass,
                           g_properties, g_functions,
                           nullptr,   0,
                           "timer_%d", sizeof(JsUiTimerRecord),
                           nullptr,   nullptr,
                           nullptr,   false,
                           nullptr};

// The global under the name, its tables, the record and the runnable; null (reported) on failure.
JsUiTimerRecord* bindTimer(WidgetContext* context, const char* name) {
    JSContext* cx = context->jsContext;
    // The object becomes a property of the widget's global under the given name.
    JSObject* obj = js_define_object(cx, context->globalObject, name, &g_timerClass, nullptr, 0);
    if (!obj) {
        constructorFailure("fail to define object", __LINE__);
        return nullptr;
    }
    if (!js_define_properties(cx, obj, g_properties)) {
        constructorFailure("fail to define properties", __LINE__);
        return nullptr;
    }
    if (!js_define_functions(cx, obj, g_functions)) {
        constructorFailure("fail to define functions", __LINE__);
        return nullptr;
    }
    // wp_zalloc zeroes the head, so it holds no dispatcher.
    auto* r = static_cast<JsUiTimerRecord*>(wp_zalloc(sizeof(JsUiTimerRecord)));
    if (!r) {
        constructorFailure("fail to alloc private", __LINE__);
        return nullptr;
    }
    r->context = context;
    r->jsObject = obj;
    r->runnable = new JsUiTimerRunnable(r, cx);
    // On failure both the runnable and the record are freed before the report.
    if (!r->runnable || !js_set_private(cx, obj, r)) {
        delete r->runnable;
        wp_free(r);
        constructorFailure("fail to set private", __LINE__);
        return nullptr;
    }
    return r;
}

// "name" read-only; without it the timer keeps no runnable.
bool finishTimer(JsUiTimerRecord* r) {
    JSBool found = JS_FALSE;
    if (!js_set_property_attributes(r->context->jsContext, r->jsObject, "name",
                                    JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT, &found) ||
        !found) {
        // Start and stop still succeed on this timer but do nothing.
        delete r->runnable;
        r->runnable = nullptr;
        constructorFailure("fail to set name attribute", __LINE__);
        return false;
    }
    return true;
}

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    if (!context || !context->jsContext || !element) return nullptr;
    OrbxmlAttribute* attribute = orbxml_find_attribute(element, "name");
    const char* name = attribute ? orbxml_get_attribute_value(attribute) : nullptr;
    // A timer declared in markup must be named, because the name is its global.
    if (!name || !*name) {
        constructorFailure("name attribute is missing", __LINE__);
        return nullptr;
    }
    JsUiTimerRecord* r = bindTimer(context, name);
    if (!r) return nullptr;
    JSContext* cx = context->jsContext;
    // The name is stored before finishTimer makes it read-only.
    jsui_setStringProperty(cx, r->jsObject, "name", name);
    // A missing or refused period is the default one.
    if (widget_attr_to_int_property(cx, r->jsObject, element, "interval") == -1)
        jsui_setIntProperty(cx, r->jsObject, "interval", kDefaultInterval);
    // The handler name is copied only when the attribute gives one.
    widget_attr_to_string_property(cx, r->jsObject, element, "onTickFired");
    // The result is ignored, because this path returns null either way.
    finishTimer(r);
    // There is no component for a parent to add: the timer lives as the global's property.
    return nullptr;
}

// Unnamed timers are told apart: the first "timer_N" the widget's global object does not hold yet.
bool freeName(JSContext* cx, JSObject* global, char* buffer, size_t size) {
    // Names are tried from timer_0 up to timer_99999. A failed lookup, or every name taken, gives
    // false.
    for (int n = 0; n < 100000; n++) {
        std::snprintf(buffer, size, kTimerTag.defaultName, n);
        jsval v = JSVAL_VOID;
        if (!js_get_property(cx, global, buffer, &v)) return false;
        if (JSVAL_IS_VOID(v)) return true;
    }
    return false;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    auto* context = static_cast<WidgetContext*>(js_get_context_private(cx));
    if (!context || !context->jsContext) return nullptr;
    char buffer[kNameMax + 1];
    const char* name = nullptr;
    // A first argument that is not a string falls back to a generated name.
    if (argc > 0 && JSVAL_IS_STRING(argv[0]) && !JSVAL_IS_NULL(argv[0])) name = jsui_getCString(cx, &argv[0]);
    if (name && *name) {
        if (std::strlen(name) > kNameMax) {
            widget_set_error(JS_ERR_INVALIDPARAM, "component name is too long", kTimerTag.module, __LINE__);
            constructorFailure("component name is too long", __LINE__);
            return nullptr;
        }
        // The length check above makes the copy, with its terminator, fit the 32-byte buffer.
        std::memcpy(buffer, name, std::strlen(name) + 1);
    } else if (!freeName(cx, context->globalObject, buffer, sizeof buffer)) {
        constructorFailure("fail to define object", __LINE__);
        return nullptr;
    }
    JsUiTimerRecord* r = bindTimer(context, buffer);
    if (!r) return nullptr;
    jsui_setStringProperty(cx, r->jsObject, "name", buffer);
    // A timer made by script starts with the default period and no handler.
    jsui_setIntProperty(cx, r->jsObject, "interval", kDefaultInterval);
    if (!finishTimer(r)) return nullptr;
    return r->jsObject;
}

}  // namespace

// ---- the runnable ------------------------------------------------------------------------------------------------

JsUiTimerRunnable::JsUiTimerRunnable(JsUiTimerRecord* record, JSContext* cx)
    : m_running(false), m_interval(kDefaultInterval), m_record(record), m_cx(cx) {}

// Detaching keeps the TTimer from calling back into a deleted runnable.
JsUiTimerRunnable::~JsUiTimerRunnable() {
    if (!m_timer.isNull()) {
        m_timer->resetTimer();
        m_timer->setRunnable(nullptr);
    }
}

void JsUiTimerRunnable::start(int interval) {
    // The TTimer is made on the first start and kept for later starts.
    if (m_timer.isNull()) {
        m_timer = new TTimer(true);
        if (m_timer.isNull()) return;
        m_timer->setRunnable(this);
    }
    m_interval = interval;
    // The reset drops any pending period, so a second start begins counting again from the new
    // interval.
    m_timer->resetTimer();
    // The record is passed as the parameter and checked again in onTimer.
    m_timer->setTimer(interval, m_record);
    m_running = true;
}

// The TTimer is kept for reuse. Clearing m_running stops the re-arm in onTimer.
void JsUiTimerRunnable::stop() {
    if (!m_timer.isNull()) m_timer->resetTimer();
    m_running = false;
}

void JsUiTimerRunnable::onTimer(void* parameter) {
    auto* r = static_cast<JsUiTimerRecord*>(parameter);
    // Ticks carrying another record are ignored and not re-armed.
    if (!r || r != m_record) return;
    jsval handler = JSVAL_VOID;
    js_get_property(m_cx, r->jsObject, "onTickFired", &handler);
    if (JSVAL_IS_STRING(handler) && !JSVAL_IS_NULL(handler)) {
        const char* name = jsui_getCString(m_cx, &handler);
        if (!name) {
            jsui_fail(kTimerTag, JS_ERR_JSAPIFAIL, "function name is none", __LINE__);
            return;
        }
        // A handler literally named "null" is skipped, but the timer is still re-armed.
        if (std::strcmp(name, "null") != 0) {
            jsval argument = OBJECT_TO_JSVAL(r->jsObject);
            jsval result = JSVAL_VOID;
            // The handler is looked up on the global and gets the timer object as its only
            // argument.
            JSObject* global = js_get_global_object(m_cx);
            // A failed call returns before the re-arm, so the timer does not tick again until
            // start is called.
            if (!js_call_function_name(m_cx, global, name, 1, &argument, &result)) {
                jsui_fail(kTimerTag, JS_ERR_JSAPIFAIL, "function name is none", __LINE__);
                return;
            }
        }
    }
    // The handler may have stopped the timer, or the widget may be gone with its record.
    if (m_running && !m_timer.isNull()) m_timer->setTimer(m_interval, r);
}

// The tag gets both constructors, but the markup one never gives the parent a component.
int JsUiTimer_register(void) { return jsui_register_tag(&kTimerTag, fromScript, fromElement); }
