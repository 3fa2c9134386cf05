// The script class `CallHistory`: the handset's received and sent calls as one list of entries.
#include "js_sys_handset.h"
#include "js_sys_history.h"
#include "widget_runtime.h"

namespace {

// Plain property stubs; jshistory_finalize releases the private data, the same as for the other
// history classes.
JSClass g_class = {"CallHistory", JSCLASS_HAS_PRIVATE, js_property_stub,  js_property_stub,
                   js_property_stub, js_property_stub,    js_enumerate_stub, js_resolve_stub,
                   js_convert_stub,  jshistory_finalize,  JSCLASS_NO_OPTIONAL_MEMBERS};

// Null-terminated list of sort key names handed to the shared history code.
const char* const kSortKeys[] = {"ISSENT", "NUMBER", "RECVKIND", "DATE", "TALKINGTIME", nullptr};

// All that sets this class apart from the other history classes: its JSClass, module name, the
// received and sent source names and its error texts, given to jshistory_init_class.
const HistoryKind kKind = {&g_class,
                           "JsSysCallHistory",
                           "CALLRECVHISTORY",
                           "CALLSENTHISTORY",
                           0,
                           "Call history getCount",
                           "CallHistory() invalid parameter",
                           "CallHistory() null value",
                           "Not supported Call history or invalid parameter",
                           "Call recv history allocation failed",
                           "Call sent history allocation failed",
                           kSortKeys};

// The shared history code defines the class, and its result is this initializer's result.
int initializeClass(JSContext* cx, void*) { return jshistory_init_class(cx, &kKind); }

}  // namespace

int jscallhistory_register(void) { return widget_add_class_initializer(initializeClass, nullptr); }
