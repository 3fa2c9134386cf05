// The "tab" tag.
//
// Every look the inner spin shows goes to the spin skin that the tab's own delegate holds, so the strip and the
// spin look alike. A tab changes only its own delegate (made from the shared one on first change, with a spin skin
// of its own): the shared tab skin, and through it every other tab, is never changed.
#include "js_ui_tab.h"

#include "js_ui_item_list.h"
#include "js_ui_util.h"
#include "t_tab.h"
#include "ui_set.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

namespace {

// Own ids follow the shared item ids. setProperty names each one in its switch, so only the order
// in g_properties must match.
enum TabProperty {
    kBgImage = kJsuiItemsFirstLook, kSelectedTabImage, kLeftArrowImage, kFocusedLeftArrowImage, kRightArrowImage,
    kFocusedRightArrowImage, kFont, kFontSize, kFontStyle, kFontColor, kFocusedFontColor,
    kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnTabChanged
};
// The runtime's event code of "onTabChanged".
constexpr int kEventTabChanged = 17;
// Skin property ids: the tab skin's and those of the spin skin it holds.
enum {
    // The tab keys live in the tab's delegate. The spin keys live in the spin skin that delegate
    // holds under kTabSpinSkin.
    kTabSpinSkin = 77000, kTabBackground = 77001, kTabSelectedBackground = 77002, kTabFont = 77003,
    kTabFocusedFont = 77004, kTabColour = 77007, kTabSelectedColour = 77008,
    kSpinFont = 10001, kSpinFocusedColour = 10002, kSpinColour = 10004, kSpinBackground = 25003,
    kSpinFocusedBackground = 25004, kSpinLeft = 29000, kSpinRight = 29001, kSpinHeldLeft = 29004,
    kSpinHeldRight = 29005
};

// Declared early so the helpers can report under the tag before it is defined.
extern const JsuiTag kTabTag;

// The selection changed (32) calls "onTabChanged" with the index; a confirmed tab (33) calls nothing.
class TabComponent : public JsuiItemComponent<TTab> {
public:
    // Pairs the toolkit's selection-changed event with the runtime code that kHandlers maps to
    // "onTabChanged".
    explicit TabComponent(JsuiRecord* record)
        : JsuiItemComponent<TTab>(record, TTab::EV_TAB_CHANGED, kEventTabChanged) {}
    // The tabs are the items: the shared list code sees each tab's text through these five calls.
    int itemCount() override { return getTabCount(); }
    TString itemText(int index) override { return getTabText(index); }
    bool insertItemText(int index, const TString& text) override { return insertTab(index, text); }
    bool removeItemIndex(int index) override { return removeTabAt(index); }
    void removeAllItems() override { removeAllTabs(); }
};

// Factory named in kTabTag.
TComponent* makeTab(JsuiRecord* record) { return new TabComponent(record); }

// The spin skin held by the tab's own delegate; null (reported) when there is none.
TComponentUi* spinLook(TComponent* tab) {
    // jsui_items_own_look gives the tab's own delegate. dynamic_cast yields null when the object
    // held under kTabSpinSkin is not a component skin.
    TComponentUi* look = jsui_items_own_look(tab);
    auto* spin = look ? dynamic_cast<TComponentUi*>(static_cast<IObject*>(look->getProperty(kTabSpinSkin))) : nullptr;
    if (!spin) jsui_fail(kTabTag, JS_ERR_NULLPOINTER, "Fail to get Spin ui", __LINE__);
    return spin;
}

// Sets the normal or, with selected, the selected background on the tab, then hands the same
// loaded image to the matching spin background.
JSBool setBackgroundImage(JSContext* cx, JsuiRecord* r, bool selected, jsval* vp) {
    const char* text = jsui_items_image_text(cx, vp);
    if (!text) return JS_FALSE;
    TComponent* tab = r->obj;
    // An empty name restores the default from a new TTab; this path leaves the spin skin as it is.
    if (!*text) {
        jsui_items_restore_background(tab, new TTab(), selected);
        return JS_TRUE;
    }
    int id = selected ? kTabSelectedBackground : kTabBackground;
    // A failed load is printed but the set still succeeds, and the spin keeps its old background.
    if (!jsui_setMarginImageUiProperty(r->context, tab, id, text)) {
        wp_printf("[JSERR] [%s][%d]\n", kTabTag.module, __LINE__);
        wp_printf("background(%s) load fail", text);
        wp_printf("\n");
        return JS_TRUE;
    }
    TComponentUi* spin = spinLook(tab);
    if (!spin) return JS_FALSE;
    // The image is read back from the tab's delegate so the spin gets the very object just loaded.
    // This is why the tab must be set first.
    auto* background = static_cast<IObject*>(tab->getComponentUi()->getProperty(id));
    if (!background) return jsui_fail(kTabTag, JS_ERR_NULLPOINTER, "Fail get background", __LINE__);
    // selected pairs with kSpinFocusedBackground, and the plain background pairs with
    // kSpinBackground.
    spin->assignProperty(selected ? kSpinFocusedBackground : kSpinBackground, background);
    return JS_TRUE;
}

// Arrows live only in the spin skin; id is one of the four spin arrow keys.
JSBool setArrowImage(JSContext* cx, JsuiRecord* r, int id, jsval* vp) {
    const char* text = jsui_items_image_text(cx, vp);
    if (!text) return JS_FALSE;
    TComponent* tab = r->obj;
    TComponentUi* spin = spinLook(tab);
    if (!spin) return JS_FALSE;
    if (!*text) {
        // Back to the arrow of the shared tab skin's spin skin, which is what the inner spin shows.
        TComponentUi* shared = TPlugUiManager::getUi(tab->getClass());
        auto* sharedSpin =
            shared ? dynamic_cast<TComponentUi*>(static_cast<IObject*>(shared->getProperty(kTabSpinSkin))) : nullptr;
        // Without a shared spin skin, the arrow key is set to null.
        spin->assignProperty(id, sharedSpin ? sharedSpin->getProperty(id) : nullptr);
        tab->repaint();
        return JS_TRUE;
    }
    // A failed load fails the set with a report and leaves the arrow unchanged.
    TImage* image = jsui_loadImage(r->context, text);
    if (!image) return jsui_fail(kTabTag, JS_ERR_NULLPOINTER, "Fail to create image", __LINE__);
    spin->assignProperty(id, static_cast<IObject*>(image));
    tab->repaint();
    return JS_TRUE;
}

// Uses the same part numbering as the spin: 0 for font, 1 for size, 2 for style.
JSBool setFontPart(JSContext* cx, JsuiRecord* r, int part, jsval* vp) {
    TComponent* tab = r->obj;
    bool noFont = false;
    TObjectRef<TFont> font(jsui_items_font_part(cx, kTabTag, tab, kTabFont, part, *vp, &noFont));
    if (font.isNull()) return noFont ? JS_TRUE : JS_FALSE;
    // One font serves the plain tab labels, the focused tab labels and the spin, so all three stay
    // alike.
    jsui_setUiProperty(tab, kTabFont, static_cast<IObject*>(font.get()));
    jsui_setUiProperty(tab, kTabFocusedFont, static_cast<IObject*>(font.get()));
    TComponentUi* spin = spinLook(tab);
    if (!spin) return JS_FALSE;
    spin->assignProperty(kSpinFont, static_cast<IObject*>(font.get()));
    // Layout is asked for after all three keys are set, since a font change can resize the strip.
    tab->setLayoutNeeded(true);
    return JS_TRUE;
}

// focused selects the selected-tab colour on the tab and the focused colour on the spin; the same
// value goes to both.
JSBool setColour(JsuiRecord* r, bool focused, jsval* vp) {
    int value = 0;
    if (!jsui_int_value(*vp, &value)) return jsui_fail(kTabTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    // The int is cast to uint32_t, so a negative value wraps; for example, -1 becomes 0xFFFFFFFF.
    TColor colour(static_cast<uint32_t>(value));
    jsui_setUiProperty(r->obj, focused ? kTabSelectedColour : kTabColour, &colour);
    TComponentUi* spin = spinLook(r->obj);
    if (!spin) return JS_FALSE;
    spin->assignProperty(focused ? kSpinFocusedColour : kSpinColour, &colour);
    return JS_TRUE;
}

// Follows the same flow as the spin's setter: shared item ids first, then the tab's own ids.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < kJsuiItemsX || which > kJsuiItemsLast) return JS_TRUE;
    JsuiRecord* r = jsui_live_record(cx, obj, kTabTag);
    if (!r) return JS_FALSE;
    bool done = false;
    JSBool answer = jsui_items_set_common(cx, kTabTag, r, which, vp, "tab callback should be function", &done);
    if (done) return answer;
    switch (which) {
        case kJsuiItemsItems: {
            // A tab made without items (the null default) starts empty: nothing to replace, nothing to report.
            if (JSVAL_IS_NULL(*vp) || JSVAL_IS_VOID(*vp)) return JS_TRUE;
            if (!JSVAL_IS_STRING(*vp)) return jsui_fail(kTabTag, JS_ERR_INVALIDPARAM, "vp is not String", __LINE__);
            // The conversion works on a copy, so *vp stays as the script gave it.
            jsval copy = *vp;
            const char* text = jsui_getCString(cx, &copy);
            if (!text) return jsui_fail(kTabTag, JS_ERR_JSAPIFAIL, "Fail to get bytes", __LINE__);
            // The cast relies on makeTab having built the component.
            jsui_items_replace(static_cast<TabComponent*>(r->obj), text);
            return JS_TRUE;
        }
        case kBgImage:
        case kSelectedTabImage: return setBackgroundImage(cx, r, which == kSelectedTabImage, vp);
        // Each arrow property maps to its spin key; the focused arrows use the held keys.
        case kLeftArrowImage: return setArrowImage(cx, r, kSpinLeft, vp);
        case kFocusedLeftArrowImage: return setArrowImage(cx, r, kSpinHeldLeft, vp);
        case kRightArrowImage: return setArrowImage(cx, r, kSpinRight, vp);
        case kFocusedRightArrowImage: return setArrowImage(cx, r, kSpinHeldRight, vp);
        case kFont:
        case kFontSize:
        case kFontStyle: return setFontPart(cx, r, which - kFont, vp);
        case kFontColor:
        case kFocusedFontColor: return setColour(r, which == kFocusedFontColor, vp);
        // Ids the switch does not name are accepted with no effect.
        default: return JS_TRUE;
    }
}

// Object class of tab objects, with the shared item getter, this file's setter and jsui_finalize
// on collection.
JSClass g_tabClass = {"tab",             JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                      js_property_stub,  js_property_stub,
                      jsui_items_get,    setProperty,
                      js_enumerate_stub, js_resolve_stub,
                      js_convert_stub,   jsui_finalize,
                      JSCLASS_NO_OPTIONAL_MEMBERS};

// Enumerable and permanent, as for the spin's properties.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
#define TAB_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
// Entries carry no accessor of their own, so the class getter and setter serve them by tiny id.
// The all-null entry ends the table.
JSPropertySpec g_properties[] = {
    JSUI_ITEM_PROPERTIES, TAB_PROPERTY("bgImage", kBgImage), TAB_PROPERTY("selectedTabImage", kSelectedTabImage),
    TAB_PROPERTY("leftArrowImage", kLeftArrowImage), TAB_PROPERTY("focusedLeftArrowImage", kFocusedLeftArrowImage),
    TAB_PROPERTY("rightArrowImage", kRightArrowImage),
    TAB_PROPERTY("focusedRightArrowImage", kFocusedRightArrowImage), TAB_PROPERTY("font", kFont),
    TAB_PROPERTY("fontSize", kFontSize), TAB_PROPERTY("fontStyle", kFontStyle), TAB_PROPERTY("fontColor", kFontColor),
    TAB_PROPERTY("focusedFontColor", kFocusedFontColor), TAB_PROPERTY("onFocused", kOnFocused),
    TAB_PROPERTY("onKeyEvent", kOnKeyEvent), TAB_PROPERTY("onTouchEvent", kOnTouchEvent),
    TAB_PROPERTY("onTabChanged", kOnTabChanged), {nullptr, 0, 0, nullptr, nullptr},
};
#undef TAB_PROPERTY

JSFunctionSpec g_functions[] = {JSUI_ITEM_FUNCTIONS};

// Unlike the spin, the two colours have non-zero defaults, used when markup omits them.
const JsuiAttribute kAttributes[] = {
    JSUI_ITEM_ATTRIBUTES,
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"selectedTabImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"leftArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedLeftArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"rightArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedRightArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_ITEM_FONT_ATTRIBUTES,
    {"fontColor", kJsuiColor, kJsuiDefaultInt, 0x617798, nullptr},
    {"focusedFontColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onTabChanged", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Adds the tab-changed code to the common handlers; the zero entry ends the table.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kEventTabChanged, "onTabChanged"}, {0, nullptr}};

// Binds the tab's class, tables, factory, dispatcher and handlers for the runtime.
const JsuiTag kTabTag = {"tab",          "..\\..\\src\\extend\\common\\JsUiTab",
                         "Tab",          &g_tabClass,
                         g_properties,   g_functions,
                         kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                         "tab_%d",       sizeof(JsuiRecord),
                         makeTab,        jsui_dispatch,
                         kHandlers,      true,
                         "xlwc_tab not eixst"};

// Builds a tab from markup, or returns null when no record can be made. No child elements are
// built.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kTabTag, context, element);
    return r ? r->obj : nullptr;
}

// Script constructor through the shared helper.
JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kTabTag, cx, argc, argv);
}

}  // namespace

// Registers both constructors under the tag.
int JsUiTab_register(void) { return jsui_register_tag(&kTabTag, fromScript, fromElement); }
