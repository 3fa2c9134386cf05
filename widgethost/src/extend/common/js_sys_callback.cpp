// The script callback shared by the asynchronous script objects.
#include "js_sys_callback.h"

#include "widget_common.h"

// Reads `callback` first; a failed read gives false with no error recorded, while null or
// undefined count as no listener and give true.
bool jssys_fire_callback(WidgetContext* context, JSObject* object, const char* module) {
    JSContext* cx = context->jsContext;
    jsval handler = JSVAL_VOID;
    if (!js_get_property(cx, object, "callback", &handler)) return false;
    if (JSVAL_IS_NULL(handler) || JSVAL_IS_VOID(handler)) return true;
    // The object itself is the one argument, so a single function can serve several objects.
    jsval argv[1] = {OBJECT_TO_JSVAL(object)};
    jsval result = JSVAL_VOID;
    if (widget_call_function_name(cx, object, "callback", 1, argv, &result)) return true;
    widget_set_error(JS_ERR_JSAPIFAIL, "function name is wrong", module, __LINE__);
    return false;
}

bool jssys_fire_from_step(WidgetContext* context, JSObject* object, const char* module, const char* className,
                          int line) {
    // Only a failed call is escalated; an unset callback returns true here as well.
    if (jssys_fire_callback(context, object, module)) return true;
    widget_report_exception(context, "callback", className, line);
    return false;
}
