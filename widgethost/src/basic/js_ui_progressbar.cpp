// The "progressbar" tag, and the getter, setter and natives the "slider" tag takes from it.
//
// The toolkit's bar keeps the range and the value and decides what it takes: the setters hand every value on
// and let the engine store it whatever the bar answered, and the getters read the bar, so a refused value reads
// back as the bar's real one.
#include "js_ui_progressbar.h"

#include "js_ui_util.h"
#include "t_container.h"
#include "t_progress_bar.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

// ---- What both bar tags share. ----

namespace {

// Bounds and flags taken as they come: a value of the property's kind is applied, any other is only stored.
JSBool setCommon(JSContext* cx, const JsuiTag& tag, JsuiRecord* r, int which, jsval* vp) {
    int n = 0;
    bool on = false;
    bool fits = which - 1 >= kJsuiVisible ? jsui_bool_value(*vp, &on) : jsui_int_value(*vp, &n);
    if (!fits) return JS_TRUE;
    return jsui_set_common(cx, tag, r, JsuiCommonProperty(which - 1), vp, "invalid parameter");
}

JSBool setRange(TProgressBar* bar, int which, jsval v) {
    int n = 0;
    if (!jsui_int_value(v, &n)) return JS_TRUE;
    // The bar's answer does not matter here: a refused bound or value leaves the bar as it was.
    if (which == kJsuiBarMinValue) bar->setMinimum(n);
    else if (which == kJsuiBarMaxValue) bar->setMaximum(n);
    else bar->setValue(n);
    return JS_TRUE;
}

// The picture a bar's image property names, as its skin property; null and the empty text give the skin's own
// back; a picture that does not load is logged and the set still taken.
JSBool setImage(JSContext* cx, const JsuiTag& tag, JsuiRecord* r, const JsuiBarImage& image, jsval* vp) {
    if (!image.skinId) {
        wp_printf("%s\n", image.notApplied);
        return JS_TRUE;
    }
    JSString* string = js_value_to_string(cx, *vp);
    if (!string) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "js_value_to_string fails", __LINE__);
    if (JSVAL_IS_NULL(*vp)) {
        jsui_resetUiProperty(r->obj, image.skinId);
        return JS_TRUE;
    }
    const char* text = js_get_string_bytes(string);
    if (!text) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "js get bytes fail..", __LINE__);
    if (!*text) {
        jsui_resetUiProperty(r->obj, image.skinId);
        return JS_TRUE;
    }
    if (!jsui_setImageUiProperty(r->context, r->obj, image.skinId, text)) {
        wp_printf("[JSERR] [%s][%d]\n", tag.module, __LINE__);
        wp_printf("image(%s) load fail", text);
        wp_printf("\n");
    }
    return JS_TRUE;
}

// The registered bar tags.
const JsuiValueBar* g_bars[2];

const JsuiValueBar* barOf(JSObject* obj) {
    const JsuiTag* tag = jsui_tag_of(obj);
    for (const JsuiValueBar* bar : g_bars)
        if (bar && tag && bar->tag == tag) return bar;
    return nullptr;
}

}  // namespace

int jsui_register_value_bar(const JsuiValueBar* bar, WidgetComponentConstructor scriptConstructor,
                            WidgetTagHandler xml) {
    for (const JsuiValueBar*& slot : g_bars) {
        if (slot == bar || !slot) {
            slot = bar;
            return jsui_register_tag(bar->tag, scriptConstructor, xml);
        }
    }
    return -1;
}

JSBool jsui_value_bar_get(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    const JsuiValueBar* bar = barOf(obj);
    if (!bar || !JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < 1 || which > kJsuiBarValue) return JS_TRUE;
    JsuiRecord* r = jsui_live_record(cx, obj, *bar->tag);
    if (!r) return JS_FALSE;
    if (which < kJsuiBarMinValue) return jsui_get_common(cx, *bar->tag, r, JsuiCommonProperty(which - 1), vp);
    auto* progress = static_cast<TProgressBar*>(r->obj);
    int n = which == kJsuiBarMinValue   ? progress->getMinimum()
            : which == kJsuiBarMaxValue ? progress->getMaximum()
                                        : progress->getValue();
    return js_new_number_value(cx, double(n), vp);
}

JSBool jsui_value_bar_set(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    const JsuiValueBar* found = barOf(obj);
    if (!found || !JSVAL_IS_INT(id)) return JS_TRUE;
    const JsuiValueBar& bar = *found;
    int which = JSVAL_TO_INT(id);
    const JsuiTag& tag = *bar.tag;
    if (which >= bar.firstHandler && which <= bar.lastHandler)
        return jsui_check_handler(tag, *vp, bar.handlerMessage);
    const JsuiBarImage* image = nullptr;
    for (int i = 0; i < bar.imageCount; i++)
        if (bar.images[i].tinyId == which) image = &bar.images[i];
    if ((which < 1 || which > kJsuiBarValue) && !image) return JS_TRUE;
    JsuiRecord* r = jsui_live_record(cx, obj, tag);
    if (!r) return JS_FALSE;
    if (image) return setImage(cx, tag, r, *image, vp);
    if (which < kJsuiBarMinValue) return setCommon(cx, tag, r, which, vp);
    return setRange(static_cast<TProgressBar*>(r->obj), which, *vp);
}

JSBool jsui_native_setFocusOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "setFocus", "setFocus() must have no arguments");
    if (!c) return JS_FALSE;
    c->requestFocus(0);
    if (TContainer* parent = c->getParent()) parent->setFocusedComponent(c);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_refreshOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // No message of its own: a wrong count prints the debug line and reports "Not Exist Argument".
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "refresh", nullptr);
    if (!c) return JS_FALSE;
    c->repaint();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool jsui_native_getParentOfBar(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "getParent", "getParent() must have no arguments");
    if (!c) return JS_FALSE;
    TContainer* parent = c->getParent();
    if (!parent) {
        *rval = JSVAL_VOID;
        return JS_TRUE;
    }
    const JsuiTag* tag = jsui_tag_of(obj);
    JsuiRecord* r = tag ? jsui_record_of(cx, obj, *tag) : nullptr;
    JSObject* o = r ? jsui_getJsObject(r->context, parent) : nullptr;
    *rval = o ? OBJECT_TO_JSVAL(o) : JSVAL_NULL;
    return JS_TRUE;
}

// ---- The "progressbar" tag. ----

namespace {

enum ProgressbarProperty {
    kBgImage = 11, kBarImage, kDisableBgImage, kDisableBarImage, kOnFocused, kOnKeyEvent, kOnTouchEvent
};

// Focus changes reach the script; the bar's own value changes go on to the toolkit.
TComponent* makeProgressbar(JsuiRecord* record) { return new JsuiComponent<TProgressBar>(record); }

JSClass g_progressbarClass = {"progressbar",     JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                              js_property_stub,  js_property_stub,
                              jsui_value_bar_get, jsui_value_bar_set,
                              js_enumerate_stub, js_resolve_stub,
                              js_convert_stub,   jsui_finalize,
                              JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    JSUI_VALUE_BAR_PROPERTIES,
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"barImage", kBarImage, kPlain, nullptr, nullptr},
    {"disableBgImage", kDisableBgImage, kPlain, nullptr, nullptr},
    {"disableBarImage", kDisableBarImage, kPlain, nullptr, nullptr},
    JSUI_HANDLER_PROPERTIES(kOnFocused),
    {nullptr, 0, 0, nullptr, nullptr},
};

JSFunctionSpec g_functions[] = {JSUI_VALUE_BAR_FUNCTIONS};

// Both disabled images set the same skin property: a missing "disableBarImage" after a "disableBgImage" gives
// the skin's disabled background back.
const JsuiAttribute kAttributes[] = {
    JSUI_VALUE_BAR_ATTRIBUTES,
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"barImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"disableBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"disableBarImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
};

const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {0, nullptr}};

const JsuiTag kProgressbarTag = {"progressbar",     "..\\..\\src\\basic\\JsUiProgressbar",
                                 "Progressbar",     &g_progressbarClass,
                                 g_properties,      g_functions,
                                 kAttributes,       int(sizeof kAttributes / sizeof kAttributes[0]),
                                 "progressbar_%d",  sizeof(JsuiRecord),
                                 makeProgressbar,   jsui_dispatch,
                                 kHandlers,         true,
                                 "xlwc_progressbar not eixst"};

// The skin's background, bar and disabled background.
const JsuiBarImage kImages[] = {
    {kBgImage, 53001, nullptr}, {kBarImage, 53002, nullptr}, {kDisableBgImage, 53003, nullptr},
    {kDisableBarImage, 53003, nullptr}};

const JsuiValueBar kProgressbar = {&kProgressbarTag, kImages, int(sizeof kImages / sizeof kImages[0]), kOnFocused,
                                   kOnTouchEvent, "progressbar callback should be function"};

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kProgressbarTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kProgressbarTag, cx, argc, argv);
}

}  // namespace

int JsUiProgressbar_register(void) { return jsui_register_value_bar(&kProgressbar, fromScript, fromElement); }
