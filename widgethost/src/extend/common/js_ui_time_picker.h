// The "timepicker" tag: a time picker dialog a widget declares and configures, shown on top of its screen by the
// host on `show`; the chosen time is read back from its properties and its OK and Cancel buttons reach
// "onButtonSelected" with "OK" and "CANCEL".
#ifndef WIDGETHOST_JS_UI_TIME_PICKER_H
#define WIDGETHOST_JS_UI_TIME_PICKER_H

int JsUiTimePicker_register(void);

#endif
