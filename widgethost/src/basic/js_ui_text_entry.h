// What the two text entry tags ("textfield" over the text area, "textfieldEx" over the search field) share: the
// component subclass with their text margin and blinking caret, the events they raise, and the getter and setter of
// the text settings both accept. Each tag maps its own property ids onto the settings here and says how strict it
// is with values. Main thread only.
#ifndef WIDGETHOST_JS_UI_TEXT_ENTRY_H
#define WIDGETHOST_JS_UI_TEXT_ENTRY_H

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_text_field.h"

// The settings of a text entry tag, whatever their ids.
enum JsuiTextSetting {
    kTextNone, kTextX, kTextY, kTextWidth, kTextHeight, kTextVisible, kTextFocusable, kTextEnable, kTextText,
    kTextHAlign, kTextVAlign, kTextFont, kTextFontSize, kTextFontStyle, kTextFontColor, kTextBgImage, kTextBgColor,
    kTextBgAlpha, kTextFocusedBgImage, kTextFocusedBgColor, kTextFocusedBgAlpha, kTextPasswordChar, kTextInputMode,
    kTextInputRestriction, kTextUseType, kTextLeftImage, kTextSubmitImage, kTextFocusedSubmitImage, kTextMultiline,
    kTextLineGap, kTextMaxLength, kTextReadonly, kTextHandler
};

// Script event codes of the text entry tags besides focus, key, touch and click.
constexpr int kJsuiEventTextChanged = 12;
constexpr int kJsuiEventSubmit = 18;

// How a tag treats values.
struct JsuiTextRules {
    // "textfield": false, null and 0 are false for the flags, any other value true; a null font part restores it
    // from the skin; the area is laid out at once after a new text. "textfieldEx": flags must be booleans.
    bool lenient;
    // The smallest maximum length accepted (smaller ones are refused with code 7).
    int minimumMaxLength;
    const char* noRecord;        // the message of a missing private record
    const char* handlerMessage;  // the message of a handler that is no string
    // A new component of the tag without a record: the skin's default backgrounds come from it.
    TComponent* (*makeScratch)();
};

// The tags' component: the base plus the tag's hooks, a text margin of 7, 1, 7, 1 and a blinking caret. The text
// change event 35 calls "onTextChanged"; the search field's tag (`searchTag`) also calls it for the idle commit
// (34) and calls "onSubmit" for the submit (64). A handler that takes the event consumes it.
template <class Base>
class JsuiTextEntryComponent : public JsuiComponent<Base> {
public:
    JsuiTextEntryComponent(JsuiRecord* record, bool searchTag)
        : JsuiComponent<Base>(record), m_searchTag(searchTag) {
        TMargin margin(7, 1, 7, 1);
        jsui_setUiProperty(this, 14014, &margin);
        this->setCursorBlink(true);
    }
    bool fireComponentEvent(TEvent* event) override {
        if (this->record() && event && event->getType() == TEvent::COMPONENT_EVENT) {
            int code = event->getComponentEventType();
            int kind = 0;
            if (code == TTextField::EV_TEXT_CHANGED || (m_searchTag && code == TTextField::EV_IDLE_COMMIT))
                kind = kJsuiEventTextChanged;
            else if (code == kSubmitEvent && m_searchTag)
                kind = kJsuiEventSubmit;
            if (kind != 0) {
                const void* block[1] = {this->record()->jsObject};
                return this->raiseEvent(kind, block) != 0 || TComponent::fireComponentEvent(event);
            }
        }
        return JsuiComponent<Base>::fireComponentEvent(event);
    }

private:
    static constexpr int kSubmitEvent = 64;
    bool m_searchTag;
};

// Attribute rows both tags start their own with, after the common ones: the text and its look, then the normal
// background (colour and alpha before the image, whose null default puts the skin's look back).
#define JSUI_TEXT_ENTRY_ATTRIBUTES                                                              \
    {"text", kJsuiString, kJsuiDefaultNull, 0, nullptr},                                        \
        {"hAlign", kJsuiString, kJsuiDefaultString, 0, "LEFT"},                                 \
        {"vAlign", kJsuiString, kJsuiDefaultString, 0, "MIDDLE"},                               \
        {"font", kJsuiString, kJsuiDefaultString, 0, "DEFAULT"},                                \
        {"fontSize", kJsuiInt, kJsuiDefaultInt, 24, nullptr},                                   \
        {"fontStyle", kJsuiString, kJsuiDefaultString, 0, "NORMAL"},                            \
        {"fontColor", kJsuiColor, kJsuiDefaultInt, 0, nullptr},                                 \
        {"bgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},                            \
        {"bgAlpha", kJsuiInt, kJsuiDefaultInt, 255, nullptr},                                   \
        {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr}
// The password character and the input modes, which both tags take in this order.
#define JSUI_TEXT_ENTRY_MODE_ATTRIBUTES                                                         \
    {"passwordChar", kJsuiString, kJsuiDefaultNull, 0, nullptr},                                \
        {"inputMode", kJsuiString, kJsuiDefaultString, 0, "KOR"},                               \
        {"inputRestriction", kJsuiString, kJsuiDefaultString, 0, "ALL"}

// The setting of a property id in a tag's table of settings by id; kTextNone for ids outside it.
JsuiTextSetting jsui_text_setting(jsval id, const JsuiTextSetting* settings, int count);

// The setter of one setting; JS_FALSE (the error recorded where the tag records one) when the value is refused.
JSBool jsui_text_set(JSContext* cx, const JsuiTag& tag, const JsuiTextRules& rules, JSObject* obj,
                     JsuiTextSetting setting, jsval* vp);
// The getter: the live values of the bounds, flags and text, and of the settings in `live` (multiline, line gap,
// maximum length, read-only); the stored value for the others.
JSBool jsui_text_get(JSContext* cx, const JsuiTag& tag, const JsuiTextRules& rules, JSObject* obj,
                     JsuiTextSetting setting, const JsuiTextSetting* live, jsval* vp);

#endif
