// The "checkbox" tag over the toolkit's check box.
#ifndef WIDGETHOST_JS_UI_CHECKBOX_H
#define WIDGETHOST_JS_UI_CHECKBOX_H

int JsUiCheckbox_register(void);

#endif
