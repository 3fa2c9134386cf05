// The "maintitle" tag.
#include "js_ui_maintitle.h"

#include "component_ui.h"
#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_font.h"
#include "t_title.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Ids run from 0 in the order of g_properties, so kX to kEnable (1 to 7) line up with the shared
// common properties and kOnFocused starts the three shared handlers.
enum MaintitleProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kBgImage, kButtonImage, kSelectedButtonImage,
    kCaption, kCaptionImage, kFont, kFontStyle, kFontSize, kFontColor, kOnFocused, kOnKeyEvent, kOnTouchEvent,
    kOnButtonSelected
};

// The title button's skin images, the label's font and its text colours (normal, then focused).
constexpr int kButtonProperties[] = {73000, 73001};
constexpr int kFontProperty = 10001;
// jsui_set_colours gets both ids together with the one assigned value.
constexpr int kColourProperties[] = {10004, 10002};
// The event kind the component raises, paired with "onButtonSelected" in kHandlers.
constexpr int kEventButtonSelected = 15;

// Declared ahead so that setFontPart and setProperty can name the tag, which is defined further
// down.
extern const JsuiTag kMaintitleTag;

// The title button's selection reaches "onButtonSelected" with the title's script object.
class MaintitleComponent : public JsuiComponent<TTitle> {
public:
    explicit MaintitleComponent(JsuiRecord* record) : JsuiComponent<TTitle>(record) {}
    // Only the title's own selection event is taken here; every other event goes to the shared
    // component handling.
    bool fireComponentEvent(TEvent* event) override {
        if (record() && event && event->getType() == TEvent::COMPONENT_EVENT &&
            event->getComponentEventType() == TTitle::EVENT_SELECTED) {
            const void* block[1] = {record()->jsObject};
            // A nonzero answer from raiseEvent ends the event; otherwise it goes to TComponent's
            // handling, passing over TTitle's own.
            if (raiseEvent(kEventButtonSelected, block) != 0) return true;
            return TComponent::fireComponentEvent(event);
        }
        return JsuiComponent<TTitle>::fireComponentEvent(event);
    }
};

// The factory the tag hands to the shared construction code.
TComponent* makeMaintitle(JsuiRecord* record) { return new MaintitleComponent(record); }

// An empty name resets the property so the skin's own image comes back; a value jsui_getCString
// gives no text for fails before anything changes.
JSBool setButtonImage(JSContext* cx, JsuiRecord* r, int id, jsval* vp) {
    const char* name = jsui_getCString(cx, vp);
    if (!name) return JS_FALSE;
    if (*name) jsui_setImageUiProperty(r->context, r->obj, id, name);
    else jsui_resetUiProperty(r->obj, id);
    return JS_TRUE;
}

JSBool setCaption(JSContext* cx, JsuiRecord* r, int which, jsval* vp) {
    const char* text = jsui_getCString(cx, vp);
    if (!text) return JS_FALSE;
    auto* title = static_cast<TTitle*>(r->obj);
    // "caption" sets the text; "captionImage" loads a picture, and a picture that fails to load
    // leaves the title as it was while the assignment still succeeds.
    if (which == kCaption) {
        title->setText(TString(text));
    } else if (TImage* image = jsui_loadImage(r->context, text)) {
        title->setImage(image, true, false);
    }
    return JS_TRUE;
}

// One part of the title's font (face, style or pixel size) replaced, the others kept from the current font.
JSBool setFontPart(JSContext* cx, JsuiRecord* r, int which, jsval* vp) {
    TFont* current = jsui_look_font(kMaintitleTag, r->obj, kFontProperty);
    // Without a font in the look there is nothing to rebuild: the assignment succeeds and the
    // title keeps its font.
    if (!current) return JS_TRUE;
    static const int kParts[] = {0, 2, 1};  // font, fontStyle, fontSize
    // The part comes from the id's distance from kFont: "fontSize" is kFont + 2, so kParts[2]
    // passes part 1.
    TObjectRef<TFont> font(jsui_font_with_part(cx, kMaintitleTag, current, kParts[which - kFont], vp,
                                               "invalid parameter"));
    if (font.isNull()) return JS_FALSE;
    // The rebuilt font replaces the label's font property, so the next font part starts from it.
    jsui_setUiProperty(r->obj, kFontProperty, static_cast<IObject*>(font.get()));
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Ids that are not integers, and the name, pass through without reaching the title.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which == kName) return JS_TRUE;
    JsuiRecord* r = jsui_strict_record(cx, obj, kMaintitleTag, which, *vp);
    // No record for this tag fails the assignment.
    if (!r) return JS_FALSE;
    switch (which) {
        case kX: case kY: case kWidth: case kHeight: case kVisible: case kFocusable: case kEnable:
            // kX to kEnable map onto the shared ids from 0: kEnable (7) becomes common property 6.
            return jsui_set_common(cx, kMaintitleTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
        case kBgImage: return jsui_set_bar_background(cx, r, vp);
        case kButtonImage: case kSelectedButtonImage:
            // "buttonImage" takes the first skin id, "selectedButtonImage" the second.
            return setButtonImage(cx, r, kButtonProperties[which - kButtonImage], vp);
        case kCaption: case kCaptionImage: return setCaption(cx, r, which, vp);
        case kFont: case kFontStyle: case kFontSize: return setFontPart(cx, r, which, vp);
        case kFontColor: return jsui_set_colours(kMaintitleTag, r->obj, kColourProperties, 2, vp);
        case kOnFocused: case kOnKeyEvent: case kOnTouchEvent: case kOnButtonSelected:
            // Handler values are only checked here; nothing on the title changes.
            return jsui_check_handler(kMaintitleTag, *vp, "callback should be function");
        default: return JS_TRUE;
    }
}

// Reads go through the shared bounds-and-flags getter, writes through setProperty above.
JSClass g_maintitleClass = {"maintitle",      JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                            js_property_stub, js_property_stub,
                            jsui_get_bounds_and_flags, setProperty,
                            js_enumerate_stub, js_resolve_stub,
                            js_convert_stub,  jsui_finalize,
                            JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// The shared properties come first so their ids match JsuiCommonProperty as setProperty uses it.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"buttonImage", kButtonImage, kPlain, nullptr, nullptr},
    {"selectedButtonImage", kSelectedButtonImage, kPlain, nullptr, nullptr},
    {"caption", kCaption, kPlain, nullptr, nullptr},
    {"captionImage", kCaptionImage, kPlain, nullptr, nullptr},
    {"font", kFont, kPlain, nullptr, nullptr},
    {"fontStyle", kFontStyle, kPlain, nullptr, nullptr},
    {"fontSize", kFontSize, kPlain, nullptr, nullptr},
    {"fontColor", kFontColor, kPlain, nullptr, nullptr},
    JSUI_HANDLER_PROPERTIES(kOnFocused),
    {"onButtonSelected", kOnButtonSelected, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// The title offers only the shared bar functions.
JSFunctionSpec g_functions[] = {
    JSUI_BAR_FUNCTIONS,
    {nullptr, nullptr, 0, 0, 0},
};

// "고딕" (Gothic) in the handset's narrow text: the face every title starts with.
const char kGothic[] = "\xB0\xED\xB5\xF1";

// The font properties come one after the other, each rebuilding the font from the one before.
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"buttonImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"selectedButtonImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"caption", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"captionImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"font", kJsuiString, kJsuiDefaultString, 0, kGothic},
    {"fontStyle", kJsuiString, kJsuiDefaultString, 0, "BOLD,SHADOW"},
    {"fontSize", kJsuiInt, kJsuiDefaultInt, 32, nullptr},
    {"fontColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onButtonSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// The zero entry ends the list.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kEventButtonSelected, "onButtonSelected"}, {0, nullptr}};

// Records need nothing beyond JsuiRecord, since the title keeps no state of its own.
const JsuiTag kMaintitleTag = {"maintitle",     "..\\..\\src\\extend\\common\\JsUiMaintitle",
                               "maintitle",     &g_maintitleClass,
                               g_properties,    g_functions,
                               kAttributes,     int(sizeof kAttributes / sizeof kAttributes[0]),
                               "maintitle_%d",  sizeof(JsuiRecord),
                               makeMaintitle,   jsui_dispatch,
                               kHandlers,       false,
                               "xlwc_maintitle->obj is null"};

// Null when the element could not be made into a title.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kMaintitleTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kMaintitleTag, cx, argc, argv);
}

}  // namespace

// Registers the tag with both constructors and passes on jsui_register_tag's result.
int JsUiMaintitle_register(void) { return jsui_register_tag(&kMaintitleTag, fromScript, fromElement); }
