// The widget runtime core: one engine runtime for the process, one script context per widget, the widget's
// user interface built from "main.xml" by registered tag handlers, "main.js" run, and lifecycle, key and touch
// events delivered to the widget's script handlers. The host shell drives instances through the widget_
// operations and hears back through the four callbacks of the runtime object.
#ifndef WIDGETHOST_WIDGET_RUNTIME_H
#define WIDGETHOST_WIDGET_RUNTIME_H

#include <cstddef>
#include <cstdint>

#include "js_api.h"
#include "orbxml.h"

class TComponent;
struct WidgetInstance;

// The script slots of one widget.
constexpr int kWidgetScriptSlots = 50;
// Component slots are added in steps of this many at each markup load.
constexpr int kWidgetComponentStep = 10000;
// A slot index lives in the low 14 bits of a component's tag.
constexpr int kWidgetSlotLimit = 1 << 14;
// The engine heap of all widgets together, and each context's stack chunk.
constexpr uint32 kWidgetEngineHeap = 262144;
constexpr size_t kWidgetStackChunk = 8192;
// A script call that has not returned to the host after this much processor time is stopped (a widget in an endless loop): the
// widget fails as with a general failure. The END key pressed while a script runs stops it at once and ends the
// widget.
constexpr uint32 kWidgetScriptBoundMs = 20000;
// The block held while widgets run, freed so that the host can still show a memory message.
constexpr size_t kWidgetReserveSize = 4096;

struct ComponentRegistry {
    int serial;
    TComponent* root;
    int capacity;         // usable slots of objects (slot 0 is never used)
    JSObject** objects;   // capacity + 1 entries; every filled slot is a root of the engine
    int nextIndex;
};

struct WidgetContext {
    ComponentRegistry* components;
    JSContext* jsContext;
    JSScript* scripts[kWidgetScriptSlots];
    char* scriptNames[kWidgetScriptSlots];
    JSObject* globalObject;
    WidgetInstance* owner;
};

struct WidgetInstance {
    explicit WidgetInstance(const char* packagePath);
    virtual ~WidgetInstance();
    WidgetInstance(const WidgetInstance&) = delete;
    WidgetInstance& operator=(const WidgetInstance&) = delete;

    char* id;         // the package's base name without extension; null when the path was refused
    char* sourceDir;  // the package path without its extension
    WidgetContext* context;
    bool endKeyHandled;
    int state;  // kWidgetStopped, kWidgetRunning, kWidgetPaused
};

constexpr int kWidgetStopped = 0;
constexpr int kWidgetRunning = 1;
constexpr int kWidgetPaused = 2;

// Event kinds shared with the UI bindings.
enum WidgetEventKind {
    kEventStart = 0,
    kEventStop = 1,
    kEventPause = 2,
    kEventResume = 3,
    kEventRunningMode = 4,
    kEventMessage = 5,
    kEventKey = 7,
    kEventTouch = 8,
};

// The start of a registered script object's private data, as the UI bindings lay it out: the address of the
// current event's argument block, then the binding's event function (nonzero when it handled the event).
struct WidgetObjectPrivate;
typedef int (*WidgetEventFunction)(WidgetContext* context, JSObject* object, int kind, WidgetObjectPrivate* data);
struct WidgetObjectPrivate {
    void* eventArguments;
    WidgetEventFunction eventFunction;
};

// The start of the private record of a `widget` object (the object serving the "widget" tag): the two words
// above, then the context of the widget it belongs to. The script system objects take this object as their
// constructors' first argument.
struct WidgetTagPrivate {
    WidgetObjectPrivate head;
    WidgetContext* context;
};
// Names the script class serving the "widget" tag (its registrar calls it when it registers the tag).
void widget_set_widget_class(JSClass* widgetClass);
// The widget context of a `widget` object; null for null, for an object of any other class, or without a record.
WidgetContext* widget_context_of_widget_object(JSContext* cx, JSObject* object);

// Component tags: ((0x7000 | serial) << 14) | slot.
constexpr int widget_component_tag(int serial, int slot) {
    return int(((0x7000u | (unsigned(serial) & 0xFFFu)) << 14) | (unsigned(slot) & 0x3FFFu));
}
constexpr bool widget_tag_is_script(int tag) { return ((unsigned(tag) >> 26) & 0x3F) == 0x07; }

// The process-wide runtime object; its four host callbacks are installed by the widget manager.
struct WidgetRuntime {
    WidgetRuntime();
    ~WidgetRuntime();
    WidgetRuntime(const WidgetRuntime&) = delete;
    WidgetRuntime& operator=(const WidgetRuntime&) = delete;

    WidgetInstance* (*getCurrentWidget)();
    void (*onError)(WidgetInstance* instance, int code, const char* message);
    // The arguments carry numbers or, for some commands, addresses (a package path, a dialog window).
    int (*onCommand)(WidgetInstance* sender, const char* target, const char* command, intptr_t argument1,
                     intptr_t argument2);
    void (*onStatus)(WidgetInstance* instance, int value);
};

// ---- Runtime and host side. ----
WidgetRuntime* widget_get_runtime(void);
// Deletes the runtime object made by widget_get_runtime (the widget manager's last act); a later
// widget_get_runtime makes a new one.
void widget_delete_runtime(void);
void widget_runtime_init(void);
void widget_runtime_shutdown(void);
void widget_destroy_runtime(void);
JSRuntime* widget_get_engine_runtime(void);

TComponent* widget_start(WidgetInstance* instance);
bool widget_stop(WidgetInstance* instance);
bool widget_pause(WidgetInstance* instance);
bool widget_resume(WidgetInstance* instance);
TComponent* widget_get_root_component(WidgetInstance* instance);
bool widget_dispatch_event(WidgetInstance* instance, int kind, const char* w1, const char* w2, const char* w3);
bool widget_dispatch_input(WidgetInstance* instance, int type, int action, int p1, int p2);
void widget_reset_serial(void);
bool widget_has_reserve(void);

// ---- Services for script objects and the runtime's modules. ----
const char* widget_get_source_dir(WidgetContext* context);
void* widget_read_file(WidgetContext* context, const char* name, int* length);
int widget_free_file(WidgetContext* context, void* buffer);
const char* widget_get_id(WidgetContext* context);
WidgetContext* widget_get_current_context(void);
void widget_notify_host(WidgetContext* context, int code, const char* message);
void widget_set_end_key(WidgetContext* context, int handled);
int widget_get_end_key(WidgetContext* context);
int widget_send_command(WidgetContext* sender, const char* target, const char* command, intptr_t argument1,
                        intptr_t argument2);
void widget_send_status(WidgetContext* context, int value);
// The device's "MIN" property, or the value of a keyed device query, in a 32-byte runtime buffer that the next
// call of the same function overwrites; null when the device port has no such value.
const char* widget_get_device_min(void);
const char* widget_get_device_value(const char* key);

typedef int (*WidgetClassInitializer)(JSContext* cx, void* argument);
typedef TComponent* (*WidgetTagHandler)(WidgetContext* context, OrbxmlNode* element, void* argument);
int widget_add_class_initializer(WidgetClassInitializer initializer, void* argument);
int widget_register_tag(const char* name, WidgetTagHandler handler, void* argument);
// The handler registered under the name, or null.
WidgetTagHandler widget_find_tag(const char* name, void** argument);
TComponent* widget_create_from_element(WidgetContext* context, OrbxmlNode* element);

// Registers a component made by a tag handler with its script object in the next slot and gives the component
// its tag; the slot index, or -1 when the table is full (no slot below the capacity and below 16,384).
int widget_register_component(WidgetContext* context, TComponent* component, JSObject* object);
JSObject* widget_lookup_component(WidgetContext* context, int tag);

struct WidgetMarkup {
    int loadNumber;
    const char* text;
    int length;
};
struct WidgetScript {
    const char* name;
    const char* text;
    int length;
};
TComponent* widget_load_xml(WidgetContext* context, const WidgetMarkup* markup);
int widget_run_script(WidgetContext* context, const WidgetScript* script);
int widget_create_context(WidgetContext* context);
int widget_destroy_context(WidgetContext* context);
int widget_release_context(WidgetContext* context);
int widget_start_context(WidgetContext* context, const WidgetMarkup* markup, const WidgetScript* script);
int widget_load_main(WidgetContext* context);

const char* widget_key_action_name(int action);
const char* widget_touch_action_name(int action);
const char* widget_key_name(int code);

// The fixed module table: names in order; a module whose register function is not built yet has none.
struct WidgetModule {
    const char* name;
    int (*registerFunction)(void);
};
const WidgetModule* widget_module_table(void);

#endif
