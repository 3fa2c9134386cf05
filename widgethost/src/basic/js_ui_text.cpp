// The "text" tag.
#include "js_ui_text.h"

#include <string>

#include "component_ui.h"
#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_container.h"
#include "t_font.h"
#include "t_label.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// kName is 0 and kX to kEnable are 1 to 7, so a common property's own index is which - kX; for
// example, kWidth (4) becomes 3. The getter and setter rely on this order and on the handler ids
// coming last.
enum TextProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kText, kHAlign, kVAlign, kFont, kFontSize,
    kFontStyle, kFontColor, kFocusedFontColor, kAutoSize, kBgColor, kBgAlpha, kFocusedBgColor, kFocusedBgAlpha,
    kMultiline, kLineGap, kTicker, kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnClick
};

// Skin properties of the label's look: its font, focused text colour and the text colour of two states.
constexpr int kFontProperty = 10001;
constexpr int kFocusedColourProperty = 10002;
constexpr int kColourProperties[] = {10004, 10006};
constexpr int kPaintsBackgroundProperty = 10008;
// Label scroll modes: scroll whenever the text is wider than the label, and never.
constexpr int kTickerOn = 3;
constexpr int kTickerOff = 4;

// Declared ahead because recordOf and invalid use the tag, which is defined only after the class
// table that names the hooks.
extern const JsuiTag kTextTag;

// A label that tells its parent to lay out again when it changed its own size.
class TextComponent : public JsuiComponent<TLabel> {
public:
    explicit TextComponent(JsuiRecord* record) : JsuiComponent<TLabel>(record) {}
    bool fireComponentEvent(TEvent* event) override {
        // Only a size change of a text that still has a record is taken here; other events get the
        // usual handling.
        if (record() && event && event->getType() == TEvent::COMPONENT_EVENT &&
            event->getComponentEventType() == JEP_EV_SIZE_CHANGED) {
            // The parent lays out again, so that it places the label's new size.
            if (TContainer* parent = getParent()) parent->setLayoutNeeded(true);
            // The event then goes to the toolkit's base handling, past JsuiComponent's own.
            return TComponent::fireComponentEvent(event);
        }
        return JsuiComponent<TLabel>::fireComponentEvent(event);
    }
};

TComponent* makeText(JsuiRecord* record) { return new TextComponent(record); }

// Looks up this script object's record, checked against the text tag.
JsuiRecord* recordOf(JSContext* cx, JSObject* obj) { return jsui_record_of(cx, obj, kTextTag); }

// Null when the record's component is not a label.
TLabel* labelOf(JsuiRecord* r) { return dynamic_cast<TLabel*>(r->obj); }

// Reports a rejected value under the text tag, with the caller's line, and returns what jsui_fail
// gives.
JSBool invalid(int line) { return jsui_fail(kTextTag, JS_ERR_INVALIDPARAM, "invalid parameter", line); }

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Live reads are x to enable (1 to 7) plus multiline, lineGap and ticker (21 to 23). Every
    // other id leaves the stored value in *vp.
    bool live = (which >= kX && which <= kEnable) || (which >= kMultiline && which <= kTicker);
    if (!live) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kTextTag, JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
    TLabel* label = labelOf(r);
    // Common properties are read even when the component is not a label.
    if (which <= kEnable) return jsui_get_common(cx, kTextTag, r, JsuiCommonProperty(which - kX), vp);
    if (!label) return JS_TRUE;
    // For ticker, a scroll mode other than on or off leaves *vp as it was.
    if (which == kMultiline) *vp = BOOLEAN_TO_JSVAL(label->isMultiline());
    else if (which == kLineGap) *vp = INT_TO_JSVAL(label->getLineGap());
    else if (label->getScrollMode() == kTickerOn) *vp = JSVAL_TRUE;
    else if (label->getScrollMode() == kTickerOff) *vp = JSVAL_FALSE;
    return JS_TRUE;
}

// An automatically sized text takes the size of its lines.
void fitText(TLabel* label) {
    // A text without autoSize keeps its bounds.
    if (!label->isAutoSize()) return;
    // Any pending layout runs first, so the line counts and widths read below are up to date.
    if (label->isLayoutNeeded()) label->layout();
    TRectangle b = label->getBounds();
    if (label->isMultiline()) {
        int lines = label->getLineCount();
        // For example, 3 lines of 20 pixels with a gap of 4 give 3*20 + 2*4 = 68. With no lines
        // the result is minus the gap, or 0, and the guard below then leaves the bounds alone.
        b.setHeight(lines * label->getLineHeight() + (lines - 1) * label->getLineGap());
    } else {
        // A single-line text takes the width of its only line and keeps its height.
        b.setWidth(label->getLineWidth(0));
    }
    // The size is also the largest the label's own automatic size may take (its first bounds were that limit).
    if (b.getHeight() >= 1) {
        label->setMaximumBounds(b);
        label->setBounds(b);
    }
    // The parent is asked to lay out again even when the guard left the bounds unchanged.
    if (TContainer* parent = label->getParent()) parent->setLayoutNeeded(true);
}

JSBool setText(JSContext* cx, JsuiRecord* r, jsval* vp) {
    // The conversion works on a copy, so whatever it writes back does not become the stored value.
    jsval copy = *vp;
    const char* text = jsui_getCString(cx, &copy);
    if (!text) return JS_FALSE;
    TLabel* label = labelOf(r);
    if (!label) return JS_TRUE;
    // A backslash and n written in an attribute value start a new line.
    std::string lines(text);
    // The search resumes just after the new line break, which is one character where the pair was
    // two. For example, "a\\nb" (four characters) becomes "a", a line break, then "b".
    for (size_t at = lines.find("\\n"); at != std::string::npos; at = lines.find("\\n", at + 1))
        lines.replace(at, 2, "\n");
    label->setText(jsui_componentText(lines.c_str()));
    // Fitted after the text changes, so an automatic size follows the new text.
    fitText(label);
    return JS_TRUE;
}

TFont* currentFont(TLabel* label) {
    TComponentUi* ui = label->getComponentUi();
    // Null when the label has no look, or when its font property is not a TFont.
    return ui ? dynamic_cast<TFont*>(static_cast<IObject*>(ui->getProperty(kFontProperty))) : nullptr;
}

// One part of the font (face, pixel size or style) replaced; null restores that part from the skin. A font that
// cannot be made leaves the current one.
JSBool setFontPart(JSContext* cx, JsuiRecord* r, int which, jsval* vp) {
    TLabel* label = labelOf(r);
    // which - kFont is 0 for font, 1 for fontSize and 2 for fontStyle; each picks the part with
    // that index.
    static const int kParts[] = {0, 1, 2};
    // Null resets that part from the skin and is stored as null.
    if (JSVAL_IS_NULL(*vp)) {
        if (label) jsui_resetFontPart(label, kFontProperty, kParts[which - kFont]);
        return JS_TRUE;
    }
    const char* text = nullptr;
    int size = 0;
    if (which == kFont) {
        // The face must be a string. A style value is converted to a string below, without this
        // check.
        if (!JSVAL_IS_STRING(*vp)) return jsui_fail(kTextTag, JS_ERR_INVALIDPARAM, "vp is not String", __LINE__);
    }
    if (which == kFontSize) {
        // The stored value becomes the integer that was read.
        if (!jsui_int_value(*vp, &size)) return invalid(__LINE__);
        *vp = INT_TO_JSVAL(size);
    } else {
        jsval copy = *vp;
        text = jsui_getCString(cx, &copy);
        if (!text) return JS_FALSE;
    }
    TFont* current = label ? currentFont(label) : nullptr;
    // current is also null when there is no label, so past this point label is set. A missing font
    // is recorded as an error, but the set still succeeds.
    if (!current) {
        widget_set_error(JS_ERR_NOTSUPPORT, "Fail to get Font data", kTextTag.module, __LINE__);
        return JS_TRUE;
    }
    // Only the part being set is replaced; the other two come from the current font. For example,
    // fontSize 30 on a 24-pixel font keeps its face and style.
    TString face = which == kFont ? TString(text) : current->getFontName();
    int pixels = which == kFontSize ? size : current->getFontSizeEx();
    int style = which == kFontStyle ? jsui_parseFontStyle(text) : current->getFontStyle();
    // The font it would make is the current one: the look stays as it is (and shared).
    if (face == current->getFontName() && pixels == current->getFontSizeEx() && style == current->getFontStyle()) {
        // A size set still renews the line height, taking it from the current font.
        if (which == kFontSize) label->setLineHeight(current->getHeight(), true);
        return JS_TRUE;
    }
    TObjectRef<TFont> font(new TFont(face.c_str(), pixels, FontStyle(style), 0));
    if (font.isNull()) {
        // Only a size change reports a font that could not be made. Face and style changes then
        // leave the look as it is, without an error.
        if (which == kFontSize) return jsui_fail(kTextTag, JS_ERR_NULLPOINTER, "Fail to make new TFont", __LINE__);
        return JS_TRUE;
    }
    // The line height follows the new font's height, before the look takes the font.
    if (which == kFontSize) label->setLineHeight(font->getHeight(), true);
    jsui_setUiProperty(label, kFontProperty, static_cast<IObject*>(font.get()));
    return JS_TRUE;
}

// A text colour of the look; one it already has leaves the look as it is (and shared).
void setTextColour(TComponent* c, int id, const TColor& colour) {
    TComponentUi* ui = c->getComponentUi();
    // The look keeps the colour behind an untyped pointer, which is read here as a TColor.
    const auto* now = ui ? static_cast<const TColor*>(ui->getProperty(id)) : nullptr;
    // Equal packed values, such as 0xFF0000 against 0xFF0000, skip the write.
    if (now && now->getValue() == colour.getValue()) return;
    jsui_setUiProperty(c, id, &colour);
}

JSBool setColour(JsuiRecord* r, int which, jsval* vp) {
    int n = 0;
    if (!jsui_int_value(*vp, &n)) {
        if (which == kFocusedFontColor) return JS_TRUE;  // accepted, and nothing changes
        return invalid(__LINE__);
    }
    *vp = INT_TO_JSVAL(n);
    TComponent* c = r->obj;
    // A record without a component accepts the value and changes nothing.
    if (!c) return JS_TRUE;
    TColor colour(static_cast<uint32_t>(n));
    switch (which) {
        case kFontColor:
            // fontColor sets the text colour of both states listed in kColourProperties.
            for (int id : kColourProperties) setTextColour(c, id, colour);
            break;
        case kFocusedFontColor: setTextColour(c, kFocusedColourProperty, colour); break;
        // bgColor and focusedBgColor differ only in the focused flag they pass on.
        case kBgColor: case kFocusedBgColor: jsui_setBackgroundColor(r->context, c, n, which == kFocusedBgColor); break;
        default: {
            // Reached by bgAlpha and focusedBgAlpha.
            jsui_setBackgroundAlpha(r->context, c, n, which == kFocusedBgAlpha);
            // The skin's label paints no background of its own: a text given a visible one has its look paint it.
            bool paints = true;
            // Only the low byte counts: 255 turns painting on, while 0 or 256 leaves the flag as
            // it was. The flag is never turned off here.
            if ((n & 0xFF) != 0) jsui_setUiProperty(c, kPaintsBackgroundProperty, &paints);
            break;
        }
    }
    return JS_TRUE;
}

JSBool setLabelValue(JsuiRecord* r, int which, jsval* vp) {
    TLabel* label = labelOf(r);
    // lineGap takes an integer; autoSize, multiline and ticker take a flag.
    if (which == kLineGap) {
        int gap = 0;
        if (!jsui_int_value(*vp, &gap)) return invalid(__LINE__);
        *vp = INT_TO_JSVAL(gap);
        if (label) label->setLineGap(gap, true);
        return JS_TRUE;
    }
    bool on = false;
    if (!jsui_bool_value(*vp, &on)) return invalid(__LINE__);
    *vp = BOOLEAN_TO_JSVAL(on);
    // With no label, the flag is stored but changes nothing.
    if (!label) return JS_TRUE;
    if (which == kAutoSize) {
        // The size is not refitted here. fitText runs when the text is set, which is why "text" is
        // the last attribute.
        label->setAutoSize(on);
    } else if (which == kMultiline) {
        // Changing multiline leaves the scroll mode as it is; only a ticker set consults it, and
        // the attributes set multiline before ticker.
        label->setMultiline(on);
    } else {
        // A multiline text never scrolls.
        label->setScrollMode(on && !label->isMultiline() ? kTickerOn : kTickerOff);
        // A single-line text starts its scroll from inside the label.
        if (!label->isMultiline()) label->setScrollStartOutside(false);
    }
    return JS_TRUE;
}

JSBool setAlignment(JSContext* cx, JsuiRecord* r, int which, jsval* vp) {
    jsval copy = *vp;
    const char* text = jsui_getCString(cx, &copy);
    if (!text) return JS_FALSE;
    // Each parse is given the label's current alignment along with the text.
    if (TLabel* label = labelOf(r))
        label->setAlignment(which == kHAlign ? jsui_parseHAlign(label->getAlignment(), text)
                                             : jsui_parseVAlign(label->getAlignment(), text));
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    // Only tiny ids are handled; any other property is a plain stored value.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // name is stored as given and changes nothing on the label.
    if (which == kName) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return jsui_fail(kTextTag, JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
    switch (which) {
        case kX: case kY: case kWidth: case kHeight: case kVisible: case kFocusable: case kEnable:
            // As in the getter, which - kX turns x (1) into common index 0.
            return jsui_set_common(cx, kTextTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
        case kText: return setText(cx, r, vp);
        case kHAlign: case kVAlign: return setAlignment(cx, r, which, vp);
        case kFont: case kFontSize: case kFontStyle: return setFontPart(cx, r, which, vp);
        case kFontColor: case kFocusedFontColor: case kBgColor: case kBgAlpha: case kFocusedBgColor:
        case kFocusedBgAlpha:
            return setColour(r, which, vp);
        case kAutoSize: case kMultiline: case kLineGap: case kTicker: return setLabelValue(r, which, vp);
        // Reached by the four handler ids, whose value is checked with the message given here.
        default: return jsui_check_handler(kTextTag, *vp, "Text callback should be function");
    }
}

JSBool getLineCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // Null when this object has no component or its component is not a label; the call then fails.
    auto* label = dynamic_cast<TLabel*>(jsui_native_component(cx, obj, argc, 0, "getLineCount", nullptr));
    if (!label) return JS_FALSE;
    // Laid out first, so the count matches the current text and size.
    if (label->isLayoutNeeded()) label->layout();
    *rval = INT_TO_JSVAL(label->getLineCount());
    return JS_TRUE;
}

JSClass g_textClass = {"text",           JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                       js_property_stub, js_property_stub,
                       getProperty,      setProperty,
                       js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,  jsui_finalize,
                       JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// Each id must equal its enum value. The common rows come first, so the rows listed here start at
// kText.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"text", kText, kPlain, nullptr, nullptr},
    {"hAlign", kHAlign, kPlain, nullptr, nullptr},
    {"vAlign", kVAlign, kPlain, nullptr, nullptr},
    {"font", kFont, kPlain, nullptr, nullptr},
    {"fontSize", kFontSize, kPlain, nullptr, nullptr},
    {"fontStyle", kFontStyle, kPlain, nullptr, nullptr},
    {"fontColor", kFontColor, kPlain, nullptr, nullptr},
    {"focusedFontColor", kFocusedFontColor, kPlain, nullptr, nullptr},
    {"autoSize", kAutoSize, kPlain, nullptr, nullptr},
    {"bgColor", kBgColor, kPlain, nullptr, nullptr},
    {"bgAlpha", kBgAlpha, kPlain, nullptr, nullptr},
    {"focusedBgColor", kFocusedBgColor, kPlain, nullptr, nullptr},
    {"focusedBgAlpha", kFocusedBgAlpha, kPlain, nullptr, nullptr},
    {"multiline", kMultiline, kPlain, nullptr, nullptr},
    {"lineGap", kLineGap, kPlain, nullptr, nullptr},
    {"ticker", kTicker, kPlain, nullptr, nullptr},
    {"onFocused", kOnFocused, kPlain, nullptr, nullptr},
    {"onKeyEvent", kOnKeyEvent, kPlain, nullptr, nullptr},
    {"onTouchEvent", kOnTouchEvent, kPlain, nullptr, nullptr},
    {"onClick", kOnClick, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// The common natives, plus getLineCount.
JSFunctionSpec g_functions[] = {
    JSUI_COMMON_FUNCTIONS,
    {"getLineCount", getLineCount, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// The text comes last, so that an automatic size measures it with the final font, gap and wrapping.
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"hAlign", kJsuiString, kJsuiDefaultString, 0, "LEFT"},
    {"vAlign", kJsuiString, kJsuiDefaultString, 0, "MIDDLE"},
    {"font", kJsuiString, kJsuiDefaultString, 0, "DEFAULT"},
    {"fontSize", kJsuiInt, kJsuiDefaultInt, 24, nullptr},
    {"fontStyle", kJsuiString, kJsuiDefaultString, 0, "NORMAL"},
    {"fontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    {"focusedFontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    {"autoSize", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"bgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"bgAlpha", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"focusedBgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"focusedBgAlpha", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"multiline", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"lineGap", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"ticker", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"text", kJsuiString, kJsuiDefaultString, 0, ""},
    JSUI_HANDLER_ATTRIBUTES,
    {"onClick", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Click events call "onClick"; the zero row ends the list.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kJsuiEventClick, "onClick"}, {0, nullptr}};

const JsuiTag kTextTag = {"text",         "..\\..\\src\\basic\\JsUiText",
                          "Text",         &g_textClass,
                          g_properties,   g_functions,
                          kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                          "text_%d",      sizeof(JsuiRecord),
                          makeText,       jsui_dispatch,
                          kHandlers,      false,
                          "Fail to get private"};

// Gives back the toolkit component, or null when the element could not be built.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kTextTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kTextTag, cx, argc, argv);
}

}  // namespace

// Registered through jsui_register_tag; the class hooks above find each record through kTextTag.
int JsUiText_register(void) { return jsui_register_tag(&kTextTag, fromScript, fromElement); }
