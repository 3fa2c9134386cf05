// Script engine layer: the date texts scripts read, made by the port's time functions and Korean strftime.
#include <cmath>
#include <cstdio>

#include "js_api.h"
#include "jspl_port.h"

namespace varnjs {

namespace {

// Indexed straight by tm_wday (0 is Sunday) and tm_mon (0 is January), the ranges struct tm gives
// those fields.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Full, Date and Time are built here with snprintf; the other forms hand their format to
// jspl_strftime, which the caller supplies (%c, %x, %X, or the script's own string).
enum class Form { Full, Date, Time, Locale, LocaleDate, LocaleTime, LocaleFormat };

// The date's time value in milliseconds, or false when it is not a date.
bool TimeOf(JSContext* cx, JSObject* obj, double* ms) {
    // getTime is looked up and called by name like any script call, so a failed call or a failed
    // conversion of its result makes every form fail.
    jsval rval = JSVAL_VOID;
    if (!js_call_function_name(cx, obj, "getTime", 0, nullptr, &rval)) return false;
    return js_value_to_number(cx, rval, ms);
}

// Copies text into a new engine string; when that allocation fails, the false result goes up
// through every form unchanged.
JSBool Result(JSContext* cx, const char* text, jsval* rval) {
    JSString* str = js_new_string_copy_z(cx, text);
    if (!str) return JS_FALSE;
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

JSBool Describe(JSContext* cx, JSObject* obj, Form form, const char* format, jsval* rval) {
    double ms = 0;
    if (!TimeOf(cx, obj, &ms)) return JS_FALSE;
    if (std::isnan(ms)) return Result(cx, "Invalid Date", rval);
    // floor rather than truncation keeps times before 1970 in the right second: -1500 ms gives -2,
    // not -1.
    int64_t seconds = int64_t(std::floor(ms / 1000));
    const struct tm* fields = jspl_localtime(seconds);
    if (!fields) return Result(cx, "Invalid Date", rval);
    struct tm local = *fields;
    // Offset from UTC as +HHMM: the one the local fields were made with, whatever the year.
    int offsetMinutes = wp_local_offset_minutes(seconds);
    // Hours go to the hundreds and minutes to the units, both keeping their sign: 330 gives 530,
    // printed by %+.4d as +0530, and -210 gives -300 + -30 = -330, printed as -0330.
    int offset = offsetMinutes / 60 * 100 + offsetMinutes % 60;
    char zone[32] = "";
    // The zone name in parentheses goes last in the Full and Time forms.
    jspl_strftime(zone, sizeof zone, "(%Z)", &local);
    char text[256] = "";
    switch (form) {
        case Form::Full:
            std::snprintf(text, sizeof text, "%s %s %.2d %.4d %.2d:%.2d:%.2d GMT%+.4d %s", kDays[local.tm_wday],
                          kMonths[local.tm_mon], local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min,
                          local.tm_sec, offset, zone);
            break;
        case Form::Date:
            std::snprintf(text, sizeof text, "%s %s %.2d %.4d", kDays[local.tm_wday], kMonths[local.tm_mon],
                          local.tm_mday, local.tm_year + 1900);
            break;
        case Form::Time:
            std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d GMT%+.4d %s", local.tm_hour, local.tm_min,
                          local.tm_sec, offset, zone);
            break;
        // Every locale form lands here; Locale, LocaleTime and LocaleFormat keep jspl_strftime's
        // text as it is.
        default: {
            size_t n = jspl_strftime(text, sizeof text, format, &local);
            // A local text too long for the buffer falls back to the full form.
            if (n == 0 && format && format[0]) return Describe(cx, obj, Form::Full, nullptr, rval);
            // A local date with a two-digit year gets the full year.
            if (form == Form::LocaleDate && n >= 6 && !wp_isdigit(text[n - 3]) && wp_isdigit(text[n - 2]) &&
                wp_isdigit(text[n - 1])) {
                // With text "01/02/24" (n = 8), text[5] is '/' and text[6] and text[7] are digits,
                // so writing from index 6 gives "01/02/2024"; the size left after n - 2 bounds the
                // write.
                std::snprintf(text + n - 2, sizeof text - (n - 2), "%d", local.tm_year + 1900);
            }
            break;
        }
    }
    return Result(cx, text, rval);
}

JSBool DateToString(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    return Describe(cx, obj, Form::Full, nullptr, rval);
}
JSBool DateToDateString(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    return Describe(cx, obj, Form::Date, nullptr, rval);
}
JSBool DateToTimeString(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    return Describe(cx, obj, Form::Time, nullptr, rval);
}
JSBool DateToLocaleString(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    return Describe(cx, obj, Form::Locale, "%c", rval);
}
JSBool DateToLocaleDateString(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    return Describe(cx, obj, Form::LocaleDate, "%x", rval);
}
JSBool DateToLocaleTimeString(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    return Describe(cx, obj, Form::LocaleTime, "%X", rval);
}
JSBool DateToLocaleFormat(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    char* format = nullptr;
    // The one argument is converted to a narrow string and used as the format; a failed conversion
    // fails the call.
    if (!js_convert_arguments(cx, argc, argv, "s", &format)) return JS_FALSE;
    return Describe(cx, obj, Form::LocaleFormat, format, rval);
}

// Ended by a null entry; only toLocaleFormat declares an argument.
JSFunctionSpec kDateTexts[] = {
    {"toString", DateToString, 0, 0, 0},
    {"toDateString", DateToDateString, 0, 0, 0},
    {"toTimeString", DateToTimeString, 0, 0, 0},
    {"toLocaleString", DateToLocaleString, 0, 0, 0},
    {"toLocaleDateString", DateToLocaleDateString, 0, 0, 0},
    {"toLocaleTimeString", DateToLocaleTimeString, 0, 0, 0},
    {"toLocaleFormat", DateToLocaleFormat, 1, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

}  // namespace

JSBool js_layer_install_date_texts(JSContext* cx, JSObject* global) {
    jsval ctor = JSVAL_VOID;
    jsval proto = JSVAL_VOID;
    // JSVAL_IS_OBJECT also holds for null, hence the separate null check before the constructor is
    // used as an object.
    if (!js_get_property(cx, global, "Date", &ctor) || !JSVAL_IS_OBJECT(ctor) || JSVAL_IS_NULL(ctor) ||
        !js_get_property(cx, JSVAL_TO_OBJECT(ctor), "prototype", &proto) || JSVAL_IS_PRIMITIVE(proto)) {
        return JS_FALSE;
    }
    // The texts are defined on Date.prototype itself, so every date object inherits them.
    return js_define_functions(cx, JSVAL_TO_OBJECT(proto), kDateTexts);
}

}  // namespace varnjs
