// The "textfield" tag.
#include "js_ui_textarea.h"

#include "js_ui_text_entry.h"
#include "js_ui_util.h"
#include "t_container.h"
#include "t_text_area.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Declared ahead so the getters, setters, natives and tables above can name the tag; it is defined
// after the tables it points to.
extern const JsuiTag kTextareaTag;

// The settings of the tag's property ids, in id order.
const JsuiTextSetting kSettings[] = {
    kTextNone, kTextX, kTextY, kTextWidth, kTextHeight, kTextVisible, kTextFocusable, kTextEnable, kTextText,
    kTextHAlign, kTextVAlign, kTextFont, kTextFontSize, kTextFontStyle, kTextFontColor, kTextBgImage, kTextBgColor,
    kTextBgAlpha, kTextFocusedBgImage, kTextFocusedBgColor, kTextFocusedBgAlpha, kTextPasswordChar, kTextInputMode,
    kTextInputRestriction, kTextMultiline, kTextLineGap, kTextMaxLength, kTextReadonly, kTextHandler, kTextHandler,
    kTextHandler, kTextHandler, kTextHandler};
// There are 33 entries, so property ids 0 to 32 map to a setting, and jsui_text_setting gives
// kTextNone for any other id. Ids 28 to 32 are the five handlers, which all share kTextHandler.
constexpr int kSettingCount = int(sizeof kSettings / sizeof kSettings[0]);
// These settings are read from the component on each get instead of the stored value. kTextNone
// closes the list, since the getter is given no count.
const JsuiTextSetting kLive[] = {kTextMultiline, kTextLineGap, kTextMaxLength, kTextReadonly, kTextNone};

// The search-tag flag is false, so only the text change event 35 raises "onTextChanged". The idle
// commit and the submit go on to the base component's handling.
class TextareaComponent : public JsuiTextEntryComponent<TTextArea> {
public:
    explicit TextareaComponent(JsuiRecord* record) : JsuiTextEntryComponent<TTextArea>(record, false) {}
};

TComponent* makeTextarea(JsuiRecord* record) { return new TextareaComponent(record); }
// With no record, fireComponentEvent raises no script event. The rules use this component only to
// read the skin's default backgrounds.
TComponent* makeScratch() { return new TextareaComponent(nullptr); }

// The tag is lenient, and its smallest accepted maximum length is 0, so a "maxLength" of 0 or more
// is taken and a negative one is refused.
const JsuiTextRules kRules = {true, 0, "Fail to get private", "Text callback should be function", makeScratch};

JsuiTextSetting settingOf(jsval id) { return jsui_text_setting(id, kSettings, kSettingCount); }

// Every id goes through settingOf, so an unknown id reaches the shared getter as kTextNone.
JSBool getProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_text_get(cx, kTextareaTag, kRules, obj, settingOf(id), kLive, vp);
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    return jsui_text_set(cx, kTextareaTag, kRules, obj, settingOf(id), vp);
}

// getParent: null for a parent that is no script component; a component outside any container fails.
JSBool getParent(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // The helper is told to expect no arguments, and it reports its own failure.
    TComponent* c = jsui_native_component(cx, obj, argc, 0, "getParent", nullptr);
    if (!c) return JS_FALSE;
    TContainer* parent = c->getParent();
    if (!parent) return jsui_fail(kTextareaTag, JS_ERR_NULLPOINTER, "parent is null", __LINE__);
    // The parent's script object is looked up through the record's context. A parent with no
    // script object, or a missing record, gives null rather than a failure.
    JsuiRecord* r = jsui_record_of(cx, obj, kTextareaTag);
    JSObject* o = r ? jsui_getJsObject(r->context, parent) : nullptr;
    *rval = o ? OBJECT_TO_JSVAL(o) : JSVAL_NULL;
    return JS_TRUE;
}

JSBool getLineCount(JSContext* cx, JSObject* obj, uintN argc, jsval*, jsval* rval) {
    // A component that is not a text area casts to null and fails like a missing one.
    auto* area = dynamic_cast<TTextArea*>(jsui_native_component(cx, obj, argc, 0, "getLineCount", nullptr));
    if (!area) return JS_FALSE;
    // Laying out first makes the count match a text set since the last layout. Clearing the flag
    // keeps the next call from laying out again.
    if (area->isLayoutNeeded()) {
        area->layout();
        area->setLayoutNeeded(false);
    }
    *rval = INT_TO_JSVAL(area->getLineCount());
    return JS_TRUE;
}

// All reads and writes of the tag's ids go through the getter and setter above. jsui_finalize
// releases the record.
JSClass g_textareaClass = {"textfield",      JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                           js_property_stub,  js_property_stub,
                           getProperty,       setProperty,
                           js_enumerate_stub, js_resolve_stub,
                           js_convert_stub,   jsui_finalize,
                           JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
#define TEXTAREA_PROPERTY(name, id) {name, id, kPlain, nullptr, nullptr}
// The ids given here must equal the indices of kSettings. For example, "multiline" is 24 and
// kSettings[24] is kTextMultiline.
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    TEXTAREA_PROPERTY("text", 8), TEXTAREA_PROPERTY("hAlign", 9), TEXTAREA_PROPERTY("vAlign", 10),
    TEXTAREA_PROPERTY("font", 11), TEXTAREA_PROPERTY("fontSize", 12), TEXTAREA_PROPERTY("fontStyle", 13),
    TEXTAREA_PROPERTY("fontColor", 14), TEXTAREA_PROPERTY("bgImage", 15), TEXTAREA_PROPERTY("bgColor", 16),
    TEXTAREA_PROPERTY("bgAlpha", 17), TEXTAREA_PROPERTY("focusedBgImage", 18),
    TEXTAREA_PROPERTY("focusedBgColor", 19), TEXTAREA_PROPERTY("focusedBgAlpha", 20),
    TEXTAREA_PROPERTY("passwordChar", 21), TEXTAREA_PROPERTY("inputMode", 22),
    TEXTAREA_PROPERTY("inputRestriction", 23), TEXTAREA_PROPERTY("multiline", 24), TEXTAREA_PROPERTY("lineGap", 25),
    TEXTAREA_PROPERTY("maxLength", 26), TEXTAREA_PROPERTY("readonly", 27), TEXTAREA_PROPERTY("onFocused", 28),
    TEXTAREA_PROPERTY("onKeyEvent", 29), TEXTAREA_PROPERTY("onTouchEvent", 30), TEXTAREA_PROPERTY("onClick", 31),
    TEXTAREA_PROPERTY("onTextChanged", 32),
    {nullptr, 0, 0, nullptr, nullptr},
};
#undef TEXTAREA_PROPERTY

// Besides the shared natives, this tag adds only getParent and getLineCount.
JSFunctionSpec g_functions[] = {
    {"setFocus", jsui_native_setFocus, 0, 0, 0}, {"refresh", jsui_native_refresh, 0, 0, 0},
    {"getParent", getParent, 0, 0, 0},           {"setBounds", jsui_native_setBounds, 0, 0, 0},
    {"getLineCount", getLineCount, 0, 0, 0},     {nullptr, nullptr, 0, 0, 0},
};

// The normal background's three attributes come as a colour and alpha before the image; the XML constructor then
// keeps a colour or alpha given without an image (see fromElement).
const JsuiAttribute kAttributes[] = {
    JSUI_COMMON_ATTRIBUTES,
    JSUI_TEXT_ENTRY_ATTRIBUTES,
    {"focusedBgColor", kJsuiColor, kJsuiDefaultInt, 0xFFFFFF, nullptr},
    {"focusedBgAlpha", kJsuiInt, kJsuiDefaultInt, 255, nullptr},
    {"focusedBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_TEXT_ENTRY_MODE_ATTRIBUTES,
    {"multiline", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    {"lineGap", kJsuiInt, kJsuiDefaultInt, 0, nullptr},
    {"maxLength", kJsuiInt, kJsuiDefaultInt, 255, nullptr},
    {"readonly", kJsuiBool, kJsuiDefaultBool, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onClick", kJsuiString, kJsuiNoDefault, 0, nullptr},
    {"onTextChanged", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// The common handlers come first, then click and text change; the zero row ends the table.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS,
                                 {kJsuiEventClick, "onClick"},
                                 {kJsuiEventTextChanged, "onTextChanged"},
                                 {0, nullptr}};

// The sizes given are the attribute count and sizeof(JsuiRecord), and the default name pattern is
// "textarea_%d". Events are handled by jsui_dispatch.
const JsuiTag kTextareaTag = {"textfield",       "..\\..\\src\\basic\\JsUiTextarea",
                              "TextArea",        &g_textareaClass,
                              g_properties,      g_functions,
                              kAttributes,       int(sizeof kAttributes / sizeof kAttributes[0]),
                              "textarea_%d",     sizeof(JsuiRecord),
                              makeTextarea,      jsui_dispatch,
                              kHandlers,         false,
                              "Fail to get private"};

// An attribute counts only when it is found and its value pointer is not null.
bool hasAttribute(OrbxmlNode* element, const char* name) {
    OrbxmlAttribute* a = orbxml_find_attribute(element, name);
    return a && orbxml_get_attribute_value(a);
}

// A "bgColor" or "bgAlpha" attribute without "bgImage" is the normal background: the image's null default, applied
// after them, would otherwise put the skin's look back over it.
void keepAttributeBackground(JsuiRecord* r, OrbxmlNode* element) {
    // When "bgImage" is given, the image decides the look, so nothing is re-applied.
    if (hasAttribute(element, "bgImage")) return;
    JSContext* cx = r->context->jsContext;
    if (hasAttribute(element, "bgColor")) {
        jsui_attrToColorProperty(cx, r->jsObject, element, "bgColor");
        // A "bgAlpha" that is missing or refused (-1) becomes 255. So bgColor alone gives that
        // colour fully opaque.
        if (widget_attr_to_int_property(cx, r->jsObject, element, "bgAlpha") == -1)
            jsui_setIntProperty(cx, r->jsObject, "bgAlpha", 255);
    } else if (hasAttribute(element, "bgAlpha")) {
        // With only "bgAlpha", the colour is set to the attribute default 0xFFFFFF. For example,
        // bgAlpha="128" gives white at alpha 128.
        widget_attr_to_int_property(cx, r->jsObject, element, "bgAlpha");
        jsui_setIntProperty(cx, r->jsObject, "bgColor", 0xFFFFFF);
    }
}

TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kTextareaTag, context, element);
    if (!r) return nullptr;
    // This must run after construction, because construction applies the image's null default
    // last.
    keepAttributeBackground(r, element);
    return r->obj;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kTextareaTag, cx, argc, argv);
}

}  // namespace

int JsUiTextarea_register(void) { return jsui_register_tag(&kTextareaTag, fromScript, fromElement); }
