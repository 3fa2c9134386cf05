// The "subtitle" tag.
#include "js_ui_subtitle.h"

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_title.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// The order matters: setProperty sends every id up to kEnable to the shared setter, and handler
// ids are numbered from kBgImage + 1.
enum SubtitleProperty { kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kBgImage };

extern const JsuiTag kSubtitleTag;

TComponent* makeSubtitle(JsuiRecord* record) { return new JsuiComponent<TSubTitle>(record); }

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Writes to the name are accepted and ignored.
    if (which == kName) return JS_TRUE;
    // A null record fails the set.
    JsuiRecord* r = jsui_strict_record(cx, obj, kSubtitleTag, which, *vp);
    if (!r) return JS_FALSE;
    // kName is 0, so which - kX gives the shared index: kX maps to 0 and kEnable to 6.
    if (which <= kEnable)
        return jsui_set_common(cx, kSubtitleTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
    if (which == kBgImage) return jsui_set_bar_background(cx, r, vp);
    // Handler ids, numbered after kBgImage, only have their value checked as a function here.
    return jsui_check_handler(kSubtitleTag, *vp, "subtitle callback should be function");
}

// Reads of bounds and flags come from the shared getter; writes go to setProperty.
JSClass g_subtitleClass = {"subtitle",       JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                           js_property_stub, js_property_stub,
                           jsui_get_bounds_and_flags, setProperty,
                           js_enumerate_stub, js_resolve_stub,
                           js_convert_stub,  jsui_finalize,
                           JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// JSUI_HANDLER_PROPERTIES takes its first id, so handler ids follow bgImage and fall through to
// the handler check.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    JSUI_HANDLER_PROPERTIES(kBgImage + 1),
    {nullptr, 0, 0, nullptr, nullptr},
};

// A subtitle gets the bar functions and, as a container, the functions for its children.
JSFunctionSpec g_functions[] = {
    JSUI_BAR_FUNCTIONS,
    JSUI_CONTAINER_FUNCTIONS,
    {nullptr, nullptr, 0, 0, 0},
};

const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
};

const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {0, nullptr}};

// Binds the subtitle's class, tables, factory and handlers for the runtime.
const JsuiTag kSubtitleTag = {"subtitle",      "..\\..\\src\\extend\\common\\JsUiSubtitle",
                              "subtitle",      &g_subtitleClass,
                              g_properties,    g_functions,
                              kAttributes,     int(sizeof kAttributes / sizeof kAttributes[0]),
                              "subtitle_%d",   sizeof(JsuiRecord),
                              makeSubtitle,    jsui_dispatch,
                              kHandlers,       false,
                              "subtitle is null"};

// Tags that are no part of a bar: lists, frames, and what belongs to a page or window of its own.
const char* const kRefused[] = {"frame", "listbox", "listitem", "simplelistbox", "simplelistitem", "timer",
                                "popup", "timepicker", "datepicker", nullptr};

// Builds the bar, then builds its child elements into it, skipping the tags in kRefused. When the
// bar cannot be made, no child is built.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kSubtitleTag, context, element);
    if (!r) return nullptr;
    jsui_build_children(kSubtitleTag, context, element, r->obj, kRefused, nullptr);
    return r->obj;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kSubtitleTag, cx, argc, argv);
}

}  // namespace

// Registers both constructors under the tag.
int JsUiSubtitle_register(void) { return jsui_register_tag(&kSubtitleTag, fromScript, fromElement); }
