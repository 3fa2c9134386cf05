// The global object of every widget context, its four natives, the engine's error reporter and the runtime's
// intrusive lists.
#include <cstdio>
#include <cstring>

#include "widget_common.h"
#include "widget_package.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

namespace {

const char kModule[] = "widget_global";
const char kPlatformName[] = "Windows Mobile";
// nativePrint passes strings to the printer in pieces of this many bytes.
constexpr size_t kPrintPiece = 500;

JSClass g_globalClass = {"global",          0x41F05,          js_property_stub, js_property_stub,
                         js_property_stub,  js_property_stub, js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,   js_finalize_stub, JSCLASS_NO_OPTIONAL_MEMBERS};

// The widget id the global "name" property holds, for the reports.
const char* widgetName(JSContext* cx, char* buffer, size_t size) {
    // Copies at most size - 1 bytes, counted by the engine's string length rather than a
    // terminator. Any failure returns the literal "NULL", not the buffer.
    JSObject* global = cx ? js_get_global_object(cx) : nullptr;
    jsval v = JSVAL_VOID;
    if (!global || !js_get_property(cx, global, "name", &v) || !JSVAL_IS_STRING(v)) return "NULL";
    JSString* str = JSVAL_TO_STRING(v);
    size_t n = js_get_string_length(str);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, js_get_string_bytes(str), n);
    buffer[n] = '\0';
    return buffer;
}

// A failed copy sets JS_ERR_NULLPOINTER and returns JS_FALSE, so the native fails in script.
JSBool newStringResult(JSContext* cx, const char* text, jsval* rval) {
    JSString* str = js_new_string_copy_z(cx, text);
    if (!str) {
        widget_set_error(JS_ERR_NULLPOINTER, "fail to js_new_string", kModule, __LINE__);
        return JS_FALSE;
    }
    *rval = STRING_TO_JSVAL(str);
    return JS_TRUE;
}

JSBool nativePlatform(JSContext* cx, JSObject*, uintN argc, jsval*, jsval* rval) {
    // Any argument at all is refused with JS_ERR_INVALIDPARAM.
    if (argc != 0) {
        widget_set_error(JS_ERR_INVALIDPARAM, "invalid Parameter", kModule, __LINE__);
        return JS_FALSE;
    }
    return newStringResult(cx, kPlatformName, rval);
}

JSBool nativeVersion(JSContext* cx, JSObject*, uintN argc, jsval*, jsval* rval) {
    if (argc != 0) {
        widget_set_error(JS_ERR_INVALIDPARAM, "invalid Parameter", kModule, __LINE__);
        return JS_FALSE;
    }
    char text[32];
    // Produces "2.16.0.5988".
    std::snprintf(text, sizeof text, "%s%d", "2.16.0.", 5988);
    return newStringResult(cx, text, rval);
}

// Writes the arguments separated by spaces, ends the line and returns true. An empty argument is
// skipped, but the space before the next argument is still written when its index is above 0, so
// print("", "a") writes " a". A 1,200-byte string goes out in pieces of 500, 500 and 200 bytes.
JSBool nativePrint(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    for (uintN i = 0; i < argc; i++) {
        JSString* str = js_value_to_string(cx, argv[i]);
        if (!str) return JS_FALSE;
        size_t length = js_get_string_length(str);
        if (length == 0) continue;
        const char* bytes = js_get_string_bytes(str);
        // A non-empty string without bytes fails the whole call, and the earlier arguments have
        // already been printed.
        if (!bytes || !*bytes) return JS_FALSE;
        if (i > 0) wp_printf_always("%s", " ");
        char piece[kPrintPiece + 1];
        for (size_t at = 0; at < length; at += kPrintPiece) {
            size_t n = length - at < kPrintPiece ? length - at : kPrintPiece;
            std::memcpy(piece, bytes + at, n);
            piece[n] = '\0';
            wp_printf_always("%s", piece);
        }
    }
    wp_printf_always("%s", "\n");
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

// A name a widget may include: relative, inside its own folder, no '\' (which would read as a separator).
bool includeNameIsSafe(const char* name) {
    return name && *name && !std::strchr(name, '\\') && widget_entry_name_is_safe(name);
}

JSBool nativeInclude(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    *rval = JSVAL_FALSE;
    if (argc != 1 || !JSVAL_IS_STRING(argv[0])) return JS_TRUE;
    // The widget's own files: its folder comes from the context, never from what a script can rewrite.
    WidgetContext* context = static_cast<WidgetContext*>(js_get_context_private(cx));
    JSString* str = JSVAL_TO_STRING(argv[0]);
    const char* name = js_get_string_bytes(str);
    // Comparing strlen with the engine's length refuses names that hold a NUL, which would
    // otherwise name a shorter file.
    if (!context || !name || std::strlen(name) != js_get_string_length(str) || !includeNameIsSafe(name)) {
        return JS_TRUE;
    }
    int length = 0;
    char* text = static_cast<char*>(widget_read_file(context, name, &length));
    if (!text) return JS_TRUE;
    // Clears any exception already pending so it does not carry into compiling and running the
    // included file.
    js_clear_pending_exception(cx);
    JSObject* global = js_get_global_object(cx);
    // Compiled and run against the global object when there is one, so top-level definitions land
    // there. Line numbering starts at 1, and the file is reported under the include name.
    if (JSScript* script = js_compile_script(cx, global ? global : obj, text, size_t(length > 0 ? length : 0),
                                             name, 1)) {
        jsval result = JSVAL_VOID;
        js_execute_script(cx, global ? global : obj, script, &result);
        js_destroy_script(cx, script);
    }
    // The file buffer is released whether or not compiling succeeded.
    widget_free_file(context, text);
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

// The third field is the declared argument count, and the all-null entry ends the table.
JSFunctionSpec g_globalFunctions[] = {
    {"platform", nativePlatform, 0, 0, 0},
    {"version", nativeVersion, 0, 0, 0},
    {"print", nativePrint, 0, 0, 0},
    {"include", nativeInclude, 1, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

}  // namespace

JSClass* widget_global_class(void) { return &g_globalClass; }

JSFunctionSpec* widget_global_functions(void) { return g_globalFunctions; }

const char* widget_get_version_text(void) { return "orbjs ver 1.7.69"; }

// Prints the engine's error with the widget name; without a report, only the header and message
// appear. A script that runs too long triggers a host notification, and one ended by END gets a
// quit command. Stack overflow and out-of-memory both trigger a collection, but only out-of-memory
// is written to the error record.
void widget_error_reporter(JSContext* cx, const char* message, JSErrorReport* report) {
    char name[128];
    wp_printf_always("***** JavaScript Runtime Error !! *****\n");
    wp_printf_always("*  WIDGET NAME: %s\n", widgetName(cx, name, sizeof name));
    if (message)
        wp_printf_always("*  MSG: %s\n", message);
    else
        wp_printf_always("*  MSG: NULL\n");
    if (!report) return;
    if (report->filename)
        wp_printf_always("*  FILE: %s\n", report->filename);
    else
        wp_printf_always("*  FILE: NULL\n");
    wp_printf_always("*  LINE: %d\n", int(report->lineno));
    wp_printf_always("*  ERR NO: %d\n", int(report->errorNumber));
    auto* context = static_cast<WidgetContext*>(js_get_context_private(cx));
    if (report->errorNumber == kMsgScriptTooLong) {
        // A widget that does not come back to the host has failed: the host says so and closes it.
        widget_set_error(JS_ERR_NULLPOINTER, "script runs too long", kModule, __LINE__);
        widget_notify_host(context, JS_ERR_NULLPOINTER, "script runs too long");
    } else if (report->errorNumber == kMsgScriptEnded) {
        // END pressed while its script ran: the widget ends as END ends it. A widget still starting is deleted by
        // the host when its start fails.
        WidgetInstance* owner = context ? context->owner : nullptr;
        // A widget that is already stopped gets no quit command.
        if (owner && owner->state != kWidgetStopped) widget_send_command(context, nullptr, "QUIT_WIDGET", 0, 0);
    }
    if (report->errorNumber == JSMSG_STACK_OVERFLOW || report->errorNumber == JSMSG_OUT_OF_MEMORY) {
        wp_printf_always("*  GC start!!\n");
        js_gc(cx);
        wp_printf_always("*  GC complete!!\n");
        if (report->errorNumber == JSMSG_OUT_OF_MEMORY)
            widget_set_error(JS_ERR_OUTOFMEMORY, "out of memory", kModule, __LINE__);
    }
}

void widget_list_init(WidgetListNode* head) { head->previous = head->next = head; }

void widget_list_insert_head(WidgetListNode* head, WidgetListNode* node) {
    // Puts the node right after the sentinel, at the front of the list.
    node->previous = head;
    node->next = head->next;
    head->next->previous = node;
    head->next = node;
}

void widget_list_append(WidgetListNode* head, WidgetListNode* node) {
    // Puts the node right before the sentinel, so a walk from head->next meets it last.
    node->next = head;
    node->previous = head->previous;
    head->previous->next = node;
    head->previous = node;
}

void widget_list_remove(WidgetListNode* node) {
    // A removed node has null links, so removing it twice does nothing.
    if (!node || !node->previous || !node->next) return;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->previous = node->next = nullptr;
}

// Valid only on a head that was initialised or statically linked to itself.
bool widget_list_is_empty(const WidgetListNode* head) { return head->next == head; }
