// The script class `FileSystem` (module "js_filesystem"): a widget script asks about, makes, renames, lists and
// removes files and folders below its own source-cache folder, and reads the free space.
#ifndef WIDGETHOST_JS_SYS_FILESYSTEM_H
#define WIDGETHOST_JS_SYS_FILESYSTEM_H

// Adds the class initializer that defines `FileSystem` on every new widget context; 0.
int js_filesystem_register(void);

#endif
