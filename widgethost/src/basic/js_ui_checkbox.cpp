// The "checkbox" tag: the toolkit's check box with the property rules, tables and checked event it shares with the
// other toggle (js_ui_button.h).
#include "js_ui_checkbox.h"

#include "js_ui_button.h"
#include "t_check_box.h"

namespace {

// Declared ahead of its definition because the property accessors below name the tag, while the
// tag itself holds the class that points back to those accessors.
extern const JsuiTag kCheckboxTag;

// Reads go to the getter shared with the other toggle, told by this tag and the checkbox kind
// which component and tables apply.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_toggle_get(cx, obj, kCheckboxTag, kJsuiCheckboxKind, id, vp);
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_toggle_set(cx, obj, kCheckboxTag, kJsuiCheckboxKind, id, vp);
}

// The component factory the shared constructors call through the tag. The shared code adds the
// reference the record keeps.
TComponent* makeCheckbox(JsuiRecord* record) { return new JsuiToggleComponent<TCheckBox>(record); }

// The private slot holds the JsuiRecord, and jsui_finalize lets go of its component and frees it.
JSClass g_class = {"checkbox",            JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                   js_property_stub,  js_property_stub,
                   getProperty,       setProperty,
                   js_enumerate_stub, js_resolve_stub,
                   js_convert_stub,   jsui_finalize,
                   JSCLASS_NO_OPTIONAL_MEMBERS};

// By position: the tag name, the module named in error reports, the printed label, the class, the
// shared toggle tables, the unnamed-object name format, the record size, the factory, the
// dispatcher, the handlers and the newer error form.
const JsuiTag kCheckboxTag = {"checkbox",                 "..\\..\\src\\basic\\JsUiCheckbox",
                         "Checkbox",                 &g_class,
                         g_jsuiToggleProperties, g_jsuiToggleFunctions,
                         kJsuiToggleAttributes,  kJsuiToggleAttributeCount,
                         "checkbox_%d",                 sizeof(JsuiRecord),
                         makeCheckbox,               jsui_dispatch,
                         kJsuiToggleHandlers,    true,
                         "xlwc_checkbox not eixst"};

// The markup handler. It gives null when the element has no name or a construction step fails.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kCheckboxTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kCheckboxTag, cx, argc, argv);
}

}  // namespace

// 0 when the tag list and both runtime registrations accept the tag, else -1.
int JsUiCheckbox_register(void) { return jsui_register_tag(&kCheckboxTag, fromScript, fromElement); }
