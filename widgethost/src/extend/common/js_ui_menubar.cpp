// The "menubar" tag.
//
// The two image lists are cut into at most five names of a 256-character text. A list that does not fit (a longer
// text, a sixth name) or that holds an empty name (two commas in a row, a comma at either end) is refused whole
// with code 4: cutting it would show buttons the widget never named, or move every later picture one button along.
#include "js_ui_menubar.h"

#include <cstring>
#include <initializer_list>

#include "js_ui_component.h"
#include "js_ui_util.h"
#include "t_menubar.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

enum MenubarProperty {
    kName, kX, kY, kWidth, kHeight, kVisible, kFocusable, kEnable, kBgImage, kButtonBgImage, kSeparatorImage,
    kButtonImages, kSelectedButtonImages, kOnFocused, kOnKeyEvent, kOnTouchEvent, kOnButtonSelected
};

// The skin's bar and pressed-cell backgrounds, and its separator.
constexpr int kBackgroundProperties[] = {74000, 74001};
constexpr int kSeparatorProperty = 74002;
constexpr int kEventButtonSelected = 16;
// The longest image list, and the most names it may hold.
constexpr size_t kListMax = 256;
constexpr int kNamesMax = TMenubar::MAX_BUTTONS;

struct MenubarRecord : JsuiRecord {
    char buttonImages[kListMax + 1];          // the last list taken by "buttonImages"
    char selectedButtonImages[kListMax + 1];  // and by "selectedButtonImages"
};

extern const JsuiTag kMenubarTag;

// A released button reaches "onButtonSelected" with the bar and the button's index; the extra button's event
// and the press and release events go on to the toolkit.
class MenubarComponent : public JsuiComponent<TMenubar> {
public:
    explicit MenubarComponent(JsuiRecord* record) : JsuiComponent<TMenubar>(record) {}
    bool fireComponentEvent(TEvent* event) override {
        if (record() && event && event->getType() == TEvent::COMPONENT_EVENT &&
            event->getComponentEventType() == TMenubar::EVENT_SELECTED) {
            const void* block[2] = {record()->jsObject, reinterpret_cast<const void*>(event->getComponentEventParam())};
            if (raiseEvent(kEventButtonSelected, block) != 0) return true;
            return TComponent::fireComponentEvent(event);
        }
        return JsuiComponent<TMenubar>::fireComponentEvent(event);
    }
};

TComponent* makeMenubar(JsuiRecord* record) { return new MenubarComponent(record); }

// A picture of the widget as skin properties of the bar; the empty text or null gives the skin's back.
JSBool setSkinPicture(JSContext* cx, MenubarRecord* r, const int* ids, int count, jsval* vp) {
    jsval text = *vp;  // null stays stored as null
    const char* name = jsui_getCString(cx, &text);
    if (!name) return JS_FALSE;
    for (int i = 0; i < count; i++) {
        if (*name) jsui_setImageUiProperty(r->context, r->obj, ids[i], name);
        else jsui_resetUiProperty(r->obj, ids[i]);
    }
    return JS_TRUE;
}

// Cuts the list into names: a comma ends a name and the spaces after it are skipped; any other space ends the
// name it stands in, the rest of that name up to the next comma dropped. False for more names than the bar takes
// or an empty one. `work` is cut in place.
bool cutNames(char* work, const char* names[kNamesMax], int* count) {
    *count = 0;
    char* at = work;
    for (;;) {
        if (*count == kNamesMax) return false;
        names[(*count)++] = at;
        char* end = at;
        while (*end && *end != ',' && *end != ' ') end++;
        if (end == at) return false;
        char* comma = std::strchr(end, ',');
        *end = '\0';
        if (!comma) return true;
        at = comma + 1;
        while (*at == ' ') at++;
    }
}

JSBool setImageList(JSContext* cx, MenubarRecord* r, bool selected, jsval* vp) {
    char* kept = selected ? r->selectedButtonImages : r->buttonImages;
    auto* bar = static_cast<TMenubar*>(r->obj);
    if (JSVAL_IS_NULL(*vp)) {
        kept[0] = '\0';
        bar->removeAllButtons();
        return JS_TRUE;
    }
    JSString* string = js_value_to_string(cx, *vp);
    if (!string) return jsui_fail(kMenubarTag, JS_ERR_JSAPIFAIL, "js_value_to_string fails", __LINE__);
    const char* text = js_get_string_bytes(string);
    if (!text) return jsui_fail(kMenubarTag, JS_ERR_JSAPIFAIL, "js get bytes fail..", __LINE__);
    size_t length = js_get_string_length(string);
    if (length == 0) {
        kept[0] = '\0';
        bar->removeAllButtons();
        return JS_TRUE;
    }
    if (length > kListMax || std::memchr(text, '\0', length))
        return jsui_fail(kMenubarTag, JS_ERR_INVALIDPARAM, "image list is too long", __LINE__);
    if (std::strcmp(text, kept) == 0) return JS_TRUE;
    char work[kListMax + 1];
    std::memcpy(work, text, length + 1);
    const char* names[kNamesMax];
    int count = 0;
    if (!cutNames(work, names, &count))
        return jsui_fail(kMenubarTag, JS_ERR_INVALIDPARAM, "image list has an empty name or more than 5",
                         __LINE__);
    std::memcpy(kept, text, length + 1);
    int buttons = bar->getButtonCount();
    for (int i = 0; i < count; i++) {
        TImage* image = jsui_loadImage(r->context, names[i]);
        if (!image) continue;
        if (i < buttons) bar->setButtonImage(i, image, selected);
        else if (selected) bar->addButton(nullptr, image);
        else bar->addButton(image, nullptr);
    }
    return JS_TRUE;
}

JSBool setProperty(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    if (!JSVAL_IS_INT(id)) return JS_TRUE;
    int which = JSVAL_TO_INT(id);
    if (which < kX || which > kOnButtonSelected) return JS_TRUE;
    auto* r = static_cast<MenubarRecord*>(jsui_strict_record(cx, obj, kMenubarTag, which, *vp));
    if (!r) return JS_FALSE;
    switch (which) {
        case kBgImage: case kButtonBgImage: return setSkinPicture(cx, r, kBackgroundProperties, 2, vp);
        case kSeparatorImage: return setSkinPicture(cx, r, &kSeparatorProperty, 1, vp);
        case kButtonImages: case kSelectedButtonImages: return setImageList(cx, r, which == kSelectedButtonImages, vp);
        case kOnFocused: case kOnKeyEvent: case kOnTouchEvent: case kOnButtonSelected:
            return jsui_check_handler(kMenubarTag, *vp, "menubar callback should be function");
        default:
            return jsui_set_common(cx, kMenubarTag, r, JsuiCommonProperty(which - kX), vp, "invalid parameter");
    }
}

JSClass g_menubarClass = {"menubar",        JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                          js_property_stub, js_property_stub,
                          jsui_get_bounds_and_flags, setProperty,
                          js_enumerate_stub, js_resolve_stub,
                          js_convert_stub,  jsui_finalize,
                          JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
JSPropertySpec g_properties[] = {
    JSUI_COMMON_PROPERTIES,
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"buttonBgImage", kButtonBgImage, kPlain, nullptr, nullptr},
    {"separatorImage", kSeparatorImage, kPlain, nullptr, nullptr},
    {"buttonImages", kButtonImages, kPlain, nullptr, nullptr},
    {"selectedButtonImages", kSelectedButtonImages, kPlain, nullptr, nullptr},
    JSUI_HANDLER_PROPERTIES(kOnFocused),
    {"onButtonSelected", kOnButtonSelected, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

JSFunctionSpec g_functions[] = {
    JSUI_BAR_FUNCTIONS,
    {nullptr, nullptr, 0, 0, 0},
};

// The constructors copy the bounds and flags from the table; the backgrounds and what follows them go after.
const JsuiAttribute kAttributes[] = {JSUI_COMMON_ATTRIBUTES};
const JsuiAttribute kSeparatorAttribute[] = {{"separatorImage", kJsuiString, kJsuiDefaultNull, 0, nullptr}};
const JsuiAttribute kHandlerAttributes[] = {
    JSUI_HANDLER_ATTRIBUTES,
    {"onButtonSelected", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kEventButtonSelected, "onButtonSelected"}, {0, nullptr}};

const JsuiTag kMenubarTag = {"menubar",      "..\\..\\src\\extend\\common\\JsUiMenubar",
                             "Menubar",      &g_menubarClass,
                             g_properties,   g_functions,
                             kAttributes,    int(sizeof kAttributes / sizeof kAttributes[0]),
                             "menubar_%d",   sizeof(MenubarRecord),
                             makeMenubar,    jsui_dispatch,
                             kHandlers,      false,
                             "xlwc_menubar->obj is null"};

// An element's "bgImage" serves both backgrounds and "buttonBgImage" is then not read; without either, both
// are set to null. A missing image list is set to null before the lists that are there: null removes every
// button, so taken after them it would leave a bar built from one list without any button.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kMenubarTag, context, element);
    if (!r) return nullptr;
    JSContext* cx = context->jsContext;
    JSObject* obj = r->jsObject;
    if (widget_attr_to_string_property(cx, obj, element, "bgImage") == -1 &&
        widget_attr_to_string_property(cx, obj, element, "buttonBgImage") == -1) {
        jsui_setNullProperty(cx, obj, "buttonBgImage");
        jsui_setNullProperty(cx, obj, "bgImage");
    }
    jsui_copy_attributes(cx, obj, element, kSeparatorAttribute, 1);
    const char* const lists[] = {"buttonImages", "selectedButtonImages"};
    for (const char* list : lists)
        if (!orbxml_find_attribute(element, list)) jsui_setNullProperty(cx, obj, list);
    for (const char* list : lists)
        if (orbxml_find_attribute(element, list) && widget_attr_to_string_property(cx, obj, element, list) == -1)
            jsui_setNullProperty(cx, obj, list);
    jsui_copy_attributes(cx, obj, element, kHandlerAttributes,
                         int(sizeof kHandlerAttributes / sizeof kHandlerAttributes[0]));
    return r->obj;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    JSObject* obj = jsui_script_construct(kMenubarTag, cx, argc, argv);
    if (!obj) return nullptr;
    for (const char* name : {"buttonBgImage", "bgImage", "separatorImage", "buttonImages", "selectedButtonImages"})
        jsui_setNullProperty(cx, obj, name);
    return obj;
}

}  // namespace

int JsUiMenubar_register(void) { return jsui_register_tag(&kMenubarTag, fromScript, fromElement); }
