// The "spin" tag: one line that shows the selected item of a list of texts between a left and a right arrow,
// stepped with LEFT and RIGHT or by touching the arrows.
#ifndef WIDGETHOST_JS_UI_SPIN_H
#define WIDGETHOST_JS_UI_SPIN_H

int JsUiSpin_register(void);

#endif
