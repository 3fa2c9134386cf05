// The script classes over the handset's own data and services, reached through the device service port: the
// global objects `Device` and `System`, `Phonebook` and `PhonebookItem`, `Photo`, `SmsHistory`, `CallHistory`
// and `HistroyItem`, and `USIM`. Each register function adds its class initializer (0, or -1 when the
// initializer cannot be added); every new widget context then defines the class (or the object) on its global.
#ifndef WIDGETHOST_JS_SYS_HANDSET_H
#define WIDGETHOST_JS_SYS_HANDSET_H

#include <cstdint>

#include "js_api.h"

struct WidgetContext;
struct contact_record_t;
struct history_record_t;

int jsdevice_register(void);
int jssystem_register(void);
int jsphonebook_register(void);
int jsphonebookitem_register(void);
int jsphoto_register(void);
int jssmshistory_register(void);
int jscallhistory_register(void);
int jshistoryitem_register(void);
int jsusim_register(void);

// ---- Shared by the classes above. ----

// Records the error for the module and fails the native.
JSBool jssys_fail(const char* module, int code, const char* message, int line);
// An integer argument: an integer value, never undefined.
bool jssys_is_integer(jsval v);
// A string argument: a string value (not null).
bool jssys_is_string(jsval v);
// The bytes of a string value (one per character), or null when it is no string or cannot be had.
const char* jssys_string_bytes(jsval v);
// The debug line of a native given arguments it does not take.
void jssys_print_bad_arguments(const char* label);
// The argument's widget context: null for anything but a `widget` object that holds one.
WidgetContext* jssys_widget_context(JSContext* cx, jsval v);
// Defines on the context's global a new object of the class under the class's name, with the functions, its
// private value the widget context; 0, or -1 when a step fails.
int jssys_define_global_object(JSContext* cx, JSClass* clasp, JSFunctionSpec* functions);
// Defines the class on the context's global (no parent prototype, no static members); 0, or -1.
int jssys_init_class(JSContext* cx, JSClass* clasp, JSNative constructor, uintN nargs, JSPropertySpec* properties,
                     JSFunctionSpec* functions);

// A view of one store of the device service port: its ids taken once, addressed by index.
struct store_view_t {
    WidgetContext* context;
    char store[64];
    char** ids;
    int32_t count;
};

// A new view of the store with its ids; null with the error recorded (`allocationFailed`, code 1) when it cannot
// be made.
store_view_t* jssys_store_view_new(WidgetContext* context, const char* store, const char* module,
                                   const char* allocationFailed);
void jssys_store_view_free(store_view_t* view);
// Takes the store's ids anew; false when a listing was due but could not be made (the view keeps no list then).
bool jssys_store_view_reload(store_view_t* view);
// The id at the index, or null for no list or an index outside it.
const char* jssys_store_view_id(const store_view_t* view, int index);
// The index of the first equal id of the view's list, -1 when it holds none.
int jssys_store_view_index(const store_view_t* view, const char* id);
// `getCount` of a view: the store's current count, -1 when it cannot be told.
JSBool jssys_store_view_count(const store_view_t* view, uintN argc, const char* label, const char* module,
                              jsval* rval);
// The found ids as an array of their indexes in the view's list (ids the list lacks are skipped); the found
// list is freed. Null when no index remains.
JSBool jssys_index_array(JSContext* cx, const store_view_t* view, char** found, const char* module, jsval* rval);

// Record objects made for a widget: null when the object cannot be made.
JSObject* jsphonebookitem_make(WidgetContext* context, const contact_record_t* record);
JSObject* jshistoryitem_make(WidgetContext* context, const history_record_t* record);
// A new object of a record class for the widget, bound to no name: its properties defined, its private value the
// widget context; null when a step fails.
JSObject* jssys_new_record_object(WidgetContext* context, JSClass* clasp, const JSPropertySpec* properties,
                                  const char* module);
// The constructor of a record class made by a script: one non-null object, kept as the private value; the named
// properties set to the empty string.
JSBool jssys_construct_record(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, const char* const* emptied,
                              const char* module, const char* invalidParameter);

#endif
