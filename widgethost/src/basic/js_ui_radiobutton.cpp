// The "radiobutton" tag: the toolkit's radio button with the property rules, tables and checked event it shares with the
// other toggle (js_ui_button.h).
#include "js_ui_radiobutton.h"

#include "js_ui_button.h"
#include "t_check_box.h"

namespace {

// Declared ahead because recordOf-style hooks below and the class table name the tag before its
// definition, while the tag itself points back at the class table.
extern const JsuiTag kRadioTag;

// Reads go through the shared toggle getter, told which tag and which toggle kind this object is.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_toggle_get(cx, obj, kRadioTag, kJsuiRadioKind, id, vp);
}

// Writes likewise go through the shared toggle setter, with the same tag and the radio kind.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_toggle_set(cx, obj, kRadioTag, kJsuiRadioKind, id, vp);
}

// Builds the toolkit radio button wrapped in the shared toggle component, handed the record it
// belongs to.
TComponent* makeRadiobutton(JsuiRecord* record) { return new JsuiToggleComponent<TRadioButton>(record); }

JSClass g_class = {"radiobutton",            JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                   js_property_stub,  js_property_stub,
                   getProperty,       setProperty,
                   js_enumerate_stub, js_resolve_stub,
                   js_convert_stub,   jsui_finalize,
                   JSCLASS_NO_OPTIONAL_MEMBERS};

const JsuiTag kRadioTag = {"radiobutton",                 "..\\..\\src\\basic\\JsUiRadiobutton",
                         "Radiobutton",                 &g_class,
                         g_jsuiToggleProperties, g_jsuiToggleFunctions,
                         kJsuiToggleAttributes,  kJsuiToggleAttributeCount,
                         "radio_%d",                 sizeof(JsuiRecord),
                         makeRadiobutton,               jsui_dispatch,
                         kJsuiToggleHandlers,    true,
                         "xlwc_radiobutton not eixst"};

// Gives back the toolkit component of the new record, or null when the element could not be built.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kRadioTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kRadioTag, cx, argc, argv);
}

}  // namespace

// Makes the tag known both to scripts (fromScript) and to the markup loader (fromElement).
int JsUiRadiobutton_register(void) { return jsui_register_tag(&kRadioTag, fromScript, fromElement); }
