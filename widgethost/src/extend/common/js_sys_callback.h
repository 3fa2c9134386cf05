// The script callback of the asynchronous script objects: each step calls the function held in the object's
// `callback` property with the object as its one argument.
#ifndef WIDGETHOST_JS_SYS_CALLBACK_H
#define WIDGETHOST_JS_SYS_CALLBACK_H

#include "widget_runtime.h"

// Calls the object's `callback` in the widget's context; true when it is unset (null or undefined) or the call
// succeeded. A failed call records error 7 "function name is wrong" for `module`.
bool jssys_fire_callback(WidgetContext* context, JSObject* object, const char* module);
// The same from a timer or a platform callback: a failed call is also reported as the runtime's exception,
// naming "callback" and the class.
bool jssys_fire_from_step(WidgetContext* context, JSObject* object, const char* module, const char* className,
                          int line);

#endif
