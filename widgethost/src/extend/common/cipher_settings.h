// The cipher keys of the widget host: settings read once from the registry, with the shipped values when absent.
// Neither is ever logged or handed to scripts.
#ifndef WIDGETHOST_CIPHER_SETTINGS_H
#define WIDGETHOST_CIPHER_SETTINGS_H

// The SEED text cipher's default key, taken when no key text is given.
const char* cipher_default_key(void);
// The one key every script Cipher object uses, so that any widget or peer holding it reads the texts.
const char* cipher_host_key(void);

#endif
