// The "button" tag, and the property rules, reader, natives and tables it shares with the two toggle tags.
#include "js_ui_button.h"

#include "component_ui.h"
#include "js_ui_util.h"
#include "t_container.h"
#include "t_font.h"
#include "t_label.h"
#include "widget_common.h"
#include "widget_runtime.h"
#include "wp_runtime.h"

namespace {

// Tiny ids the three tags share: the common eight, then these.
enum SharedProperty { kText = 8, kHAlign, kVAlign, kFont, kFontSize, kFontStyle, kFontColor, kLastShared = kFontColor };
// The button's own ids.
enum ButtonProperty {
    // The button's own ids start at 15, right after the shared ones, and so do the toggles' below.
    // The same number therefore names different properties on the two sides: 15 is
    // focusedFontColor on a button but textPosition on a toggle. Each setter reads an id only
    // through its own tag's table.
    kFocusedFontColor = 15, kTextImage, kFocusedTextImage, kBgImage, kFocusedBgImage, kDisableBgImage, kOnFocused,
    kOnKeyEvent, kOnTouchEvent, kOnClick, kLastButton = kOnClick
};
// The toggles' own ids.
enum ToggleProperty {
    kTextPosition = 15, kChecked, kImage, kFocusedImage, kDisableImage, kToggleOnFocused, kToggleOnKeyEvent,
    kToggleOnTouchEvent, kOnCheckedChanged, kLastToggle = kOnCheckedChanged
};

// Skin properties of the image-label looks.
constexpr int kFontSkin = 10001;
// Ids of the component look's properties, passed to getProperty and the jsui_*UiProperty helpers;
// the font, colour and background setters below each write one of them.
constexpr int kFocusedColourSkin = 10002;
constexpr int kColourSkin = 10004;
constexpr int kDisabledBackgroundSkin = 25002;
constexpr int kBackgroundSkin = 25003;
constexpr int kFocusedBackgroundSkin = 25004;
constexpr int kShadowSkin = 26000;
// Font style bit of the shadowed text.
constexpr int kShadowStyle = 32;
// Text positions of the image label: the text left or right of the image.
constexpr int kTextLeft = 116;
constexpr int kTextRight = 416;

// The message passed to jsui_check_handler for every event-handler id, on the button and on both
// toggles.
const char kHandlerMessage[] = "button callback should be function";

// Reports an invalid-parameter error for this tag at the given source line and returns what
// jsui_fail returns, so a setter can refuse with a single return.
JSBool invalid(const JsuiTag& tag, int line) { return jsui_fail(tag, JS_ERR_INVALIDPARAM, "invalid parameter", line); }

// The radio button's boolean: false for false, null and 0, true for any other value.
bool radioBool(jsval v) {
    // Null is checked first, before the boolean and integer reads. Anything jsui_int_value cannot
    // read as an integer counts as true, so only false, null and an integer 0 give false.
    if (JSVAL_IS_NULL(v)) return false;
    if (JSVAL_IS_BOOLEAN(v)) return JSVAL_TO_BOOLEAN(v) != 0;
    int n = 0;
    return !(jsui_int_value(v, &n) && n == 0);
}

// Any value as the characters of its string (the radio button's texts); false when that fails (reported).
bool convertedText(JSContext* cx, const JsuiTag& tag, jsval v, const char* bytesMessage, TString& out) {
    // Unlike stringText, any value is turned into its string here. A failed conversion and a
    // failed byte read are reported with different messages, and the byte message is chosen by the
    // caller.
    JSString* str = js_value_to_string(cx, v);
    if (!str) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "Fail to get js_string", __LINE__);
    const char* bytes = widget_get_js_string_bytes(str);
    if (!bytes) return jsui_fail(tag, JS_ERR_JSAPIFAIL, bytesMessage, __LINE__);
    out = TString(bytes);
    return true;
}

// The text of a string value, null becoming the empty string in place; false when it is no string (reported).
bool stringText(JSContext* cx, jsval* vp, TString& out) {
    // jsui_getCString both checks the type and, per the comment above, writes an empty string into
    // *vp for null. Its failure has already been reported, so callers just return JS_FALSE.
    const char* text = jsui_getCString(cx, vp);
    if (!text) return false;
    out = TString(text);
    return true;
}

// Puts the word in place of a null value.
bool replaceNull(JSContext* cx, jsval* vp, const char* word) {
    // Writing the new string into *vp lets the later steps, and the value the engine keeps, see
    // the default word rather than null.
    JSString* str = js_new_string_copy_z(cx, word);
    if (!str) return false;
    *vp = STRING_TO_JSVAL(str);
    return true;
}

// `which` is the public id 1-7; the common property passed on is which - 1. Ids from kJsuiVisible
// + 1 upward are boolean flags. The radio button coerces the value, while the button and check box
// refuse a flag that is not a boolean.
JSBool setGeometry(JSContext* cx, const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, int which, jsval* vp) {
    // Everything below this id is a number (a position or size), everything from it upward a flag.
    bool flag = which >= kJsuiVisible + 1;
    if (kind == kJsuiRadioKind) {
        // Lenient: a boolean from any value, and an integer whole or not at all.
        if (flag) {
            *vp = BOOLEAN_TO_JSVAL(radioBool(*vp));
        } else {
            int n = 0;
            // A radio value that is not an integer is accepted but never reaches the component.
            if (!jsui_int_value(*vp, &n)) return JS_TRUE;
            // Cut to its low 16 bits, unsigned, as the markup's numbers are.
            *vp = INT_TO_JSVAL(static_cast<int>(static_cast<uint32_t>(n) & 0xFFFFu));
        }
    } else if (flag && !JSVAL_IS_BOOLEAN(*vp)) {
        // Only the flags are type-checked on this path; numeric ids go to jsui_set_common as
        // given.
        return invalid(tag, __LINE__);
    }
    // The common setter does the actual write, for all three kinds.
    return jsui_set_common(cx, tag, r, JsuiCommonProperty(which - 1), vp, "invalid parameter");
}

// Button and check box take only strings, and null becomes the empty text. The radio button
// converts any value, and null leaves `text` empty.
JSBool setText(JSContext* cx, const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, jsval* vp) {
    // Empty by default, which is what a null radio value sets.
    TString text;
    if (kind != kJsuiRadioKind) {
        if (!stringText(cx, vp, text)) return JS_FALSE;
    } else if (!JSVAL_IS_NULL(*vp) && !convertedText(cx, tag, *vp, "js get bytes fail..", text)) {
        return JS_FALSE;
    }
    // A component that is not a label accepts the value but shows no change.
    if (auto* label = dynamic_cast<TLabel*>(r->obj)) label->setText(text);
    return JS_TRUE;
}

// Writes only the half of the alignment the id names and keeps the other half. The button and
// check box parse the text, while the radio button matches whole words.
JSBool setAlignment(JSContext* cx, const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, int which, jsval* vp) {
    auto* label = dynamic_cast<TLabel*>(r->obj);
    bool horizontal = which == kHAlign;
    TString text;
    if (kind != kJsuiRadioKind) {
        // Words found anywhere in the text.
        if (!stringText(cx, vp, text)) return JS_FALSE;
        // The parse helpers get the current alignment so they can keep the half this id does not
        // change.
        if (label)
            label->setAlignment(horizontal ? jsui_parseHAlign(label->getAlignment(), text.c_str())
                                           : jsui_parseVAlign(label->getAlignment(), text.c_str()));
        return JS_TRUE;
    }
    // The radio button compares whole words; null stands for the first of them, other texts change nothing.
    static const char* const kWords[2][3] = {{"LEFT", "CENTER", "RIGHT"}, {"TOP", "MIDDLE", "BOTTOM"}};
    // Row 0 holds the horizontal words and row 1 the vertical ones; the word's index i picks the
    // bit.
    const char* const* words = kWords[horizontal ? 0 : 1];
    // A null radio value is replaced by "LEFT" or "TOP" before matching, so it always matches.
    if (JSVAL_IS_NULL(*vp)) {
        if (!replaceNull(cx, vp, words[0])) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "Fail to get js_string", __LINE__);
    }
    if (!convertedText(cx, tag, *vp, "Fail to get bytes", text)) return JS_FALSE;
    // The loop stops at once when the component is no label, so the value is still accepted.
    for (int i = 0; i < 3 && label; ++i) {
        if (text != words[i]) continue;
        // The horizontal bits are 1, 2 and 4, the vertical ones 8, 16 and 32. For example, "RIGHT"
        // at alignment 0x09 keeps 0x08 and adds 1 << 2, which gives 0x0C.
        int keep = label->getAlignment() & (horizontal ? 0x38 : 0x07);
        label->setAlignment(keep | ((horizontal ? 1 : 8) << i));
    }
    return JS_TRUE;
}

// Null means "RIGHT". The check box needs a string and refuses any word but LEFT and RIGHT; the
// radio button converts the value and lets other words through without a change.
JSBool setTextPosition(JSContext* cx, const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, jsval* vp) {
    if (JSVAL_IS_NULL(*vp) && !replaceNull(cx, vp, "RIGHT"))
        return jsui_fail(tag, JS_ERR_JSAPIFAIL, "Fail to get js_string", __LINE__);
    TString text;
    // The two kinds read the text differently, and both report their own failures.
    if (kind == kJsuiCheckboxKind ? !stringText(cx, vp, text) : !convertedText(cx, tag, *vp, "Fail to get bytes", text))
        return JS_FALSE;
    // 0 marks a word that is neither LEFT nor RIGHT.
    int code = text == "LEFT" ? kTextLeft : (text == "RIGHT" ? kTextRight : 0);
    if (!code && kind == kJsuiCheckboxKind) return invalid(tag, __LINE__);
    auto* label = dynamic_cast<TImageLabel*>(r->obj);
    // A component that is no image label accepts the value silently.
    if (!label) return JS_TRUE;
    if (code) label->setTextPosition(code);
    // The layout is marked even when a radio word matched nothing.
    label->setLayoutNeeded(true);
    return JS_TRUE;
}

// Null when the component has no look or its font property is no TFont; callers treat that as
// missing font data.
TFont* currentFont(TComponent* c) {
    TComponentUi* ui = c->getComponentUi();
    return ui ? dynamic_cast<TFont*>(static_cast<IObject*>(ui->getProperty(kFontSkin))) : nullptr;
}

// Always records a not-supported error. It refuses the call only when `refuse` is set; otherwise
// the setter still succeeds.
JSBool noFontData(const JsuiTag& tag, bool refuse, int line) {
    widget_set_error(JS_ERR_NOTSUPPORT, "Fail to get Font data", tag.module, line);
    return refuse ? JS_FALSE : JS_TRUE;
}

// One part of the font (face, pixel size or style) replaced; null restores that part from the skin.
JSBool setFontPart(JSContext* cx, const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, int which, jsval* vp) {
    // part 0 is the face, 1 the pixel size, 2 the style. The order of checks differs by kind: the
    // check box reads its face text before the font lookup, the radio button only type-checks it
    // then, and the button reads it afterwards.
    TComponent* c = r->obj;
    int part = which - kFont;
    if (JSVAL_IS_NULL(*vp)) {
        // Resets just that part from the skin, with no type check of anything.
        jsui_resetFontPart(c, kFontSkin, part);
        c->setLayoutNeeded(true);
        return JS_TRUE;
    }
    TString text;
    int size = 0;
    if (part == 0) {
        if (kind == kJsuiCheckboxKind) {
            if (!stringText(cx, vp, text)) return JS_FALSE;
        } else if (!JSVAL_IS_STRING(*vp)) {
            // The radio button's face must already be a string; it takes the bytes later, after
            // the font lookup.
            return jsui_fail(tag, JS_ERR_INVALIDPARAM, "vp is not String", __LINE__);
        }
    }
    // The new font is built from this one, so each call replaces exactly one part.
    TFont* current = currentFont(c);
    // Only a check-box face refuses here; every other case records the error but still returns
    // success.
    if (!current) return noFontData(tag, part == 0 && kind == kJsuiCheckboxKind, __LINE__);
    // The button's face text is read only once a font is known to exist.
    if (part == 0 && kind == kJsuiButtonKind && !stringText(cx, vp, text)) return JS_FALSE;
    if (part == 0 && kind == kJsuiRadioKind) {
        const char* bytes = widget_get_js_string_bytes(JSVAL_TO_STRING(*vp));
        if (!bytes) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "Fail to get bytes", __LINE__);
        text = TString(bytes);
    }
    // A size that is no integer changes nothing.
    if (part == 1 && !jsui_int_value(*vp, &size)) return JS_TRUE;
    // Starts from the current style, so a face or size change keeps it.
    int style = current->getFontStyle();
    // The style text is parsed as a whole, which replaces every style bit.
    if (part == 2) {
        bool read = kind == kJsuiRadioKind ? convertedText(cx, tag, *vp, "Fail to get bytes", text)
                                           : stringText(cx, vp, text);
        if (!read) return JS_FALSE;
        style = jsui_parseFontStyle(text.c_str());
        // Only the button mirrors its shadow bit into the look's separate shadow property.
        if (kind == kJsuiButtonKind) {
            bool shadow = (style & kShadowStyle) != 0;
            jsui_setUiProperty(c, kShadowSkin, &shadow);
        }
    }
    // The part being set comes from the value, the other two parts from the current font.
    TString face = part == 0 ? text : current->getFontName();
    // Example: setting fontSize 28 on a 24-pixel font keeps its face and style and makes a
    // 28-pixel font.
    int pixels = part == 1 ? size : current->getFontSizeEx();
    // The font it would make is the current one: the look stays as it is (and shared).
    if (face == current->getFontName() && pixels == current->getFontSizeEx() && style == current->getFontStyle())
        return JS_TRUE;
    // The ref holds the new font while the look property is set to it.
    TObjectRef<TFont> font(new TFont(face.c_str(), pixels, FontStyle(style), 0));
    if (font.isNull()) return jsui_fail(tag, JS_ERR_NULLPOINTER, "Fail to make new TFont", __LINE__);
    jsui_setUiProperty(c, kFontSkin, static_cast<IObject*>(font.get()));
    c->setLayoutNeeded(true);
    return JS_TRUE;
}

// A text colour of the look; one it already has leaves the look as it is (and shared).
void setTextColour(TComponent* c, int id, int value) {
    // The 32-bit colour value is taken from the int as given.
    TColor colour(static_cast<uint32_t>(value));
    TComponentUi* ui = c->getComponentUi();
    // Reads the look's current colour under the same id, for the equality test below.
    const auto* now = ui ? static_cast<const TColor*>(ui->getProperty(id)) : nullptr;
    if (now && now->getValue() == colour.getValue()) return;
    jsui_setUiProperty(c, id, &colour);
    c->repaint();
}

// Button and check box refuse a value that is not an integer. The radio button accepts it
// silently, without writing *vp or the look.
JSBool setFontColour(const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, jsval* vp) {
    int n = 0;
    // The integer read is written back into *vp so the stored value is the number itself.
    if (!jsui_int_value(*vp, &n)) return kind == kJsuiRadioKind ? JS_TRUE : invalid(tag, __LINE__);
    *vp = INT_TO_JSVAL(n);
    setTextColour(r->obj, kColourSkin, n);
    return JS_TRUE;
}

// The rules of the ids the three tags share; *done false for the others.
JSBool setShared(JSContext* cx, const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, int which, jsval* vp,
                 bool* done) {
    *done = true;
    // Returning with *done false tells the caller to try the tag's own ids.
    switch (which) {
        // Ids 1-7 are the common eight minus the first, read through the one geometry rule.
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: return setGeometry(cx, tag, kind, r, which, vp);
        case kText: return setText(cx, tag, kind, r, vp);
        case kHAlign: case kVAlign: return setAlignment(cx, tag, kind, r, which, vp);
        case kFont: case kFontSize: case kFontStyle: return setFontPart(cx, tag, kind, r, which, vp);
        case kFontColor: return setFontColour(tag, kind, r, vp);
        default: *done = false; return JS_TRUE;
    }
}

// The reader: ids 1-7 from the component, and the toggle's state; every other id the stored value.
JSBool getShared(JSContext* cx, JSObject* obj, const JsuiTag& tag, JsuiButtonKind kind, int last, jsval id,
                 jsval* vp) {
    // Ids outside 1..last, or ids that are not integers, leave *vp as the engine found it.
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < 1 || which > last) return JS_TRUE;
    // A null record has already been reported; the read then fails.
    JsuiRecord* r = jsui_live_record(cx, obj, tag);
    if (!r) return JS_FALSE;
    // Geometry is read from the live component rather than from the stored value.
    if (which <= 7) return jsui_get_common(cx, tag, r, JsuiCommonProperty(which - 1), vp);
    // Only the toggles report their state from the component; a button never reaches these lines,
    // because its kind differs.
    if (which == kChecked && kind == kJsuiCheckboxKind)
        if (auto* box = dynamic_cast<TCheckBox*>(r->obj)) *vp = BOOLEAN_TO_JSVAL(box->isChecked());
    if (which == kChecked && kind == kJsuiRadioKind)
        if (auto* radio = dynamic_cast<TRadioButton*>(r->obj)) *vp = BOOLEAN_TO_JSVAL(radio->isSelected());
    return JS_TRUE;
}

// ---- The toggles' own rules. ----

JSBool setChecked(const JsuiTag& tag, JsuiButtonKind kind, JsuiRecord* r, jsval* vp) {
    // The check box takes only a boolean, while the radio button coerces any value with radioBool.
    if (kind == kJsuiCheckboxKind) {
        if (!JSVAL_IS_BOOLEAN(*vp)) return invalid(tag, __LINE__);
        if (auto* box = dynamic_cast<TCheckBox*>(r->obj)) box->setChecked(JSVAL_TO_BOOLEAN(*vp) != 0);
        return JS_TRUE;
    }
    // Selecting deselects the parent's other radio buttons and calls this one's handler.
    bool on = radioBool(*vp);
    *vp = BOOLEAN_TO_JSVAL(on);
    if (auto* radio = dynamic_cast<TRadioButton*>(r->obj)) radio->setSelected(on);
    return JS_TRUE;
}

// A box image of the skin: null or the empty text restores the skin's; a file that does not load is reported on
// the debug output and still accepted.
JSBool setBoxImage(JSContext* cx, const JsuiTag& tag, JsuiRecord* r, int skinId, jsval* vp) {
    // The skin id is chosen by the caller, one of three per toggle kind.
    TComponent* c = r->obj;
    // Null skips the conversion; any other value is turned into a string.
    JSString* str = JSVAL_IS_NULL(*vp) ? nullptr : js_value_to_string(cx, *vp);
    if (!JSVAL_IS_NULL(*vp) && !str) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "js_value_to_string fails", __LINE__);
    // Null and the empty string both fall back to the skin's image.
    if (!str || js_get_string_length(str) == 0) {
        jsui_resetUiProperty(c, skinId);
    } else {
        const char* bytes = widget_get_js_string_bytes(str);
        if (!bytes) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "js get bytes fail..", __LINE__);
        TString name(bytes);
        // A load failure only prints; the setter still lays out, repaints and succeeds.
        if (!jsui_setImageUiProperty(r->context, c, skinId, name.c_str())) {
            wp_printf("[JSERR] [%s][%d]\n", tag.module, __LINE__);
            wp_printf("image(%s) load fail", name.c_str());
            wp_printf("\n");
        }
    }
    // Both run on every accepted value, including a reset.
    c->setLayoutNeeded(true);
    c->repaint();
    return JS_TRUE;
}

// ---- The button's own rules. ----

extern const JsuiTag kButtonTag;

// The path is id range, live record, shared rules, then button-only ids. Handler ids end in
// jsui_check_handler.
JSBool setButtonProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Ids above kLastButton belong to no button property, so they pass untouched.
    if (which < 1 || which > kLastButton) return JS_TRUE;
    JsuiRecord* r = jsui_live_record(cx, obj, kButtonTag);
    if (!r) return JS_FALSE;
    bool done = false;
    // The shared ids go through their rules first; `done` says whether this id was one of them.
    JSBool answer = setShared(cx, kButtonTag, kJsuiButtonKind, r, which, vp, &done);
    if (done) return answer;
    TComponent* c = r->obj;
    switch (which) {
        case kFocusedFontColor: {
            // Anything but an integer is accepted and changes nothing.
            int n = 0;
            // The colour is compared with the look's current one before it is set.
            if (jsui_int_value(*vp, &n)) setTextColour(c, kFocusedColourSkin, n);
            return JS_TRUE;
        }
        case kTextImage:
        case kFocusedTextImage: {
            TString name;
            if (!stringText(cx, vp, name)) return JS_FALSE;
            // A component that is not an image label accepts the value without change.
            auto* label = dynamic_cast<TImageLabel*>(c);
            if (!label) return JS_TRUE;
            // An empty name clears the image; the second argument picks the focused image or the
            // normal one.
            if (name.isEmpty())
                label->setImage(nullptr, which == kFocusedTextImage, false);
            else
                jsui_setLabelImage(r->context, label, name.c_str(), which == kFocusedTextImage ? 1 : 0);
            return JS_TRUE;
        }
        case kBgImage:
        case kFocusedBgImage:
        case kDisableBgImage: {
            // Indexed by which - kBgImage: 0 is the background, 1 the focused one, 2 the disabled
            // one.
            static const int kIds[] = {kBackgroundSkin, kFocusedBackgroundSkin, kDisabledBackgroundSkin};
            int skinId = kIds[which - kBgImage];
            TString name;
            if (!stringText(cx, vp, name)) return JS_FALSE;
            // An empty name (null included, via stringText) restores the skin's background.
            if (name.isEmpty())
                jsui_resetUiProperty(c, skinId);
            else
                jsui_setImageUiProperty(r->context, c, skinId, name.c_str());
            c->repaint();
            return JS_TRUE;
        }
        // Every remaining id is an event handler, from kOnFocused to kOnClick.
        default: return jsui_check_handler(kButtonTag, *vp, kHandlerMessage);
    }
}

// The button's reader is the shared one, bounded by the button's last id.
JSBool getButtonProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return getShared(cx, obj, kButtonTag, kJsuiButtonKind, kLastButton, id, vp);
}

// Each button component is built around its record.
TComponent* makeButton(JsuiRecord* record) { return new JsuiComponent<TButton>(record); }

// The tag's script class: the property getter and setter above handle reads and writes, and
// jsui_finalize runs when an object is collected.
JSClass g_buttonClass = {"button",          JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                         js_property_stub,  js_property_stub,
                         getButtonProperty, setButtonProperty,
                         js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,   jsui_finalize,
                         JSCLASS_NO_OPTIONAL_MEMBERS};

// Every property is enumerable and permanent, so script cannot delete it.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// Expands one table row for a name and id, with no getter or setter of its own.
#define BUTTON_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
// The common properties, then text through fontColor, in the shared id order. Both the button's
// table and the toggles' table begin with them.
#define SHARED_PROPERTIES                                                                                     \
    JSUI_COMMON_PROPERTIES, BUTTON_PROPERTY("text", kText), BUTTON_PROPERTY("hAlign", kHAlign),               \
        BUTTON_PROPERTY("vAlign", kVAlign), BUTTON_PROPERTY("font", kFont), BUTTON_PROPERTY("fontSize", kFontSize), \
        BUTTON_PROPERTY("fontStyle", kFontStyle), BUTTON_PROPERTY("fontColor", kFontColor)
// The button's table, closed by a null row the engine stops at.
JSPropertySpec g_buttonProperties[] = {
    SHARED_PROPERTIES,
    BUTTON_PROPERTY("focusedFontColor", kFocusedFontColor),
    BUTTON_PROPERTY("textImage", kTextImage),
    BUTTON_PROPERTY("focusedTextImage", kFocusedTextImage),
    BUTTON_PROPERTY("bgImage", kBgImage),
    BUTTON_PROPERTY("focusedBgImage", kFocusedBgImage),
    BUTTON_PROPERTY("disableBgImage", kDisableBgImage),
    BUTTON_PROPERTY("onFocused", kOnFocused),
    BUTTON_PROPERTY("onKeyEvent", kOnKeyEvent),
    BUTTON_PROPERTY("onTouchEvent", kOnTouchEvent),
    BUTTON_PROPERTY("onClick", kOnClick),
    {nullptr, 0, 0, nullptr, nullptr},
};

// The common natives, whose argument-count refusal is "Not Exist Argument" where the newer message is not used.
JSBool plainSetFocus(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // Takes no arguments; jsui_native_component makes the argument-count check and reports a
    // refusal.
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "setFocus", nullptr);
    if (!c) return JS_FALSE;
    // Returns void after asking for focus with argument 0.
    c->requestFocus(0);
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

JSBool plainRefresh(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // Only repaints; the layout is not marked.
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "refresh", nullptr);
    if (!c) return JS_FALSE;
    c->repaint();
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// A parent that has no script object, or an object without a tag or record, gives null rather than
// an error.
JSBool plainGetParent(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "getParent", nullptr);
    if (!c) return JS_FALSE;
    const JsuiTag* tag = jsui_tag_of(obj);
    JsuiRecord* r = tag ? jsui_record_of(cx, obj, *tag) : nullptr;
    // The parent's script object is looked up in the record's context.
    JSObject* parent = r ? jsui_getJsObject(r->context, c->getParent()) : nullptr;
    *rval = parent ? OBJECT_TO_JSVAL(parent) : JSVAL_NULL;
    return JS_TRUE;
}

// The button uses plainSetFocus and plainRefresh but the jsui_* getParent and setBounds; the
// toggles mix them the other way.
JSFunctionSpec g_buttonFunctions[] = {
    {"setFocus", plainSetFocus, 0, 0, 0},
    {"refresh", plainRefresh, 0, 0, 0},
    {"getParent", jsui_native_getParent, 0, 0, 0},
    {"setBounds", jsui_native_setBounds, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// "고딕" in the code page of the toolkit's face names.
#define BUTTON_FACE "\xB0\xED\xB5\xF1"
// The button's markup defaults: centred text, 28-pixel bold shadowed font. Every markup button
// shares them.
#define BUTTON_ATTRIBUTES_BEFORE_FOCUSED_COLOUR                                  \
    JSUI_COMMON_ATTRIBUTES, {"text", kJsuiString, kJsuiDefaultNull, 0, nullptr}, \
        {"hAlign", kJsuiString, kJsuiDefaultString, 0, "CENTER"},                \
        {"vAlign", kJsuiString, kJsuiDefaultString, 0, "MIDDLE"},                \
        {"font", kJsuiString, kJsuiDefaultString, 0, BUTTON_FACE},               \
        {"fontSize", kJsuiInt, kJsuiDefaultInt, 28, nullptr},                    \
        {"fontStyle", kJsuiString, kJsuiDefaultString, 0, "BOLD, SHADOW"},       \
        {"fontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr}
// The images default to null, and onClick follows the common handler attributes.
#define BUTTON_ATTRIBUTES_AFTER_FOCUSED_COLOUR                                                                 \
    {"textImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},                                                 \
        {"focusedTextImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},                                      \
        {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},                                               \
        {"focusedBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},                                        \
        {"disableBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr}, JSUI_HANDLER_ATTRIBUTES,               \
        {"onClick", kJsuiString, kJsuiNoDefault, 0, nullptr}
// The markup button's full list, focusedFontColor included.
const JsuiAttribute kButtonAttributes[] = {
    BUTTON_ATTRIBUTES_BEFORE_FOCUSED_COLOUR,
    {"focusedFontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    BUTTON_ATTRIBUTES_AFTER_FOCUSED_COLOUR,
};
// A button made by script keeps the skin's focused text colour.
const JsuiAttribute kScriptButtonAttributes[] = {
    BUTTON_ATTRIBUTES_BEFORE_FOCUSED_COLOUR,
    BUTTON_ATTRIBUTES_AFTER_FOCUSED_COLOUR,
};

// Maps the click event to the onClick attribute after the common handlers; the zero row ends it.
const JsuiHandler kButtonHandlers[] = {JSUI_HANDLERS, {kJsuiEventClick, "onClick"}, {0, nullptr}};

// The markup tag. It is built from an element, carries the complete attribute list, and is the one
// registered.
const JsuiTag kButtonTag = {"button",          "..\\..\\src\\basic\\JsUiButton",
                            "Button",          &g_buttonClass,
                            g_buttonProperties, g_buttonFunctions,
                            kButtonAttributes, int(sizeof kButtonAttributes / sizeof kButtonAttributes[0]),
                            "button_%d",       sizeof(JsuiRecord),
                            makeButton,        jsui_dispatch,
                            kButtonHandlers,   true,
                            "xlwc_button not eixst"};
// The same tag except for its attribute list, used only for buttons built by script.
const JsuiTag kScriptButtonTag = {"button",          "..\\..\\src\\basic\\JsUiButton",
                                  "Button",          &g_buttonClass,
                                  g_buttonProperties, g_buttonFunctions,
                                  kScriptButtonAttributes,
                                  int(sizeof kScriptButtonAttributes / sizeof kScriptButtonAttributes[0]),
                                  "button_%d",       sizeof(JsuiRecord),
                                  makeButton,        jsui_dispatch,
                                  kButtonHandlers,   true,
                                  "xlwc_button not eixst"};

// A button built from a markup element; null when construction fails.
TComponent* buttonFromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kButtonTag, context, element);
    return r ? r->obj : nullptr;
}

// A button built by script, using the script tag's attribute list.
JSObject* buttonFromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kScriptButtonTag, cx, argc, argv);
}

}  // namespace

// ---- The toggles' shared tables and hooks. ----

JSPropertySpec g_jsuiToggleProperties[] = {
    SHARED_PROPERTIES,
    BUTTON_PROPERTY("textPosition", kTextPosition),
    BUTTON_PROPERTY("checked", kChecked),
    BUTTON_PROPERTY("image", kImage),
    BUTTON_PROPERTY("focusedImage", kFocusedImage),
    BUTTON_PROPERTY("disableImage", kDisableImage),
    BUTTON_PROPERTY("onFocused", kToggleOnFocused),
    BUTTON_PROPERTY("onKeyEvent", kToggleOnKeyEvent),
    BUTTON_PROPERTY("onTouchEvent", kToggleOnTouchEvent),
    BUTTON_PROPERTY("onCheckedChanged", kOnCheckedChanged),
    {nullptr, 0, 0, nullptr, nullptr},
};
#undef SHARED_PROPERTIES
#undef BUTTON_PROPERTY

// The toggle functions shared by the check box and radio tags.
JSFunctionSpec g_jsuiToggleFunctions[] = {
    {"setFocus", jsui_native_setFocus, 0, 0, 0},
    {"refresh", plainRefresh, 0, 0, 0},
    {"getParent", plainGetParent, 0, 0, 0},
    {"setBounds", jsui_native_setBounds, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// The toggles' defaults differ from the button's: left-aligned, a 24-pixel "DEFAULT" face in
// "NORMAL" style, text on the right, unchecked.
const JsuiAttribute kJsuiToggleAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    {"text", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"hAlign", kJsuiString, kJsuiDefaultString, 0, "LEFT"},
    {"vAlign", kJsuiString, kJsuiDefaultString, 0, "MIDDLE"},
    {"font", kJsuiString, kJsuiDefaultString, 0, "DEFAULT"},
    {"fontSize", kJsuiInt, kJsuiDefaultInt, 24, nullptr},
    {"fontStyle", kJsuiString, kJsuiDefaultString, 0, "NORMAL"},
    {"fontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},
    {"textPosition", kJsuiString, kJsuiDefaultString, 0, "RIGHT"},
    {"checked", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"image", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"disableImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onCheckedChanged", kJsuiString, kJsuiNoDefault, 0, nullptr},
};
// Exported alongside the table, so the toggle tags can take the count as well.
const int kJsuiToggleAttributeCount = int(sizeof kJsuiToggleAttributes / sizeof kJsuiToggleAttributes[0]);

// The toggles' handler map: the common handlers, then the checked event mapped to
// onCheckedChanged.
const JsuiHandler kJsuiToggleHandlers[] = {JSUI_HANDLERS, {kJsuiEventChecked, "onCheckedChanged"}, {0, nullptr}};

// The toggles' reader, bounded by the last toggle id; `kind` decides how checked is read.
JSBool jsui_toggle_get(JSContext* cx, JSObject* obj, const JsuiTag& tag, JsuiButtonKind kind, jsval id, jsval* vp) {
    return getShared(cx, obj, tag, kind, kLastToggle, id, vp);
}

// The same order as the button's setter, but the tag and kind come from the caller, so one
// function serves both toggles.
JSBool jsui_toggle_set(JSContext* cx, JSObject* obj, const JsuiTag& tag, JsuiButtonKind kind, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < 1 || which > kLastToggle) return JS_TRUE;
    JsuiRecord* r = jsui_live_record(cx, obj, tag);
    if (!r) return JS_FALSE;
    bool done = false;
    JSBool answer = setShared(cx, tag, kind, r, which, vp, &done);
    if (done) return answer;
    // The box images: the check box's skin ids 27000-27002, the radio button's 28000-28002.
    int firstImage = kind == kJsuiCheckboxKind ? 27000 : 28000;
    // kind reaches each rule, since check box and radio differ in strictness.
    switch (which) {
        case kTextPosition: return setTextPosition(cx, tag, kind, r, vp);
        case kChecked: return setChecked(tag, kind, r, vp);
        case kImage: case kFocusedImage: case kDisableImage:
            // which - kImage gives 0, 1 or 2, for example focusedImage on a radio button maps to
            // skin 28001.
            return setBoxImage(cx, tag, r, firstImage + (which - kImage), vp);
        default: return jsui_check_handler(tag, *vp, kHandlerMessage);
    }
}

// Registers only the button tag, with both of its constructors; the toggle tables above are
// exported for their own tags.
int JsUiButton_register(void) { return jsui_register_tag(&kButtonTag, buttonFromScript, buttonFromElement); }
