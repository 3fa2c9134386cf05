// The "maintitle" tag: the main title bar of a widget page over the toolkit's title, with its caption, caption
// image, font and the touch button whose release raises "onButtonSelected".
#ifndef WIDGETHOST_JS_UI_MAINTITLE_H
#define WIDGETHOST_JS_UI_MAINTITLE_H

int JsUiMaintitle_register(void);

#endif
