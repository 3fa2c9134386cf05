// The "datepicker" tag: a calendar a widget declares and configures, shown on top of its screen by the host on
// `show`, answering "onDateChanged" when the date changes and "onButtonSelected" with "OK" or "CANCEL".
#ifndef WIDGETHOST_JS_UI_DATE_PICKER_H
#define WIDGETHOST_JS_UI_DATE_PICKER_H

int JsUiDatePicker_register(void);

#endif
