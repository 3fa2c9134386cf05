// The "menubar" tag: a bar of up to five image buttons over the toolkit's menu bar, given as comma-separated lists
// of picture files (normal and selected), with the bar's backgrounds and separator from the skin or the widget;
// releasing a button raises "onButtonSelected" with its index.
#ifndef WIDGETHOST_JS_UI_MENUBAR_H
#define WIDGETHOST_JS_UI_MENUBAR_H

int JsUiMenubar_register(void);

#endif
