// The "slider" tag.
//
// Every change of the value (a drag of the thumb, or a script's set) raises the toolkit's value event, which
// calls "onValueChanged" with the value at that moment, inside the touch or the set that changed it.
#include "js_ui_slider.h"

#include "js_ui_progressbar.h"
#include "t_slider.h"
#include "widget_common.h"
#include "widget_runtime.h"

namespace {

// Slider ids go on after the shared bar ids, which end at kJsuiBarValue (10). The handler ids must
// stay last and in one run, because kSlider hands the range kOnFocused..kOnValueChanged (17 to 20)
// to the shared setter.
enum SliderProperty {
    kBgImage = 11, kBarImage, kThumbImage, kDisableBgImage, kDisableBarImage, kDisableThumbImage, kOnFocused,
    kOnKeyEvent, kOnTouchEvent, kOnValueChanged
};

// The toolkit's event of a changed value, and the runtime's code of "onValueChanged".
constexpr int kValueChanged = 32;
constexpr int kEventValueChanged = 14;

// The toolkit slider, with its value-changed component event turned into a script call.
class SliderComponent : public JsuiComponent<TSlider> {
public:
    explicit SliderComponent(JsuiRecord* record) : JsuiComponent<TSlider>(record) {}
    bool fireComponentEvent(TEvent* event) override {
        // Only a value-changed component event of a slider that still has a record is taken here;
        // every other event gets the usual handling.
        if (record() && event && event->getType() == TEvent::COMPONENT_EVENT &&
            event->getComponentEventType() == kValueChanged) {
            // The event carries two slots: the script object, then the current value packed into a
            // pointer. For example, a value of 42 travels as the pointer-sized integer 42.
            const void* block[2] = {record()->jsObject, reinterpret_cast<const void*>(intptr_t(getValue()))};
            // A non-zero result from raiseEvent means the event was taken, so the toolkit never
            // sees it.
            if (raiseEvent(kEventValueChanged, block) != 0) return true;
            // Otherwise the event goes straight to TComponent, past JsuiComponent's own handling.
            return TComponent::fireComponentEvent(event);
        }
        return JsuiComponent<TSlider>::fireComponentEvent(event);
    }
};

TComponent* makeSlider(JsuiRecord* record) { return new SliderComponent(record); }

// The shared bar getter and setter serve this class. They find the slider's image rows and handler
// range through the description jsui_register_value_bar keeps.
JSClass g_sliderClass = {"slider",          JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                         js_property_stub,  js_property_stub,
                         jsui_value_bar_get, jsui_value_bar_set,
                         js_enumerate_stub, js_resolve_stub,
                         js_convert_stub,   jsui_finalize,
                         JSCLASS_NO_OPTIONAL_MEMBERS};

constexpr uint8 kPlain = JSPROP_ENUMERATE | JSPROP_PERMANENT;
// Each row's id must equal its enum value. The slider's own rows follow the shared bar rows, whose
// ids end at 10.
JSPropertySpec g_properties[] = {
    JSUI_VALUE_BAR_PROPERTIES,
    {"bgImage", kBgImage, kPlain, nullptr, nullptr},
    {"barImage", kBarImage, kPlain, nullptr, nullptr},
    {"thumbImage", kThumbImage, kPlain, nullptr, nullptr},
    {"disableBgImage", kDisableBgImage, kPlain, nullptr, nullptr},
    {"disableBarImage", kDisableBarImage, kPlain, nullptr, nullptr},
    {"disableThumbImage", kDisableThumbImage, kPlain, nullptr, nullptr},
    JSUI_HANDLER_PROPERTIES(kOnFocused),
    {"onValueChanged", kOnValueChanged, kPlain, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

// The shared macro already ends with its own terminating row, so none is added here.
JSFunctionSpec g_functions[] = {JSUI_VALUE_BAR_FUNCTIONS};

// The shared rows come first and keep the range-then-value order the header sets; the slider's
// images and handlers follow.
const JsuiAttribute kAttributes[] = {
    JSUI_VALUE_BAR_ATTRIBUTES,
    {"bgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"barImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"thumbImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"disableBgImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"disableBarImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    {"disableThumbImage", kJsuiString, kJsuiDefaultNull, 0, nullptr},
    JSUI_HANDLER_ATTRIBUTES,
    {"onValueChanged", kJsuiString, kJsuiNoDefault, 0, nullptr},
};

// The value-changed code is tied to "onValueChanged" here, after the common handlers; the zero row
// ends the list.
const JsuiHandler kHandlers[] = {JSUI_HANDLERS, {kEventValueChanged, "onValueChanged"}, {0, nullptr}};

const JsuiTag kSliderTag = {"slider",          "..\\..\\src\\basic\\JsUiSlider",
                            "Slider",          &g_sliderClass,
                            g_properties,      g_functions,
                            kAttributes,       int(sizeof kAttributes / sizeof kAttributes[0]),
                            "slider_%d",       sizeof(JsuiRecord),
                            makeSlider,        jsui_dispatch,
                            kHandlers,         true,
                            "xlwc_slider not eixst"};

// The skin's background, bar, thumb and disabled background; the slider's skin has no disabled bar or thumb.
const JsuiBarImage kImages[] = {
    {kBgImage, 53001, nullptr},
    {kBarImage, 53002, nullptr},
    {kThumbImage, TSlider::THUMB_PROPERTY, nullptr},
    {kDisableBgImage, 53003, nullptr},
    {kDisableBarImage, 0, "DISABLE_BAR_IMAGE not yet"},
    {kDisableThumbImage, 0, "DISABLE_THUMB_IMAGE not yet"},
};

// Ties the tag to its image rows and to the handler ids from kOnFocused to kOnValueChanged. A
// handler given anything but a string is refused with the message here.
const JsuiValueBar kSlider = {&kSliderTag, kImages, int(sizeof kImages / sizeof kImages[0]), kOnFocused,
                              kOnValueChanged, "slider callback should be function"};

// Gives back the toolkit component, or null when the element could not be built.
TComponent* fromElement(WidgetContext* context, OrbxmlNode* element, void*) {
    JsuiRecord* r = jsui_construct_from_element(kSliderTag, context, element);
    return r ? r->obj : nullptr;
}

JSObject* fromScript(JSContext* cx, JSObject*, uintN argc, jsval* argv) {
    return jsui_script_construct(kSliderTag, cx, argc, argv);
}

}  // namespace

// Registered as a value bar, not through jsui_register_tag, so that the shared getter and setter
// can find kSlider.
int JsUiSlider_register(void) { return jsui_register_value_bar(&kSlider, fromScript, fromElement); }
