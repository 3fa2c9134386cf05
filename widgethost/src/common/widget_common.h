// Script glue of the widget runtime: the global object and its natives, the engine's error reporter, the
// binding error record and its report, script calls guarded by the low-memory rule, event handler calls with
// their argument converters, attribute helpers, the runtime's lists and the UI component class list.
#ifndef WIDGETHOST_WIDGET_COMMON_H
#define WIDGETHOST_WIDGET_COMMON_H

#include <cstdint>

#include "js_api.h"
#include "orbxml.h"

struct WidgetContext;

// Binding error codes.
enum WidgetErrorCode {
    JS_ERR_OUTOFMEMORY = 1,
    JS_ERR_NULLPOINTER = 2,
    JS_ERR_IOFAIL = 3,
    JS_ERR_INVALIDPARAM = 4,
    JS_ERR_BADFORMAT = 5,
    JS_ERR_NOTSUPPORT = 6,
    JS_ERR_JSAPIFAIL = 7,
    JS_ERR_SHORT_OF_EFS = 8,
    JS_ERR_ROAMING = 9,
    JS_ERR_NOTEXIST = 12,
};

struct WidgetError {
    int code;
    const char* message;
    const char* module;
    int line;
};
extern WidgetError g_widgetError;

// Free memory at or below this many bytes keeps script calls from being made.
constexpr uint64_t kWidgetLowMemory = 819200;

void widget_set_error(int code, const char* message, const char* module, int line);
int widget_get_error_code(void);
const char* widget_error_name(int code);
bool widget_error_reaches_host(int code);
int widget_report_exception(WidgetContext* context, const char* function, const char* className, int line);

// ---- The global object. ----
JSClass* widget_global_class(void);
JSFunctionSpec* widget_global_functions(void);
void widget_error_reporter(JSContext* cx, const char* message, JSErrorReport* report);
const char* widget_get_version_text(void);

// ---- Calls into script. ----
// Clears the error record and applies the low-memory rule; true when a call may be made.
bool widget_memory_check(JSContext* cx);
bool widget_call_global_function(WidgetContext* context, const char* name, uintN argc, jsval* argv, jsval* rval);
bool widget_call_function_name(JSContext* cx, JSObject* obj, const char* name, uintN argc, jsval* argv,
                               jsval* rval);
bool widget_call_function_value(WidgetContext* context, jsval function, uintN argc, jsval* argv, jsval* rval);
// Calls the global function the handler value names with the event's arguments; true when handled.
bool widget_fire_event(WidgetContext* context, int kind, void* const* block, jsval handler);
// Whether a handler's result consumes its event.
bool widget_result_is_handled(jsval result);

// An event argument converter: a new array of rooted values (freed by the caller with wp_free) and its count.
typedef jsval* (*WidgetEventConverter)(JSContext* cx, void* const* block, int* count);
constexpr int kWidgetEventKinds = 23;
extern const WidgetEventConverter widget_event_converters[kWidgetEventKinds];

// ---- Texts and attributes. ----
const char* widget_get_js_string_bytes(JSString* str);
int widget_check_text(const char* text);
long widget_parse_hex_color(const char* text);
int widget_set_property(JSContext* cx, JSObject* obj, const char* name, jsval value);
int widget_attr_copy(OrbxmlNode* element, const char* name, char* destination, size_t size);
int widget_attr_to_string_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name);
int widget_attr_to_path_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name,
                                 const char* widgetId);
int widget_attr_to_bool_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name);
int widget_attr_to_int_property(JSContext* cx, JSObject* obj, OrbxmlNode* element, const char* name);

// ---- Intrusive circular lists with a sentinel head. ----
struct WidgetListNode {
    WidgetListNode* previous;
    WidgetListNode* next;
};
void widget_list_init(WidgetListNode* head);
void widget_list_insert_head(WidgetListNode* head, WidgetListNode* node);
void widget_list_append(WidgetListNode* head, WidgetListNode* node);
void widget_list_remove(WidgetListNode* node);
bool widget_list_is_empty(const WidgetListNode* head);

// ---- UI component classes. ----
typedef JSObject* (*WidgetComponentConstructor)(JSContext* cx, JSObject* obj, uintN argc, jsval* argv);
int widget_register_ui_module(void);
int widget_register_component_class(const char* name, WidgetComponentConstructor constructor);
WidgetComponentConstructor widget_find_component_class(const char* name);
void widget_free_component_classes(void);

#endif
