// The "slider" tag: a bar whose value the user moves by touch, telling the script of every change of it.
#ifndef WIDGETHOST_JS_UI_SLIDER_H
#define WIDGETHOST_JS_UI_SLIDER_H

int JsUiSlider_register(void);

#endif
