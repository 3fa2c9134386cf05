// The "progressbar" tag: a value between a minimum and a maximum shown as a bar; and the property and native
// handling the "slider" tag shares with it (the slider is the same bar, moved by touch).
#ifndef WIDGETHOST_JS_UI_PROGRESSBAR_H
#define WIDGETHOST_JS_UI_PROGRESSBAR_H

#include "js_ui_component.h"

int JsUiProgressbar_register(void);

// Tiny ids both bar tags share: the eight common properties, then the range and the value.
enum JsuiValueBarProperty { kJsuiBarMinValue = 8, kJsuiBarMaxValue = 9, kJsuiBarValue = 10 };

// One image property of a bar tag: the skin property it sets, or none (0) with the debug line that says so.
struct JsuiBarImage {
    int tinyId;
    int skinId;
    const char* notApplied;
};

// What a bar tag's getter and setter need beyond its tag: its image rows and the ids of its handlers.
struct JsuiValueBar {
    const JsuiTag* tag;
    const JsuiBarImage* images;
    int imageCount;
    int firstHandler;
    int lastHandler;
    const char* handlerMessage;  // a handler set to anything but a string
};

// Registers a bar tag, as jsui_register_tag does, and keeps its description for the getter and setter below.
int jsui_register_value_bar(const JsuiValueBar* bar, WidgetComponentConstructor scriptConstructor,
                            WidgetTagHandler xml);
// The class getter of the bar tags: ids 1-10 read live from the bar; every other id the stored value.
JSBool jsui_value_bar_get(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
// The class setter: bounds, flags, range and value applied without a type check (a value of another kind is kept
// but changes nothing, as a refused range or value does), images through the skin, handlers only as strings.
JSBool jsui_value_bar_set(JSContext* cx, JSObject* obj, jsval id, jsval* vp);

// The bar tags' natives: setFocus also makes the bar its container's focused child; refresh reports a wrong
// argument count in the older form; getParent gives undefined outside any container.
JSBool jsui_native_setFocusOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_refreshOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
JSBool jsui_native_getParentOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
#define JSUI_VALUE_BAR_FUNCTIONS                                                                \
    {"setFocus", jsui_native_setFocusOfBar, 0, 0, 0}, {"refresh", jsui_native_refreshOfBar, 0, 0, 0}, \
        {"getParent", jsui_native_getParentOfBar, 0, 0, 0},                                     \
        {"setBounds", jsui_native_setBoundsOfBar, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}

// The attribute rows both bar tags start with: the common ones, then the range and the value in the order the
// toolkit's range rules decide between them.
#define JSUI_VALUE_BAR_ATTRIBUTES                                                               \
    JSUI_COMMON_ATTRIBUTES, {"minValue", kJsuiInt, kJsuiDefaultInt, 0, nullptr},                                    \
        {"maxValue", kJsuiInt, kJsuiDefaultInt, 100, nullptr},                                  \
        {"value", kJsuiInt, kJsuiDefaultInt, 0, nullptr}
#define JSUI_VALUE_BAR_PROPERTIES                                                               \
    JSUI_COMMON_PROPERTIES, {"minValue", kJsuiBarMinValue, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr}, \
        {"maxValue", kJsuiBarMaxValue, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},  \
        {"value", kJsuiBarValue, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr}

#endif
