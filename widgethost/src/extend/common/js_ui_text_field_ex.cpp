// The "textfieldEx" tag.
#include "js_ui_text_field_ex.h"

#include "js_ui_text_entry.h"
#include "js_ui_util.h"
#include "t_search_field.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Declared early so the accessors can pass the tag before its definition.
extern const JsuiTag kTextFieldExTag;

// The settings of the tag's property ids, in id order.
const JsuiTextSetting kSettings[] = {
    kTextNone, kTextX, kTextY, kTextWidth, kTextHeight, kTextVisible, kTextFocusable, kTextEnable, kTextText,
    kTextHAlign, kTextVAlign, kTextFont, kTextFontSize, kTextFontStyle, kTextFontColor, kTextBgColor, kTextBgAlpha,
    kTextBgImage, kTextFocusedBgImage, kTextPasswordChar, kTextInputMode, kTextInputRestriction, kTextUseType,
    kTextLeftImage, kTextSubmitImage, kTextFocusedSubmitImage, kTextMaxLength, kTextReadonly, kTextHandler,
    kTextHandler, kTextHandler, kTextHandler, kTextHandler, kTextHandler};
// The table has 34 entries: index 0 is the name and 28 to 33 are the six handlers. For example,
// maxLength, id 26, reads kSettings[26], kTextMaxLength. A new property needs its entry at its id
// here and in g_properties.
constexpr int kSettingCount = int(sizeof kSettings / sizeof kSettings[0]);
// Handed to every get: kTextReadonly followed by kTextNone.
const JsuiTextSetting kLive[] = {kTextReadonly, kTextNone};

// The shared text-entry component over TSearchField, with nothing added.
class TextFieldExComponent : public JsuiTextEntryComponent<TSearchField> {
public:
    explicit TextFieldExComponent(JsuiRecord* record) : JsuiTextEntryComponent<TSearchField>(record, true) {}
};

TComponent* makeTextFieldEx(JsuiRecord* record) { return new TextFieldExComponent(record); }
// Builds a component with no record; kRules carries it to the shared get and set code.
TComponent* makeScratch() { return new TextFieldExComponent(nullptr); }

// These rules go unchanged to every get and every set.
const JsuiTextRules kRules = {false, 1, "getting private fail..", "callback should be function", makeScratch};

// Both accessors map the id through the same table, so reads and writes agree on each property's
// setting.
JsuiTextSetting settingOf(jsval id) { return jsui_text_setting(id, kSettings, kSettingCount); }

// Reads go to the shared text getter with the id's setting and kLive.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_text_get(cx, kTextFieldExTag, kRules, obj, settingOf(id), kLive, vp);
}

// Writes go to the shared text setter with the id's setting.
JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_text_set(cx, kTextFieldExTag, kRules, obj, settingOf(id), vp);
}

// Object class whose reads and writes both go through the settings table; jsui_finalize runs on
// collection.
JSClass g_textFieldExClass = {"textFieldEx",     JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                              js_property_stub,  js_property_stub,
                              getProperty,       setProperty,
                              js_enumerate_stub, js_resolve_stub,
                              js_convert_stub,   jsui_finalize,
                              JSCLASS_NO_OPTIONAL_MEMBERS};

// Enumerable and permanent, as in the other tags.
constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
#define FIELD_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
// The ids are literal and must equal their indexes in kSettings: text is 8, straight after the
// common ids 0 to 7.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    FIELD_PROPERTY("text", 8), FIELD_PROPERTY("hAlign", 9), FIELD_PROPERTY("vAlign", 10), FIELD_PROPERTY("font", 11),
    FIELD_PROPERTY("fontSize", 12), FIELD_PROPERTY("fontStyle", 13), FIELD_PROPERTY("fontColor", 14),
    FIELD_PROPERTY("bgColor", 15), FIELD_PROPERTY("bgAlpha", 16), FIELD_PROPERTY("bgImage", 17),
    FIELD_PROPERTY("focusedBgImage", 18), FIELD_PROPERTY("passwordChar", 19), FIELD_PROPERTY("inputMode", 20),
    FIELD_PROPERTY("inputRestriction", 21), FIELD_PROPERTY("useType", 22), FIELD_PROPERTY("leftImage", 23),
    FIELD_PROPERTY("submitImage", 24), FIELD_PROPERTY("focusedSubmitImage", 25), FIELD_PROPERTY("maxLength", 26),
    FIELD_PROPERTY("readonly", 27), FIELD_PROPERTY("onFocused", 28), FIELD_PROPERTY("onKeyEvent", 29),
    FIELD_PROPERTY("onTouchEvent", 30), FIELD_PROPERTY("onClick", 31), FIELD_PROPERTY("onTextChanged", 32),
    FIELD_PROPERTY("onSubmit", 33),
    {nullptr, 0, 0, nullptr, nullptr},
};
#undef FIELD_PROPERTY

// Only the bar functions: unlike the subtitle, there are no container functions.
JSFunctionSpec g_functions[] = {JSUI_BAR_FUNCTIONS, {nullptr, nullptr, 0, 0, 0}};

// Defaults are maxLength 16, readonly false, useType "DEFAULT" and null images; handlers have
// none.
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    JSUI_TEXT_ENTRY_ATTRIBUTES,
    {"focusedBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_TEXT_ENTRY_MODE_ATTRIBUTES,
    {"useType", kJsuiString, kJsuiDefaultString, 0, "DEFAULT"},
    {"leftImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"submitImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"focusedSubmitImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"maxLength", kJsuiInt, kJsuiDefaultInt, 16, nullptr},
    {"readonly", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onClick", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onTextChanged", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onSubmit", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// Adds click, text-changed and submit to the common handlers, matching the handler properties at
// ids 31 to 33.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS,
                                 {kJsuiEventClick, "onClick"},
                                 {kJsuiEventTextChanged, "onTextChanged"},
                                 {kJsuiEventSubmit, "onSubmit"},
                                 {0, nullptr}};

// Binds the class, tables, factory, dispatcher and handlers for the runtime.
const JsuiTag kTextFieldExTag = {"textfieldEx",     "..\\..\\src\\extend\\common\\JsUiTextFieldEx",
                                 "textfieldex",     &g_textFieldExClass,
                                 g_properties,      g_functions,
                                 kAttributes,       int(sizeof kAttributes / sizeof kAttributes[0]),
                                 "textfieldex_%d",  sizeof(JsuiRecord),
                                 makeTextFieldEx,   jsui_dispatch,
                                 kHandlers,         false,
                                 "textfieldex is null"};

// Builds from markup, or returns null when no record can be made. No child elements are built.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kTextFieldExTag, context, element);
    return r ? r->obj : nullptr;
}

// Script constructor through the shared helper.
JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kTextFieldExTag, cx, argc, argv);
}

}  // namespace

// Registers both constructors under the tag.
int JsUiTextFieldEx_register(void) { return jsui_register_tag(&kTextFieldExTag, fromScript, fromElement); }
