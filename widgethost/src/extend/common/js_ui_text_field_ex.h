// The "textfieldEx" tag: a single-line text field that can carry a submit button, raising "onSubmit" when the
// button is tapped or SELECT pressed and released, besides the text settings and events of the text field tags.
#ifndef WIDGETHOST_JS_UI_TEXT_FIELD_EX_H
#define WIDGETHOST_JS_UI_TEXT_FIELD_EX_H

int JsUiTextFieldEx_register(void);

#endif
