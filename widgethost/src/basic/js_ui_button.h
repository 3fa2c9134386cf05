// The "button" tag over the toolkit push button, and what it shares with the "checkbox" and "radiobutton" tags
// (all three are image labels): one property writer for the three, whose checks, conversions and defaults differ
// by tag, the reader, the toggles' component with its checked event, and their shared tables.
#ifndef WIDGETHOST_JS_UI_BUTTON_H
#define WIDGETHOST_JS_UI_BUTTON_H

#include <cstdint>

#include "js_ui_component.h"
#include "t_check_box.h"

int JsUiButton_register(void);

// Which of the three tags a shared rule serves.
enum JsuiButtonKind { kJsuiButtonKind, kJsuiCheckboxKind, kJsuiRadioKind };

// The event code of "onCheckedChanged".
constexpr int kJsuiEventChecked = 13;

// A toggle component: its checked (96) and unchecked (97) events call "onCheckedChanged" with the object and the
// new state; a handler that answers true takes the event.
template <class Base>
class JsuiToggleComponent : public JsuiComponent<Base> {
public:
    explicit JsuiToggleComponent(JsuiRecord* record) : JsuiComponent<Base>(record) {}
    bool fireComponentEvent(TEvent* event) override {
        if (this->record() && event && event->getType() == TEvent::COMPONENT_EVENT) {
            int code = event->getComponentEventType();
            if (code == TCheckBox::EV_CHECKED || code == TCheckBox::EV_UNCHECKED) {
                const void* block[2] = {this->record()->jsObject,
                                        reinterpret_cast<const void*>(intptr_t(code == TCheckBox::EV_CHECKED))};
                if (this->raiseEvent(kJsuiEventChecked, block) != 0) return true;
                return Base::fireComponentEvent(event);
            }
        }
        return JsuiComponent<Base>::fireComponentEvent(event);
    }
};

// The tables the check box and radio button tags share: properties, natives, attributes with their defaults and
// handlers.
extern JSPropertySpec g_jsuiToggleProperties[];
extern JSFunctionSpec g_jsuiToggleFunctions[];
extern const JsuiAttribute kJsuiToggleAttributes[];
extern const int kJsuiToggleAttributeCount;
extern const JsuiHandler kJsuiToggleHandlers[];
// The class hooks of the two toggle tags.
JSBool jsui_toggle_get(JSContext* cx, JSObject* obj, const JsuiTag& tag, JsuiButtonKind kind, jsval id, jsval* vp);
JSBool jsui_toggle_set(JSContext* cx, JSObject* obj, const JsuiTag& tag, JsuiButtonKind kind, jsval id, jsval* vp);

#endif
