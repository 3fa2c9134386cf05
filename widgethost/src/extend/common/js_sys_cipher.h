// The script class `Cipher` (module "js_cipher"): a widget script turns a text into SEED-enciphered Base64 and
// back, with the widget host's one cipher key, so that any widget or peer holding that key reads the text.
#ifndef WIDGETHOST_JS_SYS_CIPHER_H
#define WIDGETHOST_JS_SYS_CIPHER_H

// Adds the class initializer that defines `Cipher` on every new widget context; 0.
int js_cipher_register(void);

#endif
