// The binding error record and its report, guarded script calls, event handler calls and their argument
// converters, attribute helpers and the UI component class list.
#include "widget_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "js_ui_animator.h"
#include "js_ui_button.h"
#include "js_ui_canvas.h"
#include "js_ui_checkbox.h"
#include "js_ui_frame.h"
#include "js_ui_image.h"
#include "js_ui_list_item.h"
#include "js_ui_listbox.h"
#include "js_ui_maintitle.h"
#include "js_ui_menubar.h"
#include "js_ui_radiobutton.h"
#include "js_ui_date_picker.h"
#include "js_ui_popup.h"
#include "js_ui_time_picker.h"
#include "js_ui_progressbar.h"
#include "js_ui_simple_listbox.h"
#include "js_ui_simple_listitem.h"
#include "js_ui_slider.h"
#include "js_ui_subtitle.h"
#include "js_ui_spin.h"
#include "js_ui_tab.h"
#include "js_ui_text.h"
#include "js_ui_text_field_ex.h"
#include "js_ui_textarea.h"
#include "js_ui_timer.h"
#include "js_ui_widget.h"
#include "js_ui_window.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

// The single error record every binding shares. Each set replaces all four fields, and
// widget_memory_check clears it before each guarded script call.
WidgetError g_widgetError;

namespace {

const char kModule[] = "widget_common";

}  // namespace

// The pointers are stored as given, not copied, so message and module must outlive the record; the
// callers here pass literals.
void widget_set_error(int code, const char* message, const char* module, int line) {
    g_widgetError.code = code;
    g_widgetError.message = message;
    g_widgetError.module = module;
    g_widgetError.line = line;
}

int widget_get_error_code(void) { return g_widgetError.code; }

// Codes 10 and 11, like any other code outside the enum, print as JS_ERR_UNKNOWN.
const char* widget_error_name(int code) {
    switch (code) {
        case JS_ERR_OUTOFMEMORY: return "JS_ERR_OUTOFMEMORY";
        case JS_ERR_NULLPOINTER: return "JS_ERR_NULLPOINTER";
        case JS_ERR_IOFAIL: return "JS_ERR_IOFAIL";
        case JS_ERR_INVALIDPARAM: return "JS_ERR_INVALIDPARAM";
        case JS_ERR_BADFORMAT: return "JS_ERR_BADFORMAT";
        case JS_ERR_NOTSUPPORT: return "JS_ERR_NOTSUPPORT";
        case JS_ERR_JSAPIFAIL: return "JS_ERR_JSAPIFAIL";
        case JS_ERR_SHORT_OF_EFS: return "JS_ERR_SHORT_OF_EFS";
        case JS_ERR_ROAMING: return "JS_ERR_ROAMING";
        case JS_ERR_NOTEXIST: return "JS_ERR_NOTEXIST";
        default: return "JS_ERR_UNKNOWN";
    }
}

// Only these five codes make widget_report_exception pass the error on to the host.
// Invalid-parameter, I/O, format, not-supported and not-exist errors are only printed.
bool widget_error_reaches_host(int code) {
    return code == JS_ERR_OUTOFMEMORY || code == JS_ERR_NULLPOINTER || code == JS_ERR_JSAPIFAIL ||
           code == JS_ERR_SHORT_OF_EFS || code == JS_ERR_ROAMING;
}

// Prints the record along with the widget's global "name" (or "NULL") and the caller's function,
// class and line. The first LINE row is the record's line and the second is the caller's. For a
// host-reaching code it returns 0 after notifying the host; otherwise it returns the result of the
// last print.
int widget_report_exception(WidgetContext* context, const char* function, const char* className, int line) {
    char name[128] = "NULL";
    JSContext* cx = context ? context->jsContext : nullptr;
    jsval v = JSVAL_VOID;
    if (cx && context->globalObject && js_get_property(cx, context->globalObject, "name", &v) &&
        JSVAL_IS_STRING(v)) {
        // snprintf cuts a long name to 127 bytes.
        std::snprintf(name, sizeof name, "%s", js_get_string_bytes(JSVAL_TO_STRING(v)));
    }
    const WidgetError& e = g_widgetError;
    wp_printf_always("***** JS Library Runtime Exception !! *****\n");
    wp_printf_always("*  WIDGET NAME: %s\n", name);
    if (e.message) wp_printf_always("*  MSG: %s\n", e.message); else wp_printf_always("*  MSG: NULL\n");
    if (e.module) wp_printf_always("*  FILE: %s\n", e.module); else wp_printf_always("*  FILE: NULL\n");
    if (e.line) wp_printf_always("*  LINE: %d\n", e.line); else wp_printf_always("*  LINE: NULL \n");
    if (function) wp_printf_always("*  FUNC: %s\n", function); else wp_printf_always("*  FUNC: NULL\n");
    wp_printf_always("*  CLASS: %s\n", className ? className : "NULL");
    wp_printf_always("*  LINE: %d\n", line);
    int result = wp_printf_always("*  ERR NO: %s [%d]\n", widget_error_name(e.code), e.code);
    if (widget_error_reaches_host(e.code)) {
        widget_notify_host(context, e.code, e.message);
        return 0;
    }
    return result;
}

// When free memory is at or below kWidgetLowMemory, one garbage collection runs first (if there is
// a context). The check fails with JS_ERR_OUTOFMEMORY only if memory is still that low afterwards.
// Because the record is cleared first, any code found after a failed call came from this call.
bool widget_memory_check(JSContext* cx) {
    widget_set_error(0, nullptr, nullptr, 0);
    if (wp_get_free_memory() <= kWidgetLowMemory) {
        if (cx) js_gc(cx);
        if (wp_get_free_memory() <= kWidgetLowMemory) {
            widget_set_error(JS_ERR_OUTOFMEMORY, "not enough memory after gc", kModule, __LINE__);
            return false;
        }
    }
    return true;
}

bool widget_call_function_name(JSContext* cx, JSObject* obj, const char* name, uintN argc, jsval* argv,
                               jsval* rval) {
    if (!widget_memory_check(cx)) return false;
    // An engine failure leaves the record cleared, and callers such as widget_fire_event fill in
    // their own code.
    return js_call_function_name(cx, obj, name, argc, argv, rval) != JS_FALSE;
}

bool widget_call_global_function(WidgetContext* context, const char* name, uintN argc, jsval* argv, jsval* rval) {
    // With no context or engine context this returns false without touching the error record.
    if (!context || !context->jsContext) return false;
    return widget_call_function_name(context->jsContext, context->globalObject, name, argc, argv, rval);
}

bool widget_call_function_value(WidgetContext* context, jsval function, uintN argc, jsval* argv, jsval* rval) {
    if (!context || !context->jsContext) return false;
    if (!widget_memory_check(context->jsContext)) return false;
    // The function value is called with the global object as its this.
    return js_call_function_value(context->jsContext, context->globalObject, function, argc, argv, rval) != JS_FALSE;
}

// What the old engine encoded in its lowest words: null, false and the integers 0-3 (and undefined) leave the
// event to others; everything else consumes it.
bool widget_result_is_handled(jsval v) {
    if (JSVAL_IS_VOID(v) || JSVAL_IS_NULL(v)) return false;
    if (JSVAL_IS_BOOLEAN(v)) return JSVAL_TO_BOOLEAN(v) != 0;
    if (JSVAL_IS_INT(v)) {
        int i = JSVAL_TO_INT(v);
        // So -1 and 4 consume the event, while 0 through 3 leave it, as false does.
        return i < 0 || i > 3;
    }
    return true;
}

// ---- Event argument converters. ----
namespace {

// Shape letters for convertWith: each character of a shape string picks how the block word at the
// same index becomes a jsval.
enum ArgKind : char { kObject = 'o', kString = 's', kInt = 'i', kBool = 'b' };

// Builds one value per shape letter and roots each one, so a collection during the handler call
// cannot free the strings. The caller must remove every root before freeing the array. The count
// is set before allocating, so a failed allocation reports a nonzero count with a null array.
jsval* convertWith(JSContext* cx, void* const* block, const char* shape, int* count) {
    int n = int(std::strlen(shape));
    *count = n;
    // At least one slot is allocated, so an empty shape still returns a non-null array.
    jsval* values = static_cast<jsval*>(wp_malloc(sizeof(jsval) * size_t(n ? n : 1)));
    if (!values) return nullptr;
    for (int i = 0; i < n; i++) {
        // A null block gives every argument a null word: a null object, 0, false and the text
        // "undefined".
        void* word = block ? block[i] : nullptr;
        switch (shape[i]) {
            case kObject: values[i] = word ? OBJECT_TO_JSVAL(static_cast<JSObject*>(word)) : JSVAL_NULL; break;
            // The word carries the integer itself and is narrowed to int.
            case kInt: values[i] = INT_TO_JSVAL(int(intptr_t(word))); break;
            // Only the low byte of the word decides the boolean, so a word of 0x100 reads as
            // false.
            case kBool: values[i] = BOOLEAN_TO_JSVAL(uintptr_t(word) & 0xFF); break;
            case kString: {
                const char* text = static_cast<const char*>(word);
                // Null or empty text is passed as the string "undefined". If the copy fails, the
                // argument becomes void.
                JSString* str = js_new_string_copy_z(cx, text && *text ? text : "undefined");
                values[i] = str ? STRING_TO_JSVAL(str) : JSVAL_VOID;
                break;
            }
        }
        js_add_root(cx, &values[i]);
    }
    return values;
}

// Counts the leading non-null words, up to three, and converts that many as strings. For example,
// a block {"a", "b", null} gives shape "ss" and count 2.
jsval* convertTexts(JSContext* cx, void* const* block, int* count) {
    int n = 0;
    while (block && n < 3 && block[n]) n++;
    static const char* const shapes[] = {"", "s", "ss", "sss"};
    return convertWith(cx, block, shapes[n], count);
}

// Each use defines a converter with a fixed shape; "osii", for example, gives an object, a string
// and two integers.
#define WIDGET_CONVERTER(fn, shape) \
    jsval* fn(JSContext* cx, void* const* block, int* count) { return convertWith(cx, block, shape, count); }
WIDGET_CONVERTER(convertObjectFlag, "ob")
WIDGET_CONVERTER(convertKey, "oss")
WIDGET_CONVERTER(convertTouch, "osii")
WIDGET_CONVERTER(convertObjectInt, "oi")
WIDGET_CONVERTER(convertObject, "o")
WIDGET_CONVERTER(convertObjectTextFlag, "osb")
WIDGET_CONVERTER(convertObjectText, "os")
#undef WIDGET_CONVERTER

}  // namespace

// Indexed by event kind, so the position of each entry is its kind number. The table must hold
// exactly kWidgetEventKinds entries.
const WidgetEventConverter widget_event_converters[kWidgetEventKinds] = {
    convertTexts,      convertTexts,     convertTexts,      convertTexts,     convertTexts,
    convertTexts,      convertObjectFlag, convertKey,       convertTouch,     convertObjectInt,
    convertObjectInt,  convertObject,    convertObject,     convertObjectFlag, convertObjectInt,
    convertObject,     convertObjectInt, convertObjectInt,  convertObject,    convertObjectTextFlag,
    convertObjectText, convertObject,    convertObjectText,
};

// The handler must be a string naming a global function, and a kind outside the table calls it
// with no arguments. Returns true only when the call succeeds and its result counts as handled.
// Once conversion has succeeded, the arguments are unrooted and freed on every path.
bool widget_fire_event(WidgetContext* context, int kind, void* const* block, jsval handler) {
    if (!JSVAL_IS_STRING(handler) || !context || !context->jsContext) return false;
    JSContext* cx = context->jsContext;
    int count = 0;
    jsval* argv = nullptr;
    bool handled = false;
    if (kind >= 0 && kind < kWidgetEventKinds) argv = widget_event_converters[kind](cx, block, &count);
    // Only a failed allocation reaches this: the count is nonzero but there is no array, and no
    // roots were added.
    if (count > 0 && !argv) {
        widget_set_error(JS_ERR_JSAPIFAIL, "event handler arguments is invalid", kModule, __LINE__);
        return false;
    }
    const char* name = widget_get_js_string_bytes(JSVAL_TO_STRING(handler));
    if (!name || !*name) {
        widget_set_error(JS_ERR_JSAPIFAIL, "function name is none", kModule, __LINE__);
    } else if (std::strcmp(name, "null") == 0) {
        widget_set_error(JS_ERR_JSAPIFAIL, "function name is null", kModule, __LINE__);
    } else {
        jsval result = JSVAL_VOID;
        if (!widget_call_global_function(context, name, uintN(count), argv, &result)) {
            // A code left by the memory check (out of memory) is kept. Only an engine failure that
            // leaves the record clear gets the generic code.
            if (!g_widgetError.code) widget_set_error(JS_ERR_JSAPIFAIL, "fail function call", kModule, __LINE__);
        } else {
            handled = widget_result_is_handled(result);
        }
    }
    // The roots must be removed before the array is freed, or the engine would keep pointers into
    // freed memory.
    for (int i = 0; i < count; i++) js_remove_root(cx, &argv[i]);
    wp_free(argv);
    return handled;
}

// ---- Texts and attributes. ----
const char* widget_get_js_string_bytes(JSString* str) {
    // Returns "" for a zero-length string. Returns null for a null string, or when the engine
    // yields no bytes or a NUL first byte.
    if (!str) return nullptr;
    if (js_get_string_length(str) == 0) return "";
    const char* bytes = js_get_string_bytes(str);
    return bytes && *bytes ? bytes : nullptr;
}

// Returns 0 for null or empty text, -1 for text longer than 256 bytes, and otherwise its length
// (exactly 256 passes).
int widget_check_text(const char* text) {
    if (!text || !*text) return 0;
    size_t n = std::strlen(text);
    return n > 256 ? -1 : int(n);
}

// Skips the first character unread and reads the digits after it, so "#FF0000" gives 0xFF0000 =
// 16711680. Null or empty text gives 0 and more than 9 characters gives -1, so "#AARRGGBB" is the
// longest accepted form.
long widget_parse_hex_color(const char* text) {
    if (!text || !*text) return 0;
    if (std::strlen(text) > 9) return -1;
    long value = 0;
    int digit = 0;
    for (const char* p = text + 1; *p; p++) {
        char c = *p;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // any other character repeats the digit before it
        value = value * 16 + digit;
    }
    return value;
}

int widget_set_property(JSContext* cx, JSObject* obj, const char* name, jsval value) {
    // Maps the engine's result to 0 for success and -1 for failure; the value is passed by address
    // because the engine call takes a pointer.
    return js_set_property(cx, obj, name, &value) ? 0 : -1;
}

namespace {
// A null element, a null name or a missing attribute all give null, which each helper below turns
// into -1.
const char* attributeValue(OrbxmlNode* element, const char* name) {
    OrbxmlAttribute* a = element && name ? orbxml_find_attribute(element, name) : nullptr;
    return a ? orbxml_get_attribute_value(a) : nullptr;
}

int setStringProperty(JSContext* cx, JSObject* obj, const char* name, const char* text) {
    JSString* str = js_new_string_copy_n(cx, text, std::strlen(text));
    return str ? widget_set_property(cx, obj, name, STRING_TO_JSVAL(str)) : -1;
}
}  // namespace

int widget_attr_copy(OrbxmlNode* element, const char* name, char* destination, size_t size) {
    const char* value = attributeValue(element, name);
    if (!value || !destination || size == 0) return -1;
    // Copies at most size - 1 bytes and always terminates; a longer value is cut without an error.
    std::snprintf(destination, size, "%s", value);
    return 0;
}

int widget_attr_to_string_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name) {
    const char* value = attributeValue(element, name);
    return value ? setStringProperty(cx, obj, name, value) : -1;
}

int widget_attr_to_path_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name,
                                 const char* widgetId) {
    const char* value = attributeValue(element, name);
    if (!value) return -1;
    char path[256];
    // Builds "/wapp/<widgetId>/<value>" in 256 bytes and cuts longer paths; a null id gives
    // "/wapp//<value>".
    std::snprintf(path, sizeof path, "/wapp/%s/%s", widgetId ? widgetId : "", value);
    return setStringProperty(cx, obj, name, path);
}

int widget_attr_to_bool_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name) {
    const char* value = attributeValue(element, name);
    if (!value) return -1;
    // Only the exact lowercase text "true" gives true, so "TRUE" or "1" give false.
    return widget_set_property(cx, obj, name, BOOLEAN_TO_JSVAL(std::strcmp(value, "true") == 0));
}

int widget_attr_to_int_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name) {
    const char* value = attributeValue(element, name);
    if (!value) return -1;
    long n = std::strtol(value, nullptr, 10);
    // Keeps the low 16 bits of the parsed number: "70000" gives 4464 and "-1" gives 65535. Text
    // that is not a number gives 0.
    return widget_set_property(cx, obj, name, INT_TO_JSVAL(int(static_cast<unsigned long>(n) & 0xFFFF)));
}

// ---- UI component classes. ----
namespace {

// links must stay the first member, because lookup casts a list node back to the entry and freeing
// passes the node pointer to wp_free.
struct ComponentClass {
    WidgetListNode links;
    // Holds names of up to 31 characters plus the terminator.
    char name[32];
    WidgetComponentConstructor constructor;
};

// Statically linked to itself, so the list is empty and usable before any init call.
WidgetListNode g_componentClasses = {&g_componentClasses, &g_componentClasses};

}  // namespace

int widget_register_component_class(const char* name, WidgetComponentConstructor constructor) {
    // Returns -3 for a null or over-long name, -2 when allocation fails and 0 on success. A
    // duplicate name is appended after the earlier one, and lookup keeps returning the earlier
    // entry.
    if (!name || std::strlen(name) >= sizeof(ComponentClass::name)) return -3;
    auto* entry = static_cast<ComponentClass*>(wp_malloc(sizeof(ComponentClass)));
    if (!entry) return -2;
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->constructor = constructor;
    widget_list_append(&g_componentClasses, &entry->links);
    return 0;
}

WidgetComponentConstructor widget_find_component_class(const char* name) {
    if (!name) return nullptr;
    for (WidgetListNode* n = g_componentClasses.next; n != &g_componentClasses; n = n->next) {
        auto* entry = reinterpret_cast<ComponentClass*>(n);
        // Comparing the first character first skips strcmp for most non-matching entries.
        if (entry->name[0] == name[0] && std::strcmp(entry->name, name) == 0) return entry->constructor;
    }
    return nullptr;
}

// Unlinks and frees every entry in the registry.
void widget_free_component_classes(void) {
    while (!widget_list_is_empty(&g_componentClasses)) {
        WidgetListNode* n = g_componentClasses.next;
        widget_list_remove(n);
        wp_free(n);
    }
}

// The UI tags and the "Animator" class register themselves here as their bindings are built.
int widget_register_ui_module(void) {
    // Clearing first keeps a repeated registration from leaving duplicate entries.
    widget_free_component_classes();
    // In the order the tags are looked up: containers first.
    int (*const registrars[])(void) = {
        JsUiWidget_register,
        JsUiWindow_register,
        JsUiFrame_register,
        JsUiListbox_register,
        JsUiListItem_register,
        JsUiText_register,
        JsUiTextarea_register,
        JsUiImage_register,
        JsUiTimer_register,
        JsUiCanvas_register,
        JsUiButton_register,
        JsUiCheckbox_register,
        JsUiRadiobutton_register,
        JsUiSlider_register,
        JsUiProgressbar_register,
        JsUiMaintitle_register,
        JsUiSubtitle_register,
        JsUiMenubar_register,
        JsUiSpin_register,
        JsUiTextFieldEx_register,
        JsUiTab_register,
        JsUiSimpleListbox_register,
        JsUiSimpleListitem_register,
        JsUiPopup_register,
        JsUiDatePicker_register,
        JsUiTimePicker_register,
        JsUiAnimator_register,
    };
    // Stops at the first registrar that fails and returns -1; classes registered before it stay in
    // the list.
    for (auto registrar : registrars)
        if (registrar() != 0) return -1;
    return 0;
}
