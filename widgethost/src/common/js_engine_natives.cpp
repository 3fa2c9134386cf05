// Script engine layer: calls into 1.7 code. Old-style natives run through one trampoline that finds the 1.7
// function in the function object's reserved slot; class and property hooks run in a native frame whose
// newborn things end with it; and the function forwarders.
#include "js_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace varnjs_engine;

namespace {

// Every function made by NativeFunctionAt runs this native. The int32 in the callee's
// kNativeIndexSlot selects an rt->natives entry, and that entry names the 1.7 function and its
// argument counts. Under `new` there are two cases. If the entry has a class index, the object is
// built with that class's engine JSClass and the prototype that JS_NewObjectForConstructor takes
// from newTarget. Otherwise a plain object takes newTarget.prototype when that is an object.
bool NativeTrampoline(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    v17::JSRuntime* rt = CurrentRuntime();
    // The entry is held by value rather than by reference, so it stays valid even if the native's
    // own work appends to rt->natives.
    const NativeInfo info = rt->natives[js::GetFunctionNativeReserved(&args.callee(), kNativeIndexSlot).toInt32()];
    JS::RootedObject thisObj(mcx);
    if (args.isConstructing()) {
        if (info.classIndex >= 0) {
            thisObj = JS_NewObjectForConstructor(mcx, &rt->classList[info.classIndex]->mz, args);
        } else {
            thisObj = JS_NewPlainObject(mcx);
            JS::RootedObject target(mcx, &args.newTarget().toObject());
            JS::RootedValue proto(mcx);
            if (thisObj && JS_GetProperty(mcx, target, "prototype", &proto) && proto.isObject()) {
                JS::RootedObject p(mcx, &proto.toObject());
                if (!JS_SetPrototype(mcx, thisObj, p)) return false;
            }
        }
        if (!thisObj) return false;
    } else if (!ThisObject(mcx, args, &thisObj)) {
        return false;
    }
    JS::RootedValue rval(mcx);
    // When constructing, the native starts with rval already holding the new object, so a native
    // that never writes rval still yields it.
    if (args.isConstructing()) rval.setObject(*thisObj);
    // The native's argv is padded to at least nargs + extra values.
    if (!Invoke17(mcx, args, info.call, info.nargs + info.extra, thisObj, &rval)) return false;
    // As with `new` in script, a constructor native that leaves a primitive in rval still yields
    // the new object.
    if (args.isConstructing() && !rval.isObject()) rval.setObject(*thisObj);
    args.rval().set(rval);
    return true;
}

}  // namespace

namespace varnjs_engine {

// A failed hook returns false with its exception still pending for the engine to throw. Only a
// succeeding hook has its leftover exception reported.
bool HookFinished(v17::JSContext* cx, bool ok) {
    if (ok && JS_IsExceptionPending(cx->rt->mcx)) ReportPendingException(cx);
    return ok;
}

// An object this is used as is. A null or undefined this becomes the current global, and that
// fails only when there is none. Primitives are boxed by ToObject, which can throw.
bool ThisObject(::JSContext* mcx, const JS::CallArgs& args, JS::MutableHandleObject out) {
    if (args.thisv().isObject()) {
        out.set(&args.thisv().toObject());
        return true;
    }
    if (args.thisv().isNullOrUndefined()) {
        out.set(JS::CurrentGlobalOrNull(mcx));
        return out != nullptr;
    }
    out.set(JS::ToObject(mcx, args.thisv()));
    return out != nullptr;
}

// The buffer is rooted, so callee, this and the arguments stay traced while the native runs. For
// example, 1 actual argument with minArgs 3 gives 5 slots: callee, this, arg0, undefined,
// undefined. argv points at slot 2, and argc is still 1.
bool Invoke17(::JSContext* mcx, const JS::CallArgs& args, v17::JSNative call, unsigned minArgs,
              JS::HandleObject thisObj, JS::MutableHandleValue rval) {
    v17::JSRuntime* rt = CurrentRuntime();
    unsigned n = std::max(args.length(), minArgs);
    JS::RootedValueVector buf(mcx);
    // resize fills the new slots with undefined, which becomes the padding past args.length().
    if (!buf.resize(n + 2)) return false;
    buf[0].set(args.calleev());
    buf[1].setObject(*thisObj);
    for (unsigned i = 0; i < args.length(); i++) buf[i + 2].set(args[i]);
    v17::JSContext* cx = HookContext(rt);
    // The frame stays alive until HookFinished has run, so the native's newborn things outlive its
    // return through the report step.
    NativeFrame frame(rt);
    // The casts rely on v17::jsval and JS::Value having the same layout, so the native writes
    // straight into the rooted buffer and rval.
    bool ok = call(cx, V(thisObj.get()), args.length(), reinterpret_cast<v17::jsval*>(buf.begin() + 2),
                   reinterpret_cast<v17::jsval*>(rval.address()));
    return HookFinished(cx, ok);
}

bool CallHook(v17::JSRuntime* rt, v17::JSPropertyOp op, JS::HandleObject obj, v17::jsval id,
              JS::MutableHandleValue v) {
    v17::JSContext* cx = HookContext(rt);
    NativeFrame frame(rt);
    // The hook works on the caller's value in place: what it stores in *vp is what the caller sees
    // in v.
    bool ok = op(cx, V(obj.get()), id, reinterpret_cast<v17::jsval*>(v.address()));
    return HookFinished(cx, ok);
}

// Interns native descriptions. Equal (call, nargs, extra, flags, classIndex) tuples always get the
// same index, so defining the same method on many objects adds one rt->natives entry. A tuple that
// differs only in flags gets a new index, for example the next free one.
int NativeIndex(v17::JSRuntime* rt, v17::JSNative call, unsigned nargs, unsigned extra, unsigned flags,
                int classIndex) {
    auto key = std::make_tuple(reinterpret_cast<uintptr_t>(call), nargs, extra, flags, classIndex);
    auto it = rt->nativeIndex.find(key);
    if (it != rt->nativeIndex.end()) return it->second;
    int index = int(rt->natives.size());
    rt->natives.push_back(NativeInfo{call, uint16_t(nargs), uint16_t(extra), flags, classIndex});
    rt->nativeIndex[key] = index;
    return index;
}

::JSFunction* NewNativeFunction(v17::JSRuntime* rt, v17::JSNative call, unsigned nargs, unsigned extra,
                                unsigned flags, int classIndex, JS::HandleId name) {
    // Only the index lookup differs between callers; the function object is always new.
    return NativeFunctionAt(rt, NativeIndex(rt, call, nargs, extra, flags, classIndex), nargs, name);
}

::JSFunction* NativeFunctionAt(v17::JSRuntime* rt, int index, unsigned nargs, JS::HandleId name) {
    ::JSFunction* fun = name.isString()
                            ? js::NewFunctionByIdWithReserved(rt->mcx, NativeTrampoline, nargs, JSFUN_CONSTRUCTOR, name)
                            : js::NewFunctionWithReserved(rt->mcx, NativeTrampoline, nargs, JSFUN_CONSTRUCTOR, nullptr);
    // The slot holds the index into rt->natives that NativeTrampoline and js_get_function_flags
    // read back. When creation fails, null is returned and no slot is set.
    if (fun) js::SetFunctionNativeReserved(JS_GetFunctionObject(fun), kNativeIndexSlot, JS::Int32Value(index));
    return fun;
}

}  // namespace varnjs_engine

namespace varnjs {

// A null name leaves the id void, so the function is made without a name. Class index -1 means
// `new` on it makes a plain object.
JSFunction* js_new_function(JSContext* cx, JSNative call, uintN nargs, uintN flags, JSObject*, const char* name) {
    if (!cx || !call) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedId id(mcx, JS::PropertyKey::Void());
    if (name && !NameToId(mcx, name, &id)) return FailNull(cx);
    ::JSFunction* fun = NewNativeFunction(cx->rt, call, nargs, 0, flags, -1, id);
    if (!fun) return FailNull(cx);
    // The function object is pinned so the 1.7 caller can hold the returned pointer without
    // rooting it.
    PinObject(cx->rt, JS_GetFunctionObject(fun));
    return V(fun);
}

JSObject* js_get_function_object(JSFunction* fun) { return fun ? V(JS_GetFunctionObject(M(fun))) : nullptr; }

JSString* js_get_function_id(JSFunction* fun) { return fun ? V(JS_GetFunctionId(M(fun))) : nullptr; }

// Flags come from the function's rt->natives entry only when it runs NativeTrampoline. Every other
// function reports kFunInterpreted.
uintN js_get_function_flags(JSFunction* fun) {
    if (!fun) return 0;
    ::JSObject* obj = JS_GetFunctionObject(M(fun));
    JSRuntime* rt = CurrentRuntime();
    if (rt && JS_IsNativeFunction(obj, NativeTrampoline)) {
        return rt->natives[js::GetFunctionNativeReserved(obj, kNativeIndexSlot).toInt32()].flags;
    }
    return kFunInterpreted;
}

uint16 js_get_function_arity(JSFunction* fun) { return fun ? JS_GetFunctionArity(M(fun)) : 0; }

JSBool js_object_is_function(JSContext*, JSObject* obj) { return obj && JS_ObjectIsFunction(M(obj)) ? kTrue : kFalse; }

// attrs serves twice: it is the NativeInfo flags reported later by js_get_function_flags, and it
// is the property attributes after EngineAttrs.
JSFunction* js_define_function(JSContext* cx, JSObject* obj, const char* name, JSNative call, uintN nargs,
                               uintN attrs) {
    if (!cx || !obj || !name || !call) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject target(mcx, M(obj));
    NamedId named(cx, name);
    if (!named.ok) return FailNull(cx);
    ::JSFunction* fun = NewNativeFunction(cx->rt, call, nargs, 0, attrs, -1, named.id);
    if (!fun) return FailNull(cx);
    // Methods are plain properties: class getters and setters do not run for them.
    JS::RootedValue v(mcx, JS::ObjectValue(*JS_GetFunctionObject(fun)));
    if (!JS_DefinePropertyById(mcx, target, named.id, v, EngineAttrs(attrs))) return FailNull(cx);
    PinObject(cx->rt, JS_GetFunctionObject(fun));
    return V(fun);
}

// Each object gets function objects of its own, as in 1.7; the keys and native indexes of a table are found once
// per context.
JSBool js_define_functions(JSContext* cx, JSObject* obj, JSFunctionSpec* fs) {
    if (!cx || !obj || !fs) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject target(mcx, M(obj));
    // Cached tables are keyed by the JSFunctionSpec array's address and searched linearly; a later
    // match overrides an earlier one.
    auto& tables = cx->definedFunctions;
    size_t table = tables.size();
    for (size_t i = 0; i < tables.size(); i++) {
        if (tables[i].table == fs) table = i;
    }
    auto same = [](const DefinedFunction& f, const JSFunctionSpec& spec) {
        return f.call == spec.call && f.nargs == spec.nargs && f.flags == spec.flags && f.extra == spec.extra;
    };
    // A cached entry is rebuilt when SameSpecs finds that the array at the same address now holds
    // different calls, counts or flags.
    if (table == tables.size() || !SameSpecs(tables[table].functions, fs, same)) {
        // Kept (and so traced) while it is filled.
        if (table == tables.size()) tables.push_back(DefinedFunctions{fs, {}});
        tables[table].functions.clear();
        for (const JSFunctionSpec* f = fs; f->name; f++) {
            NamedId named(cx, f->name);
            if (!named.ok) {
                // The half-filled entry is erased so the next call for this table rebuilds it from
                // the start.
                tables.erase(tables.begin() + std::ptrdiff_t(table));
                return Fail(cx);
            }
            int index = NativeIndex(cx->rt, f->call, f->nargs, f->extra, f->flags, -1);
            tables[table].functions.push_back(
                DefinedFunction{f->name, f->call, f->nargs, f->flags, f->extra, named.id, index});
        }
    }
    JS::RootedId id(mcx);
    for (size_t i = 0; i < tables[table].functions.size(); i++) {
        const DefinedFunction& f = tables[table].functions[i];
        // The id is copied into a rooted id because NativeFunctionAt and JS_DefinePropertyById
        // take a handle.
        id = f.id;
        unsigned attrs = EngineAttrs(f.flags);
        ::JSFunction* fun = NativeFunctionAt(cx->rt, f.index, f.nargs, id);
        if (!fun) return Fail(cx);
        JS::RootedValue v(mcx, JS::ObjectValue(*JS_GetFunctionObject(fun)));
        if (!JS_DefinePropertyById(mcx, target, id, v, attrs)) return Fail(cx);
    }
    return kTrue;
}

}  // namespace varnjs
