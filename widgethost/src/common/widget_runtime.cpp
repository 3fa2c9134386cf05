// The widget runtime core: the runtime object and its services, widget instances and their script contexts,
// markup and script loading, and event delivery.
#include "widget_runtime.h"

#include <cstdio>
#include <cstring>

#include "js_sys_audio.h"
#include "js_sys_cipher.h"
#include "js_sys_db.h"
#include "js_sys_file.h"
#include "js_sys_filesystem.h"
#include "js_sys_handset.h"
#include "js_sys_http.h"
#include "js_sys_socket.h"
#include "js_sys_xml_parser.h"
#include "js_ui_ximage.h"
#include "t_component.h"
#include "t_container.h"
#include "widget_common.h"
#include "widget_image_cache.h"
#include "widget_package.h"
#include "widgetdb.h"
#include "wp_device.h"
#include "wp_audio.h"
#include "wp_platform.h"
#include "wp_runtime.h"

namespace {

// ---- Process-wide state (main thread only). ----
WidgetRuntime* g_runtime = nullptr;
// The one engine runtime that every widget context shares. widget_runtime_init creates it only
// when it is absent, and widget_destroy_runtime destroys it and sets it back to null.
JSRuntime* g_engine = nullptr;
// Each widget_start_context increases this and stores it in the registry. widget_component_tag
// keeps only its low 12 bits, in tag bits 14 to 25, so components from different starts get
// different tags.
int g_serial = 0;
// Held while widgets run. widget_notify_host frees it before it reports a memory or storage
// failure, and takes it again afterwards.
void* g_reserve = nullptr;
// Every service function below answers null, 0 or -3 while this is false, which is before init and
// after shutdown.
bool g_servicesInstalled = false;

// Entries are cast back from their list node, so links must stay the first member.
struct ClassInitializerEntry {
    WidgetListNode links;
    WidgetClassInitializer initializer;
    void* argument;
};
// The name holds up to 31 characters plus the terminator. widget_register_tag refuses longer
// names.
struct TagHandlerEntry {
    WidgetListNode links;
    char name[32];
    WidgetTagHandler handler;
    void* argument;
};
// An empty circular list is a head that points to itself both ways. Loops over the list stop when
// they reach the head again.
WidgetListNode g_initializers = {&g_initializers, &g_initializers};
WidgetListNode g_tagHandlers = {&g_tagHandlers, &g_tagHandlers};

// Unlinks and frees one node at a time. Because links is the first member of each entry, freeing
// the node address frees the whole entry.
void freeList(WidgetListNode* head) {
    while (!widget_list_is_empty(head)) {
        WidgetListNode* n = head->next;
        widget_list_remove(n);
        wp_free(n);
    }
}

// Allocates only when no reserve is held, so repeated calls keep a single block. It reports
// whether a reserve is held afterwards.
bool allocateReserve() {
    if (!g_reserve) g_reserve = wp_malloc(kWidgetReserveSize);
    return g_reserve != nullptr;
}

void freeReserve() {
    wp_free(g_reserve);
    g_reserve = nullptr;
}

// widget_runtime_init walks this table in order and stops at the null name. An entry with a null
// register function is skipped.
const WidgetModule kModules[] = {
    {"js_ui", widget_register_ui_module},
    {"js_file", js_file_register},
    {"js_filesystem", js_filesystem_register},
    {"js_db", js_db_register},
    {"js_socket", js_socket_register},
    {"js_http", js_http_register},
    {"js_system", jssystem_register},
    {"js_device", jsdevice_register},
    {"js_ximage", js_ximage_register},
    {"js_usim", jsusim_register},
    {"js_audio", jsaudio_register},
    {"js_xml_handler", js_xml_handler_register},
    {"js_photo", jsphoto_register},
    {"js_phonebook", jsphonebook_register},
    {"js_phonebookitem", jsphonebookitem_register},
    {"js_callhistory", jscallhistory_register},
    {"js_smshistory", jssmshistory_register},
    {"js_historyitem", jshistoryitem_register},
    {"js_cipher", js_cipher_register},
    {nullptr, nullptr},
};

WidgetInstance* ownerOf(WidgetContext* context) { return context ? context->owner : nullptr; }

// Asked on the engine's watchdog thread while a script runs: END pressed means the person wants out.
JSBool endKeyPressed(void*) { return wpplat_end_key_pressed() ? JS_TRUE : JS_FALSE; }

// Builds id and source folder of a package path; false for a path of 256 characters or more.
bool splitPackagePath(const char* path, char** id, char** sourceDir) {
    *id = *sourceDir = nullptr;
    // Example: "apps/clock.wgt" has length 14 and its last dot at index 10, so end is 10. The last
    // slash before end is at 4, so start is 5. The result is sourceDir "apps/clock" and id
    // "clock". A path without a dot uses its whole length as end.
    if (!path) return false;
    size_t length = std::strlen(path);
    if (length >= 256) return false;
    const char* dot = std::strrchr(path, '.');
    size_t end = dot ? size_t(dot - path) : length;
    size_t start = 0;
    for (size_t i = 0; i < end; i++) {
        if (path[i] == '/') start = i + 1;
    }
    *sourceDir = static_cast<char*>(wp_malloc(end + 1));
    *id = static_cast<char*>(wp_malloc(end - start + 1));
    // If either allocation fails, both results are freed and nulled. A null id then makes
    // widget_start refuse the instance.
    if (!*sourceDir || !*id) {
        wp_free(*sourceDir);
        wp_free(*id);
        *id = *sourceDir = nullptr;
        return false;
    }
    std::memcpy(*sourceDir, path, end);
    (*sourceDir)[end] = '\0';
    std::memcpy(*id, path + start, end - start);
    (*id)[end - start] = '\0';
    return true;
}

// Both bounds are inclusive. The grow path uses it to null the newly added slots.
void clearObjects(WidgetContext* context, int from, int to) {
    ComponentRegistry* r = context->components;
    for (int i = from; i <= to; i++) r->objects[i] = nullptr;
}

// Removes the engine roots of the filled slots (before the table moves or goes).
void unrootObjects(WidgetContext* context) {
    ComponentRegistry* r = context->components;
    if (!r->objects || !g_engine) return;
    // Filled slots run from 1 to nextIndex - 1, limited by capacity. Slot 0 is never used.
    for (int i = 1; i < r->nextIndex && i <= r->capacity; i++) {
        if (r->objects[i]) js_remove_root_rt(g_engine, &r->objects[i]);
    }
}

// Re-adds the roots after the table has moved. Nothing is rooted without a script context.
void rootObjects(WidgetContext* context) {
    ComponentRegistry* r = context->components;
    for (int i = 1; i < r->nextIndex && i <= r->capacity; i++) {
        if (r->objects[i] && context->jsContext) js_add_root(context->jsContext, &r->objects[i]);
    }
}

// Frees only the table storage. Callers remove its roots first through widget_destroy_context,
// because the roots hold entry addresses.
void freeObjects(WidgetContext* context) {
    ComponentRegistry* r = context->components;
    wp_free(r->objects);
    r->objects = nullptr;
    r->capacity = 0;
    r->nextIndex = 0;
}

// Reads the object's private data without a class check. It returns null when the tag finds no
// object.
WidgetObjectPrivate* privateOfSlot(WidgetContext* context, int tag, JSObject** object) {
    *object = widget_lookup_component(context, tag);
    return *object ? static_cast<WidgetObjectPrivate*>(js_get_private(context->jsContext, *object)) : nullptr;
}

// The component a window's focus rests on: down through the focused children.
TComponent* focusOwnerOf(TContainer* window) {
    TComponent* owner = nullptr;
    TContainer* container = window;
    while (container) {
        TComponent* child = container->getFocusedComponent();
        if (!child) break;
        owner = child;
        container = dynamic_cast<TContainer*>(child);
    }
    return owner;
}

}  // namespace

// ---- Runtime object. ----
WidgetRuntime::WidgetRuntime()
    : getCurrentWidget(nullptr), onError(nullptr), onCommand(nullptr), onStatus(nullptr) {
    // Making the runtime object installs the modules, the engine and the services. Its destructor
    // tears them down again.
    widget_runtime_init();
}

WidgetRuntime::~WidgetRuntime() { widget_runtime_shutdown(); }

// Created on first request and kept until widget_delete_runtime.
WidgetRuntime* widget_get_runtime(void) {
    if (!g_runtime) g_runtime = new WidgetRuntime();
    return g_runtime;
}

void widget_delete_runtime(void) {
    WidgetRuntime* runtime = g_runtime;
    // The global is cleared before deletion, so callbacks and widget_get_current_context see no
    // runtime while shutdown runs.
    g_runtime = nullptr;
    delete runtime;
}

JSRuntime* widget_get_engine_runtime(void) { return g_engine; }

const WidgetModule* widget_module_table(void) { return kModules; }

// Both registration lists are emptied first. Only registrations added after this point (for
// example, during module registration) remain afterwards.
void widget_runtime_init(void) {
    freeList(&g_initializers);
    freeList(&g_tagHandlers);
    for (const WidgetModule* m = kModules; m->name; m++) {
        if (m->registerFunction) m->registerFunction();
    }
    if (!g_engine) g_engine = js_new_runtime(kWidgetEngineHeap);
    // Set on every init, so a script that runs past kWidgetScriptBoundMs, or meets a pressed END
    // key, is stopped.
    js_layer_set_watchdog(g_engine, kWidgetScriptBoundMs, endKeyPressed, nullptr);
    g_servicesInstalled = true;
    widgetdb_init();
    widget_package_acquire();
}

// Services stay marked as installed until the image cache, package, database and engine are all
// gone.
void widget_runtime_shutdown(void) {
    widget_destroy_image_cache();
    widget_package_release();
    widgetdb_shutdown();
    widget_destroy_runtime();
    g_servicesInstalled = false;
}

// Initializers are freed only when an engine existed. Tag handlers and component classes are freed
// in every case.
void widget_destroy_runtime(void) {
    freeReserve();
    if (g_engine) {
        js_destroy_runtime(g_engine);
        g_engine = nullptr;
        freeList(&g_initializers);
    }
    freeList(&g_tagHandlers);
    widget_free_component_classes();
}

// After a reset, the next widget_start_context uses serial 1.
void widget_reset_serial(void) { g_serial = 0; }

bool widget_has_reserve(void) { return g_reserve != nullptr; }

// ---- Instances. ----
WidgetInstance::WidgetInstance(const char* packagePath)
    : id(nullptr), sourceDir(nullptr), context(nullptr), endKeyHandled(false), state(kWidgetStopped) {
    // A refused or null path leaves id null, which widget_start checks before loading.
    splitPackagePath(packagePath, &id, &sourceDir);
    context = static_cast<WidgetContext*>(wp_malloc(sizeof(WidgetContext)));
    if (context) {
        context->owner = this;
        context->components = static_cast<ComponentRegistry*>(wp_malloc(sizeof(ComponentRegistry)));
    }
}

// The script context is released while the context record still exists, and only then is the
// memory freed.
WidgetInstance::~WidgetInstance() {
    if (context && context->jsContext) widget_release_context(context);
    wp_free(id);
    wp_free(sourceDir);
    if (context) {
        if (context->components) wp_free(context->components->objects);
        wp_free(context->components);
        wp_free(context);
    }
}

// Only a stopped instance with an id can start. On failure its state stays stopped. On success the
// caller gets the root component built from "main.xml".
TComponent* widget_start(WidgetInstance* instance) {
    if (!instance || instance->state != kWidgetStopped || !instance->id) return nullptr;
    if (widget_load_main(instance->context) != 0) return nullptr;
    instance->state = kWidgetRunning;
    return instance->context->components->root;
}

bool widget_stop(WidgetInstance* instance) {
    // Both running and paused instances can stop. The script context and the component table go
    // with the stop.
    if (!instance || (instance->state != kWidgetRunning && instance->state != kWidgetPaused)) return false;
    widget_release_context(instance->context);
    instance->state = kWidgetStopped;
    return true;
}

// Pause and resume only change the state. Audio pausing happens when widget_dispatch_event
// delivers the matching event.
bool widget_pause(WidgetInstance* instance) {
    if (!instance || instance->state != kWidgetRunning) return false;
    instance->state = kWidgetPaused;
    return true;
}

bool widget_resume(WidgetInstance* instance) {
    if (!instance || instance->state != kWidgetPaused) return false;
    instance->state = kWidgetRunning;
    return true;
}

TComponent* widget_get_root_component(WidgetInstance* instance) {
    return instance && instance->context && instance->context->components ? instance->context->components->root
                                                                          : nullptr;
}

// ---- Services. ----
const char* widget_get_source_dir(WidgetContext* context) {
    // The owner is reached through the context's back pointer, which the instance constructor
    // sets.
    WidgetInstance* owner = g_servicesInstalled ? ownerOf(context) : nullptr;
    return owner ? owner->sourceDir : nullptr;
}

void* widget_read_file(WidgetContext* context, const char* name, int* length) {
    if (!g_servicesInstalled || !context) return nullptr;
    return readWidgetFile(context, name, length);
}

// Answers -3 while services are down, and otherwise widget_release_file's result.
int widget_free_file(WidgetContext*, void* buffer) {
    if (!g_servicesInstalled) return -3;
    return widget_release_file(buffer);
}

const char* widget_get_id(WidgetContext* context) {
    WidgetInstance* owner = g_servicesInstalled ? ownerOf(context) : nullptr;
    return owner ? owner->id : nullptr;
}

namespace {
JSClass* g_widgetClass = nullptr;
}

void widget_set_widget_class(JSClass* widgetClass) { g_widgetClass = widgetClass; }

WidgetContext* widget_context_of_widget_object(JSContext* cx, JSObject* object) {
    // The class check inside js_get_instance_private rejects objects of other classes. Nothing
    // matches until widget_set_widget_class has named the class.
    if (!cx || !object || !g_widgetClass) return nullptr;
    auto* data = static_cast<WidgetTagPrivate*>(js_get_instance_private(cx, object, g_widgetClass, nullptr));
    return data ? data->context : nullptr;
}

WidgetContext* widget_get_current_context(void) {
    // Which instance is current is answered by the host's callback. Without that callback, or
    // without a runtime, the answer is null.
    if (!g_servicesInstalled || !g_runtime || !g_runtime->getCurrentWidget) return nullptr;
    WidgetInstance* current = g_runtime->getCurrentWidget();
    return current ? current->context : nullptr;
}

void widget_notify_host(WidgetContext* context, int code, const char* message) {
    if (!g_servicesInstalled) return;
    // Memory, general and storage failures: the reserve goes first so that the host can show its message.
    bool memory = code == JS_ERR_OUTOFMEMORY || code == JS_ERR_NULLPOINTER || code == JS_ERR_SHORT_OF_EFS;
    // Freeing the reserve first leaves memory for the host's error display. It is taken back after
    // onError returns, and it is freed and retaken even when no owner or callback is present.
    if (memory) freeReserve();
    WidgetInstance* owner = ownerOf(context);
    if (owner && g_runtime && g_runtime->onError) g_runtime->onError(owner, code, message);
    if (memory) allocateReserve();
}

void widget_set_end_key(WidgetContext* context, int handled) {
    WidgetInstance* owner = g_servicesInstalled ? ownerOf(context) : nullptr;
    // Only the value 1 counts as handled. Any other value clears the flag.
    if (owner) owner->endKeyHandled = handled == 1;
}

int widget_get_end_key(WidgetContext* context) {
    WidgetInstance* owner = g_servicesInstalled ? ownerOf(context) : nullptr;
    return owner && owner->endKeyHandled ? 1 : 0;
}

int widget_send_command(WidgetContext* sender, const char* target, const char* command, intptr_t argument1,
                        intptr_t argument2) {
    // Returns 0 when no command callback is installed. Otherwise it returns the host's answer,
    // passed through unchanged.
    if (!g_servicesInstalled || !g_runtime || !g_runtime->onCommand) return 0;
    return g_runtime->onCommand(ownerOf(sender), target, command, argument1, argument2);
}

void widget_send_status(WidgetContext* context, int value) {
    if (g_servicesInstalled && g_runtime && g_runtime->onStatus) g_runtime->onStatus(ownerOf(context), value);
}

// ---- Device values. ----
// Each answer lives in its own runtime buffer until the next call of the same function.
const char* widget_get_device_min(void) {
    static char min[32];
    // The static buffer is overwritten by the next call.
    return wp_get_device_property("MIN", min, sizeof min) == 0 ? min : nullptr;
}

const char* widget_get_device_value(const char* key) {
    static char value[32];
    return key && wp_get_system_value(key, value, sizeof value) == 0 ? value : nullptr;
}

// ---- Registrations. ----
int widget_add_class_initializer(WidgetClassInitializer initializer, void* argument) {
    // Appended, so widget_create_context runs initializers in registration order. Returns -2 when
    // allocation fails.
    auto* entry = static_cast<ClassInitializerEntry*>(wp_malloc(sizeof(ClassInitializerEntry)));
    if (!entry) return -2;
    entry->initializer = initializer;
    entry->argument = argument;
    widget_list_append(&g_initializers, &entry->links);
    return 0;
}

int widget_register_tag(const char* name, WidgetTagHandler handler, void* argument) {
    // Names of 32 characters or more, and null names, get -3. Duplicates are accepted, and
    // widget_find_tag returns the first one registered.
    if (!name || std::strlen(name) >= sizeof(TagHandlerEntry::name)) return -3;
    auto* entry = static_cast<TagHandlerEntry*>(wp_malloc(sizeof(TagHandlerEntry)));
    if (!entry) return -2;
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->handler = handler;
    entry->argument = argument;
    widget_list_append(&g_tagHandlers, &entry->links);
    return 0;
}

WidgetTagHandler widget_find_tag(const char* name, void** argument) {
    if (!name || std::strlen(name) >= sizeof(TagHandlerEntry::name)) return nullptr;
    for (WidgetListNode* n = g_tagHandlers.next; n != &g_tagHandlers; n = n->next) {
        auto* entry = reinterpret_cast<TagHandlerEntry*>(n);
        // The first-character comparison skips strcmp for most non-matching entries.
        if (entry->name[0] == name[0] && std::strcmp(entry->name, name) == 0) {
            if (argument) *argument = entry->argument;
            return entry->handler;
        }
    }
    return nullptr;
}

TComponent* widget_create_from_element(WidgetContext* context, OrbxmlNode* element) {
    if (!element) return nullptr;
    void* argument = nullptr;
    // An element whose name has no handler yields null, so the markup load fails for it.
    WidgetTagHandler handler = widget_find_tag(orbxml_get_name(element), &argument);
    return handler ? handler(context, element, argument) : nullptr;
}

int widget_register_component(WidgetContext* context, TComponent* component, JSObject* object) {
    // A table exists only after widget_load_xml has run with a script context.
    if (!context || !context->components || !context->components->objects || !context->jsContext) return -1;
    ComponentRegistry* r = context->components;
    // Example: with serial 3 and nextIndex 5, the slot is 5 and the tag is ((0x7000|3)<<14)|5 =
    // 0x1C00C005. Bits 26 and up of that value read 7, so widget_tag_is_script accepts it.
    int slot = r->nextIndex;
    // Slots beyond the table, or beyond the tag's 14 bits, would spill into the serial: refused.
    if (slot < 1 || slot > r->capacity || slot >= kWidgetSlotLimit) return -1;
    r->objects[slot] = object;
    // The root is the address of this table entry, which is why the table is unrooted before any
    // realloc.
    if (object) js_add_root(context->jsContext, &r->objects[slot]);
    r->nextIndex = slot + 1;
    if (component) component->setTag(widget_component_tag(r->serial, slot));
    return slot;
}

JSObject* widget_lookup_component(WidgetContext* context, int tag) {
    if (!context || !context->components || !context->components->objects) return nullptr;
    ComponentRegistry* r = context->components;
    // The low 14 bits give the slot. A non-script tag, slot 0, or a slot not yet filled or beyond
    // capacity gets null.
    int slot = tag & 0x3FFF;
    if (!widget_tag_is_script(tag) || slot < 1 || slot >= r->nextIndex || slot > r->capacity) return nullptr;
    return r->objects[slot];
}

// ---- Contexts, markup and scripts. ----
int widget_create_context(WidgetContext* context) {
    // Returns -1 for no context or no engine, and -2 when the context or global object cannot be
    // made. Every later failure destroys the new context and returns -3.
    if (!context || !g_engine) return -1;
    JSContext* cx = js_new_context(g_engine, kWidgetStackChunk);
    if (!cx) return -2;
    js_set_context_private(cx, context);
    js_set_error_reporter(cx, widget_error_reporter);
    JSObject* global = js_new_object(cx, widget_global_class(), nullptr, nullptr);
    if (!global) {
        js_destroy_context(cx);
        return -2;
    }
    context->jsContext = cx;
    context->globalObject = global;
    auto fail = [&]() {
        js_destroy_context(cx);
        context->jsContext = nullptr;
        context->globalObject = nullptr;
        return -3;
    };
    // Standard classes and global functions come before the registered initializers, which run
    // against the finished global.
    if (!js_init_standard_classes(cx, global) || !js_define_functions(cx, global, widget_global_functions())) {
        return fail();
    }
    const char* id = widget_get_id(context);
    JSString* name = id ? js_new_string_copy_n(cx, id, std::strlen(id)) : nullptr;
    jsval nameValue = name ? STRING_TO_JSVAL(name) : JSVAL_VOID;
    // The global "name" property holds the widget id, so a context without an id fails here.
    if (!name || !js_set_property(cx, global, "name", &nameValue)) return fail();
    for (WidgetListNode* n = g_initializers.next; n != &g_initializers; n = n->next) {
        auto* entry = reinterpret_cast<ClassInitializerEntry*>(n);
        if (entry->initializer(cx, entry->argument) != 0) return fail();
    }
    return 0;
}

// Scripts and their names go first, then the table roots, and only then the context those roots
// were added through. The table itself stays allocated until freeObjects runs.
int widget_destroy_context(WidgetContext* context) {
    if (!context || !context->jsContext) return -1;
    for (int i = 0; i < kWidgetScriptSlots; i++) {
        if (context->scripts[i]) js_destroy_script(context->jsContext, context->scripts[i]);
        wp_free(context->scriptNames[i]);
        context->scripts[i] = nullptr;
        context->scriptNames[i] = nullptr;
    }
    // The component table's roots go with the context that made them.
    if (context->components) unrootObjects(context);
    js_destroy_context(context->jsContext);
    context->jsContext = nullptr;
    context->globalObject = nullptr;
    return 0;
}

int widget_release_context(WidgetContext* context) {
    // Used by widget_stop and by the instance destructor. Unlike widget_destroy_context, it also
    // frees the component table.
    if (!context || !context->jsContext) return -1;
    widget_destroy_context(context);
    if (context->components) freeObjects(context);
    return 0;
}

TComponent* widget_load_xml(WidgetContext* context, const WidgetMarkup* markup) {
    if (!context || !context->components || !markup || !markup->text || markup->length < 1) return nullptr;
    // The markup is given by length, so a copy with a terminating NUL is made for the parser and
    // freed right after parsing.
    char* copy = static_cast<char*>(wp_malloc(size_t(markup->length) + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, markup->text, size_t(markup->length));
    copy[markup->length] = '\0';
    OrbxmlNode* document = orbxml_parse(copy);
    wp_free(copy);
    OrbxmlNode* root = document ? orbxml_get_root(document) : nullptr;
    if (!root) {
        if (document) orbxml_free_document(document);
        return nullptr;
    }
    ComponentRegistry* r = context->components;
    // A loadNumber of 0 or less starts a fresh table with capacity 10000 (10001 entries) and
    // nextIndex 1. New entries are not cleared, because readers stop below nextIndex.
    if (markup->loadNumber <= 0) {
        unrootObjects(context);
        wp_free(r->objects);
        r->nextIndex = 1;
        r->capacity = kWidgetComponentStep;
        r->objects = static_cast<JSObject**>(wp_malloc(sizeof(JSObject*) * size_t(r->capacity + 1)));
        if (!r->objects) {
            r->capacity = 0;
            orbxml_free_document(document);
            return nullptr;
        }
    } else {
        // Roots are addresses: they leave before the table moves and come back after.
        unrootObjects(context);
        // Example: a capacity of 10000 grows to 20000, and slots 10001 to 20000 are nulled. If
        // realloc fails, the old table stays valid, is rooted again, and the load returns null.
        int capacity = r->capacity + kWidgetComponentStep;
        auto* grown = static_cast<JSObject**>(wp_realloc(r->objects, sizeof(JSObject*) * size_t(capacity + 1)));
        if (grown) {
            int old = r->capacity;
            r->objects = grown;
            r->capacity = capacity;
            clearObjects(context, old + 1, capacity);
        }
        rootObjects(context);
        if (!grown) {
            orbxml_free_document(document);
            return nullptr;
        }
    }
    TComponent* result = widget_create_from_element(context, root);
    // Only a first load becomes the registry root. Later loads only hand their tree back to the
    // caller.
    if (markup->loadNumber <= 0 && result) r->root = result;
    orbxml_free_document(document);
    return result;
}

int widget_run_script(WidgetContext* context, const WidgetScript* script) {
    // Returns -1 for bad arguments. Every other failure returns -3: no script context, no free
    // slot, a name already loaded, failed compilation, or a failed or throwing run.
    if (!context || !script || !script->name || !script->text || script->length < 1) return -1;
    if (!context->jsContext) return -3;
    int slot = -1;
    for (int i = 0; i < kWidgetScriptSlots && slot < 0; i++) {
        if (!context->scripts[i]) slot = i;
    }
    if (slot < 0) return -3;
    for (int i = 0; i < kWidgetScriptSlots; i++) {
        if (context->scriptNames[i] && std::strcmp(context->scriptNames[i], script->name) == 0) return -3;
    }
    JSContext* cx = context->jsContext;
    // An exception left pending from an earlier call is cleared first.
    js_clear_pending_exception(cx);
    JSScript* compiled =
        js_compile_script(cx, context->globalObject, script->text, size_t(script->length), script->name, 1);
    if (!compiled) return -3;
    char* name = wp_strdup(script->name);
    if (!name) {
        js_destroy_script(cx, compiled);
        return -3;
    }
    // The compiled script is stored before it runs, so it is released with the context even when
    // execution fails.
    context->scripts[slot] = compiled;
    context->scriptNames[slot] = name;
    jsval result = JSVAL_VOID;
    return js_execute_script(cx, context->globalObject, compiled, &result) ? 0 : -3;
}

// A start that failed leaves nothing behind: the context goes, and the tree built so far, which nobody else can
// reach once the root is forgotten, is released.
static void failStart(WidgetContext* context) {
    // Held across the context's end: the script objects' records may hold the root's last reference.
    TObjectRef<TComponent> built(context->components->root);
    // Nulling the root keeps later code from reaching the tree through the registry.
    context->components->root = nullptr;
    widget_destroy_context(context);
    freeObjects(context);
}

int widget_start_context(WidgetContext* context, const WidgetMarkup* markup, const WidgetScript* script) {
    if (!context || !context->components) return -1;
    // Without the reserve block, nothing is created and -2 is returned.
    if (!allocateReserve()) return -2;
    // The serial advances on every attempt, failed ones included, before any tag is given out.
    context->components->serial = ++g_serial;
    int rc = widget_create_context(context);
    // When creation fails, widget_create_context has already destroyed any context it made, so no
    // cleanup is needed.
    if (rc != 0) return rc;
    if (!widget_load_xml(context, markup)) {
        failStart(context);
        return -3;
    }
    rc = widget_run_script(context, script);
    if (rc != 0) {
        failStart(context);
        return rc;
    }
    return 0;
}

int widget_load_main(WidgetContext* context) {
    if (!context) return -1;
    int xmlLength = 0;
    int jsLength = 0;
    // A missing file leaves a null text, which widget_load_xml or widget_run_script refuses, so
    // the start fails.
    void* xml = readWidgetFile(context, "main.xml", &xmlLength);
    void* js = readWidgetFile(context, "main.js", &jsLength);
    WidgetMarkup markup = {0, static_cast<const char*>(xml), xmlLength};
    WidgetScript script = {"main.js", static_cast<const char*>(js), jsLength};
    // A loadNumber of 0 gives this start a fresh component table.
    int rc = widget_start_context(context, &markup, &script);
    // Both buffers are released whatever the outcome, because the markup has been parsed and the
    // script compiled by then.
    if (xml) widget_release_file(xml);
    if (js) widget_release_file(js);
    // Any negative result from the start collapses to -1.
    return rc < 0 ? -1 : 0;
}

// ---- Events. ----
bool widget_dispatch_event(WidgetInstance* instance, int kind, const char* w1, const char* w2, const char* w3) {
    // Key and touch kinds lie above kEventMessage and are refused here. They arrive through
    // widget_dispatch_input.
    if (kind < 0 || kind > kEventMessage || !instance) return false;
    // Audio follows pause and resume even when no script handles the event.
    if (kind == kEventPause) wpaudio_pause_hook(0);
    if (kind == kEventResume) wpaudio_pause_hook(1);
    // Stop and pause carry no words. Every kind except message keeps at most w1: resume, for
    // example, keeps w1 and drops w2 and w3.
    if (kind == kEventStop || kind == kEventPause) w1 = w2 = w3 = nullptr;
    if (kind != kEventMessage) w2 = w3 = nullptr;
    WidgetContext* context = instance->context;
    TComponent* root = widget_get_root_component(instance);
    // A widget without root or script object has no one to hear the event: not handled.
    if (!context || !context->jsContext || !root) return false;
    JSObject* object = nullptr;
    // Only the root component's script object hears lifecycle events.
    WidgetObjectPrivate* data = privateOfSlot(context, root->getTag(), &object);
    if (!data || !data->eventFunction) return false;
    const void* block[3] = {w1, w2, w3};
    // The block lives on this stack frame, so its address is cleared again right after the call.
    data->eventArguments = block;
    int rc = data->eventFunction(context, object, kind, data);
    data->eventArguments = nullptr;
    return rc != 0;
}

// The root must be a container whose focused child is also a container, the window. Delivery
// starts at the deepest focus owner and walks up parent by parent to the window. A visible
// component is offered the event when its tag shares the start's serial bits and it has an event
// function. The first nonzero answer ends the walk as handled.
bool widget_dispatch_input(WidgetInstance* instance, int type, int action, int p1, int p2) {
    TComponent* root = widget_get_root_component(instance);
    auto* rootContainer = dynamic_cast<TContainer*>(root);
    WidgetContext* context = instance ? instance->context : nullptr;
    if (!rootContainer || !context || !context->jsContext) return false;
    auto* window = dynamic_cast<TContainer*>(rootContainer->getFocusedComponent());
    if (!window) return false;
    TComponent* focusOwner = focusOwnerOf(window);
    TComponent* start = focusOwner ? focusOwner : window;
    // The start component's script object is the first argument of every handler along the way.
    JSObject* ownerObject = widget_lookup_component(context, start->getTag());
    for (TComponent* c = start; c;) {
        // Types other than key and touch walk the chain without calling anything and end
        // unhandled.
        if (c->isVisible() && (type == kEventKey || type == kEventTouch)) {
            int tag = c->getTag();
            int ownerTag = start->getTag();
            // Bits 14 and up hold the script marker and the serial, so only components from the
            // same start as the focus owner are offered the event.
            if (widget_tag_is_script(tag) && (unsigned(tag) >> 14) == (unsigned(ownerTag) >> 14)) {
                JSObject* object = nullptr;
                WidgetObjectPrivate* data = privateOfSlot(context, tag, &object);
                if (object && !data) return true;  // a script object without its record stops the walk
                if (data && data->eventFunction) {
                    int rc;
                    if (type == kEventKey) {
                        const void* block[3] = {ownerObject, widget_key_action_name(action), widget_key_name(p1)};
                        data->eventArguments = block;
                        rc = data->eventFunction(context, object, kEventKey, data);
                    } else {
                        // Touch coordinates travel as pointer-sized integers in the argument
                        // block.
                        const void* block[4] = {ownerObject, widget_touch_action_name(action),
                                                reinterpret_cast<const void*>(intptr_t(p1)),
                                                reinterpret_cast<const void*>(intptr_t(p2))};
                        data->eventArguments = block;
                        rc = data->eventFunction(context, object, kEventTouch, data);
                    }
                    data->eventArguments = nullptr;
                    if (rc != 0) return true;
                }
            }
        }
        // The walk ends at the window, whatever parents the window has.
        if (c == window) return false;
        c = c->getParent();
    }
    return false;
}

const char* widget_key_action_name(int action) {
    // Actions 0 to 2 have names, and every other value gets "Invalid".
    switch (action) {
        case 0: return "PRESS";
        case 1: return "RELEASE";
        case 2: return "REPEAT";
        default: return "Invalid";
    }
}

const char* widget_touch_action_name(int action) {
    // Uses the same numbering as key actions, with touch names.
    switch (action) {
        case 0: return "DOWN";
        case 1: return "MOVE";
        case 2: return "UP";
        default: return "Invalid";
    }
}

const char* widget_key_name(int code) {
    static const char* const names[] = {nullptr, "SEND", "END",   "CLEAR", nullptr, "UP",    "DOWN",
                                        "LEFT",  "RIGHT", "SELECT", "SOFT1", "SOFT2", "VOL_UP", "VOL_DOWN"};
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Codes 1 to 13 are looked up in names, except code 4, which is empty and falls through to
    // "Invalid". Codes 35 and 42 give "#" and "*", and codes 48 to 57 index digits: for example,
    // 50 gives digits[2], "2".
    if (code >= 0 && code < int(sizeof names / sizeof names[0]) && names[code]) return names[code];
    if (code == 35) return "#";
    if (code == 42) return "*";
    if (code >= 48 && code <= 57) return digits[code - 48];
    return "Invalid";
}
