// The "timepicker" tag.
#include "js_ui_time_picker.h"

#include <cstring>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_time_picker.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// The ids are the engine's property ids. getProperty relies on kSelectedHour through kSelectedAmPm
// being contiguous, and setProperty relies on kOnButtonSelected being last, so new ids must keep
// those ranges.
enum TimePickerProperty {
    kName, kStartTimeType, kSelectedHour, kSelectedMinute, kSelectedAmPm, kOnFocused, kOnKeyEvent, kOnTouchEvent,
    kOnTimeSelected, kOnButtonSelected
};

// The event code kHandlers maps to "onButtonSelected"; raiseEvent is given it for the OK and
// Cancel buttons.
constexpr int kEventButtonSelected = 20;

// The record keeps the values script and markup last gave, for "USERINPUT".
struct TimePickerRecord : JsuiRecord {
    // The half of the day last given: 0 for "AM", 1 for "PM". Together with the hour and minute
    // below, it is what "USERINPUT" restores.
    int savedAmPm;
    int savedHour;
    int savedMinute;
};

// Declared ahead because recordOf and the other hooks name the tag before its definition further
// down.
extern const JsuiTag kTimePickerTag;

// Routes picker events from the toolkit to script handlers through the record the tag made.
class TimePickerComponent : public JsuiComponent<TTimePicker> {
public:
    explicit TimePickerComponent(JsuiRecord* record) : JsuiComponent<TTimePicker>(record) {}

    // OK (160) and Cancel (161) go to "onButtonSelected"; focus to "onFocused"; every other event to the
    // component's own handling.
    bool fireComponentEvent(TEvent* event) override {
        // Without a record, or for anything but a component event, the picker handles the event
        // alone.
        if (!record() || !event || event->getType() != TEvent::COMPONENT_EVENT)
            return TTimePicker::fireComponentEvent(event);
        int code = event->getComponentEventType();
        if (code == JEP_EV_FOCUS_GAINED || code == JEP_EV_FOCUS_LOST)
            return JsuiComponent<TTimePicker>::fireComponentEvent(event);
        // Both buttons go to one handler and are told apart by the second word of the block.
        if (code == EV_OK || code == EV_CANCEL) {
            // The handler receives the element's script object and "OK" or "CANCEL".
            const void* block[2] = {record()->jsObject, code == EV_OK ? "OK" : "CANCEL"};
            // A non-zero result means a handler took the event, which then stops here; otherwise
            // the base component handles it.
            if (raiseEvent(kEventButtonSelected, block) != 0) return true;
        }
        return TComponent::fireComponentEvent(event);
    }
};

// The factory the tag uses to make the native picker for each new record.
TComponent* makeTimePicker(JsuiRecord* record) { return new TimePickerComponent(record); }

// The hooks' record with its picker; null after reporting.
TimePickerRecord* recordOf(JSContext* cx, JSObject* obj) {
    // A null here means the object is not a timepicker or has no record; jsui_fail reports it and
    // the hook then returns JS_FALSE.
    JsuiRecord* r = jsui_record_of(cx, obj, kTimePickerTag);
    if (!r) {
        jsui_fail(kTimePickerTag, JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(kTimePickerTag, JS_ERR_NULLPOINTER, "timepicker is null", __LINE__);
        return nullptr;
    }
    // The record was allocated at sizeof(TimePickerRecord) by the tag, so the downcast reaches the
    // saved fields.
    return static_cast<TimePickerRecord*>(r);
}

// The caller must already have checked r->obj, as recordOf and nativePicker do.
TTimePicker* pickerOf(JsuiRecord* r) { return static_cast<TTimePicker*>(r->obj); }

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Any other id returns with *vp untouched, so script reads the value stored on the object.
    if (which < kSelectedHour || which > kSelectedAmPm) return JS_TRUE;
    TimePickerRecord* r = recordOf(cx, obj);
    if (!r) return JS_FALSE;
    TTimePicker* picker = pickerOf(r);
    if (which == kSelectedHour) {
        *vp = INT_TO_JSVAL(picker->getHour());
    } else if (which == kSelectedMinute) {
        *vp = INT_TO_JSVAL(picker->getMinute());
    } else {
        // Any half other than 1 reads "AM".
        JSString* text = js_new_string_copy_z(cx, picker->getAmPm() == 1 ? "PM" : "AM");
        if (!text) return jsui_fail(kTimePickerTag, JS_ERR_JSAPIFAIL, "Fail to make new string", __LINE__);
        *vp = STRING_TO_JSVAL(text);
    }
    return JS_TRUE;
}

JSBool setStartType(JSContext* cx, TimePickerRecord* r, jsval* vp) {
    // A null means the value could not be made a C string; the hook fails.
    const char* word = jsui_getCString(cx, vp);
    if (!word) return JS_FALSE;
    TTimePicker* picker = pickerOf(r);
    // Matching is exact and case-sensitive, so "now" is rejected as an invalid parameter.
    if (std::strcmp(word, "NOW") == 0) {
        picker->setCurrentTime();
    } else if (std::strcmp(word, "USERINPUT") == 0) {
        // The saved half of the day first, so a saved 24-hour hour still decides it.
        picker->setAmPm(r->savedAmPm);
        picker->setHour(r->savedHour);
        picker->setMinute(r->savedMinute);
    } else {
        return jsui_fail(kTimePickerTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    }
    // The picker is repainted only when a setting succeeded.
    picker->repaint();
    return JS_TRUE;
}

JSBool setAmPm(JSContext* cx, TimePickerRecord* r, jsval* vp) {
    const char* word = jsui_getCString(cx, vp);
    if (!word) return JS_FALSE;
    // "AM" gives 0, "PM" gives 1, and anything else gives -1, which is rejected; for example, "pm"
    // fails the comparison and is reported.
    int half = std::strcmp(word, "AM") == 0 ? 0 : std::strcmp(word, "PM") == 0 ? 1 : -1;
    if (half < 0) return jsui_fail(kTimePickerTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    // Saved before it is applied, so a later "USERINPUT" restores this half of the day.
    r->savedAmPm = half;
    pickerOf(r)->setAmPm(half);
    pickerOf(r)->repaint();
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // "name" and ids beyond the last property are left to the engine's default storage.
    if (which == kName || which > kOnButtonSelected) return JS_TRUE;
    TimePickerRecord* r = recordOf(cx, obj);
    if (!r) return JS_FALSE;
    switch (which) {
        case kStartTimeType: return setStartType(cx, r, vp);
        case kSelectedHour:
        case kSelectedMinute: {
            int value = 0;
            // The value is not range-checked here; the picker receives it as given.
            if (!jsui_int_value(*vp, &value))
                return jsui_fail(kTimePickerTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
            if (which == kSelectedHour) {
                // Each saved value mirrors what the script wrote, so a later "USERINPUT" can
                // restore it.
                r->savedHour = value;
                pickerOf(r)->setHour(value);
            } else {
                r->savedMinute = value;
                pickerOf(r)->setMinute(value);
            }
            pickerOf(r)->repaint();
            return JS_TRUE;
        }
        case kSelectedAmPm: return setAmPm(cx, r, vp);
        // The handler properties only pass when the value is a function; the stored value then
        // serves the handler lookup.
        default: return jsui_check_handler(kTimePickerTag, *vp, "timepicker callback should be function");
    }
}

// show and close take no argument and need the record and its picker.
TTimePicker* nativePicker(JSContext* cx, JSObject* obj, uintN argc, JsuiRecord** record) {
    // show and close accept no argument at all; any argument is reported as an error.
    if (argc != 0) {
        jsui_fail(kTimePickerTag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
        return nullptr;
    }
    JsuiRecord* r = jsui_record_of(cx, obj, kTimePickerTag);
    if (!r) {
        jsui_fail(kTimePickerTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(kTimePickerTag, JS_ERR_NULLPOINTER, "popup is null", __LINE__);
        return nullptr;
    }
    *record = r;
    return pickerOf(r);
}

JSBool native_show(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    JsuiRecord* r = nullptr;
    TTimePicker* picker = nativePicker(cx, obj, argc, &r);
    if (!picker) return JS_FALSE;
    // The host receives the picker as a TComponent pointer. The cast comes before the integer
    // conversion so the value is the base-class address.
    widget_send_command(r->context, nullptr, "SHOW_POPUP",
                        reinterpret_cast<intptr_t>(static_cast<TComponent*>(picker)), 0);
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSBool native_close(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    JsuiRecord* r = nullptr;
    TTimePicker* picker = nativePicker(cx, obj, argc, &r);
    if (!picker) return JS_FALSE;
    // Closing is done by the picker directly, not through a host command.
    picker->close();
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

// Only the get and set hooks are this tag's own; jsui_finalize disposes of the record when the
// object is collected.
JSClass g_timePickerClass = {"timepicker",      JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                             js_property_stub,  js_property_stub,
                             getProperty,       setProperty,
                             js_enumerate_stub, js_resolve_stub,
                             js_convert_stub,   jsui_finalize,
                             JSCLASS_NO_OPTIONAL_MEMBERS};

// Enumerable and permanent, so script can list these properties but cannot delete them.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
#define TIME_PICKER_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
JSPropertySpec g_properties[] = {
    TIME_PICKER_PROPERTY("name", kName),
    TIME_PICKER_PROPERTY("startTimeType", kStartTimeType),
    TIME_PICKER_PROPERTY("selectedHour", kSelectedHour),
    TIME_PICKER_PROPERTY("selectedMinute", kSelectedMinute),
    TIME_PICKER_PROPERTY("selectedAmPm", kSelectedAmPm),
    TIME_PICKER_PROPERTY("onFocused", kOnFocused),
    TIME_PICKER_PROPERTY("onKeyEvent", kOnKeyEvent),
    TIME_PICKER_PROPERTY("onTouchEvent", kOnTouchEvent),
    TIME_PICKER_PROPERTY("onTimeSelected", kOnTimeSelected),
    TIME_PICKER_PROPERTY("onButtonSelected", kOnButtonSelected),
    {nullptr, 0, 0, nullptr, nullptr},
};
#undef TIME_PICKER_PROPERTY

JSFunctionSpec g_functions[] = {
    {"show", native_show, 0, 0, 0},
    {"close", native_close, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// In the order the constructors assign them: the start type first, so the hour, minute and half of the day that
// follow decide the time the picker opens with ("onTimeSelected" is not read from the element).
const JsuiAttribute kAttributes[] = {
    {"startTimeType", kJsuiString, kJsuiDefaultString, 0, "NOW"},
    {"selectedHour", kJsuiInt, kJsuiDefaultInt, 1, nullptr},
    {"selectedMinute", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"selectedAmPm", kJsuiString, kJsuiDefaultString, 0, "AM"},
    JSUI_HANDLER_ATTRIBUTES,
    {"onButtonSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// The shared handlers plus the button event; the {0, nullptr} entry ends the table.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kEventButtonSelected, "onButtonSelected"}, {0, nullptr}};

// The record size gives the shared constructors room for the saved fields of TimePickerRecord.
const JsuiTag kTimePickerTag = {"timepicker",        "..\\..\\src\\extend\\common\\JsUiTimePicker",
                                "timepicker",        &g_timePickerClass,
                                g_properties,        g_functions,
                                kAttributes,         int(sizeof kAttributes / sizeof kAttributes[0]),
                                "timepicker_%d",     sizeof(TimePickerRecord),
                                makeTimePicker,      jsui_dispatch,
                                kHandlers,           false,
                                "timepicker is null"};

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kTimePickerTag, context, element);
    // The markup builder receives the native component, or null when construction failed.
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kTimePickerTag, cx, argc, argv);
}

}  // namespace

// Makes the tag available from both markup and script.
int JsUiTimePicker_register(void) { return jsui_register_tag(&kTimePickerTag, fromScript, fromElement); }
