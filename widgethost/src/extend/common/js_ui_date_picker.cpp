// The "datepicker" tag.
#include "js_ui_date_picker.h"

#include <cstdio>
#include <cstring>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_calendar.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// The enum order is relied on by the range checks in getProperty and setProperty: only
// kStartDateType through kSelectedDay are read, and kName and anything past kOnButtonSelected are
// ignored on write.
enum DatePickerProperty {
    kName, kStartDateType, kSelectedYear, kSelectedMonth, kSelectedDay, kOnFocused, kOnKeyEvent, kOnTouchEvent,
    kOnDateChanged, kOnButtonSelected
};

// These codes go to raiseEvent and are matched in kHandlers to the attribute names "onDateChanged"
// and "onButtonSelected".
constexpr int kEventDateChanged = 21;
constexpr int kEventButtonSelected = 22;
// The start type's text: 131 characters and the terminator.
constexpr size_t kStartTypeSize = 132;
// This message is reported whenever a record has no component, and the tag carries it as its last
// field.
const char kNoPicker[] = "xlwc_datepicker not eixst";

// Each record carries its own copy of the start type, and the tag is given
// sizeof(DatePickerRecord) so the record is created at that size.
struct DatePickerRecord : JsuiRecord {
    char startDateType[kStartTypeSize];
};

// The tag is declared ahead because the hooks above its definition report through it.
extern const JsuiTag kDatePickerTag;

class DatePickerComponent : public JsuiComponent<TCalendar> {
public:
    explicit DatePickerComponent(JsuiRecord* record) : JsuiComponent<TCalendar>(record) {}

    // The date's changes go to "onDateChanged", the end to "onButtonSelected"; focus to "onFocused"; everything
    // else, and what no handler takes, to the component's own handling.
    bool fireComponentEvent(TEvent* event) override {
        // With no record, no event, or an event that is not a component event, the event goes
        // straight to the calendar's own handling and no script handler is tried.
        if (!record() || !event || event->getType() != TEvent::COMPONENT_EVENT)
            return TCalendar::fireComponentEvent(event);
        int code = event->getComponentEventType();
        if (code == JEP_EV_FOCUS_GAINED || code == JEP_EV_FOCUS_LOST)
            return JsuiComponent<TCalendar>::fireComponentEvent(event);
        if (code == EV_DAY_CHANGED || code == EV_MONTH_CHANGED || code == EV_YEAR_CHANGED) {
            const void* block[1] = {record()->jsObject};
            // A nonzero result means a handler took the event. Otherwise it falls through to the
            // base handling below.
            if (raiseEvent(kEventDateChanged, block) != 0) return true;
        } else if (code == EV_ENDED) {
            // The handler gets the script object and a button word: a parameter of 0 gives "OK",
            // and any other value, such as 1, gives "CANCEL".
            const void* block[2] = {record()->jsObject, event->getComponentEventParam() == 0 ? "OK" : "CANCEL"};
            if (raiseEvent(kEventButtonSelected, block) != 0) return true;
        }
        // This calls TComponent's version directly, passing over the TCalendar and JsuiComponent
        // overrides for anything not consumed above.
        return TComponent::fireComponentEvent(event);
    }
};

TComponent* makeDatePicker(JsuiRecord* record) { return new DatePickerComponent(record); }

// The record with its calendar; null after reporting with the hooks' messages.
DatePickerRecord* hookRecord(JSContext* cx, JSObject* obj) {
    // A missing record and a record without a component are reported with different codes, so a
    // script error shows which of the two was absent.
    JsuiRecord* r = jsui_record_of(cx, obj, kDatePickerTag);
    if (!r) {
        jsui_fail(kDatePickerTag, JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(kDatePickerTag, JS_ERR_NOTEXIST, kNoPicker, __LINE__);
        return nullptr;
    }
    return static_cast<DatePickerRecord*>(r);
}

// The record keeps the component as its base pointer. It is cast down to the DatePickerComponent
// that makeDatePicker created and then up to its calendar base, so r->obj must be non-null and
// made by makeDatePicker.
TCalendar* calendarOf(JsuiRecord* r) { return static_cast<TCalendar*>(static_cast<DatePickerComponent*>(r->obj)); }

JSBool newString(JSContext* cx, const char* text, jsval* vp) {
    JSString* str = js_new_string_copy_z(cx, text);
    if (!str) return jsui_fail(kDatePickerTag, JS_ERR_JSAPIFAIL, "Fail to make new string", __LINE__);
    *vp = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Ids that are not tiny integers, such as ordinary named lookups, pass through with *vp
    // unchanged.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Returning true here leaves *vp as the engine supplied it, so "name" and the handler
    // properties read their stored values.
    if (which < kStartDateType || which > kSelectedDay) return JS_TRUE;
    DatePickerRecord* r = hookRecord(cx, obj);
    if (!r) return JS_FALSE;
    // The selected date is fetched before the switch even for the start type, which does not use
    // it.
    const TDateTime& date = calendarOf(r)->getSelectedDate();
    switch (which) {
        case kStartDateType: return newString(cx, r->startDateType, vp);
        case kSelectedYear: *vp = INT_TO_JSVAL(date.getYear()); break;
        case kSelectedMonth: *vp = INT_TO_JSVAL(date.getMonth()); break;
        // After the range check, the default can only be kSelectedDay.
        default: *vp = INT_TO_JSVAL(date.getDay()); break;
    }
    return JS_TRUE;
}

// The start: "USERINPUT" keeps the date the year, month and day left and clears the digit entry; "YESTERDAY" and
// "TOMORROW" start a day off today; any other text today. Null or the empty text stores "TODAY" only; the text
// stored already changes nothing.
JSBool setStartDateType(JSContext* cx, DatePickerRecord* r, jsval* vp) {
    // Undefined is treated like null. In both cases the calendar is left where it was, so
    // assigning null after "TOMORROW" stores "TODAY" but the picker stays on tomorrow.
    if (JSVAL_IS_NULL(*vp) || JSVAL_IS_VOID(*vp)) {
        std::snprintf(r->startDateType, kStartTypeSize, "%s", "TODAY");
        return JS_TRUE;
    }
    // Any value is converted to text first, so a number such as 5 becomes "5" and ends up in the
    // today branch.
    JSString* str = js_value_to_string(cx, *vp);
    if (!str) return jsui_fail(kDatePickerTag, JS_ERR_JSAPIFAIL, "js_value_to_string fails", __LINE__);
    if (js_get_string_length(str) == 0) {
        std::snprintf(r->startDateType, kStartTypeSize, "%s", "TODAY");
        return JS_TRUE;
    }
    const char* text = js_get_string_bytes(str);
    if (!text) return jsui_fail(kDatePickerTag, JS_ERR_JSAPIFAIL, "js get bytes fail..", __LINE__);
    // A text the record cannot hold whole is refused rather than cut to another word.
    if (std::strlen(text) >= kStartTypeSize)
        return jsui_fail(kDatePickerTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    if (std::strcmp(text, r->startDateType) == 0) return JS_TRUE;
    // The text is stored before the calendar is changed. The comparisons below are case-sensitive,
    // so "tomorrow" in lower case starts on today.
    std::snprintf(r->startDateType, kStartTypeSize, "%s", text);
    // The start codes used are 0 for today, 1 for yesterday and 2 for tomorrow.
    TCalendar* calendar = calendarOf(r);
    if (std::strcmp(text, "USERINPUT") == 0)
        calendar->resetDigitEntry();
    else if (std::strcmp(text, "YESTERDAY") == 0)
        calendar->setStartDate(1);
    else if (std::strcmp(text, "TOMORROW") == 0)
        calendar->setStartDate(2);
    else
        calendar->setStartDate(0);
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Writes to "name" and to unknown ids are left to the engine without checks.
    if (which == kName || which > kOnButtonSelected) return JS_TRUE;
    DatePickerRecord* r = hookRecord(cx, obj);
    if (!r) return JS_FALSE;
    TCalendar* calendar = calendarOf(r);
    switch (which) {
        case kStartDateType: return setStartDateType(cx, r, vp);
        case kSelectedYear:
        case kSelectedMonth:
        case kSelectedDay: {
            int value = 0;
            // Values that jsui_int_value cannot turn into an integer are refused and reported.
            if (!jsui_int_value(*vp, &value))
                return jsui_fail(kDatePickerTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
            // The day is set directly and does not touch pending digits, so it is not preceded by
            // a reset.
            if (which == kSelectedDay) {
                calendar->setDay(value);
                return JS_TRUE;
            }
            // Each value stands on its own: digits left pending by an earlier one would combine with it (a month 1
            // then 2 would give December).
            calendar->resetDigitEntry();
            if (which == kSelectedYear)
                calendar->enterYearDigit(value);
            else
                calendar->enterMonthDigit(value);
            return JS_TRUE;
        }
        // Only the handler properties reach this point. The value is checked by jsui_check_handler
        // with no custom message.
        default: return jsui_check_handler(kDatePickerTag, *vp, nullptr);
    }
}

// The natives take no argument and need the record and its calendar.
TCalendar* nativeCalendar(JSContext* cx, JSObject* obj, uintN argc, JsuiRecord** record = nullptr) {
    // Any argument count other than zero is refused before the record is looked up.
    if (argc != 0) {
        jsui_fail(kDatePickerTag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
        return nullptr;
    }
    JsuiRecord* r = jsui_record_of(cx, obj, kDatePickerTag);
    if (!r) {
        jsui_fail(kDatePickerTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(kDatePickerTag, JS_ERR_NOTEXIST, kNoPicker, __LINE__);
        return nullptr;
    }
    // The record is written out only for callers that ask for it, which here is only show.
    if (record) *record = r;
    return calendarOf(r);
}

JSBool native_show(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    JsuiRecord* r = nullptr;
    TCalendar* calendar = nativeCalendar(cx, obj, argc, &r);
    if (!calendar) return JS_FALSE;
    // The host is asked to show the calendar as a popup, with the component pointer passed as an
    // integer. This happens before the body lookup, so a missing body returns false after the
    // popup was already requested.
    widget_send_command(r->context, nullptr, "SHOW_POPUP", reinterpret_cast<intptr_t>(static_cast<TComponent*>(calendar)),
                        0);
    TComponent* buttons = calendar->findComponentByTag(TCalendar::TAG_BODY);
    if (!buttons) return JS_FALSE;
    // Focus goes to the calendar's body part so that key input reaches the day buttons.
    buttons->requestFocus(0);
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSBool native_close(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TCalendar* calendar = nativeCalendar(cx, obj, argc);
    if (!calendar) return JS_FALSE;
    calendar->close();
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSBool native_refresh(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TCalendar* calendar = nativeCalendar(cx, obj, argc);
    if (!calendar) return JS_FALSE;
    calendar->repaint();
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSBool native_getWeekDay(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // The table is indexed by getDayOfWeek, where 0 is Sunday and 6 is Saturday.
    static const char* const kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    TCalendar* calendar = nativeCalendar(cx, obj, argc);
    if (!calendar) return JS_FALSE;
    int day = calendar->getSelectedDate().getDayOfWeek();
    // Outside the years the toolkit converts there is no weekday.
    if (day < 0 || day > 6) {
        *rval = JSVAL_NULL;
        // The error is recorded, but the call still succeeds with null, so the script keeps
        // running.
        widget_set_error(JS_ERR_NOTSUPPORT, "date out of range", kDatePickerTag.module, __LINE__);
        return JS_TRUE;
    }
    return newString(cx, kDays[day], rval);
}

JSBool native_getLunarDate(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TCalendar* calendar = nativeCalendar(cx, obj, argc);
    if (!calendar) return JS_FALSE;
    int year = 0, month = 0, day = 0;
    bool leap = false;
    // A failed lunar conversion returns false without a report of its own. The lunar year and leap
    // flag are read but dropped.
    if (!calendar->getSelectedDate().toLunarDate(&year, &month, &day, &leap)) return JS_FALSE;
    char text[16];
    // The result is month then day, zero-padded: lunar month 3, day 7 gives "0307".
    std::snprintf(text, sizeof text, "%02d%02d", month, day);
    return newString(cx, text, rval);
}

// The class stores the record as private data and frees it through jsui_finalize. Property reads
// and writes all go through getProperty and setProperty.
JSClass g_datePickerClass = {"datepicker",      JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                             js_property_stub,  js_property_stub,
                             getProperty,       setProperty,
                             js_enumerate_stub, js_resolve_stub,
                             js_convert_stub,   jsui_finalize,
                             JSCLASS_NO_OPTIONAL_MEMBERS};

// The entries have no getter or setter of their own, so the class hooks above see every tiny id.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
#define DATE_PICKER_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
JSPropertySpec g_properties[] = {
    DATE_PICKER_PROPERTY("name", kName),
    DATE_PICKER_PROPERTY("startDateType", kStartDateType),
    DATE_PICKER_PROPERTY("selectedYear", kSelectedYear),
    DATE_PICKER_PROPERTY("selectedMonth", kSelectedMonth),
    DATE_PICKER_PROPERTY("selectedDay", kSelectedDay),
    DATE_PICKER_PROPERTY("onFocused", kOnFocused),
    DATE_PICKER_PROPERTY("onKeyEvent", kOnKeyEvent),
    DATE_PICKER_PROPERTY("onTouchEvent", kOnTouchEvent),
    DATE_PICKER_PROPERTY("onDateChanged", kOnDateChanged),
    DATE_PICKER_PROPERTY("onButtonSelected", kOnButtonSelected),
    {nullptr, 0, 0, nullptr, nullptr},
};
#undef DATE_PICKER_PROPERTY

// Each native is declared with arity 0, matching the zero-argument check in nativeCalendar.
JSFunctionSpec g_functions[] = {
    {"refresh", native_refresh, 0, 0, 0},
    {"getWeekDay", native_getWeekDay, 0, 0, 0},
    {"getLunarDate", native_getLunarDate, 0, 0, 0},
    {"show", native_show, 0, 0, 0},
    {"close", native_close, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// In the order the constructors assign them: the date first, the start type last, so that a start other than
// "USERINPUT" decides the date the picker opens with.
const JsuiAttribute kAttributes[] = {
    {"selectedYear", kJsuiInt, kJsuiDefaultInt, 1900, nullptr},
    {"selectedMonth", kJsuiInt, kJsuiDefaultInt, 1, nullptr},
    {"selectedDay", kJsuiInt, kJsuiDefaultInt, 1, nullptr},
    {"startDateType", kJsuiString, kJsuiDefaultString, 0, "TODAY"},
    JSUI_HANDLER_ATTRIBUTES,
    {"onDateChanged", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onButtonSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// The zero entry ends the list.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS,
                                 {kEventDateChanged, "onDateChanged"},
                                 {kEventButtonSelected, "onButtonSelected"},
                                 {0, nullptr}};

// The tag ties together the class, the property, native and attribute tables, the record size, the
// component factory and the handler table. The attribute count is taken from the array so that it
// follows additions.
const JsuiTag kDatePickerTag = {"datepicker",      "..\\..\\src\\extend\\common\\JsUiDatePicker",
                                "datepicker",      &g_datePickerClass,
                                g_properties,      g_functions,
                                kAttributes,       int(sizeof kAttributes / sizeof kAttributes[0]),
                                "datepicker_%d",   sizeof(DatePickerRecord),
                                makeDatePicker,    jsui_dispatch,
                                kHandlers,         true,
                                kNoPicker};

// Returns the built component, or null when construction from the element failed.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kDatePickerTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kDatePickerTag, cx, argc, argv);
}

}  // namespace

// Registers both constructors: one for script "new" calls and one for elements in the widget's
// markup.
int JsUiDatePicker_register(void) { return jsui_register_tag(&kDatePickerTag, fromScript, fromElement); }
