// The text entry tags' shared settings.
//
// The typed text is never written to debug lines or error messages: a field may hold a password.
#include "js_ui_text_entry.h"

#include <cstring>

#include "component_ui.h"
#include "js_ui_item_list.h"
#include "js_ui_util.h"
#include "t_font.h"
#include "t_search_field.h"
#include "t_text_area.h"
#include "widget_common.h"

namespace {

// Skin properties of the text-field look that the settings write.
constexpr int kLineHeightProperty = 14013;
// A font colour set writes both entries, whether or not they already hold it.
constexpr int kTextColourProperties[] = {14015, 14017};
constexpr int kFontProperty = 14035;
constexpr int kLeftImageProperty = 71000;
// Modes a password character leaves: the allowed set without Korean and symbols, and digits.
constexpr int kPasswordRestriction = 0x1C;

// Reports a rejected value under the calling tag, with the caller's line.
JSBool invalid(const JsuiTag& tag, int line) {
    return jsui_fail(tag, JS_ERR_INVALIDPARAM, "invalid parameter", line);
}

// The lenient flag rule: false, null and 0 are false; any other value is true.
bool lenientFlag(jsval v) {
    if (JSVAL_IS_NULL(v) || v == JSVAL_FALSE) return false;
    int n = 0;
    return !(jsui_int_value(v, &n) && n == 0);
}

JSBool setFlag(const JsuiTag& tag, const JsuiTextRules& rules, TComponent* c, JsuiTextSetting s, jsval* vp) {
    bool on = false;
    // A lenient tag takes any value; a strict one rejects what jsui_bool_value cannot read as a
    // flag.
    if (rules.lenient) {
        on = lenientFlag(*vp);
    } else if (!jsui_bool_value(*vp, &on)) {
        return invalid(tag, __LINE__);
    }
    *vp = BOOLEAN_TO_JSVAL(on);
    switch (s) {
        case kTextVisible: c->setVisible(on); break;
        case kTextFocusable: c->setFocusable(on); break;
        case kTextEnable: c->setEnabled(on); break;
        // Only readonly reaches this case, and c is the field jsui_text_set already checked as a
        // TTextField.
        default: static_cast<TTextField*>(c)->setReadOnly(on); break;
    }
    return JS_TRUE;
}

TFont* skinFont(TComponent* c) {
    TComponentUi* ui = c->getComponentUi();
    return ui ? dynamic_cast<TFont*>(static_cast<IObject*>(ui->getProperty(kFontProperty))) : nullptr;
}

JSBool setFontPart(JSContext* cx, const JsuiTag& tag, const JsuiTextRules& rules, TTextField* field,
                   JsuiTextSetting s, jsval* vp) {
    // Font, size and style must stay consecutive in JsuiTextSetting, so that part is 0, 1 or 2.
    int part = s - kTextFont;
    // Only a lenient tag lets null reset that part from the skin; a strict tag runs null through
    // the checks below.
    if (rules.lenient && JSVAL_IS_NULL(*vp)) {
        jsui_resetFontPart(field, kFontProperty, part);
        field->setLayoutNeeded(true);
        return JS_TRUE;
    }
    int size = 0;
    if ((s == kTextFont && !JSVAL_IS_STRING(*vp)) || (s == kTextFontSize && !jsui_int_value(*vp, &size)))
        return jsui_fail(tag, JS_ERR_INVALIDPARAM, "vp is not String", __LINE__);
    if (s == kTextFontSize) *vp = INT_TO_JSVAL(size);
    TFont* current = skinFont(field);
    // A missing skin font is recorded as an error, but the set still succeeds.
    if (!current) {
        widget_set_error(JS_ERR_NOTSUPPORT, "Fail to get Font data", tag.module, __LINE__);
        return JS_TRUE;
    }
    jsval value = *vp;  // the stored value stays as given
    TObjectRef<TFont> font(jsui_font_with_part(cx, tag, current, part, &value, "vp is not String"));
    // A font that cannot be made fails the set.
    if (font.isNull()) return JS_FALSE;
    if (s == kTextFontSize) {
        int height = font->getHeight();
        // A size change moves the look's line height to the new font's height, before the font
        // itself is set.
        jsui_setUiProperty(field, kLineHeightProperty, &height);
    }
    jsui_setUiProperty(field, kFontProperty, static_cast<IObject*>(font.get()));
    // The field lays itself out again at its next pass.
    field->setLayoutNeeded(true);
    return JS_TRUE;
}

// "bgImage"/"focusedBgImage": a picture of the widget, or the skin's default look back.
JSBool setBackgroundImage(JSContext* cx, const JsuiTextRules& rules, JsuiRecord* r, bool focused, jsval* vp) {
    // Converted in place, unlike the alignment and use-type settings, which convert a copy.
    const char* name = jsui_getCString(cx, vp);
    if (!name) return JS_FALSE;
    if (*name)
        jsui_setBackgroundImage(r->context, r->obj, name, focused);
    else
        jsui_items_restore_background(r->obj, rules.makeScratch(), focused);
    return JS_TRUE;
}

JSBool setBackgroundValue(const JsuiTag& tag, JsuiRecord* r, JsuiTextSetting s, jsval* vp) {
    int n = 0;
    if (!jsui_int_value(*vp, &n)) return invalid(tag, __LINE__);
    *vp = INT_TO_JSVAL(n);
    // The focused variants write the focused background.
    bool focused = s == kTextFocusedBgColor || s == kTextFocusedBgAlpha;
    if (s == kTextBgColor || s == kTextFocusedBgColor)
        jsui_setBackgroundColor(r->context, r->obj, n, focused);
    else
        jsui_setBackgroundAlpha(r->context, r->obj, n, focused);
    return JS_TRUE;
}

JSBool setPasswordChar(JSContext* cx, TTextField* field, jsval* vp) {
    const char* text = jsui_getCString(cx, vp);
    if (!text) return JS_FALSE;
    // An empty string turns password mode off. Otherwise only the first byte is used; for example,
    // "*#" gives '*'.
    if (!*text) {
        field->setPasswordMode(false, false);
        return JS_TRUE;
    }
    field->setPasswordChar(text[0]);
    // A restriction with either of its two lowest bits set is replaced by kPasswordRestriction.
    if (field->getInputRestriction() & 3) field->setInputRestriction(kPasswordRestriction);
    // Korean and symbol input cannot stay on; the field moves to digits.
    if (field->getInputMode() == TTextField::MODE_KOREAN || field->getInputMode() == TTextField::MODE_SYMBOL)
        field->setInputMode(TTextField::MODE_DIGITS);
    field->setPasswordMode(true, false);
    return JS_TRUE;
}

JSBool setModes(JSContext* cx, const JsuiTag& tag, TTextField* field, JsuiTextSetting s, jsval* vp) {
    const char* text = jsui_getCString(cx, vp);
    if (!text) return JS_FALSE;
    if (s == kTextInputMode) {
        int mode = jsui_parseInputMode(text);
        // A negative parse result means an unknown mode and fails the set. A restriction fails
        // only when no mode is recognised (0).
        if (mode < 0) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "invalid input mode", __LINE__);
        field->setInputMode(mode);
    } else {
        int modes = jsui_parseInputModes(text);
        if (modes == 0) return jsui_fail(tag, JS_ERR_JSAPIFAIL, "invalid input mode", __LINE__);
        field->setInputRestriction(modes);
    }
    return JS_TRUE;
}

JSBool setSearchImage(JSContext* cx, JsuiRecord* r, JsuiTextSetting s, jsval* vp) {
    const char* name = jsui_getCString(cx, vp);
    if (!name) return JS_FALSE;
    // Left, submit and focused submit images must stay consecutive; for example, the submit image
    // writes kLeftImageProperty + 1.
    int id = kLeftImageProperty + (s - kTextLeftImage);
    if (*name)
        jsui_setImageUiProperty(r->context, r->obj, id, name);
    else
        jsui_resetUiProperty(r->obj, id);
    // Repainted in either case, so the change shows.
    r->obj->repaint();
    return JS_TRUE;
}

// Integral numbers only; the maximum length not below the tag's smallest.
JSBool setNumber(const JsuiTag& tag, const JsuiTextRules& rules, TTextField* field, JsuiTextSetting s, jsval* vp) {
    int n = 0;
    if (!jsui_int_value(*vp, &n)) return invalid(tag, __LINE__);
    // For example, with a tag minimum of 1, a maximum length of 0 fails the set.
    if (s == kTextMaxLength && n < rules.minimumMaxLength)
        return jsui_fail(tag, JS_ERR_JSAPIFAIL, "invalid max length", __LINE__);
    *vp = INT_TO_JSVAL(n);
    if (s == kTextMaxLength) {
        field->setMaxLength(n);
    } else if (auto* area = dynamic_cast<TTextArea*>(field)) {
        area->setLineGap(n, true);
    } else {
        field->setLineGap(n, true);
    }
    return JS_TRUE;
}

}  // namespace

JsuiTextSetting jsui_text_setting(jsval id, const JsuiTextSetting* settings, int count) {
    if (!JSVAL_IS_INT(id)) return kTextNone;
    int which = JSVAL_TO_INT(id);
    // Negative or out-of-range ids give kTextNone; for example, id 7 with a table of 5.
    return which >= 0 && which < count ? settings[which] : kTextNone;
}

JSBool jsui_text_set(JSContext* cx, const JsuiTag& tag, const JsuiTextRules& rules, JSObject* obj,
                     JsuiTextSetting s, jsval* vp) {
    // Settings the tag does not map are plain stored values.
    if (s == kTextNone) return JS_TRUE;
    JsuiRecord* r = jsui_record_of(cx, obj, tag);
    if (!r) return jsui_fail(tag, JS_ERR_NULLPOINTER, rules.noRecord, __LINE__);
    auto* field = dynamic_cast<TTextField*>(r->obj);
    if (!field) return jsui_fail(tag, JS_ERR_NULLPOINTER, tag.noComponent, __LINE__);
    switch (s) {
        case kTextX: case kTextY: case kTextWidth: case kTextHeight:
            // X to height must line up, in order, with the common ids starting at kJsuiX.
            return jsui_set_common(cx, tag, r, JsuiCommonProperty(kJsuiX + (s - kTextX)), vp, "invalid parameter");
        case kTextVisible: case kTextFocusable: case kTextEnable: case kTextReadonly:
            // Visible, focusable and enable go through setFlag here, so a lenient tag's rule
            // applies to them too.
            return setFlag(tag, rules, field, s, vp);
        case kTextText: {
            const char* text = jsui_getCString(cx, vp);
            if (!text) return JS_FALSE;
            field->setText(jsui_componentText(text));
            // A lenient tag lays the field out at once and clears the pending layout.
            if (rules.lenient) {
                field->layout();
                field->setLayoutNeeded(false);
            }
            field->repaint();
            return JS_TRUE;
        }
        case kTextHAlign: case kTextVAlign: {
            jsval copy = *vp;
            const char* text = jsui_getCString(cx, &copy);
            if (!text) return JS_FALSE;
            int now = field->getAlignment();
            field->setAlignment(s == kTextHAlign ? jsui_parseHAlign(now, text) : jsui_parseVAlign(now, text));
            return JS_TRUE;
        }
        case kTextFont: case kTextFontSize: case kTextFontStyle: return setFontPart(cx, tag, rules, field, s, vp);
        case kTextFontColor: {
            int n = 0;
            if (!jsui_int_value(*vp, &n)) return invalid(tag, __LINE__);
            *vp = INT_TO_JSVAL(n);
            TColor colour(static_cast<uint32_t>(n));
            // Both text colours are written, even when they already hold this colour.
            for (int id : kTextColourProperties) jsui_setUiProperty(field, id, &colour);
            return JS_TRUE;
        }
        case kTextBgImage: case kTextFocusedBgImage:
            return setBackgroundImage(cx, rules, r, s == kTextFocusedBgImage, vp);
        case kTextBgColor: case kTextBgAlpha: case kTextFocusedBgColor: case kTextFocusedBgAlpha:
            return setBackgroundValue(tag, r, s, vp);
        case kTextPasswordChar: return setPasswordChar(cx, field, vp);
        case kTextInputMode: case kTextInputRestriction: return setModes(cx, tag, field, s, vp);
        case kTextUseType: {
            jsval copy = *vp;
            const char* text = jsui_getCString(cx, &copy);
            if (!text) return JS_FALSE;
            // Any text containing "SUBMIT" picks use type 1, and any other picks 0. A field that
            // is not a search field ignores it.
            if (auto* search = dynamic_cast<TSearchField*>(field)) search->setUseType(std::strstr(text, "SUBMIT") ? 1 : 0);
            return JS_TRUE;
        }
        case kTextLeftImage: case kTextSubmitImage: case kTextFocusedSubmitImage: return setSearchImage(cx, r, s, vp);
        // multiline is accepted and ignored; the getter always reports true.
        case kTextMultiline: return JS_TRUE;
        case kTextLineGap: case kTextMaxLength: return setNumber(tag, rules, field, s, vp);
        // Handler ids are checked, with the tag's own message.
        case kTextHandler: return jsui_check_handler(tag, *vp, rules.handlerMessage);
        default: return JS_TRUE;
    }
}

JSBool jsui_text_get(JSContext* cx, const JsuiTag& tag, const JsuiTextRules& rules, JSObject* obj,
                     JsuiTextSetting s, const JsuiTextSetting* live, jsval* vp) {
    // Live reads are the settings from x to text, plus those in the caller's list. The list ends
    // at kTextNone and may be null.
    bool isLive = s >= kTextX && s <= kTextText;
    for (const JsuiTextSetting* l = live; l && *l != kTextNone && !isLive; ++l) isLive = *l == s;
    if (!isLive) return JS_TRUE;
    JsuiRecord* r = jsui_record_of(cx, obj, tag);
    if (!r) return jsui_fail(tag, JS_ERR_NULLPOINTER, rules.noRecord, __LINE__);
    auto* field = dynamic_cast<TTextField*>(r->obj);
    if (!field) return jsui_fail(tag, JS_ERR_NULLPOINTER, tag.noComponent, __LINE__);
    switch (s) {
        case kTextText: {
            TString text = field->getText();
            // An empty text reads as undefined, not as an empty string.
            JSString* string = text.isEmpty() ? nullptr : jsui_newString(cx, text.c_str());
            *vp = string ? STRING_TO_JSVAL(string) : JSVAL_VOID;
            return JS_TRUE;
        }
        case kTextMultiline: *vp = JSVAL_TRUE; return JS_TRUE;
        case kTextLineGap: *vp = INT_TO_JSVAL(field->getLineGap()); return JS_TRUE;
        case kTextMaxLength: *vp = INT_TO_JSVAL(field->getMaxLength()); return JS_TRUE;
        case kTextReadonly: *vp = BOOLEAN_TO_JSVAL(field->isReadOnly()); return JS_TRUE;
        // The remaining live settings are read as common properties, found by their offset from
        // kTextX.
        default: return jsui_get_common(cx, tag, r, JsuiCommonProperty(kJsuiX + (s - kTextX)), vp);
    }
}
