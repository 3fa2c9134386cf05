// The script class `PhonebookItem`: a snapshot of one contact in six text properties.
#include "js_sys_handset.h"
#include "js_ui_util.h"
#include "widget_runtime.h"
#include "wp_store.h"

namespace {

const char kModule[] = "JsSysPhonebookItem";

// Tiny ids 0 to 5 in this order. `jsphonebookitem_make` pairs entry i with text i, so a reordering
// must change both lists.
JSPropertySpec g_properties[] = {
    {"fullName", 0, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"mobileNumber", 1, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"homeNumber", 2, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"workNumber", 3, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"url", 4, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"email", 5, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// The private value is not owned: the engine's own finalizer serves.
JSClass g_itemClass = {"PhonebookItem",   JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                       js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   js_finalize_stub,    JSCLASS_NO_OPTIONAL_MEMBERS};

// A script's item has no name yet.
const char* const kEmptied[] = {"mobileNumber", "homeNumber", "workNumber", "url", "email", nullptr};

// The shared helper builds a script-made item from the names in `kEmptied`; `fullName` is not
// among them.
JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    return jssys_construct_record(cx, obj, argc, argv, kEmptied, kModule, "PhonebookItem() invalid parameter");
}

// The constructor is defined with the properties and no methods.
int initializeClass(JSContext* cx, void*) {
    return jssys_init_class(cx, &g_itemClass, construct, 1, g_properties, nullptr);
}

}  // namespace

// The item is made in the widget's own context, not the caller's. If it cannot be made the result
// is null and nothing is set.
JSObject* jsphonebookitem_make(WidgetContext* context, const contact_record_t* record) {
    JSObject* item = jssys_new_record_object(context, &g_itemClass, g_properties, kModule);
    if (!item) return nullptr;
    const char* const texts[] = {record->fullName, record->mobileNumber, record->homeNumber,
                                 record->workNumber, record->url,          record->email};
    // Six texts for the first six entries of `g_properties`; each is set as a string property by
    // name.
    for (int i = 0; i < 6; ++i) jsui_setStringProperty(context->jsContext, item, g_properties[i].name, texts[i]);
    return item;
}

// Returns what `widget_add_class_initializer` returns.
int jsphonebookitem_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
