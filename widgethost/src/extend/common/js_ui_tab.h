// The "tab" tag: a row of tabs over the toolkit's tab, which shows its items as a strip of labels and turns into
// a spin from its maximum tab count on; its look set through the tab skin and the spin skin the tab skin holds.
#ifndef WIDGETHOST_JS_UI_TAB_H
#define WIDGETHOST_JS_UI_TAB_H

int JsUiTab_register(void);

#endif
