// The "popup" tag.
#include "js_ui_popup.h"

#include <cstring>

#include "component_ui.h"
#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_font.h"
#include "t_message_box.h"
#include "t_progress_bar.h"
#include "t_text_field.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Ids start at 0 with the name; getProperty answers only kProgressValue to kProgressMaxValue (6 to
// 8) and leaves vp untouched for the rest.
enum PopupProperty {
    kName, kPopupType, kText, kSubText, kCheckText, kAutoCloseTime, kProgressValue, kProgressMinValue,
    kProgressMaxValue, kFocusedButton, kButtonFont, kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnButtonSelected
};

// Raised on close and paired with "onButtonSelected" in kHandlers.
constexpr int kEventButtonSelected = 19;
// The box skin's button look, and the label font inside it.
constexpr int kButtonSkinProperty = 50017;
constexpr int kLabelFontProperty = 10001;
// The type numbers kTypes gives "PROGRESS" and "PASSWORD".
constexpr int kProgressType = 5;
constexpr int kPasswordType = 9;
// The PIN answer: the field holds four digits at most; the buffer is bounded whatever it holds.
constexpr size_t kAnswerMax = 15;

// "고딕" (Gothic) in the handset's narrow text: the face of the button labels.
const char kGothic[] = "\xB0\xED\xB5\xF1";

// Declared ahead for the helpers that report errors under the tag's module.
extern const JsuiTag kPopupTag;

// Turns the box's close into one "onButtonSelected" call carrying a text for the pressed button.
class PopupComponent : public JsuiComponent<TMessageBox> {
public:
    explicit PopupComponent(JsuiRecord* record) : JsuiComponent<TMessageBox>(record) {}

    // The box left its stack (160): "onButtonSelected" with the answer and, for the check box types, the check.
    // Focus goes to "onFocused"; every other event to the component's own handling.
    bool fireComponentEvent(TEvent* event) override {
        // Without a record, or for an event that is not a component event, the box handles it
        // itself and no script runs.
        if (!record() || !event || event->getType() != TEvent::COMPONENT_EVENT)
            return TMessageBox::fireComponentEvent(event);
        int code = event->getComponentEventType();
        if (code == JEP_EV_FOCUS_GAINED || code == JEP_EV_FOCUS_LOST)
            return JsuiComponent<TMessageBox>::fireComponentEvent(event);
        // answer returns false for a result it does not know and when the handler does not take
        // the event; both go on to TComponent's handling.
        if (code == EV_CLOSED && answer(static_cast<int>(event->getComponentEventParam()))) return true;
        return TComponent::fireComponentEvent(event);
    }

private:
    // OK and YES give "OK", CANCEL and NO give "CANCEL", no result gives the PIN for a password
    // box and "NONE" otherwise; any other result raises nothing.
    bool answer(int result) {
        char pin[kAnswerMax + 1] = {};
        const char* text = nullptr;
        if (result == RESULT_OK || result == RESULT_YES) {
            text = "OK";
        } else if (result == RESULT_CANCEL || result == RESULT_NO) {
            text = "CANCEL";
        } else if (result == RESULT_NONE && getType() == kPasswordType) {
            // The PIN goes to the handler only: out of the field, into a bounded buffer wiped afterwards.
            if (auto* field = dynamic_cast<TTextField*>(getPart(PART_PIN))) {
                TString typed = field->getText();
                // A negative length counts as 0, and more than 15 bytes are cut to 15, so pin[15]
                // keeps the zero it started with: 20 typed characters hand over the first 15.
                size_t n = typed.length() > 0 ? static_cast<size_t>(typed.length()) : 0;
                if (n > kAnswerMax) n = kAnswerMax;
                if (typed.c_str()) std::memcpy(pin, typed.c_str(), n);
                // Emptying the field means the typed PIN no longer stays in the box.
                field->setText(TString(""));
            }
            text = pin;
        } else if (result == RESULT_NONE) {
            text = "NONE";
        } else {
            return false;
        }
        int type = getType();
        // Only types 7 and 8 (the CHECK_ words) report the check, and never when the box closed
        // without a result.
        bool checked = (type == 7 || type == 8) && result != RESULT_NONE && isChecked();
        // The handler gets the object, the answer text and the check as a pointer-sized 0 or 1.
        const void* block[3] = {record()->jsObject, text, reinterpret_cast<const void*>(intptr_t(checked ? 1 : 0))};
        // The result is taken before the wipe because text may point into pin while the handler
        // runs.
        bool taken = raiseEvent(kEventButtonSelected, block) != 0;
        // Writing through a volatile pointer keeps the zeroing from being dropped as stores to a
        // buffer that is about to die.
        volatile char* wipe = pin;
        for (size_t i = 0; i < sizeof pin; ++i) wipe[i] = 0;
        return taken;
    }
};

// The factory the tag hands to the shared construction code.
TComponent* makePopup(JsuiRecord* record) { return new PopupComponent(record); }

// Reports a missing record and a record without a box separately, both as JS_ERR_NULLPOINTER.
JsuiRecord* recordOf(JSContext* cx, JSObject* obj) {
    JsuiRecord* r = jsui_record_of(cx, obj, kPopupTag);
    if (!r) {
        jsui_fail(kPopupTag, JS_ERR_NULLPOINTER, "getting private fail..", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(kPopupTag, JS_ERR_NULLPOINTER, "popup is null", __LINE__);
        return nullptr;
    }
    return r;
}

// Null for any other type, even if the box has a progress part.
TProgressBar* progressOf(TMessageBox* box) {
    return box->getType() == kProgressType ? dynamic_cast<TProgressBar*>(box->getPart(TMessageBox::PART_PROGRESS))
                                           : nullptr;
}

JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // Other ids leave vp as it is.
    if (which < kProgressValue || which > kProgressMaxValue) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return JS_FALSE;
    TProgressBar* bar = progressOf(static_cast<TMessageBox*>(r->obj));
    // A box that is not a progress box fails the read.
    if (!bar) return JS_FALSE;
    int value = which == kProgressValue ? bar->getValue() : which == kProgressMinValue ? bar->getMinimum()
                                                                                       : bar->getMaximum();
    *vp = INT_TO_JSVAL(value);
    return JS_TRUE;
}

struct TypeWord {
    const char* word;
    int type;
};
// "CHECK_CONFIRM" and "CHECK_YESNO" share type 8 and are told apart by their word in setType; no
// word gives type 4.
const TypeWord kTypes[] = {{"MESSAGE", 1},       {"CONFIRM", 2},       {"YESNO", 3},
                           {"WORKING", 6},       {"PROGRESS", 5},      {"CHECK_MESSAGE", 7},
                           {"CHECK_CONFIRM", 8}, {"CHECK_YESNO", 8},   {"PASSWORD", 9}};

JSBool setType(JSContext* cx, TMessageBox* box, jsval* vp) {
    const char* word = jsui_getCString(cx, vp);
    // A value jsui_getCString gives no text for fails before the box changes.
    if (!word) return JS_FALSE;
    const TypeWord* found = nullptr;
    for (const TypeWord& t : kTypes)
        if (std::strcmp(t.word, word) == 0) found = &t;
    // An unknown word fails with JS_ERR_INVALIDPARAM and leaves the type unchanged.
    if (!found) return jsui_fail(kPopupTag, JS_ERR_INVALIDPARAM, "invalid parameter", __LINE__);
    // The type is set first because progressOf below reads the new type.
    box->setType(found->type);
    // The type "WORKING" chooses gets a fixed first-button label.
    if (found->type == 6) box->setPartText(TMessageBox::PART_BUTTON1, TString("\xC3\xEB\xBC\xD2"));
    if (found->type == kProgressType) {
        if (TProgressBar* bar = progressOf(box)) {
            // Each choice of "PROGRESS" puts the range back to 0..100, whatever was set before.
            bar->setMinimum(0);
            bar->setMaximum(100);
        }
    }
    // Both check types hide the softkeys.
    if (found->type == 7 || found->type == 8) box->setSoftkeyShown(false);
    // Only "CHECK_YESNO" relabels its two buttons; "CHECK_CONFIRM" keeps the labels that type 8
    // gives.
    if (std::strcmp(word, "CHECK_YESNO") == 0) {
        box->setPartText(TMessageBox::PART_BUTTON1, TString("\xBF\xB9"));
        box->setPartText(TMessageBox::PART_BUTTON2, TString("\xBE\xC6\xB4\xCF\xBF\xE4"));
    }
    return JS_TRUE;
}

JSBool setProgress(TMessageBox* box, int which, jsval* vp) {
    int value = 0;
    TProgressBar* bar = progressOf(box);
    // A box that is not a progress box, or a value jsui_int_value refuses, fails the assignment.
    if (!bar || !jsui_int_value(*vp, &value)) return JS_FALSE;
    // The bar refuses what lies outside its range or crosses its other bound; the assignment stands.
    if (which == kProgressValue) bar->setValue(value);
    else if (which == kProgressMinValue) bar->setMinimum(value);
    else bar->setMaximum(value);
    return JS_TRUE;
}

JSBool setFocusedButton(JSContext* cx, TMessageBox* box, jsval* vp) {
    // Only a string on a box with exactly two buttons is taken.
    if (!JSVAL_IS_STRING(*vp) || box->getButtonCount() != 2) return JS_FALSE;
    const char* word = jsui_getCString(cx, vp);
    if (!word) return JS_FALSE;
    int part = std::strcmp(word, "OK") == 0 ? TMessageBox::PART_BUTTON1
               : std::strcmp(word, "CANCEL") == 0 ? TMessageBox::PART_BUTTON2 : 0;
    // Any word other than "OK" and "CANCEL" is accepted and moves no focus.
    if (part == 0) return JS_TRUE;
    TComponent* button = box->getPart(part);
    if (!button) return JS_FALSE;
    button->requestFocus(0);
    return JS_TRUE;
}

// The face of the button labels, their size and style kept; the box gets a look of its own for it.
JSBool setButtonFont(JSContext* cx, TMessageBox* box, jsval* vp) {
    // Null keeps the labels' current face.
    if (JSVAL_IS_NULL(*vp)) return JS_TRUE;
    if (!JSVAL_IS_STRING(*vp)) return jsui_fail(kPopupTag, JS_ERR_INVALIDPARAM, "vp is not String", __LINE__);
    const char* face = jsui_getCString(cx, vp);
    if (!face) return JS_FALSE;
    TComponentUi* look = box->getComponentUi();
    // The font sits in the button look stored in the box's look, so all three must be there.
    auto* buttons = look ? dynamic_cast<TComponentUi*>(static_cast<IObject*>(look->getProperty(kButtonSkinProperty)))
                         : nullptr;
    auto* current =
        buttons ? dynamic_cast<TFont*>(static_cast<IObject*>(buttons->getProperty(kLabelFontProperty))) : nullptr;
    if (!current) {
        // A box without that font records JS_ERR_NOTSUPPORT but lets the assignment stand.
        widget_set_error(JS_ERR_NOTSUPPORT, "Fail to get Font data", kPopupTag.module, __LINE__);
        return JS_TRUE;
    }
    // Only the face changes: size and style come from the current font.
    TObjectRef<TFont> font(new TFont(face, current->getFontSizeEx(), FontStyle(current->getFontStyle()), 0));
    if (font.isNull()) return jsui_fail(kPopupTag, JS_ERR_NULLPOINTER, "Fail to make new TFont", __LINE__);
    // A copy of the look carries a button look of its own, so other boxes keep theirs.
    TObjectRef<TComponentUi> own(look->getUnshared(true));
    auto* ownButtons =
        own.isNull() ? nullptr : dynamic_cast<TComponentUi*>(static_cast<IObject*>(own->getProperty(kButtonSkinProperty)));
    if (!ownButtons || !ownButtons->assignProperty(kLabelFontProperty, static_cast<IObject*>(font.get())))
        return jsui_fail(kPopupTag, JS_ERR_NULLPOINTER, "Fail to make new TFont", __LINE__);
    box->setComponentUi(own.get(), true);
    // The box is laid out again so the labels are measured in the new face.
    box->setLayoutNeeded(true);
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    // The name never reaches the box.
    if (which == kName) return JS_TRUE;
    JsuiRecord* r = recordOf(cx, obj);
    if (!r) return JS_FALSE;
    auto* box = static_cast<TMessageBox*>(r->obj);
    switch (which) {
        case kPopupType: return setType(cx, box, vp);
        case kText:
        case kSubText:
        case kCheckText: {
            const char* text = jsui_getCString(cx, vp);
            // A value jsui_getCString gives no text for fails before any text changes.
            if (!text) return JS_FALSE;
            if (which == kText) box->setText(TString(text));
            else if (which == kSubText) box->setSubText(TString(text));
            else box->setCheckText(text);
            return JS_TRUE;
        }
        case kAutoCloseTime: {
            int ms = 0;
            if (!jsui_int_value(*vp, &ms)) return JS_FALSE;
            // 0 turns auto close off and keeps the old time; 3000 turns it on with a time of 3000.
            box->setAutoClose(ms != 0);
            if (ms != 0) box->setAutoCloseTime(ms);
            return JS_TRUE;
        }
        case kProgressValue:
        case kProgressMinValue:
        case kProgressMaxValue: return setProgress(box, which, vp);
        case kFocusedButton: return setFocusedButton(cx, box, vp);
        case kButtonFont: return setButtonFont(cx, box, vp);
        case kOnFocused:
        case kOnKeyEvent:
        case kOnTouchEvent:
        case kOnButtonSelected: return jsui_check_handler(kPopupTag, *vp, "callback should be function");
        default: return JS_TRUE;
    }
}

// show and close take no argument and need the record and its box.
TMessageBox* nativeBox(JSContext* cx, JSObject* obj, uintN argc) {
    // Any argument at all refuses the call.
    if (argc != 0) {
        jsui_fail(kPopupTag, JS_ERR_INVALIDPARAM, "Not Exist Argument", __LINE__);
        return nullptr;
    }
    JsuiRecord* r = jsui_record_of(cx, obj, kPopupTag);
    if (!r) {
        jsui_fail(kPopupTag, JS_ERR_NULLPOINTER, "Fail to get private", __LINE__);
        return nullptr;
    }
    if (!r->obj) {
        jsui_fail(kPopupTag, JS_ERR_NULLPOINTER, "popup is null", __LINE__);
        return nullptr;
    }
    return static_cast<TMessageBox*>(r->obj);
}

JSBool native_show(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TMessageBox* box = nativeBox(cx, obj, argc);
    if (!box) return JS_FALSE;
    // The same lookup that nativeBox has just passed, made again for the record's context.
    JsuiRecord* r = jsui_record_of(cx, obj, kPopupTag);
    // The box is not shown here but handed to widget_send_command as "SHOW_POPUP" with its
    // pointer; the call answers true either way.
    widget_send_command(r->context, nullptr, "SHOW_POPUP", reinterpret_cast<intptr_t>(static_cast<TComponent*>(box)),
                        0);
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSBool native_close(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    TMessageBox* box = nativeBox(cx, obj, argc);
    if (!box) return JS_FALSE;
    // Unlike show, close acts on the box directly.
    box->close();
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

// Reads go through getProperty, so only the progress values are read from the box.
JSClass g_popupClass = {"popup",           JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                        js_property_stub,  js_property_stub,
                        getProperty,       setProperty,
                        js_enumerate_stub, js_resolve_stub,
                        js_convert_stub,   jsui_finalize,
                        JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
#define POPUP_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
// The popup has no bounds or flags: its list starts with the name and then its own ids.
JSPropertySpec g_properties[] = {
    POPUP_PROPERTY("name", kName),
    POPUP_PROPERTY("popupType", kPopupType),
    POPUP_PROPERTY("text", kText),
    POPUP_PROPERTY("subText", kSubText),
    POPUP_PROPERTY("checkText", kCheckText),
    POPUP_PROPERTY("autoCloseTime", kAutoCloseTime),
    POPUP_PROPERTY("progressValue", kProgressValue),
    POPUP_PROPERTY("progressMinValue", kProgressMinValue),
    POPUP_PROPERTY("progressMaxValue", kProgressMaxValue),
    POPUP_PROPERTY("focusedButton", kFocusedButton),
    POPUP_PROPERTY("buttonFont", kButtonFont),
    POPUP_PROPERTY("onFocused", kOnFocused),
    POPUP_PROPERTY("onKeyEvent", kOnKeyEvent),
    POPUP_PROPERTY("onTouchEvent", kOnTouchEvent),
    POPUP_PROPERTY("onButtonSelected", kOnButtonSelected),
    {nullptr, 0, 0, nullptr, nullptr},
};
#undef POPUP_PROPERTY

// Only show and close; the shared component functions are not offered.
JSFunctionSpec g_functions[] = {
    {"show", native_show, 0, 0, 0},
    {"close", native_close, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// In the order the element is read; "buttonFont" is not read from it (see withButtonFont).
const JsuiAttribute kAttributes[] = {
    {"popupType", kJsuiString, kJsuiDefaultString, 0, "MESSAGE"},
    {"text", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"subText", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"checkText", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"autoCloseTime", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"focusedButton", kJsuiString, kJsuiDefaultString, 0, "OK"},
    JSUI_HANDLER_ATTRIBUTES,
    {"onButtonSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Event 19 reaches "onButtonSelected"; the zero entry ends the list.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kEventButtonSelected, "onButtonSelected"}, {0, nullptr}};

// Records need nothing beyond JsuiRecord; the PIN buffer lives only on the stack inside answer.
const JsuiTag kPopupTag = {"popup",         "..\\..\\src\\extend\\common\\JsUiPopup",
                           "popup",         &g_popupClass,
                           g_properties,    g_functions,
                           kAttributes,     int(sizeof kAttributes / sizeof kAttributes[0]),
                           "popup_%d",      sizeof(JsuiRecord),
                           makePopup,       jsui_dispatch,
                           kHandlers,       false,
                           "popup is null"};

// Every popup's button labels start in the Gothic face, whatever the element says.
void withButtonFont(JSContext* cx, JSObject* obj) {
    // obj is null when script construction failed, and then nothing is set.
    if (obj) jsui_setStringProperty(cx, obj, "buttonFont", kGothic);
}

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kPopupTag, context, element);
    // A failed construction gives null and no button font.
    if (!r) return nullptr;
    withButtonFont(context->jsContext, r->jsObject);
    return r->obj;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    JSObject* made = jsui_script_construct(kPopupTag, cx, argc, argv);
    // fromScript hands back whatever construction gave, null included.
    withButtonFont(cx, made);
    return made;
}

}  // namespace

// Registers the tag with both constructors.
int JsUiPopup_register(void) { return jsui_register_tag(&kPopupTag, fromScript, fromElement); }
