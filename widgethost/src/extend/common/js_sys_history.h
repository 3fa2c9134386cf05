// What `SmsHistory` and `CallHistory` share: one list of entries joined from a received and a sent history store
// of the device service port, counted, fetched by index, searched and sorted.
#ifndef WIDGETHOST_JS_SYS_HISTORY_H
#define WIDGETHOST_JS_SYS_HISTORY_H

#include "js_api.h"

// What tells the two classes apart.
struct HistoryKind {
    JSClass* jsClass;
    const char* module;
    const char* receivedStore;
    const char* sentStore;
    int receivedKind;  // entry kinds: 0 call received, 1 call sent, 2 message received, 3 message sent
    const char* countLabel;
    const char* invalidParameter;
    const char* nullValue;
    const char* notSupported;
    const char* receivedAllocationFailed;
    const char* sentAllocationFailed;
    const char* const* sortKeys;  // the keywords `sort` looks for, in order, ending with null
};

void jshistory_finalize(JSContext* cx, JSObject* obj);
// Defines the kind's class, with the history natives, on the context's global; 0, or -1.
int jshistory_init_class(JSContext* cx, const HistoryKind* kind);

#endif
