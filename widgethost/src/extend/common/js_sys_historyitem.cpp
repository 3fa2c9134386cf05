// The script class `HistroyItem` (spelled so): a snapshot of one call or message history entry.
#include "js_sys_handset.h"
#include "js_ui_util.h"
#include "widget_runtime.h"
#include "wp_store.h"

namespace {

// Builds script objects that hold a snapshot of one history record as five plain properties.
// jshistoryitem_make creates an item through jssys_new_record_object and copies isSent, number,
// recvKind, date and talkingTime from the record. Scripts can also construct an item, which
// jssys_construct_record handles with the kEmptied names.
const char kModule[] = "JsSysHistoryItem";

JSPropertySpec g_properties[] = {
    {"isSent", 0, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"number", 1, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"recvKind", 2, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"date", 3, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"talkingTime", 4, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// The private value is not owned: the engine's own finalizer serves.
JSClass g_itemClass = {"HistroyItem",     JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                       js_property_stub,  js_property_stub,    js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   js_finalize_stub,    JSCLASS_NO_OPTIONAL_MEMBERS};

// The property names handed to jssys_construct_record by the script constructor, ending with null.
const char* const kEmptied[] = {"isSent", "number", "recvKind", "date", "talkingTime", nullptr};

JSBool construct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    return jssys_construct_record(cx, obj, argc, argv, kEmptied, kModule, "Histroyitem() invalid parameter");
}

int initializeClass(JSContext* cx, void*) {
    return jssys_init_class(cx, &g_itemClass, construct, 1, g_properties, nullptr);
}

}  // namespace

JSObject* jshistoryitem_make(WidgetContext* context, const history_record_t* record) {
    JSObject* item = jssys_new_record_object(context, &g_itemClass, g_properties, kModule);
    if (!item) return nullptr;
    JSContext* cx = context->jsContext;
    // Any nonzero isSent becomes true.
    jsui_setBoolProperty(cx, item, "isSent", record->isSent != 0);
    jsui_setStringProperty(cx, item, "number", record->number);
    jsui_setIntProperty(cx, item, "recvKind", record->recvKind);
    // An empty date (first byte zero) is exposed as null rather than as an empty string.
    if (record->date[0])
        jsui_setStringProperty(cx, item, "date", record->date);
    else
        jsui_setNullProperty(cx, item, "date");
    jsui_setIntProperty(cx, item, "talkingTime", record->talkingTime);
    return item;
}

// Queues initializeClass, which defines the class with a constructor of arity 1 on each context
// that runs the widget initializers.
int jshistoryitem_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
