// The script class `Http` (module "js_http"): a widget script fetches a URL with GET or POST; everything is
// asynchronous and reported through the object's `callback` at each network state (0 idle, 1 data connection
// up, 2 HTTP handle open, 3 response head received, 4 body complete).
#ifndef WIDGETHOST_JS_SYS_HTTP_H
#define WIDGETHOST_JS_SYS_HTTP_H

// Adds the class initializer that defines `Http` on every new widget context; 0.
int js_http_register(void);

#endif
