// The script class `Socket` (module "js_socket"): a widget script talks to one host and port over a TCP or UDP
// socket; `open`, `read`, `send` and `receiveFrom` never block, and each completion and each later failure is
// reported through the object's `callback` with `netState` (0 idle or failed, 1 data connection up, 2 connected,
// 3 transfer complete while the callback runs) and `errorCode`.
#ifndef WIDGETHOST_JS_SYS_SOCKET_H
#define WIDGETHOST_JS_SYS_SOCKET_H

// Adds the class initializer that defines `Socket` on every new widget context; 0.
int js_socket_register(void);

#endif
