// The script class `DB` (module "js_db"): a widget script keeps tables of fixed-width text records in its own
// databases, named after the widget id and the script's name.
#ifndef WIDGETHOST_JS_SYS_DB_H
#define WIDGETHOST_JS_SYS_DB_H

// Adds the class initializer that defines `DB` on every new widget context; 0.
int js_db_register(void);

#endif
