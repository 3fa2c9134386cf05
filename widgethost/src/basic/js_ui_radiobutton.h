// The "radiobutton" tag over the toolkit's radio button.
#ifndef WIDGETHOST_JS_UI_RADIOBUTTON_H
#define WIDGETHOST_JS_UI_RADIOBUTTON_H

int JsUiRadiobutton_register(void);

#endif
