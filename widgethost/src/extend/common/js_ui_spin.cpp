// The "spin" tag.
//
// A spin changes only its own delegate (made from the shared spin skin on first change).
#include "js_ui_spin.h"

#include "js_ui_item_list.h"
#include "js_ui_util.h"
#include "t_spin.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// The tag's own property ids carry on from kJsuiItemsFirstLook in the order g_properties lists
// them. The four arrow ids must stay consecutive because setProperty indexes kIds by each id's
// distance from kLeftArrowImage.
enum SpinProperty {
    kBgImage = kJsuiItemsFirstLook, kFocusedBgImage, kLeftArrowImage, kSelectedLeftArrowImage, kRightArrowImage,
    kSelectedRightArrowImage, kFont, kFontSize, kFontStyle, kFontColor, kFocusedFontColor,
    kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnItemSelected
};
// The runtime's event code of "onItemSelected".
constexpr int kEventItemSelected = 9;
// The spin skin's property ids.
enum {
    // These are keys into the spin's own delegate. setProperty and setFontPart write them through
    // the jsui_set* helpers.
    kSpinFont = 10001, kSpinFocusedColour = 10002, kSpinColour = 10004, kSpinBackground = 25003,
    kSpinFocusedBackground = 25004, kSpinLeft = 29000, kSpinRight = 29001, kSpinHeldLeft = 29004,
    kSpinHeldRight = 29005
};

// The tag is declared here so the setters can name it in lookups and reports before it is defined
// near the end.
extern const JsuiTag kSpinTag;

// A held arrow let go (97) calls "onItemSelected" with the selected index; the steps (96, 98, 99) call nothing.
class SpinComponent : public JsuiItemComponent<TSpin> {
public:
    // Pairs the toolkit's arrow-release event with the runtime code that kHandlers maps to
    // "onItemSelected".
    explicit SpinComponent(JsuiRecord* record)
        : JsuiItemComponent<TSpin>(record, TSpin::EV_ARROW_RELEASED, kEventItemSelected) {}
    // These five overrides give the shared item code its view of the spin's texts, each forwarding
    // to the matching TSpin call.
    int itemCount() override { return getItemCount(); }
    TString itemText(int index) override { return getItem(index); }
    bool insertItemText(int index, const TString& text) override { return insertItem(index, text); }
    bool removeItemIndex(int index) override { return removeItem(index); }
    void removeAllItems() override { removeAll(); }
};

// Factory named in kSpinTag; it builds the component for each new record.
TComponent* makeSpin(JsuiRecord* record) { return new SpinComponent(record); }

// Changes one part of the spin's font: part is 0 for font, 1 for size and 2 for style, since
// setProperty passes which - kFont. A null font with noFont set means nothing is applied and the
// set succeeds; any other null fails the set.
JSBool setFontPart(JSContext* cx, JsuiRecord* r, int part, jsval* vp) {
    TComponent* spin = r->obj;
    bool noFont = false;
    TObjectRef<TFont> font(jsui_items_font_part(cx, kSpinTag, spin, kSpinFont, part, *vp, &noFont));
    if (font.isNull()) return noFont ? JS_TRUE : JS_FALSE;
    jsui_setUiProperty(spin, kSpinFont, static_cast<IObject*>(font.get()));
    // A new font can change the text's size, so the spin asks for layout rather than only a
    // repaint.
    spin->setLayoutNeeded(true);
    return JS_TRUE;
}

// Setter for every property of a spin object, chosen by its tiny id.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Named (non-integer) ids are not this tag's properties; they pass with no effect.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Ids outside the item range are accepted with no effect on the component.
    if (which < kJsuiItemsX || which > kJsuiItemsLast) return JS_TRUE;
    // Fails the set when the object has no live record for this tag.
    JsuiRecord* r = jsui_live_record(cx, obj, kSpinTag);
    if (!r) return JS_FALSE;
    bool done = false;
    // The helper handles properties shared with other item tags and sets done. Only the ids it
    // leaves reach the switch below.
    JSBool answer = jsui_items_set_common(cx, kSpinTag, r, which, vp, "spin callback should be function", &done);
    if (done) return answer;
    TComponent* spin = r->obj;
    switch (which) {
        case kJsuiItemsItems: {
            // The empty text and null keep the items.
            const char* text = jsui_items_image_text(cx, vp);
            if (!text) return JS_FALSE;
            // The cast relies on kSpinTag's factory, makeSpin, having built the component.
            if (*text) jsui_items_replace(static_cast<SpinComponent*>(spin), text);
            return JS_TRUE;
        }
        // A non-empty name loads a margin image into the normal or focused background key. An
        // empty one hands a new TSpin to the restore helper as the source of the default; the flag
        // picks the focused background.
        case kBgImage:
        case kFocusedBgImage: {
            const char* text = jsui_items_image_text(cx, vp);
            if (!text) return JS_FALSE;
            if (*text)
                jsui_setMarginImageUiProperty(r->context, spin,
                                              which == kBgImage ? kSpinBackground : kSpinFocusedBackground, text);
            else
                jsui_items_restore_background(spin, new TSpin(), which == kFocusedBgImage);
            return JS_TRUE;
        }
        case kLeftArrowImage:
        case kSelectedLeftArrowImage:
        case kRightArrowImage:
        case kSelectedRightArrowImage: {
            // For example, kRightArrowImage sits two ids after kLeftArrowImage, so kIds[2] gives
            // kSpinRight; the held arrows are at 1 and 3.
            static const int kIds[] = {kSpinLeft, kSpinHeldLeft, kSpinRight, kSpinHeldRight};
            int skinId = kIds[which - kLeftArrowImage];
            const char* text = jsui_items_image_text(cx, vp);
            if (!text) return JS_FALSE;
            if (*text)
                jsui_setImageUiProperty(r->context, spin, skinId, text);
            else
                jsui_resetUiProperty(spin, skinId);
            // The repaint follows both the load and the reset, so the changed arrow shows at once.
            spin->repaint();
            return JS_TRUE;
        }
        case kFont:
        case kFontSize:
        case kFontStyle: return setFontPart(cx, r, which - kFont, vp);
        case kFontColor:
        case kFocusedFontColor: {
            // Each colour property maps to one delegate key, passed as a one-element array to the
            // shared colour setter.
            const int id = which == kFontColor ? kSpinColour : kSpinFocusedColour;
            return jsui_set_colours(kSpinTag, spin, &id, 1, vp);
        }
        // Ids the switch does not name end here, accepted and without effect.
        default: return JS_TRUE;
    }
}

// Object class of spin objects. Reads go to the shared item getter and writes to setProperty;
// jsui_finalize runs when the script object is collected.
JSClass g_spinClass = {"spin",            JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                       js_property_stub,  js_property_stub,
                       jsui_items_get,    setProperty,
                       js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,   jsui_finalize,
                       JSCLASS_NO_OPTIONAL_MEMBERS};

// Enumerable and permanent: the properties show in for-in loops and cannot be deleted.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// Entries have no getter or setter of their own, so the class's jsui_items_get and setProperty
// serve each one by its tiny id.
#define SPIN_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
// The shared item properties come first, then the spin's own; the all-null entry ends the table.
JSPropertySpec g_properties[] = {
    JSUI_ITEM_PROPERTIES, SPIN_PROPERTY("bgImage", kBgImage), SPIN_PROPERTY("focusedBgImage", kFocusedBgImage),
    SPIN_PROPERTY("leftArrowImage", kLeftArrowImage), SPIN_PROPERTY("selectedLeftArrowImage", kSelectedLeftArrowImage),
    SPIN_PROPERTY("rightArrowImage", kRightArrowImage),
    SPIN_PROPERTY("selectedRightArrowImage", kSelectedRightArrowImage), SPIN_PROPERTY("font", kFont),
    SPIN_PROPERTY("fontSize", kFontSize), SPIN_PROPERTY("fontStyle", kFontStyle),
    SPIN_PROPERTY("fontColor", kFontColor), SPIN_PROPERTY("focusedFontColor", kFocusedFontColor),
    SPIN_PROPERTY("onFocused", kOnFocused), SPIN_PROPERTY("onKeyEvent", kOnKeyEvent),
    SPIN_PROPERTY("onTouchEvent", kOnTouchEvent), SPIN_PROPERTY("onItemSelected", kOnItemSelected),
    {nullptr, 0, 0, nullptr, nullptr},
};
#undef SPIN_PROPERTY

// The spin adds no functions beyond the shared item ones.
JSFunctionSpec g_functions[] = {JSUI_ITEM_FUNCTIONS};

// Markup attributes with their types and defaults. Images default to null, colours to 0, and
// handlers have none. kSpinTag's count comes from this array's size.
const JsuiAttribute kAttributes[] = {
    JSUI_ITEM_ATTRIBUTES,
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"leftArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"selectedLeftArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"rightArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"selectedRightArrowImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_ITEM_FONT_ATTRIBUTES,
    {"fontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    {"focusedFontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onItemSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Maps runtime event codes to the handler attribute each one calls; the zero entry ends the table.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kEventItemSelected, "onItemSelected"}, {0, nullptr}};

// Binds for the runtime the names, class, tables, attribute count, id pattern, record size,
// factory, dispatcher, handlers and a report text.
const JsuiTag kSpinTag = {"spin",          "..\\..\\src\\extend\\common\\JsUiSpin",
                          "Spin",          &g_spinClass,
                          g_properties,    g_functions,
                          kAttributes,     int(sizeof kAttributes / sizeof kAttributes[0]),
                          "spin_%d",       sizeof(JsuiRecord),
                          makeSpin,        jsui_dispatch,
                          kHandlers,       true,
                          "xlwc_spin not eixst"};

// Builds a spin from a markup element, or returns null when no record can be made. No child
// elements are built.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kSpinTag, context, element);
    return r ? r->obj : nullptr;
}

// Script constructor; the shared helper reads the arguments and makes the object.
JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kSpinTag, cx, argc, argv);
}

}  // namespace

// Registers both constructors under the tag and returns the runtime's result.
int JsUiSpin_register(void) { return jsui_register_tag(&kSpinTag, fromScript, fromElement); }
