// The script class `SmsHistory`: the handset's received and sent text messages as one list of entries.
#include "js_sys_handset.h"
#include "js_sys_history.h"
#include "widget_runtime.h"

namespace {

// The finalizer comes from the shared history code, which owns the private value.
JSClass g_class = {"SmsHistory", JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                   js_property_stub, js_property_stub,    js_enumerate_stub, js_resolve_stub,
                   js_convert_stub,  jshistory_finalize,  JSCLASS_NO_OPTIONAL_MEMBERS};

// The null entry ends the list, which is handed to the shared code through `kKind`.
const char* const kSortKeys[] = {"ISSENT", "NUMBER", "DATE", nullptr};

// Everything the shared history code needs for this class: its class, module name, received and
// sent stores, error texts and sort keys.
const HistoryKind kKind = {&g_class,
                           "JsSysSmsHistory",
                           "SMSRECVHISTORY",
                           "SMSSENTHISTORY",
                           2,
                           "SMS history getCount",
                           "SmsHistory() invalid parameter",
                           "SmsHistory() null value",
                           "Not supported SMS history or invalid parameter",
                           "SMS recv history allocation failed",
                           "SMS sent history allocation failed",
                           kSortKeys};

// The whole class is built from `kKind` by `jshistory_init_class`.
int initializeClass(JSContext* cx, void*) { return jshistory_init_class(cx, &kKind); }

}  // namespace

// Returns what `widget_add_class_initializer` returns.
int jssmshistory_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
