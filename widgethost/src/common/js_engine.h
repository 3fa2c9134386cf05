// Script engine layer, engine side: the state behind the 1.7-shaped API, shared by the js_engine_*.cpp files only.
#ifndef WIDGETHOST_JS_ENGINE_H
#define WIDGETHOST_JS_ENGINE_H

// SpiderMonkey headers come first: the layer's names live in namespace
// varnjs and its 1.7 macro names are not defined on this side.
//
// g++ 12 reports JS::Rooted's registration on the context's root stack as a
// dangling pointer once it is inlined at -O2; the destructor unlinks it, so
// that report is a false one.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <js/String.h>
#include <js/Warnings.h>
#include <js/friend/ErrorMessages.h>
#include <jsapi.h>
#include <jsfriendapi.h>
#pragma GCC diagnostic pop

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <time.h>
#include <tuple>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#define VARNJS_ENGINE_SIDE
#include "js_api.h"
#include "js_engine_packing.h"

namespace v17 = varnjs;

namespace varnjs_engine {

// Slots of every object of a class made by the layer (for a global, the
// embedding's application slots).
constexpr uint32_t kPrivateSlot = 0;
constexpr uint32_t kStoreSlot = 1;    // per-object values of emulated properties
constexpr uint32_t kContextSlot = 2;  // globals only: the 1.7 context using the global
constexpr uint32_t kSharedSlot = 3;   // globals only: the accessor pairs the objects made in it share
constexpr uint32_t kObjectSlots = 2;

// The engine class made for one 1.7 class record.
struct EngineClass {
    JSClass mz;  // first member: JS::GetClass(obj) casts back to EngineClass
    JSClassOps ops;
    const v17::JSClass* c17;
    int index;
    bool global;
};

// An old-style native as it is stored in a function object's reserved slot.
struct NativeInfo {
    v17::JSNative call;
    uint16_t nargs;
    uint16_t extra;
    unsigned flags;
    int classIndex;  // the class the native constructs, or -1
};

struct OpPair {
    v17::JSPropertyOp getter;
    v17::JSPropertyOp setter;
};

// A property table as js_define_properties defined it on an object of a layer class: each entry's key and the
// shared accessor pair it got, so later objects of the class in the same global define the table without looking
// anything up. The entry's table fields (name, accessors, flags) are kept to tell a table rewritten in place from
// the one cached.
struct DefinedProperty {
    std::string name;
    int8_t tinyid;
    uint8_t flags;
    v17::JSPropertyOp getterOp;
    v17::JSPropertyOp setterOp;
    jsid id;                    // traced
    ::JSObject* getter;         // traced
    ::JSObject* setter;         // traced; null for a read-only property
};

struct DefinedTable {
    const v17::JSPropertySpec* table;
    const EngineClass* cls;
    ::JSObject* global;  // traced
    std::vector<DefinedProperty> properties;
};

// Whether the entries kept of a definition table (ended by a null name) still say what it says: a table may be
// rewritten in place. `same` compares an entry's fields besides its name.
template <class Kept, class Spec, class Same>
bool SameSpecs(const std::vector<Kept>& kept, const Spec* spec, Same same) {
    size_t i = 0;
    for (; spec->name; spec++, i++) {
        if (i == kept.size() || !same(kept[i], *spec) || std::strcmp(kept[i].name.c_str(), spec->name) != 0)
            return false;
    }
    return i == kept.size();
}

// A function table as js_define_functions found it: each entry's key and native index, and the table fields that
// tell a table rewritten in place from the one kept.
struct DefinedFunction {
    std::string name;
    v17::JSNative call;
    uint8_t nargs;
    uint8_t flags;
    uint16_t extra;
    jsid id;  // traced
    int index;
};

struct DefinedFunctions {
    const v17::JSFunctionSpec* table;
    std::vector<DefinedFunction> functions;
};

// Double roots hold a jsdouble* of the layer's own double cells, which the engine's collector never sees.
enum class RootKind { Value, Object, String, Function, Double };

struct RootEntry {
    RootKind kind;
    const char* name;
};

// Bytes and characters handed out for one string; valid while the string lives.
struct StringCopies {
    JS::Heap<JSString*> str;
    char* bytes = nullptr;
    char16_t* chars = nullptr;
};

struct ExternalFinalizing {
    JSString* str = nullptr;
    char16_t* chars = nullptr;
    size_t length = 0;
};

// The watchdog of a runtime's script calls: its thread, what it knows of the call that runs, and the stop it
// decided on. Everything but the thread's own locals is guarded by `lock`.
struct Watchdog {
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    bool quit = false;
    bool sleeping = false;  // waiting with no time-out: the next call to begin wakes it
    bool running = false;   // an outermost script call runs
    uint64_t run = 0;      // the number of the latest outermost call
    std::chrono::steady_clock::time_point since;
    // The bound counts the processor time of the runtime's thread, which a busy machine does not stretch.
    clockid_t threadClock = CLOCK_THREAD_CPUTIME_ID;
    std::chrono::nanoseconds sinceCpu{0};
    uint32_t boundMs = 0;
    v17::JSStopCheck check = nullptr;
    void* checkData = nullptr;
    unsigned stopReason = 0;  // kMsgScriptTooLong, kMsgScriptEnded or kMsgOutOfMemory for the call stopRun
    uint64_t stopRun = 0;
    bool measure = false;  // the heap is to be measured at the next interrupt of a call (after a collection)
};

// Number of external string types (1.7's limit).
constexpr int kExternalTypes = 8;

// The engine's callbacks for one external string type of one runtime. The
// engine finalizes external strings while sweeping, which it may do on a
// helper thread, so the callback finds its runtime through itself, never
// through the thread it runs on, and only queues the characters: the 1.7
// finalizer runs later on the runtime's own thread.
struct ExternalCallbacks : JSExternalStringCallbacks {
    v17::JSRuntime* rt = nullptr;
    int type = 0;
    void finalize(char16_t* chars) const override;
    size_t sizeOfBuffer(const char16_t*, mozilla::MallocSizeOf) const override { return 0; }
};

}  // namespace varnjs_engine

namespace varnjs {

struct JSContext {
    JSRuntime* rt = nullptr;
    ::JSObject* global = nullptr;  // traced
    void* priv = nullptr;
    JSErrorReporter reporter = nullptr;
    size_t stackChunkSize = 0;
    bool stopped = false;  // the watchdog stopped its scripts: it runs none any more
    // Storage behind the report js_error_from_exception hands out.
    JSErrorReport lastReport{};
    std::string lastFile;
    std::string lastLine;
    std::u16string lastMessage;
    // The property tables defined on this context's objects, each once per class (js_define_properties).
    std::vector<varnjs_engine::DefinedTable> definedTables;
    // The function tables defined on this context's objects (js_define_functions).
    std::vector<varnjs_engine::DefinedFunctions> definedFunctions;
};

struct JSRuntime {
    ::JSContext* mcx = nullptr;
    JS::AutoDisableGenerationalGC* noNursery = nullptr;
    void* priv = nullptr;
    JSGCCallback gcCallback = nullptr;
    std::vector<JSContext*> contexts;
    JSContext* hidden = nullptr;   // gets finalizers and work done with no widget context
    JSContext* current = nullptr;  // the context of the API call in progress
    ::JSObject* anchor = nullptr;  // the runtime's own global: every global shares its compartment

    std::unordered_map<void*, varnjs_engine::RootEntry> roots;
    std::vector<varnjs_engine::EngineClass*> classList;
    std::unordered_map<const JSClass*, varnjs_engine::EngineClass*> classes;
    std::unordered_map<const ::JSClass*, JSClass*> foreignClasses;
    std::vector<varnjs_engine::NativeInfo> natives;
    std::map<std::tuple<uintptr_t, unsigned, unsigned, unsigned, int>, int> nativeIndex;
    std::vector<varnjs_engine::OpPair> opPairs;
    std::map<std::pair<uintptr_t, uintptr_t>, int> opPairIndex;
    std::vector<JS::Value> pins;
    std::vector<::JSScript*> scripts;
    std::vector<::JSString*> interned;  // wide interned strings, kept for the runtime's life
    std::vector<JSIdArray*> idArrays;
    std::unordered_map<::JSString*, varnjs_engine::StringCopies*> copies;
    // Every double cell js_new_double handed out and not yet swept. A newborn cell is pinned as a private value
    // (pins hold nothing else that is not a GC thing), so it lives by the pins' rules; a rooted one lives until
    // its root goes.
    std::unordered_set<double*> doubles;
    // The accessor pairs every object of a global that defines the same hooked property alike shares, by their
    // description (name, tiny id, attributes, hooks); the index is the pair's place in each global's table.
    std::unordered_map<std::string, int> sharedKinds;
    struct RecentKind {
        const char* pointer = nullptr;
        int32_t word = 0;
        int kind = -1;
        std::string text;
    };
    std::array<RecentKind, 256> recentKinds;  // the kinds of the names last asked for, by their pointers
    struct RecentName {
        const char* pointer = nullptr;
        std::string text;
        ::jsid id = JS::PropertyKey::Void();  // traced
    };
    std::array<RecentName, 512> recentNames;  // the ids of the narrow names last turned into ids, by pointer
    size_t doubleSweepAt = 0;
    int scriptDepth = 0;
    int nativeDepth = 0;
    uint64_t heapBound = 0;       // the engine's heap size: its objects and the memory they own
    JSContext* runContext = nullptr;  // the context of the outermost script call running
    unsigned runStopped = 0;          // why the running call was stopped where it ran, or 0
    varnjs_engine::Watchdog watchdog;

    varnjs_engine::ExternalCallbacks externalCallbacks[varnjs_engine::kExternalTypes];
    std::mutex externalLock;  // externalDead is filled from the engine's sweeping threads
    std::vector<std::pair<int, char16_t*>> externalDead;
    std::unordered_map<char16_t*, std::pair<::JSString*, size_t>> externalByChars;
    varnjs_engine::ExternalFinalizing finalizing;
};

}  // namespace varnjs

namespace varnjs_engine {

// The runtime of this thread (the engine allows one per thread).
v17::JSRuntime* CurrentRuntime();

inline ::JSObject* M(v17::JSObject* o) { return reinterpret_cast<::JSObject*>(o); }
inline v17::JSObject* V(::JSObject* o) { return reinterpret_cast<v17::JSObject*>(o); }
inline ::JSString* M(v17::JSString* s) { return reinterpret_cast<::JSString*>(s); }
inline v17::JSString* V(::JSString* s) { return reinterpret_cast<v17::JSString*>(s); }
inline ::JSFunction* M(v17::JSFunction* f) { return reinterpret_cast<::JSFunction*>(f); }
inline v17::JSFunction* V(::JSFunction* f) { return reinterpret_cast<v17::JSFunction*>(f); }
inline JS::Value MV(v17::jsval v) { return JS::Value::fromRawBits(v); }
inline v17::jsval VV(const JS::Value& v) { return v.asRawBits(); }
inline jsid MI(v17::jsid i) { return jsid::fromRawBits(uintptr_t(i)); }
inline v17::jsid VI(jsid i) { return i.asRawBits(); }

// Enters the realm a 1.7 context works in (its global's, else the runtime's
// own) and makes the context the current one for natives and reports.
class Enter {
public:
    explicit Enter(v17::JSContext* cx, ::JSObject* target = nullptr);
    ~Enter();
    Enter(const Enter&) = delete;
    Enter& operator=(const Enter&) = delete;

private:
    v17::JSRuntime* rt_;
    v17::JSContext* prev_;
    JSAutoRealm realm_;
};

// A call that may run script: failures of the outermost one are reported.
class ScriptEntry {
public:
    explicit ScriptEntry(v17::JSContext* cx);
    ~ScriptEntry();
    // Ends the entry: the result goes to rval (pinned), or the outermost
    // failure goes to the context's error reporter.
    v17::JSBool finish(bool ok, JS::HandleValue result, v17::jsval* rval);

private:
    v17::JSContext* cx_;
    bool done_ = false;
};

// A 1.7 hook or native running on behalf of the engine.
class NativeFrame {
public:
    explicit NativeFrame(v17::JSRuntime* rt);
    ~NativeFrame();

private:
    v17::JSRuntime* rt_;
    size_t mark_;
};

// Keeps a GC thing handed to C alive until the next collection asked for
// through js_gc, the end of the native it was made in, or the end of the
// outermost script call.
void Pin(v17::JSRuntime* rt, const JS::Value& v);
inline void PinObject(v17::JSRuntime* rt, ::JSObject* o) {
    if (o) Pin(rt, JS::ObjectValue(*o));
}
inline void PinString(v17::JSRuntime* rt, ::JSString* s) {
    if (s) Pin(rt, JS::StringValue(s));
}

// The context natives and hooks receive: the one whose call is running.
v17::JSContext* HookContext(v17::JSRuntime* rt);

// A failed API call: outside any script the pending exception is reported
// (1.7 reported such failures at once); inside one it stays pending.
v17::JSBool Fail(v17::JSContext* cx);

// Sends the pending exception to the context's error reporter and clears it.
void ReportPendingException(v17::JSContext* cx);
// Calls the context's error reporter with a narrow message.
void CallReporter(v17::JSContext* cx, const char* message, const char* file, unsigned line, unsigned flags,
                  unsigned number);

// Property names: narrow names are one character per byte.
bool NameToId(::JSContext* mcx, const char* name, JS::MutableHandleId id);
bool UCNameToId(::JSContext* mcx, const char16_t* name, size_t len, JS::MutableHandleId id);
bool IndexToId(::JSContext* mcx, int32_t index, JS::MutableHandleId id);
// The 1.7 id value a hook receives for a property key.
v17::jsval IdToHookValue(::JSContext* mcx, JS::HandleId id);

// Engine classes made for 1.7 class records.
EngineClass* EngineClassFor(v17::JSRuntime* rt, const v17::JSClass* clasp);
EngineClass* EngineClassOf(::JSObject* obj);  // null for objects of the engine's own classes
bool IsStub(v17::JSPropertyOp op);

// A native function object that calls an old-style native.
::JSFunction* NewNativeFunction(v17::JSRuntime* rt, v17::JSNative call, unsigned nargs, unsigned extra,
                                unsigned flags, int classIndex, JS::HandleId name);
// The index of an old-style native in the runtime's table, and a function object for the native at an index.
int NativeIndex(v17::JSRuntime* rt, v17::JSNative call, unsigned nargs, unsigned extra, unsigned flags,
                int classIndex);
::JSFunction* NativeFunctionAt(v17::JSRuntime* rt, int index, unsigned nargs, JS::HandleId name);

// UTF-8 text from the engine to narrow text (code points above 0xFF keep their low byte).
std::string Utf8ToNarrow(const char* utf8);

// A failed API call that answers null.
inline std::nullptr_t FailNull(v17::JSContext* cx) {
    Fail(cx);
    return nullptr;
}

// Reserved slots of the functions the layer makes.
constexpr size_t kNativeIndexSlot = 0;    // an old-style native: its index in the runtime's native table
constexpr size_t kAccessorInfoSlot = 0;   // an accessor getter: its AccessorInfo word
constexpr size_t kAccessorValueSlot = 1;  // an accessor getter on an object of the engine's own classes: the value
constexpr size_t kSetterGetterSlot = 0;   // an accessor setter: its getter

// ---- Functions shared by the objects of a global (js_engine_properties.cpp). ----

// The place of the functions of a description in every global's table.
int SharedKind(v17::JSRuntime* rt, std::string description);
// The current global's function at the place; null when it has none yet.
::JSObject* SharedFunction(::JSContext* mcx, int place);
// Keeps the function at the place of the current global's table; false when the global keeps no table.
bool KeepSharedFunction(::JSContext* mcx, int place, JS::HandleObject fun);

// ---- Calls into 1.7 code (js_engine_natives.cpp). ----

// The end of a hook or native: one that succeeds while leaving an exception behind has handled it, so it is
// reported, not thrown.
bool HookFinished(v17::JSContext* cx, bool ok);
// The this object of a call (the current global for null or undefined).
bool ThisObject(::JSContext* mcx, const JS::CallArgs& args, JS::MutableHandleObject out);
// Calls an old-style native: argv holds at least minArgs values (the missing ones undefined), argv[-2] is the
// callee and argv[-1] the this object.
bool Invoke17(::JSContext* mcx, const JS::CallArgs& args, v17::JSNative call, unsigned minArgs,
              JS::HandleObject thisObj, JS::MutableHandleValue rval);
// Calls a 1.7 property hook with the id value it expects.
bool CallHook(v17::JSRuntime* rt, v17::JSPropertyOp op, JS::HandleObject obj, v17::jsval id, JS::MutableHandleValue v);

// ---- Properties (js_engine_properties.cpp). ----

// Engine attributes of 1.7 attributes (enumerate, read-only, permanent).
unsigned EngineAttrs(unsigned attrs);
// Whether a property is an accessor pair the layer made for 1.7 hooks, and its description.
bool IsLayerAccessor(const JS::PropertyDescriptor& desc);
AccessorInfo AccessorInfoOf(::JSObject* getter);
// Defines a property the way 1.7 did: the object's class getter and setter are used where none is given, and
// any hook makes the property go through it.
// A property defined by its narrow name on an object of a layer class shares its accessor pair with the other
// objects of the global that define it alike.
v17::JSBool DefineById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval value,
                       v17::JSPropertyOp getter, v17::JSPropertyOp setter, unsigned attrs, bool hasTinyId,
                       int8_t tinyid, const char* name = nullptr,
                       varnjs_engine::DefinedProperty* defined = nullptr);

// The property id of a narrow name, a wide name or an index, made in the context's realm; every by-name
// forwarder goes through one of these.
struct NamedId {
    JS::RootedId id;
    bool ok;
    NamedId(v17::JSContext* cx, const char* name) : id(cx->rt->mcx), ok(name && NameToId(cx->rt->mcx, name, &id)) {}
    NamedId(v17::JSContext* cx, const v17::jschar* name, size_t len)
        : id(cx->rt->mcx), ok(name && UCNameToId(cx->rt->mcx, name, len, &id)) {}
    NamedId(v17::JSContext* cx, v17::jsint index) : id(cx->rt->mcx), ok(IndexToId(cx->rt->mcx, index, &id)) {}
};

}  // namespace varnjs_engine

#endif
