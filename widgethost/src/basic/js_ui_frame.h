// The "frame" tag: a scrolling panel inside a page, over the toolkit's scroll pane.
#ifndef WIDGETHOST_JS_UI_FRAME_H
#define WIDGETHOST_JS_UI_FRAME_H

int JsUiFrame_register(void);

#endif
