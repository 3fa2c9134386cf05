// The "popup" tag: a message box a widget declares and configures, shown on top of its screen by the host on
// `show`, answering "onButtonSelected" with the button chosen, the typed PIN or nothing.
#ifndef WIDGETHOST_JS_UI_POPUP_H
#define WIDGETHOST_JS_UI_POPUP_H

int JsUiPopup_register(void);

#endif
