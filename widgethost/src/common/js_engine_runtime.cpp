// Script engine layer: runtimes, contexts, roots, collections, errors and running scripts.
#include "js_engine.h"

#include <js/MemoryMetrics.h>
#include <malloc.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "jspl_port.h"

using namespace varnjs_engine;

namespace {

// The runtime made on this thread; js_new_runtime refuses a second while it is set, and engine
// callbacks that receive only the engine context (OnInterrupt, OnWarning) reach the layer's
// runtime through it.
thread_local v17::JSRuntime* tlsRuntime = nullptr;
// Set once JS_Init has succeeded, so later runtimes skip initialisation and the exit handler is
// registered only once.
bool engineStarted = false;
// Once the engine is shut down, js_new_runtime returns null for good and neither shutdown path
// runs JS_ShutDown again.
bool engineShutDown = false;

// The engine's heap is counted in its own, larger objects: a 1.7 heap size is
// scaled to keep the same room for widgets, with a floor that fits a realm.
constexpr uint64_t kHeapScale = 64;
// Example: a 64 KiB 1.7 heap scales to 4 MiB and is raised to this 8 MiB floor; 1 MiB scales to 64
// MiB and is kept; 32 MiB would be 2 GiB and is cut to the 1 GiB ceiling.
constexpr uint64_t kHeapFloor = 8u << 20;
constexpr uint64_t kHeapCeiling = 1024u << 20;
// Native stack the engine may use before it reports "too much recursion".
constexpr size_t kNativeStackQuota = 1u << 20;
// Pins kept at most while no script runs; the older half goes beyond it.
constexpr size_t kMaxPins = 8192;
// Double cells kept at least before unreachable ones are swept; a sweep sets the next point at twice what stays.
constexpr size_t kDoubleSweepFloor = 2 * kMaxPins;
// How often the watchdog looks at a running script call.
constexpr auto kWatchdogPoll = std::chrono::milliseconds(10);
// The watchdog goes on looking this long after the last call it saw, so that a run of calls wakes it once; then it
// sleeps until a call begins.
constexpr auto kWatchdogAwake = std::chrono::seconds(1);
// The stop check is asked once a call has run this long: a call that is about to come back anyway (a widget that
// keeps END for itself, busy for a moment) gets the press as its key.
constexpr auto kStopCheckAfter = std::chrono::milliseconds(500);

// Trims only when no native frame is open: NativeFrame remembers the pin count at entry and later
// truncates back to it, so dropping entries from the front while a frame is open would shift the
// entries it is about to release. Example: with 8192 pins at depth 0, the oldest 4096 go and the
// new one becomes the 4097th.
void PushPin(v17::JSRuntime* rt, const JS::Value& v) {
    if (rt->pins.size() >= kMaxPins && rt->nativeDepth == 0) {
        rt->pins.erase(rt->pins.begin(), rt->pins.begin() + kMaxPins / 2);
    }
    rt->pins.push_back(v);
}

// Frees the double cells that no pin and no root holds.
void SweepDoubles(v17::JSRuntime* rt) {
    // Non-GC pins are the private values js_new_double pushes for its cells; Double roots store
    // the address of a caller's double* slot, so the slot is read to find the cell it currently
    // names.
    std::unordered_set<double*> live;
    for (const JS::Value& v : rt->pins) {
        if (!v.isGCThing()) live.insert(static_cast<double*>(v.toPrivate()));
    }
    for (auto& [address, entry] : rt->roots) {
        if (entry.kind == RootKind::Double) live.insert(*static_cast<double**>(address));
    }
    // Any cell found in neither set is deleted and dropped from the runtime's list; a cell left in
    // a root slot after the root is removed is no longer protected.
    for (auto it = rt->doubles.begin(); it != rt->doubles.end();) {
        if (live.count(*it)) {
            ++it;
        } else {
            delete *it;
            it = rt->doubles.erase(it);
        }
    }
    // Example: 10000 cells survive, so the next sweep comes at 20000; if 3000 survive, the floor
    // of 16384 applies instead.
    rt->doubleSweepAt = std::max(kDoubleSweepFloor, 2 * rt->doubles.size());
}

// ---- The watchdog. ----

// The stop the watchdog decided on for the running call: asked for again at every look until the call returns,
// since a native may swallow one failure and let the script go on.
void RequestStop(v17::JSRuntime* rt, unsigned reason) {
    // Callers hold the watchdog lock. Only the first reason in a run is kept, so a later END press
    // cannot replace a time-limit stop already decided for the same call.
    Watchdog& w = rt->watchdog;
    if (w.stopRun != w.run) {
        w.stopReason = reason;
        w.stopRun = w.run;
    }
    // The interrupt is asked for on every call, so a native that swallowed the previous failure is
    // stopped again at the next check.
    JS_RequestInterruptCallback(rt->mcx);
}

// Reads the given clock (the main thread's CPU clock, or the monotonic clock when that was
// unavailable) as a duration since its epoch; only differences of two readings are used.
std::chrono::nanoseconds CpuTime(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Runs on the watchdog thread holding the watchdog lock, releasing it only inside waits and while
// the stop check runs. While no call runs it polls for up to kWatchdogAwake and then sleeps until
// BeginRun or StopWatchdog wakes it; while a call runs it polls every kWatchdogPoll.
void WatchdogMain(v17::JSRuntime* rt) {
    Watchdog& w = rt->watchdog;
    std::unique_lock<std::mutex> lock(w.lock);
    uint64_t seen = 0;  // the call whose start was taken in
    // The check runs unlocked: it reads the handset, and the main thread must not wait for it.
    auto ask = [&]() {
        v17::JSStopCheck check = w.check;
        void* data = w.checkData;
        if (!check) return false;
        lock.unlock();
        bool yes = check(data) != v17::kFalse;
        lock.lock();
        return yes;
    };
    // Idle time is counted from here; it is reset whenever a call is seen running or the run
    // counter has moved.
    auto busy = std::chrono::steady_clock::now();  // when it last saw a call
    while (!w.quit) {
        if (!w.running) {
            if (w.run != seen) {
                // Calls began and ended between two looks: none is left to watch.
                seen = w.run;
                busy = std::chrono::steady_clock::now();
            }
            // Example: the last call ended 1.2 s ago, so the thread stops polling and waits until
            // notified; BeginRun notifies only when it sees the sleeping flag set.
            if (std::chrono::steady_clock::now() - busy >= kWatchdogAwake) {
                w.sleeping = true;
                w.wake.wait(lock);
                w.sleeping = false;
            } else {
                // Still within the awake second: the next look comes after one poll interval or on
                // a notify.
                w.wake.wait_for(lock, kWatchdogPoll);
            }
            continue;
        }
        // A running call keeps the watchdog awake.
        busy = std::chrono::steady_clock::now();
        uint64_t run = w.run;
        if (run != seen) {
            // A new call: presses from before it began are not meant for it.
            seen = run;
            // The check's answer is discarded and nothing is requested on this pass; timing of the
            // new call begins at the next poll.
            ask();
            continue;
        }
        // After the wait the call may have returned or been replaced by another; either way the
        // loop starts over rather than judging a different call.
        w.wake.wait_for(lock, kWatchdogPoll);
        if (w.quit || !w.running || w.run != run) continue;
        // CPU time the main thread spent since BeginRun, so time spent blocked does not count
        // against the bound unless the monotonic clock stands in.
        auto used = CpuTime(w.threadClock) - w.sinceCpu;
        // Order of precedence: a stop already decided is repeated; otherwise after 500 ms of wall
        // time the END check is asked; otherwise the CPU bound applies. Example: boundMs 2000 and
        // 2003 ms of CPU used gives kMsgScriptTooLong; boundMs 0 turns the bound off.
        if (w.stopRun == run) {
            RequestStop(rt, w.stopReason);
        } else if (std::chrono::steady_clock::now() - w.since >= kStopCheckAfter && ask()) {
            // ask() released the lock, so the call is checked again before stopping it; a press
            // that came as the call ended is not applied to a later one.
            if (w.running && w.run == run) RequestStop(rt, v17::kMsgScriptEnded);
        } else if (w.boundMs && used >= std::chrono::milliseconds(w.boundMs)) {
            RequestStop(rt, v17::kMsgScriptTooLong);
        }
    }
}

// Size function AddSizeOfTab uses to count memory owned by engine things.
size_t MallocSize(const void* p) { return malloc_usable_size(const_cast<void*>(p)); }

// Whether the engine's heap (every widget's objects, strings, scripts and shapes with the memory they own) is
// within the runtime's heap size. All globals share the runtime global's compartment, so its zone holds them all.
bool HeapWithinBound(v17::JSRuntime* rt) {
    // No bound, or no runtime global yet (js_new_runtime still building), counts as within the
    // bound.
    if (!rt->heapBound || !rt->anchor) return true;
    JS::RootedObject anchor(rt->mcx, rt->anchor);
    JS::TabSizes sizes;
    // A failed measurement is treated as within the bound, so it never stops a script by itself.
    if (!JS::AddSizeOfTab(rt->mcx, anchor, MallocSize, nullptr, &sizes)) return true;
    // Summed in 64 bits and compared with heapBound, which holds the scaled heap size in bytes.
    return uint64_t(sizes.objects_) + sizes.strings_ + sizes.private_ + sizes.other_ <= rt->heapBound;
}

// Runs on the main thread wherever the engine looks for interrupts: a stop decided for the running call makes it
// fail with nothing to catch; so does a heap measured past its bound.
bool OnInterrupt(::JSContext*) {
    // No runtime on this thread: the interrupt is let through.
    v17::JSRuntime* rt = tlsRuntime;
    if (!rt) return true;
    Watchdog& w = rt->watchdog;
    unsigned reason = 0;
    bool measure = false;
    {
        std::lock_guard<std::mutex> lock(w.lock);
        // An interrupt left over from a call that has already returned stops nothing.
        if (!w.running) return true;  // asked for a call that has returned
        if (w.stopRun == w.run) reason = w.stopReason;
        measure = w.measure;
        // The measure flag is consumed here, so each engine-started collection leads to at most
        // one measurement.
        w.measure = false;
    }
    // Measuring is skipped when a stop is already due, since the call fails either way.
    if (!reason && measure && !HeapWithinBound(rt)) {
        // What lies past the bound may be garbage not yet collected: it is collected first (the pins and roots
        // of the running call are the collector's roots).
        JS_GC(rt->mcx);
        if (!HeapWithinBound(rt)) {
            reason = v17::kMsgOutOfMemory;
            std::lock_guard<std::mutex> lock(w.lock);
            // Recording the reason for this run makes later interrupts in the same call fail at
            // once without measuring again; the lock is held as RequestStop requires.
            RequestStop(rt, reason);
        }
    }
    if (!reason) return true;
    // Time and END stops mark the context stopped, after which Evaluate, js_execute_script and the
    // call functions on it return false at once; out of memory leaves it usable for later calls.
    if (reason != v17::kMsgOutOfMemory && rt->runContext) rt->runContext->stopped = true;
    rt->runStopped = reason;
    // Returning false ends the running script without an exception script code could catch.
    return false;
}

// An outermost script call begins: the watchdog starts timing it.
void BeginRun(v17::JSContext* cx) {
    // Called only for the outermost call (scriptDepth going from 0 to 1).
    v17::JSRuntime* rt = cx->rt;
    Watchdog& w = rt->watchdog;
    rt->runContext = cx;
    rt->runStopped = 0;
    bool measure;
    bool sleeping;
    {
        std::lock_guard<std::mutex> lock(w.lock);
        w.running = true;
        // Each outermost call gets a new run number; the watchdog compares numbers to tell one
        // call from the next, and the start times are set under the same lock so it never pairs
        // the new number with old times.
        w.run++;
        w.since = std::chrono::steady_clock::now();
        w.sinceCpu = CpuTime(w.threadClock);
        measure = w.measure;
        sleeping = w.sleeping;
    }
    // A polling watchdog notices the call within one poll interval; only a sleeping one needs
    // waking.
    if (sleeping) w.wake.notify_one();
    // A collection since the last call asked for a measure: it is taken early in this one.
    if (measure) JS_RequestInterruptCallback(rt->mcx);
}

// The outermost call has returned: why it was stopped, or 0.
unsigned EndRun(v17::JSRuntime* rt) {
    {
        // Cleared under the lock so the watchdog stops timing and OnInterrupt ignores further
        // interrupts for this call.
        std::lock_guard<std::mutex> lock(rt->watchdog.lock);
        rt->watchdog.running = false;
    }
    // The reason OnInterrupt recorded, or 0 when the call was not stopped; cleared here so it is
    // reported once.
    unsigned reason = rt->runStopped;
    rt->runStopped = 0;
    rt->runContext = nullptr;
    return reason;
}

// The report of a stopped call, in place of any exception it left.
void ReportStop(v17::JSContext* cx, unsigned reason) {
    // A stopped call may leave a pending exception or none; it is discarded so only the stop is
    // reported.
    JS_ClearPendingException(cx->rt->mcx);
    char message[128];
    if (reason == v17::kMsgScriptTooLong) {
        std::snprintf(message, sizeof message, "script stopped: it ran longer than %u ms",
                      unsigned(cx->rt->watchdog.boundMs));
    } else if (reason == v17::kMsgScriptEnded) {
        std::snprintf(message, sizeof message, "script stopped: the END key was pressed");
    } else {
        std::snprintf(message, sizeof message, "out of memory");
    }
    // The stop reason doubles as the report's error number, letting the reporter tell the three
    // kinds apart.
    CallReporter(cx, message, nullptr, 0, v17::kReportError, reason);
}

// Does nothing when the thread is not joinable; quit is set under the lock so the watchdog sees it
// on leaving its wait, and the notify wakes it from an untimed sleep.
void StopWatchdog(v17::JSRuntime* rt) {
    Watchdog& w = rt->watchdog;
    if (!w.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(w.lock);
        w.quit = true;
    }
    w.wake.notify_one();
    w.thread.join();
}

// Registered with atexit; shuts the engine down only when no runtime remains on the thread running
// exit handlers.
void ShutDownAtExit() {
    if (engineStarted && !engineShutDown && !tlsRuntime) {
        JS_ShutDown();
        engineShutDown = true;
    }
}

// Only the trace hook is set; global classes need it so the engine traces the global's own data.
const JSClassOps kAnchorOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, JS_GlobalObjectTraceHook};
// Class of the runtime global (the anchor): every context global shares its compartment, and it
// serves as the realm when a context has no global.
const JSClass kAnchorClass = {"VarnRuntimeGlobal", JSCLASS_GLOBAL_FLAGS, &kAnchorOps, nullptr, nullptr, nullptr};

// Called by the engine at each collection as extra roots: registered roots, pins, compiled
// scripts, interned strings, recent names, id arrays, context globals and their defined tables,
// and the anchor.
void TraceRoots(JSTracer* trc, void* data) {
    auto* rt = static_cast<v17::JSRuntime*>(data);
    for (auto& [address, entry] : rt->roots) {
        switch (entry.kind) {
            case RootKind::Value:
                // A root registered with no name is traced under the generic label.
                JS::TraceRoot(trc, static_cast<JS::Value*>(address), entry.name ? entry.name : "js_add_root");
                break;
            case RootKind::Object:
                JS::TraceRoot(trc, static_cast<::JSObject**>(address), entry.name ? entry.name : "js_add_root");
                break;
            case RootKind::String:
                JS::TraceRoot(trc, static_cast<::JSString**>(address), entry.name ? entry.name : "js_add_root");
                break;
            case RootKind::Function:
                JS::TraceRoot(trc, static_cast<::JSFunction**>(address), entry.name ? entry.name : "js_add_root");
                break;
            case RootKind::Double:
                break;  // the layer's own cells: SweepDoubles keeps them
        }
    }
    for (JS::Value& v : rt->pins) JS::TraceRoot(trc, &v, "layer pin");
    for (::JSScript*& s : rt->scripts) JS::TraceRoot(trc, &s, "compiled script");
    for (::JSString*& s : rt->interned) JS::TraceRoot(trc, &s, "interned string");
    for (auto& name : rt->recentNames)
        if (!name.id.isVoid()) JS::TraceRoot(trc, &name.id, "recent name");
    // Id array entries are read as engine ids; the static_assert on jsid size below makes the two
    // layouts the same width.
    for (v17::JSIdArray* ida : rt->idArrays) {
        for (v17::jsint i = 0; i < ida->length; i++) {
            JS::TraceRoot(trc, reinterpret_cast<jsid*>(&ida->vector[i]), "id array");
        }
    }
    // The tables a context keeps, the hidden one's too (it defines what no widget context does).
    auto traceTables = [trc](v17::JSContext* cx) {
        for (DefinedTable& t : cx->definedTables) {
            JS::TraceRoot(trc, &t.global, "defined table global");
            for (DefinedProperty& p : t.properties) {
                JS::TraceRoot(trc, &p.id, "defined table key");
                JS::TraceRoot(trc, &p.getter, "defined table getter");
                // Getter and key are always present; a read-only entry has no setter to trace.
                if (p.setter) JS::TraceRoot(trc, &p.setter, "defined table setter");
            }
        }
        for (DefinedFunctions& t : cx->definedFunctions)
            for (DefinedFunction& f : t.functions) JS::TraceRoot(trc, &f.id, "defined function key");
    };
    for (v17::JSContext* cx : rt->contexts) {
        // A context's global stays alive while the context is registered; DestroyContext and
        // js_set_global_object drop it.
        JS::TraceRoot(trc, &cx->global, "context global");
        traceTables(cx);
    }
    if (rt->hidden) traceTables(rt->hidden);
    JS::TraceRoot(trc, &rt->anchor, "runtime global");
}

// Runs during collection as a weak-pointer callback: each cached byte and char copy whose engine
// string did not survive is freed with its record, and survivors have their string pointer
// updated.
void SweepCopies(JSTracer* trc, void* data) {
    auto* rt = static_cast<v17::JSRuntime*>(data);
    for (auto it = rt->copies.begin(); it != rt->copies.end();) {
        StringCopies* c = it->second;
        if (!js::gc::TraceWeakEdge(trc, &c->str)) {
            std::free(c->bytes);
            std::free(c->chars);
            delete c;
            it = rt->copies.erase(it);
        } else {
            ++it;
        }
    }
}

// The 1.7 finalizer of each external string type, shared by all runtimes.
v17::JSStringFinalizeOp stringFinalizers[kExternalTypes];

// Runs the 1.7 finalizers of the external strings the engine has finalized,
// on the runtime's thread, each once.
void RunExternalFinalizers(v17::JSRuntime* rt) {
    // ExternalCallbacks::finalize only queues under externalLock during collection; this drains
    // the queue afterwards on the runtime's thread, where calling the 1.7 finalizers is allowed.
    std::vector<std::pair<int, char16_t*>> dead;
    {
        std::lock_guard<std::mutex> lock(rt->externalLock);
        // Swapping out the queue keeps the lock held only briefly, so new entries can be queued
        // while finalizers run.
        dead.swap(rt->externalDead);
    }
    for (auto& [type, chars] : dead) {
        auto it = rt->externalByChars.find(chars);
        // Chars with no record (never made through js_new_external_string, or already handled) are
        // skipped, so each string is finalized once.
        if (it == rt->externalByChars.end()) continue;
        // The record is erased before the finalizer runs, and rt->finalizing holds the string and
        // its length for the duration of that one call.
        rt->finalizing = ExternalFinalizing{it->second.first, chars, it->second.second};
        rt->externalByChars.erase(it);
        // A type whose finalizer was removed is dropped silently; finalizers receive the hidden
        // context.
        if (stringFinalizers[type]) stringFinalizers[type](rt->hidden, V(rt->finalizing.str));
        rt->finalizing = ExternalFinalizing{};
    }
}

void OnGC(::JSContext*, JSGCStatus status, JS::GCReason reason, void* data) {
    auto* rt = static_cast<v17::JSRuntime*>(data);
    // Collections asked for through JS_GC report the API reason and are skipped, so only
    // engine-started collections lead to a heap measurement.
    if (status == JSGC_END && reason != JS::GCReason::API) {
        // The engine collects by itself as its objects and the memory they own grow: the whole heap is measured
        // at the next look (the collections asked for through the layer follow no growth).
        {
            std::lock_guard<std::mutex> lock(rt->watchdog.lock);
            rt->watchdog.measure = true;
        }
        // Inside a script the interrupt makes OnInterrupt measure soon; outside one BeginRun asks
        // for it when the next call begins.
        if (rt->scriptDepth > 0) JS_RequestInterruptCallback(rt->mcx);
    }
    if (!rt->gcCallback) return;
    // Begin and end map straight to the 1.7 statuses; the hook gets the current context, or the
    // hidden one.
    rt->gcCallback(HookContext(rt), status == JSGC_BEGIN ? v17::JSGC_BEGIN : v17::JSGC_END);
}

void OnFinalize(JS::GCContext*, JSFinalizeStatus status, void* data) {
    auto* rt = static_cast<v17::JSRuntime*>(data);
    if (!rt->gcCallback) return;
    // Group preparation maps to the 1.7 mark-end status and collection end to finalize-end; other
    // finalize statuses are not passed on.
    if (status == JSFINALIZE_GROUP_PREPARE) rt->gcCallback(HookContext(rt), v17::JSGC_MARK_END);
    if (status == JSFINALIZE_COLLECTION_END) rt->gcCallback(HookContext(rt), v17::JSGC_FINALIZE_END);
}

void OnWarning(::JSContext*, JSErrorReport* report) {
    v17::JSRuntime* rt = tlsRuntime;
    if (!rt || !report) return;
    // Terminations from OnInterrupt returning false are dropped here; ScriptEntry reports them
    // with the stop reason.
    if (report->errorNumber == JSMSG_TERMINATED) return;  // a stopped call is reported when it returns
    // The engine message is UTF-8; the reporter receives Utf8ToNarrow's one byte per character.
    std::string message = Utf8ToNarrow(report->message() ? report->message().c_str() : "");
    CallReporter(HookContext(rt), message.c_str(), report->filename, report->lineno, v17::kReportWarning,
                 report->errorNumber + v17::kMsgEngineBase);
}

// Recursion and memory errors get the layer's own codes; every other engine number is offset by
// kMsgEngineBase, e.g. engine number 5 becomes kMsgEngineBase + 5.
unsigned MapErrorNumber(unsigned number) {
    if (number == JSMSG_OVER_RECURSED) return v17::kMsgStackOverflow;
    if (number == JSMSG_OUT_OF_MEMORY) return v17::kMsgOutOfMemory;
    return number + v17::kMsgEngineBase;
}

::JSObject* RealmTarget(v17::JSContext* cx, ::JSObject* target) {
    // The realm to enter: an explicit target, else the context's global, else the runtime global,
    // so Enter always has one.
    if (target) return target;
    if (cx->global) return cx->global;
    return cx->rt->anchor;
}

void DestroyContext(v17::JSContext* cx, bool collect) {
    if (!cx) return;
    v17::JSRuntime* rt = cx->rt;
    // The hidden context belongs to the runtime and is deleted only by js_destroy_runtime.
    if (cx == rt->hidden) return;
    for (auto it = rt->contexts.begin(); it != rt->contexts.end(); ++it) {
        if (*it == cx) {
            rt->contexts.erase(it);
            break;
        }
    }
    // The global's reserved slot points at the context; it is reset so nothing reaches the context
    // after deletion.
    if (cx->global && EngineClassOf(cx->global)) {
        JS::SetReservedSlot(cx->global, kContextSlot, JS::UndefinedValue());
    }
    cx->global = nullptr;
    // Nothing traces an ended context's tables any more.
    cx->definedTables.clear();
    cx->definedFunctions.clear();
    // A runtime still pointing at this context as current would hand hooks a freed context.
    if (rt->current == cx) rt->current = nullptr;
    // Pins are dropped first so values held only by pins can be collected; finalizers run and
    // doubles are swept in the same order js_gc uses.
    if (collect) {
        rt->pins.clear();
        JS_GC(rt->mcx);
        RunExternalFinalizers(rt);
        SweepDoubles(rt);
    }
    delete cx;
}

std::unique_ptr<char16_t[]> Inflate(const char* bytes, size_t length) {
    // Each byte becomes one UTF-16 unit (byte 0xE9 gives U+00E9); at least one unit is allocated
    // so an empty input still yields a buffer pointer.
    std::unique_ptr<char16_t[]> chars(new char16_t[length ? length : 1]);
    for (size_t i = 0; i < length; i++) chars[i] = static_cast<unsigned char>(bytes[i]);
    return chars;
}

::JSScript* Compile(v17::JSContext* cx, const char16_t* chars, size_t length, const char* filename,
                    unsigned lineno) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::CompileOptions options(mcx);
    options.setFileAndLine(filename ? filename : "", lineno);
    JS::SourceText<char16_t> source;
    // Borrowed: the chars need to outlive only this compile, as the engine copies what it keeps.
    if (!source.init(mcx, chars, length, JS::SourceOwnership::Borrowed)) {
        ReportPendingException(cx);
        return nullptr;
    }
    ::JSScript* script = JS::Compile(mcx, options, source);
    if (!script) {
        // Compile errors go to the reporter at once, as the 1.7 compiler did.
        ReportPendingException(cx);
        return nullptr;
    }
    // Scripts stay in this list, traced as roots, until js_destroy_script removes them.
    cx->rt->scripts.push_back(script);
    return script;
}

::JSFunction* CompileFunction(v17::JSContext* cx, ::JSObject* obj, const char* name, unsigned nargs,
                              const char** argnames, const char16_t* chars, size_t length, const char* filename,
                              unsigned lineno) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::CompileOptions options(mcx);
    options.setFileAndLine(filename ? filename : "", lineno);
    JS::SourceText<char16_t> source;
    // An empty scope chain compiles the function against the global of the realm entered by the
    // caller.
    JS::RootedObjectVector scope(mcx);
    if (!source.init(mcx, chars, length, JS::SourceOwnership::Borrowed)) {
        ReportPendingException(cx);
        return nullptr;
    }
    JS::RootedFunction fun(mcx, JS::CompileFunction(mcx, scope, options, name, nargs, argnames, source));
    if (!fun) {
        ReportPendingException(cx);
        return nullptr;
    }
    // With a name and an object, the function is defined there as a plain property with no
    // attributes; failing to define it fails the whole call.
    if (name && obj) {
        JS::RootedObject target(mcx, obj);
        JS::RootedValue v(mcx, JS::ObjectValue(*JS_GetFunctionObject(fun)));
        JS::RootedId id(mcx);
        if (!NameToId(mcx, name, &id) || !JS_DefinePropertyById(mcx, target, id, v, 0)) {
            ReportPendingException(cx);
            return nullptr;
        }
    }
    // The pin keeps the new function alive only until the pins are next cleared (the end of the
    // outermost call or a collection).
    PinObject(cx->rt, JS_GetFunctionObject(fun));
    return fun;
}

v17::JSBool Evaluate(v17::JSContext* cx, ::JSObject* obj, const char16_t* chars, size_t length,
                     const char* filename, unsigned lineno, v17::jsval* rval) {
    // A context stopped by the watchdog runs nothing more.
    if (cx->stopped) return v17::kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    // A global object is entered as the realm; any other object falls back to the context's global
    // or the runtime global.
    Enter enter(cx, obj && JS_IsGlobalObject(obj) ? obj : nullptr);
    // Counts script depth; the outermost entry starts watchdog timing.
    ScriptEntry entry(cx);
    JS::CompileOptions options(mcx);
    options.setFileAndLine(filename ? filename : "", lineno);
    JS::SourceText<char16_t> source;
    JS::RootedValue result(mcx);
    // Evaluation runs only if the source was set up.
    bool ok = source.init(mcx, chars, length, JS::SourceOwnership::Borrowed) &&
              JS::Evaluate(mcx, options, source, &result);
    // finish ends the run, reports, and stores and pins the result.
    return entry.finish(ok, result, rval);
}

// A failed resize (out of memory) fails the call before any function runs.
bool CopyArgs(v17::uintN argc, v17::jsval* argv, JS::RootedValueVector& args) {
    if (!args.resize(argc)) return false;
    for (v17::uintN i = 0; i < argc; i++) args[i].set(MV(argv[i]));
    return true;
}

void AddRoot(v17::JSRuntime* rt, void* rp, RootKind kind, const char* name) {
    // A second registration of the same address replaces its kind and name; a null runtime or
    // address is ignored.
    if (rt && rp) rt->roots[rp] = RootEntry{kind, name};
}

}  // namespace

namespace varnjs_engine {

// Called by the engine when it finalizes an external string; it only queues the type and chars,
// under externalLock, for RunExternalFinalizers.
void ExternalCallbacks::finalize(char16_t* chars) const {
    std::lock_guard<std::mutex> lock(rt->externalLock);
    rt->externalDead.emplace_back(type, chars);
}

v17::JSRuntime* CurrentRuntime() { return tlsRuntime; }

Enter::Enter(v17::JSContext* cx, ::JSObject* target)
    : rt_(cx->rt), prev_(cx->rt->current), realm_(cx->rt->mcx, RealmTarget(cx, target)) {
    // Entering the hidden context leaves current unchanged, so hooks keep seeing the outer widget
    // context.
    rt_->current = cx == rt_->hidden ? prev_ : cx;
}

// Restores whatever was current before, so Enter objects must unwind in the order they were made.
Enter::~Enter() { rt_->current = prev_; }

ScriptEntry::ScriptEntry(v17::JSContext* cx) : cx_(cx) {
    // Post-increment: only the entry that raises the depth from 0 begins a run.
    if (cx->rt->scriptDepth++ == 0) BeginRun(cx);
}

ScriptEntry::~ScriptEntry() {
    // When finish has run it already did this work; otherwise the depth is dropped here and the
    // outermost entry ends the run and reports any stop.
    if (done_ || --cx_->rt->scriptDepth > 0) return;
    if (unsigned reason = EndRun(cx_->rt)) ReportStop(cx_, reason);
}

v17::JSBool ScriptEntry::finish(bool ok, JS::HandleValue result, v17::jsval* rval) {
    v17::JSRuntime* rt = cx_->rt;
    rt->scriptDepth--;
    done_ = true;
    // Only the outermost call ends the run; nested calls share it with their caller.
    unsigned stopped = rt->scriptDepth == 0 ? EndRun(rt) : 0;
    bool outermost = rt->scriptDepth == 0 && rt->nativeDepth == 0;
    // Pins are cleared before the result is pinned, so the returned value survives until the next
    // clear.
    if (outermost) rt->pins.clear();
    // A stop outranks any exception or result the call left.
    if (stopped) {
        ReportStop(cx_, stopped);
        return v17::kFalse;
    }
    if (!ok) {
        // Exceptions from nested calls stay pending for the enclosing script; only the outermost
        // level reports them.
        if (outermost && JS_IsExceptionPending(rt->mcx)) ReportPendingException(cx_);
        return v17::kFalse;
    }
    if (rval) {
        *rval = VV(result);
        Pin(rt, result);
    }
    return v17::kTrue;
}

// While any frame is open PushPin does not trim, and the frame drops the pins added inside it on
// exit.
NativeFrame::NativeFrame(v17::JSRuntime* rt) : rt_(rt), mark_(rt->pins.size()) { rt->nativeDepth++; }

NativeFrame::~NativeFrame() {
    rt_->nativeDepth--;
    if (rt_->pins.size() > mark_) rt_->pins.resize(mark_);
}

void Pin(v17::JSRuntime* rt, const JS::Value& v) {
    // Numbers, booleans, null and undefined need no pin.
    if (v.isGCThing()) PushPin(rt, v);
}

// Hooks get the context now entered, or the hidden one when none is.
v17::JSContext* HookContext(v17::JSRuntime* rt) { return rt->current ? rt->current : rt->hidden; }

v17::JSBool Fail(v17::JSContext* cx) {
    // Outside any script a failure is reported at once, as 1.7 did.
    v17::JSRuntime* rt = cx->rt;
    // Inside a script or native the exception stays pending for the engine to propagate.
    if (rt->scriptDepth == 0 && rt->nativeDepth == 0) ReportPendingException(cx);
    return v17::kFalse;
}

void CallReporter(v17::JSContext* cx, const char* message, const char* file, unsigned line, unsigned flags,
                  unsigned number) {
    // No context or no reporter set: the report is dropped.
    if (!cx || !cx->reporter) return;
    std::u16string wide;
    // Widened byte by byte, as Inflate does; the buffer lives only until the reporter returns.
    for (const char* p = message; p && *p; p++) wide.push_back(static_cast<unsigned char>(*p));
    v17::JSErrorReport report{};
    report.filename = file;
    report.lineno = line;
    report.flags = flags;
    report.errorNumber = number;
    report.ucmessage = wide.c_str();
    cx->reporter(cx, message, &report);
}

void ReportPendingException(v17::JSContext* cx) {
    ::JSContext* mcx = cx->rt->mcx;
    if (!JS_IsExceptionPending(mcx)) return;
    // Out of memory is reported with a fixed message, without building a report that would need
    // memory.
    if (JS_IsThrowingOutOfMemory(mcx)) {
        JS_ClearPendingException(mcx);
        CallReporter(cx, "out of memory", nullptr, 0, v17::kReportError, v17::kMsgOutOfMemory);
        return;
    }
    std::string message = "unknown error";
    std::string file;
    bool hasFile = false;
    unsigned line = 0;
    unsigned number = v17::kMsgEngineBase;
    unsigned flags = v17::kReportException;
    {
        JS::ExceptionStack stack(mcx);
        // If the exception cannot be taken, it is cleared and nothing is reported.
        if (!JS::StealPendingExceptionStack(mcx, &stack)) {
            JS_ClearPendingException(mcx);
            return;
        }
        JS::ErrorReportBuilder builder(mcx);
        // NoSideEffects builds the report without running script code such as a toString.
        if (builder.init(mcx, stack, JS::ErrorReportBuilder::NoSideEffects)) {
            if (builder.toStringResult()) message = Utf8ToNarrow(builder.toStringResult().c_str());
            if (JSErrorReport* report = builder.report()) {
                if (report->filename) {
                    file = report->filename;
                    hasFile = true;
                }
                line = report->lineno;
                number = MapErrorNumber(report->errorNumber);
                if (report->isWarning()) flags |= v17::kReportWarning;
            }
        }
    }
    // Clearing again covers the case where building the report itself raised an exception.
    JS_ClearPendingException(mcx);
    CallReporter(cx, message.c_str(), hasFile ? file.c_str() : nullptr, line, flags, number);
}

// Decodes UTF-8 and keeps the low 8 bits of each code point. Example: bytes C3 A9 give lead 0xC3,
// one continuation expected, masked to 0x03, then (0x03 << 6) | 0x29 = 0xE9, one byte 0xE9.
std::string Utf8ToNarrow(const char* utf8) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (p && *p) {
        uint32_t c = *p++;
        // A stray continuation byte (below 0xC0) is treated as a character on its own and copied
        // as is.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more) c &= 0x3Fu >> more;
        // A missing continuation ends the sequence early; the byte found is decoded on the next
        // pass.
        for (; more > 0 && (*p & 0xC0) == 0x80; more--) c = (c << 6) | (*p++ & 0x3F);
        // Code points above 0xFF keep only their low byte.
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

}  // namespace varnjs_engine

namespace varnjs {

// The layer's value constants are the engine's.
static_assert(sizeof(jsval) == sizeof(JS::Value), "a value is one engine value");
// These checks make a layer value and an engine value share one bit pattern, so one can be
// reinterpreted as the other without translation.
static_assert(val::kNull == JSVAL_SHIFTED_TAG_NULL, "null");
static_assert(val::kUndefined == JSVAL_SHIFTED_TAG_UNDEFINED, "undefined");
static_assert(val::fromBool(true) == (JSVAL_SHIFTED_TAG_BOOLEAN | 1), "true");
static_assert(val::fromInt(-5) == JS::Int32Value(-5).asRawBits(), "int");
static_assert(val::kObject == JSVAL_SHIFTED_TAG_OBJECT, "object tag");
static_assert(val::kString == JSVAL_SHIFTED_TAG_STRING, "string tag");
static_assert(val::kMaxDouble == JSVAL_SHIFTED_TAG_MAX_DOUBLE, "double range");
static_assert(id::fromInt(7) == JS::PropertyKey::Int(7).asRawBits(), "int id");
static_assert(sizeof(jsid) == sizeof(::jsid), "an id is one engine id");

// Milliseconds times 1000 gives microseconds, e.g. 1500 ms becomes 1500000.
int64 js_now(void) { return jspl_now_ms() * 1000; }

jsval js_get_nan_value(JSContext*) { return VV(JS::NaNValue()); }

jsval js_get_negative_infinity_value(JSContext*) { return VV(JS::DoubleValue(-mozilla::PositiveInfinity<double>())); }

jsval js_get_positive_infinity_value(JSContext*) { return VV(JS::InfinityValue()); }

jsval js_get_empty_string_value(JSContext* cx) { return VV(JS_GetEmptyStringValue(cx->rt->mcx)); }

JSRuntime* js_new_runtime(uint32 maxbytes) {
    // One runtime per thread, and none after js_shut_down.
    if (engineShutDown || tlsRuntime) return nullptr;
    if (!engineStarted) {
        if (!JS_Init()) return nullptr;
        engineStarted = true;
        // atexit registration happens once, with the first successful JS_Init.
        std::atexit(ShutDownAtExit);
    }
    // Scaled in 64 bits so a large maxbytes cannot overflow before the ceiling is applied.
    uint64_t heap = uint64_t(maxbytes) * kHeapScale;
    if (heap < kHeapFloor) heap = kHeapFloor;
    if (heap > kHeapCeiling) heap = kHeapCeiling;
    ::JSContext* mcx = JS_NewContext(uint32_t(heap));
    if (!mcx) return nullptr;
    // Past this much native stack the engine fails with over-recursion, which MapErrorNumber turns
    // into kMsgStackOverflow.
    JS_SetNativeStackQuota(mcx, kNativeStackQuota);
    if (!JS::InitSelfHostedCode(mcx)) {
        JS_DestroyContext(mcx);
        return nullptr;
    }
    auto* rt = new JSRuntime;
    rt->mcx = mcx;
    // Each type's callbacks know their runtime and type, so finalize queues under the right type
    // and js_get_external_string_gc_type can match a string by the callbacks' address.
    for (int i = 0; i < kExternalTypes; i++) {
        rt->externalCallbacks[i].rt = rt;
        rt->externalCallbacks[i].type = i;
    }
    // The bindings keep object addresses in their own records, as 1.7 allowed:
    // objects are made where they stay and collections are not incremental.
    rt->noNursery = new JS::AutoDisableGenerationalGC(mcx);
    JS_SetGCParameter(mcx, JSGC_INCREMENTAL_GC_ENABLED, 0);
    JS_SetGCParameter(mcx, JSGC_COMPACTING_ENABLED, 0);
    // The heap size bounds the memory the engine's things own (string characters, elements) as well: the engine
    // collects when that has grown by the heap size, and the watchdog measures the whole.
    rt->heapBound = heap;
    // The parameter is in MiB: an 8 MiB heap gives 8.
    JS_SetGCParameter(mcx, JSGC_MALLOC_THRESHOLD_BASE, uint32_t(heap >> 20));
    JS_AddInterruptCallback(mcx, OnInterrupt);
    JS_AddExtraGCRootsTracer(mcx, TraceRoots, rt);
    JS_AddWeakPointerZonesCallback(mcx, SweepCopies, rt);
    JS_SetGCCallback(mcx, OnGC, rt);
    JS_AddFinalizeCallback(mcx, OnFinalize, rt);
    JS::SetWarningReporter(mcx, OnWarning);
    // The hidden context is not in the contexts list: it receives hooks and finalizers when no
    // context is entered, and keeps tables no widget context defines.
    rt->hidden = new JSContext;
    rt->hidden->rt = rt;
    // Set before the anchor is made so callbacks during that step can reach the runtime.
    tlsRuntime = rt;
    // The clock of the creating thread, which must be the one that runs scripts for the CPU bound
    // to mean script time.
    if (pthread_getcpuclockid(pthread_self(), &rt->watchdog.threadClock) != 0)
        rt->watchdog.threadClock = CLOCK_MONOTONIC;  // then the bound counts time as it passes
    // Started before the anchor exists; if the anchor cannot be made, js_destroy_runtime stops it.
    rt->watchdog.thread = std::thread(WatchdogMain, rt);

    JS::RealmOptions options;
    rt->anchor = JS_NewGlobalObject(mcx, &kAnchorClass, nullptr, JS::FireOnNewGlobalHook, options);
    if (!rt->anchor) {
        js_destroy_runtime(rt);
        return nullptr;
    }
    return rt;
}

void js_destroy_runtime(JSRuntime* rt) {
    if (!rt) return;
    // The watchdog is stopped first so it no longer reads the runtime while it is taken apart.
    StopWatchdog(rt);
    while (!rt->contexts.empty()) DestroyContext(rt->contexts.back(), false);
    // Root lists are emptied so the final collection in JS_DestroyContext frees every remaining
    // engine thing.
    rt->roots.clear();
    rt->pins.clear();
    rt->scripts.clear();
    rt->interned.clear();
    rt->anchor = nullptr;
    delete rt->noNursery;
    rt->noNursery = nullptr;
    // Removed before the context is destroyed so the final collection does not call back into the
    // layer's lists.
    JS_RemoveExtraGCRootsTracer(rt->mcx, TraceRoots, rt);
    // The copies are freed here directly rather than left for SweepCopies.
    for (auto& [str, copies] : rt->copies) {
        std::free(copies->bytes);
        std::free(copies->chars);
        delete copies;
    }
    rt->copies.clear();
    JS_DestroyContext(rt->mcx);  // the last collection finalizes every remaining string
    // Finalizers queued by the last collection run now; rt->hidden, which they receive, is deleted
    // only afterwards.
    RunExternalFinalizers(rt);
    for (JSIdArray* ida : rt->idArrays) std::free(ida);
    for (double* cell : rt->doubles) delete cell;
    for (EngineClass* ec : rt->classList) delete ec;
    for (auto& [mz, c17] : rt->foreignClasses) delete c17;
    delete rt->hidden;
    // Cleared so a new runtime can be made on this thread.
    tlsRuntime = nullptr;
    delete rt;
}

void js_layer_set_watchdog(JSRuntime* rt, uint32 boundMs, JSStopCheck check, void* data) {
    if (!rt) return;
    // Under the lock because the watchdog reads these on every look; boundMs 0 turns the time
    // bound off and a null check turns off the END check.
    std::lock_guard<std::mutex> lock(rt->watchdog.lock);
    rt->watchdog.boundMs = boundMs;
    rt->watchdog.check = check;
    rt->watchdog.checkData = data;
}

JSBool js_layer_is_stopped(JSContext* cx) { return cx && cx->stopped ? kTrue : kFalse; }

void js_shut_down(void) {
    // Shuts the engine down only when no runtime remains on this thread, and only once.
    if (engineStarted && !engineShutDown && !tlsRuntime) {
        JS_ShutDown();
        engineShutDown = true;
    }
}

void* js_get_runtime_private(JSRuntime* rt) { return rt ? rt->priv : nullptr; }

void js_set_runtime_private(JSRuntime* rt, void* data) {
    if (rt) rt->priv = data;
}

JSContext* js_new_context(JSRuntime* rt, size_t stackChunkSize) {
    if (!rt) return nullptr;
    // A new context has no global until js_set_global_object or js_init_standard_classes gives it
    // one; stackChunkSize is only stored.
    auto* cx = new JSContext;
    cx->rt = rt;
    cx->stackChunkSize = stackChunkSize;
    rt->contexts.push_back(cx);
    return cx;
}

void js_destroy_context(JSContext* cx) { DestroyContext(cx, true); }

void js_destroy_context_no_gc(JSContext* cx) { DestroyContext(cx, false); }

// The context is removed without a full collection; the engine then collects only if it judges one
// due.
void js_destroy_context_maybe_gc(JSContext* cx) {
    if (!cx) return;
    ::JSContext* mcx = cx->rt->mcx;
    DestroyContext(cx, false);
    JS_MaybeGC(mcx);
}

void* js_get_context_private(JSContext* cx) { return cx ? cx->priv : nullptr; }

void js_set_context_private(JSContext* cx, void* data) {
    if (cx) cx->priv = data;
}

JSRuntime* js_get_runtime(JSContext* cx) { return cx ? cx->rt : nullptr; }

// A null *iterp starts at the first context, otherwise the one after it is returned. Example:
// contexts [a, b]: a gives b, b gives null; a context not in the list also gives null.
JSContext* js_context_iterator(JSRuntime* rt, JSContext** iterp) {
    if (!rt || !iterp) return nullptr;
    auto& list = rt->contexts;
    size_t next = 0;
    if (*iterp) {
        while (next < list.size() && list[next] != *iterp) next++;
        next++;
    }
    *iterp = next < list.size() ? list[next] : nullptr;
    return *iterp;
}

JSObject* js_get_global_object(JSContext* cx) { return cx ? V(cx->global) : nullptr; }

void js_set_global_object(JSContext* cx, JSObject* obj) {
    if (!cx) return;
    if (cx->global && EngineClassOf(cx->global)) {
        JS::SetReservedSlot(cx->global, kContextSlot, JS::UndefinedValue());
    }
    // The tables kept for the old global's objects would keep it alive.
    if (cx->global != M(obj)) cx->definedTables.clear();
    cx->global = M(obj);
    // Only a global of an engine-created class gets the back pointer to the context in its
    // reserved slot.
    if (obj && JS_IsGlobalObject(M(obj)) && EngineClassOf(M(obj))) {
        JS::SetReservedSlot(M(obj), kContextSlot, JS::PrivateValue(cx));
    }
}

JSBool js_init_standard_classes(JSContext* cx, JSObject* obj) {
    // Only a global object can take the standard classes.
    if (!cx || !obj || !JS_IsGlobalObject(M(obj))) return kFalse;
    Enter enter(cx, M(obj));
    if (!JS::InitRealmStandardClasses(cx->rt->mcx)) {
        ReportPendingException(cx);
        return kFalse;
    }
    // The first global given standard classes becomes the context's global if it has none.
    if (!cx->global) js_set_global_object(cx, obj);
    return js_layer_install_date_texts(cx, obj);
}

jsdouble* js_new_double(JSContext* cx, jsdouble d) {
    if (!cx) return nullptr;
    JSRuntime* rt = cx->rt;
    // Example: threshold at 16384 and 16384 cells live, so unreachable cells are swept before this
    // one is added.
    if (rt->doubles.size() >= std::max(rt->doubleSweepAt, kDoubleSweepFloor)) SweepDoubles(rt);
    auto* cell = new (std::nothrow) jsdouble(d);
    if (!cell) {
        js_report_out_of_memory(cx);
        return nullptr;
    }
    rt->doubles.insert(cell);
    // The pin keeps the cell through SweepDoubles until the pins are cleared; the caller must root
    // it to keep it longer.
    PushPin(rt, JS::PrivateValue(cell));  // a newborn; the collector passes over a private value
    return cell;
}

JSBool js_new_double_value(JSContext*, jsdouble d, jsval* rval) {
    if (!rval) return kFalse;
    *rval = VV(JS::DoubleValue(JS::CanonicalizeNaN(d)));
    return kTrue;
}

JSBool js_new_number_value(JSContext*, jsdouble d, jsval* rval) {
    if (!rval) return kFalse;
    *rval = VV(JS::NumberValue(d));
    return kTrue;
}

// Unnamed roots are traced under the generic label.
JSBool js_add_root(JSContext* cx, jsval* rp) { return js_add_named_root(cx, rp, nullptr); }
JSBool js_add_root(JSContext* cx, JSObject** rp) { return js_add_named_root(cx, rp, nullptr); }
JSBool js_add_root(JSContext* cx, JSString** rp) { return js_add_named_root(cx, rp, nullptr); }
JSBool js_add_root(JSContext* cx, JSFunction** rp) { return js_add_named_root(cx, rp, nullptr); }
JSBool js_add_root(JSContext* cx, jsdouble** rp) { return js_add_named_root(cx, rp, nullptr); }

JSBool js_add_named_root(JSContext* cx, jsval* rp, const char* name) {
    return cx ? js_add_named_root_rt(cx->rt, rp, name) : kFalse;
}
JSBool js_add_named_root(JSContext* cx, JSObject** rp, const char* name) {
    return cx ? js_add_named_root_rt(cx->rt, rp, name) : kFalse;
}
JSBool js_add_named_root(JSContext* cx, JSString** rp, const char* name) {
    return cx ? js_add_named_root_rt(cx->rt, rp, name) : kFalse;
}
JSBool js_add_named_root(JSContext* cx, JSFunction** rp, const char* name) {
    return cx ? js_add_named_root_rt(cx->rt, rp, name) : kFalse;
}
JSBool js_add_named_root(JSContext* cx, jsdouble** rp, const char* name) {
    return cx ? js_add_named_root_rt(cx->rt, rp, name) : kFalse;
}

JSBool js_add_named_root_rt(JSRuntime* rt, jsval* rp, const char* name) {
    AddRoot(rt, rp, RootKind::Value, name);
    // Reports true only when both the runtime and the address are present, even when the address
    // was already registered.
    return rt && rp ? kTrue : kFalse;
}
JSBool js_add_named_root_rt(JSRuntime* rt, JSObject** rp, const char* name) {
    AddRoot(rt, rp, RootKind::Object, name);
    return rt && rp ? kTrue : kFalse;
}
JSBool js_add_named_root_rt(JSRuntime* rt, JSString** rp, const char* name) {
    AddRoot(rt, rp, RootKind::String, name);
    return rt && rp ? kTrue : kFalse;
}
JSBool js_add_named_root_rt(JSRuntime* rt, JSFunction** rp, const char* name) {
    AddRoot(rt, rp, RootKind::Function, name);
    return rt && rp ? kTrue : kFalse;
}
JSBool js_add_named_root_rt(JSRuntime* rt, jsdouble** rp, const char* name) {
    AddRoot(rt, rp, RootKind::Double, name);
    return rt && rp ? kTrue : kFalse;
}

JSBool js_remove_root(JSContext* cx, void* rp) { return cx ? js_remove_root_rt(cx->rt, rp) : kFalse; }

JSBool js_remove_root_rt(JSRuntime* rt, void* rp) {
    if (!rt) return kFalse;
    // Removing an address never registered still reports true.
    rt->roots.erase(rp);
    return kTrue;
}

void js_gc(JSContext* cx) {
    // Not run while the heap is busy, e.g. from inside a GC hook.
    if (!cx || JS::RuntimeHeapIsBusy()) return;
    JSRuntime* rt = cx->rt;
    // Values held only by pins become collectable.
    rt->pins.clear();
    JS_GC(rt->mcx);
    RunExternalFinalizers(rt);
    SweepDoubles(rt);
}

void js_maybe_gc(JSContext* cx) {
    if (!cx || JS::RuntimeHeapIsBusy()) return;
    // Unlike js_gc, pins are kept and doubles are not swept.
    JS_MaybeGC(cx->rt->mcx);
    RunExternalFinalizers(cx->rt);
}

JSGCCallback js_set_gc_callback(JSContext* cx, JSGCCallback cb) { return cx ? js_set_gc_callback_rt(cx->rt, cb) : nullptr; }

JSGCCallback js_set_gc_callback_rt(JSRuntime* rt, JSGCCallback cb) {
    if (!rt) return nullptr;
    JSGCCallback old = rt->gcCallback;
    rt->gcCallback = cb;
    return old;
}

intN js_add_external_string_finalizer(JSStringFinalizeOp finalizer) {
    for (intN i = 0; i < kExternalTypes; i++) {
        // Takes the first free slot and returns its index; the same finalizer added twice takes
        // two slots, and -1 means all kExternalTypes slots are in use.
        if (!stringFinalizers[i]) {
            stringFinalizers[i] = finalizer;
            return i;
        }
    }
    return -1;
}

intN js_remove_external_string_finalizer(JSStringFinalizeOp finalizer) {
    for (intN i = 0; i < kExternalTypes; i++) {
        // Frees only the first slot holding this finalizer.
        if (stringFinalizers[i] == finalizer) {
            stringFinalizers[i] = nullptr;
            return i;
        }
    }
    return -1;
}

JSString* js_new_external_string(JSContext* cx, jschar* chars, size_t length, intN type) {
    // The type must have a finalizer registered, or the string could never be finalized.
    if (!cx || !chars || type < 0 || type >= kExternalTypes || !stringFinalizers[type]) return nullptr;
    Enter enter(cx);
    ::JSString* str = JS_NewExternalString(cx->rt->mcx, chars, length, &cx->rt->externalCallbacks[type]);
    if (!str) {
        ReportPendingException(cx);
        return nullptr;
    }
    // The chars map back to the string and its length for RunExternalFinalizers when the engine
    // finalizes it.
    cx->rt->externalByChars[chars] = {str, length};
    PinString(cx->rt, str);
    return V(str);
}

intN js_get_external_string_gc_type(JSRuntime* rt, JSString* str) {
    // A null runtime means this thread's runtime.
    if (!rt) rt = CurrentRuntime();
    if (!rt || !str) return -1;
    const JSExternalStringCallbacks* callbacks = nullptr;
    const char16_t* chars = nullptr;
    // Strings that are not external, or external with another runtime's callbacks, give -1.
    if (!JS::IsExternalString(M(str), &callbacks, &chars)) return -1;
    for (intN i = 0; i < kExternalTypes; i++) {
        if (callbacks == &rt->externalCallbacks[i]) return i;
    }
    return -1;
}

JSScript* js_compile_script(JSContext* cx, JSObject* obj, const char* bytes, size_t length, const char* filename,
                            uintN lineno) {
    // Null bytes are allowed only with zero length; Inflate still returns a buffer.
    if (!cx || (!bytes && length)) return nullptr;
    Enter enter(cx, obj && JS_IsGlobalObject(M(obj)) ? M(obj) : nullptr);
    auto chars = Inflate(bytes, length);
    return reinterpret_cast<JSScript*>(Compile(cx, chars.get(), length, filename, lineno));
}

JSScript* js_compile_uc_script(JSContext* cx, JSObject* obj, const jschar* chars, size_t length,
                               const char* filename, uintN lineno) {
    if (!cx || (!chars && length)) return nullptr;
    Enter enter(cx, obj && JS_IsGlobalObject(M(obj)) ? M(obj) : nullptr);
    // Null chars with zero length compile an empty source.
    return reinterpret_cast<JSScript*>(Compile(cx, chars ? chars : u"", length, filename, lineno));
}

void js_destroy_script(JSContext* cx, JSScript* script) {
    if (!cx) return;
    auto& list = cx->rt->scripts;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Removing the script from the traced list lets the next collection free it; an unknown
        // script is ignored.
        if (*it == reinterpret_cast<::JSScript*>(script)) {
            list.erase(it);
            return;
        }
    }
}

JSFunction* js_compile_function(JSContext* cx, JSObject* obj, const char* name, uintN nargs, const char** argnames,
                                const char* bytes, size_t length, const char* filename, uintN lineno) {
    if (!cx || (!bytes && length)) return nullptr;
    // The function is compiled in the context's realm, not obj's; obj only receives the named
    // property.
    Enter enter(cx);
    auto chars = Inflate(bytes, length);
    return V(CompileFunction(cx, M(obj), name, nargs, argnames, chars.get(), length, filename, lineno));
}

JSFunction* js_compile_uc_function(JSContext* cx, JSObject* obj, const char* name, uintN nargs,
                                   const char** argnames, const jschar* chars, size_t length, const char* filename,
                                   uintN lineno) {
    if (!cx || (!chars && length)) return nullptr;
    Enter enter(cx);
    return V(CompileFunction(cx, M(obj), name, nargs, argnames, chars ? chars : u"", length, filename, lineno));
}

JSBool js_execute_script(JSContext* cx, JSObject* obj, JSScript* script, jsval* rval) {
    // A stopped context refuses to run anything.
    if (!cx || !script || cx->stopped) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx, obj && JS_IsGlobalObject(M(obj)) ? M(obj) : nullptr);
    ScriptEntry entry(cx);
    JS::RootedScript rs(mcx, reinterpret_cast<::JSScript*>(script));
    JS::RootedValue result(mcx);
    bool ok = JS_ExecuteScript(mcx, rs, &result);
    return entry.finish(ok, result, rval);
}

JSBool js_evaluate_script(JSContext* cx, JSObject* obj, const char* bytes, uintN length, const char* filename,
                          uintN lineno, jsval* rval) {
    if (!cx || (!bytes && length)) return kFalse;
    auto chars = Inflate(bytes, length);
    return Evaluate(cx, M(obj), chars.get(), length, filename, lineno, rval);
}

JSBool js_evaluate_uc_script(JSContext* cx, JSObject* obj, const jschar* chars, uintN length, const char* filename,
                             uintN lineno, jsval* rval) {
    if (!cx || (!chars && length)) return kFalse;
    return Evaluate(cx, M(obj), chars ? chars : u"", length, filename, lineno, rval);
}

JSBool js_call_function(JSContext* cx, JSObject* obj, JSFunction* fun, uintN argc, jsval* argv, jsval* rval) {
    if (!cx || !fun) return kFalse;
    // The function is called as its object value, with the same stop and realm handling as a value
    // call.
    return js_call_function_value(cx, obj, val::fromObject(V(JS_GetFunctionObject(M(fun)))), argc, argv, rval);
}

JSBool js_call_function_name(JSContext* cx, JSObject* obj, const char* name, uintN argc, jsval* argv, jsval* rval) {
    if (!cx || !name || cx->stopped) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    ScriptEntry entry(cx);
    // With no object, the lookup and the call's this use the context's global, or the runtime
    // global.
    JS::RootedObject target(mcx, obj ? M(obj) : RealmTarget(cx, nullptr));
    JS::RootedValueVector args(mcx);
    JS::RootedValue fval(mcx);
    JS::RootedValue result(mcx);
    JS::RootedId id(mcx);
    bool ok = CopyArgs(argc, argv, args) && NameToId(mcx, name, &id) &&
              JS_GetPropertyById(mcx, target, id, &fval);
    // A missing or non-callable property fails the call; the report inside the running call
    // becomes its exception, which finish reports at the outermost level.
    if (ok && !(fval.isObject() && JS::IsCallable(&fval.toObject()))) {
        char message[300];
        // The name is cut at 200 characters so the message fits the buffer.
        std::snprintf(message, sizeof message, "%.200s is not a function", name);
        js_layer_report(cx, kReportError, message);  // inside the call: becomes its exception
        ok = false;
    }
    ok = ok && JS_CallFunctionValue(mcx, target, fval, JS::HandleValueArray(args), &result);
    return entry.finish(ok, result, rval);
}

JSBool js_call_function_value(JSContext* cx, JSObject* obj, jsval fval, uintN argc, jsval* argv, jsval* rval) {
    if (!cx || cx->stopped) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    ScriptEntry entry(cx);
    // obj becomes the call's this; without one the context's global or the runtime global is used.
    JS::RootedObject target(mcx, obj ? M(obj) : RealmTarget(cx, nullptr));
    JS::RootedValueVector args(mcx);
    JS::RootedValue f(mcx, MV(fval));
    JS::RootedValue result(mcx);
    bool ok = CopyArgs(argc, argv, args) &&
              JS_CallFunctionValue(mcx, target, f, JS::HandleValueArray(args), &result);
    return entry.finish(ok, result, rval);
}

JSBool js_report_error_va(JSContext* cx, uintN flags, const char* format, va_list ap) {
    if (!cx || !format) return kFalse;
    char message[1024];
    // Messages longer than 1023 characters are cut.
    std::vsnprintf(message, sizeof message, format, ap);
    js_layer_report(cx, flags, message);
    return kTrue;
}

void js_layer_report(JSContext* cx, uintN flags, const char* message) {
    if (!cx) return;
    JSRuntime* rt = cx->rt;
    ::JSContext* mcx = rt->mcx;
    Enter enter(cx);
    JS::AutoFilename file;
    unsigned line = 0;
    // The script's file and line are looked up only while a script runs.
    bool scripted = rt->scriptDepth > 0 && JS::DescribeScriptedCaller(mcx, &file, &line);
    // Warnings never become exceptions, whatever the depth.
    if ((flags & kReportWarning) || rt->scriptDepth == 0) {
        // Warnings, and errors while no script runs, go straight to the reporter.
        CallReporter(cx, message, scripted ? file.get() : nullptr, line, flags, kMsgEngineBase);
        return;
    }
    // An error inside a running script becomes its exception.
    JS::RootedString text(mcx, JS_NewStringCopyZ(mcx, message));
    JS::RootedString fileName(mcx, JS_NewStringCopyZ(mcx, scripted && file.get() ? file.get() : ""));
    JS::RootedValue error(mcx);
    JS::Rooted<mozilla::Maybe<JS::Value>> cause(mcx, mozilla::Nothing());
    // The error is pending only if both strings and the error object could be made.
    if (text && fileName &&
        JS::CreateError(mcx, JSEXN_ERR, nullptr, fileName, line, 0, nullptr, text, cause, &error)) {
        JS_SetPendingException(mcx, error);
    }
}

void js_report_error(JSContext* cx, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    js_report_error_va(cx, kReportError, format, ap);
    va_end(ap);
}

JSBool js_report_warning(JSContext* cx, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    JSBool ok = js_report_error_va(cx, kReportWarning, format, ap);
    va_end(ap);
    return ok;
}

// Inside a script the engine's out-of-memory exception is raised, for ScriptEntry to handle;
// outside one the reporter is called at once.
void js_report_out_of_memory(JSContext* cx) {
    if (!cx) return;
    if (cx->rt->scriptDepth > 0) {
        JS_ReportOutOfMemory(cx->rt->mcx);
    } else {
        CallReporter(cx, "out of memory", nullptr, 0, kReportError, kMsgOutOfMemory);
    }
}

JSErrorReporter js_set_error_reporter(JSContext* cx, JSErrorReporter er) {
    if (!cx) return nullptr;
    // Returns the previous reporter so it can be put back later.
    JSErrorReporter old = cx->reporter;
    cx->reporter = er;
    return old;
}

JSBool js_is_exception_pending(JSContext* cx) { return cx && JS_IsExceptionPending(cx->rt->mcx) ? kTrue : kFalse; }

JSBool js_get_pending_exception(JSContext* cx, jsval* vp) {
    if (!cx || !vp) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedValue v(mcx);
    if (!JS_GetPendingException(mcx, &v)) return kFalse;
    *vp = VV(v);
    // The exception value is pinned so it lives until the pins are next cleared, unless rooted.
    Pin(cx->rt, v);
    return kTrue;
}

void js_set_pending_exception(JSContext* cx, jsval v) {
    if (!cx) return;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    JS_SetPendingException(cx->rt->mcx, rv);
}

void js_clear_pending_exception(JSContext* cx) {
    if (cx) JS_ClearPendingException(cx->rt->mcx);
}

JSBool js_report_pending_exception(JSContext* cx) {
    if (!cx) return kFalse;
    Enter enter(cx);
    ReportPendingException(cx);
    return kTrue;
}

JSErrorReport* js_error_from_exception(JSContext* cx, jsval v) {
    if (!cx || !val::isRealObject(v)) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject obj(mcx, M(val::toObject(v)));
    ::JSErrorReport* report = JS_ErrorFromException(mcx, obj);
    if (!report) return nullptr;
    // The report's strings are copied into the context, so the returned pointer stays valid only
    // until the next call on this context.
    cx->lastFile = report->filename ? report->filename : "";
    std::string message = Utf8ToNarrow(report->message() ? report->message().c_str() : "");
    cx->lastMessage.clear();
    // Each narrowed byte is widened to one UTF-16 unit for ucmessage.
    for (char c : message) cx->lastMessage.push_back(static_cast<unsigned char>(c));
    cx->lastReport = JSErrorReport{};
    cx->lastReport.filename = report->filename ? cx->lastFile.c_str() : nullptr;
    cx->lastReport.lineno = report->lineno;
    cx->lastReport.flags = report->isWarning() ? kReportWarning : kReportError;
    // Error numbers are mapped as ReportPendingException does, so both give the same codes.
    cx->lastReport.errorNumber = MapErrorNumber(report->errorNumber);
    cx->lastReport.ucmessage = cx->lastMessage.c_str();
    return &cx->lastReport;
}

JSBool js_throw_reported_error(JSContext* cx, const char* message, JSErrorReport* reportp) {
    if (!cx || !message) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    const char* file = reportp && reportp->filename ? reportp->filename : "";
    unsigned line = reportp ? reportp->lineno : 0;
    JS::RootedString text(mcx, JS_NewStringCopyZ(mcx, message));
    JS::RootedString fileName(mcx, JS_NewStringCopyZ(mcx, file));
    JS::RootedValue error(mcx);
    JS::Rooted<mozilla::Maybe<JS::Value>> cause(mcx, mozilla::Nothing());
    // False when the message strings or the Error object cannot be made; in that case no error is
    // set pending here.
    if (!text || !fileName ||
        !JS::CreateError(mcx, JSEXN_ERR, nullptr, fileName, line, 0, nullptr, text, cause, &error)) {
        return kFalse;
    }
    JS_SetPendingException(mcx, error);
    return kTrue;
}

}  // namespace varnjs
