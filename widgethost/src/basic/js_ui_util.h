// The script bindings' helper module: typed values stored in script properties (through the objects' class
// setters) and script strings converted to and from zero-terminated byte strings. The UI bindings add their
// component, image and skin helpers here.
#ifndef WIDGETHOST_JS_UI_UTIL_H
#define WIDGETHOST_JS_UI_UTIL_H

#include "js_api.h"

// The bytes of a string value (one per character), valid while the string lives; a null value is first
// replaced, in place, by the empty string. Null, with the error recorded, for a value that is no string (4) or
// that cannot be converted (7).
char* jsui_getCString(JSContext* cx, jsval* vp);
// A new string of the bytes; null for a null or empty text, or when it cannot be made.
JSString* jsui_newString(JSContext* cx, const char* text);
// Set the named property (its class setter runs); 1 on success, 0 otherwise. A null text is stored as the
// empty string.
int jsui_setStringProperty(JSContext* cx, JSObject* obj, const char* name, const char* text);
int jsui_setNullProperty(JSContext* cx, JSObject* obj, const char* name);
int jsui_setIntProperty(JSContext* cx, JSObject* obj, const char* name, int value);
int jsui_setBoolProperty(JSContext* cx, JSObject* obj, const char* name, int value);

#endif
