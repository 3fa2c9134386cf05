// The script class `File` (module "js_file"): a widget script opens, reads, writes, seeks and closes one file
// below its own source-cache folder.
#ifndef WIDGETHOST_JS_SYS_FILE_H
#define WIDGETHOST_JS_SYS_FILE_H

// Adds the class initializer that defines `File` on every new widget context; 0.
int js_file_register(void);

#endif
