// Script engine layer: classes, objects, properties with class hooks and tiny ids, old-style natives.
#include "js_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace varnjs_engine;

namespace {

// A property whose reads or writes go through 1.7 hooks is an accessor pair
// made by the layer. The getter function's first reserved slot describes it;
// the value the hooks see and store lives in the object's value store (or, for
// objects of the engine's own classes, in the getter's second slot).
struct AccessorInfo {
    // Signed tiny id. Only its low byte is encoded.
    int8_t tinyid;
    // When set, hooks see the tiny id instead of the property's own id.
    bool hasTinyId;
    // 1.7 attribute bits; only the low 8 survive encoding.
    unsigned attrs;
    // Index into rt->opPairs of the getter and setter hooks.
    int pair;
};

// Packs the info into one int32 slot value: tiny id in bits 0-7, the has-tiny-id flag in bit 8,
// attrs in bits 9-16, and the pair in bits 18 and up. For example, tinyid -3 gives 0xFD, plus
// 0x100 for the flag, attrs 0x05 gives 0xA00, and pair 2 gives 0x80000, for 0x80BFD in total.
int32_t EncodeInfo(const AccessorInfo& info) {
    return int32_t(uint8_t(info.tinyid)) | (info.hasTinyId ? 1 << 8 : 0) | int32_t((info.attrs & 0xFF) << 9) |
           (info.pair << 18);
}

// Reverses EncodeInfo. From 0x80BFD, the low byte 0xFD read as int8 gives -3, bit 8 is set, (bits
// >> 9) & 0xFF gives 5, and bits >> 18 gives 2.
AccessorInfo DecodeInfo(int32_t bits) {
    return AccessorInfo{int8_t(bits & 0xFF), (bits & (1 << 8)) != 0, unsigned(bits >> 9) & 0xFF, bits >> 18};
}

// The op pair table is capped at 4096 entries. Pair indexes up to 4095 shifted by 18 stay below
// the int32 sign bit.
constexpr int kMaxOpPairs = 1 << 12;
constexpr uint64_t kObjectIdTag = 0x6;  // a key tag the engine does not use

bool AccessorGet(::JSContext* mcx, unsigned argc, JS::Value* vp);
bool AccessorSet(::JSContext* mcx, unsigned argc, JS::Value* vp);
bool NativeTrampoline(::JSContext* mcx, unsigned argc, JS::Value* vp);

// Lets pointer-returning paths report through Fail and return null in one statement.
std::nullptr_t FailNull(v17::JSContext* cx) {
    Fail(cx);
    return nullptr;
}

// Only enumerate, read-only and permanent map to engine attributes; the shared, getter, setter and
// index bits are dropped. For example, enumerate|shared gives JSPROP_ENUMERATE alone.
unsigned EngineAttrs(unsigned attrs) {
    unsigned out = 0;
    if (attrs & v17::kPropEnumerate) out |= JSPROP_ENUMERATE;
    if (attrs & v17::kPropReadonly) out |= JSPROP_READONLY;
    if (attrs & v17::kPropPermanent) out |= JSPROP_PERMANENT;
    return out;
}

bool HookFinished(v17::JSContext* cx, bool ok) {
    // A hook that succeeds while leaving an exception behind has handled it:
    // it is reported, not thrown.
    if (ok && JS_IsExceptionPending(cx->rt->mcx)) ReportPendingException(cx);
    return ok;
}

// An object this is used directly. Null or undefined becomes the current global, and fails only
// without one. Primitives are boxed and can throw.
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

// Calls an old-style native: argv holds at least minArgs values (the missing
// ones undefined), argv[-2] is the callee and argv[-1] the this object.
bool Invoke17(::JSContext* mcx, const JS::CallArgs& args, v17::JSNative call, unsigned minArgs,
              JS::HandleObject thisObj, JS::MutableHandleValue rval) {
    v17::JSRuntime* rt = CurrentRuntime();
    unsigned n = std::max(args.length(), minArgs);
    JS::RootedValueVector buf(mcx);
    if (!buf.resize(n + 2)) return false;
    buf[0].set(args.calleev());
    buf[1].setObject(*thisObj);
    for (unsigned i = 0; i < args.length(); i++) buf[i + 2].set(args[i]);
    // The hook context and frame are set up only after the buffer is filled, so the frame covers
    // just the native call and HookFinished.
    v17::JSContext* cx = HookContext(rt);
    NativeFrame frame(rt);
    bool ok = call(cx, V(thisObj.get()), args.length(), reinterpret_cast<v17::jsval*>(buf.begin() + 2),
                   reinterpret_cast<v17::jsval*>(rval.address()));
    return HookFinished(cx, ok);
}

// Runs a 1.7 property op inside a native frame. The op edits the caller's value through v, so a
// getter's result or a setter's changed value lands there.
bool CallHook(v17::JSRuntime* rt, v17::JSPropertyOp op, JS::HandleObject obj, v17::jsval id,
              JS::MutableHandleValue v) {
    v17::JSContext* cx = HookContext(rt);
    NativeFrame frame(rt);
    bool ok = op(cx, V(obj.get()), id, reinterpret_cast<v17::jsval*>(v.address()));
    return HookFinished(cx, ok);
}

// ---- Class operations of the engine classes made for 1.7 classes. ----

bool ClassAddProperty(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, JS::HandleValue v) {
    // The op is only installed for a non-stub addProperty, but the check is repeated. The hook
    // gets a copy, and anything it writes is dropped: adding a property cannot change the value
    // stored.
    EngineClass* ec = EngineClassOf(obj);
    if (!ec || IsStub(ec->c17->addProperty)) return true;
    JS::RootedValue copy(mcx, v);
    return CallHook(CurrentRuntime(), ec->c17->addProperty, obj, IdToHookValue(mcx, id), &copy);
}

// Recognises accessors that DefineById made, by the getter's native being AccessorGet. Only such
// getters carry encoded AccessorInfo in slot 0.
bool IsLayerAccessor(const JS::PropertyDescriptor& desc) {
    return desc.isAccessorDescriptor() && desc.hasGetter() && desc.getter() &&
           JS_IsNativeFunction(desc.getter(), AccessorGet);
}

// Permanence of layer accessors is enforced here, because DefineAccessor leaves them configurable
// on engine-class objects. Such a property is refused with failCantDelete before any hook runs.
// For data properties the delete hook sees the current value; for accessors it sees undefined. The
// hook runs only when the property is an own property.
bool ClassDelProperty(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, JS::ObjectOpResult& result) {
    EngineClass* ec = EngineClassOf(obj);
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    if (!JS_GetOwnPropertyDescriptorById(mcx, obj, id, &desc)) return false;
    JS::RootedValue v(mcx);
    if (desc.isSome() && IsLayerAccessor(*desc)) {
        AccessorInfo info = DecodeInfo(js::GetFunctionNativeReserved(desc->getter(), 0).toInt32());
        if (info.attrs & v17::kPropPermanent) return result.failCantDelete();
    } else if (desc.isSome() && desc->isDataDescriptor()) {
        v = desc->value();
    }
    if (ec && desc.isSome() && !IsStub(ec->c17->delProperty)) {
        if (!CallHook(CurrentRuntime(), ec->c17->delProperty, obj, IdToHookValue(mcx, id), &v)) return false;
    }
    return result.succeed();
}

// Installed only on engine classes with a non-stub old-style enumerate, so ec is never null here.
// The hook defines properties itself, and its result only decides success.
bool ClassEnumerate(::JSContext*, JS::HandleObject obj) {
    EngineClass* ec = EngineClassOf(obj);
    v17::JSRuntime* rt = CurrentRuntime();
    v17::JSContext* cx = HookContext(rt);
    NativeFrame frame(rt);
    return HookFinished(cx, ec->c17->enumerate(cx, V(obj.get())));
}

// When kClassNewEnumerate is set, the enumerate field holds a new-style op and is cast to that
// type. The op is called once with INIT and then with NEXT until it sets the state to null. Each
// id produced by a NEXT step before that point is appended.
bool ClassNewEnumerate(::JSContext* mcx, JS::HandleObject obj, JS::MutableHandleIdVector properties, bool) {
    EngineClass* ec = EngineClassOf(obj);
    auto op = reinterpret_cast<v17::JSNewEnumerateOp>(reinterpret_cast<void (*)()>(ec->c17->enumerate));
    v17::JSRuntime* rt = CurrentRuntime();
    v17::JSContext* cx = HookContext(rt);
    NativeFrame frame(rt);
    JS::RootedValue state(mcx);
    JS::RootedId id(mcx);
    auto* statep = reinterpret_cast<v17::jsval*>(state.address());
    auto* idp = reinterpret_cast<v17::jsid*>(id.address());
    if (!op(cx, V(obj.get()), v17::JSENUMERATE_INIT, statep, idp)) return false;
    while (!state.isNull()) {
        if (!op(cx, V(obj.get()), v17::JSENUMERATE_NEXT, statep, idp)) return false;
        // The NEXT step that nulls the state marks the end, and the id from that step is not a
        // property.
        if (state.isNull()) break;
        if (!properties.append(id)) return false;
    }
    return HookFinished(cx, true);
}

// New-style resolve reports whether it defined the property through the object it returns in
// found, and the flags argument is 0. Old-style resolve returns only success, so the own property
// is checked afterwards to learn whether it resolved the id.
bool ClassResolve(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, bool* resolvedp) {
    EngineClass* ec = EngineClassOf(obj);
    v17::JSRuntime* rt = CurrentRuntime();
    v17::JSContext* cx = HookContext(rt);
    v17::jsval idv = IdToHookValue(mcx, id);
    NativeFrame frame(rt);
    if (ec->c17->flags & v17::kClassNewResolve) {
        auto op = reinterpret_cast<v17::JSNewResolveOp>(reinterpret_cast<void (*)()>(ec->c17->resolve));
        v17::JSObject* found = nullptr;
        if (!HookFinished(cx, op(cx, V(obj.get()), idv, 0, &found))) return false;
        *resolvedp = found != nullptr;
        return true;
    }
    if (!HookFinished(cx, ec->c17->resolve(cx, V(obj.get()), idv))) return false;
    bool has = false;
    if (!JS_AlreadyHasOwnPropertyById(mcx, obj, id, &has)) return false;
    *resolvedp = has;
    return true;
}

// Runs during GC, so no native frame is opened and the runtime's hidden context is passed. When
// there is no current runtime the 1.7 finalizer is skipped.
void ClassFinalize(JS::GCContext*, ::JSObject* obj) {
    EngineClass* ec = EngineClassOf(obj);
    v17::JSRuntime* rt = CurrentRuntime();
    if (ec && rt) ec->c17->finalize(rt->hidden, V(obj));
}

// Class call hook: the callee's engine class supplies the 1.7 call op, and no arguments are
// padded.
bool ClassCall(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    EngineClass* ec = EngineClassOf(&args.callee());
    JS::RootedObject thisObj(mcx);
    if (!ThisObject(mcx, args, &thisObj)) return false;
    JS::RootedValue rval(mcx);
    if (!Invoke17(mcx, args, ec->c17->call, 0, thisObj, &rval)) return false;
    args.rval().set(rval);
    return true;
}

// The this passed to the construct op is a plain object, not an instance of the class. As with
// `new`, a primitive result yields that object.
bool ClassConstruct(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    EngineClass* ec = EngineClassOf(&args.callee());
    JS::RootedObject thisObj(mcx, JS_NewPlainObject(mcx));
    if (!thisObj) return false;
    JS::RootedValue rval(mcx, JS::ObjectValue(*thisObj));
    if (!Invoke17(mcx, args, ec->c17->construct, 0, thisObj, &rval)) return false;
    args.rval().set(rval.isObject() ? rval : JS::ObjectValue(*thisObj));
    return true;
}

// ---- Old-style natives. ----

bool NativeTrampoline(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    // Every trampoline function keeps its rt->natives index in reserved slot 0, written by
    // NewNativeFunction.
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    v17::JSRuntime* rt = CurrentRuntime();
    // A copy of the entry, not a reference, so entries appended to rt->natives while the native
    // runs cannot invalidate it.
    const NativeInfo info = rt->natives[js::GetFunctionNativeReserved(&args.callee(), 0).toInt32()];
    JS::RootedObject thisObj(mcx);
    if (args.isConstructing()) {
        if (info.classIndex >= 0) {
            thisObj = JS_NewObjectForConstructor(mcx, &rt->classList[info.classIndex]->mz, args);
        } else {
            // A plain object that gets the prototype of the function `new` was applied to, when
            // that prototype is an object.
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
    // A constructing native starts with the new object in rval, and a primitive it stores there is
    // replaced afterwards.
    if (args.isConstructing()) rval.setObject(*thisObj);
    if (!Invoke17(mcx, args, info.call, info.nargs + info.extra, thisObj, &rval)) return false;
    if (args.isConstructing() && !rval.isObject()) rval.setObject(*thisObj);
    args.rval().set(rval);
    return true;
}

// ---- Emulated properties. ----

bool StoreKey(::JSContext* mcx, JS::HandleObject getter, JS::MutableHandleId key) {
    JS::RootedString name(mcx, JS_GetFunctionId(JS_GetObjectFunction(getter)));
    return name && JS_StringToId(mcx, name, key);
}

// Objects of other classes have no store slot, so their value lives in slot 1 of the property's
// own getter function. On engine-class objects the kStoreSlot object is made only on first write,
// and before that the value reads as undefined.
bool StoreGet(::JSContext* mcx, JS::HandleObject holder, JS::HandleObject getter, JS::MutableHandleValue v) {
    v.setUndefined();
    if (!EngineClassOf(holder)) {
        v.set(js::GetFunctionNativeReserved(getter, 1));
        return true;
    }
    JS::Value store = JS::GetReservedSlot(holder, kStoreSlot);
    if (!store.isObject()) return true;
    JS::RootedObject storeObj(mcx, &store.toObject());
    JS::RootedId key(mcx);
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    if (!StoreKey(mcx, getter, &key) || !JS_GetOwnPropertyDescriptorById(mcx, storeObj, key, &desc)) return false;
    if (desc.isSome()) v.set(desc->value());
    return true;
}

// The store object is created on first write and kept in kStoreSlot. The value is defined, not
// assigned, so a name such as __proto__ becomes an own data property of the store instead of
// running Object.prototype's setter.
bool StoreSet(::JSContext* mcx, JS::HandleObject holder, JS::HandleObject getter, JS::HandleValue v) {
    if (!EngineClassOf(holder)) {
        js::SetFunctionNativeReserved(getter, 1, v);
        return true;
    }
    JS::Value store = JS::GetReservedSlot(holder, kStoreSlot);
    JS::RootedObject storeObj(mcx, store.isObject() ? &store.toObject() : nullptr);
    if (!storeObj) {
        storeObj = JS_NewPlainObject(mcx);
        if (!storeObj) return false;
        JS::SetReservedSlot(holder, kStoreSlot, JS::ObjectValue(*storeObj));
    }
    JS::RootedId key(mcx);
    return StoreKey(mcx, getter, &key) && JS_DefinePropertyById(mcx, storeObj, key, v, JSPROP_ENUMERATE);
}

// With a tiny id the hook sees that small int, so -3 arrives as int -3. Without one it sees the
// property's id, or undefined when the name cannot be read.
v17::jsval HookId(::JSContext* mcx, const AccessorInfo& info, JS::HandleObject getter) {
    if (info.hasTinyId) return v17::val::fromInt(info.tinyid);
    JS::RootedId key(mcx);
    if (!StoreKey(mcx, getter, &key)) return v17::val::kUndefined;
    return IdToHookValue(mcx, key);
}

// Shared properties keep no value: their getter hook starts from undefined, and its result is
// returned without being stored. For the others, the stored value goes to the hook and a changed
// result is written back.
bool AccessorGet(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    v17::JSRuntime* rt = CurrentRuntime();
    JS::RootedObject getter(mcx, &args.callee());
    AccessorInfo info = DecodeInfo(js::GetFunctionNativeReserved(getter, 0).toInt32());
    JS::RootedObject thisObj(mcx);
    if (!ThisObject(mcx, args, &thisObj)) return false;
    JS::RootedValue v(mcx);
    bool shared = info.attrs & v17::kPropShared;
    if (!shared && !StoreGet(mcx, thisObj, getter, &v)) return false;
    v17::JSPropertyOp op = rt->opPairs[info.pair].getter;
    if (!IsStub(op)) {
        // Comparing raw bits finds an identical value, meaning the same object or the same
        // primitive encoding, so an unchanged read skips the store write.
        uint64_t before = v.get().asRawBits();
        if (!CallHook(rt, op, thisObj, HookId(mcx, info, getter), &v)) return false;
        // The value a getter gives is kept, as the old engine kept it in the slot.
        if (!shared && v.get().asRawBits() != before && !StoreSet(mcx, thisObj, getter, v)) return false;
    }
    args.rval().set(v);
    return true;
}

// The setter's slot 0 holds its getter object, and the getter's slot 0 holds the encoded info.
// Both halves of a pair therefore read one description, and SetAttrsById can change it in one
// place. The setter hook runs first and may change v. What it leaves is what gets stored.
bool AccessorSet(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    v17::JSRuntime* rt = CurrentRuntime();
    JS::RootedObject getter(mcx, &js::GetFunctionNativeReserved(&args.callee(), 0).toObject());
    AccessorInfo info = DecodeInfo(js::GetFunctionNativeReserved(getter, 0).toInt32());
    JS::RootedObject thisObj(mcx);
    if (!ThisObject(mcx, args, &thisObj)) return false;
    JS::RootedValue v(mcx, args.get(0));
    v17::JSPropertyOp op = rt->opPairs[info.pair].setter;
    if (!IsStub(op) && !CallHook(rt, op, thisObj, HookId(mcx, info, getter), &v)) return false;
    if (!(info.attrs & v17::kPropShared) && !StoreSet(mcx, thisObj, getter, v)) return false;
    args.rval().setUndefined();
    return true;
}

// Interns hook pairs by their two pointers, so all properties with the same getter and setter
// share one index. It returns -1 once kMaxOpPairs pairs exist, because larger indexes would not
// fit EncodeInfo's bits.
int InternOpPair(v17::JSRuntime* rt, v17::JSPropertyOp getter, v17::JSPropertyOp setter) {
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(getter), reinterpret_cast<uintptr_t>(setter));
    auto it = rt->opPairIndex.find(key);
    if (it != rt->opPairIndex.end()) return it->second;
    if (int(rt->opPairs.size()) >= kMaxOpPairs) return -1;
    int index = int(rt->opPairs.size());
    rt->opPairs.push_back(OpPair{getter, setter});
    rt->opPairIndex[key] = index;
    return index;
}

::JSFunction* NewAccessorFunction(::JSContext* mcx, JSNative native, unsigned nargs, JS::HandleId id) {
    // An int id gets a decimal-string name because StoreKey reads the name back as the store key;
    // for example, id 12 is named "12".
    if (id.isInt()) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", id.toInt());
        return js::NewFunctionWithReserved(mcx, native, nargs, 0, name);
    }
    return js::NewFunctionByIdWithReserved(mcx, native, nargs, 0, id);
}

// A read-only property gets no setter, so its accessor has only a getter. An existing setter is
// reused, as SetAttrsById passes it, so the setter object and its back-link to the getter survive
// a redefinition. A new setter has the getter stored in its slot 0.
bool DefineAccessor(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, JS::HandleObject getter, unsigned attrs,
                    JS::HandleObject existingSetter) {
    JS::RootedObject setter(mcx);
    if (!(attrs & v17::kPropReadonly)) {
        setter = existingSetter;
        if (!setter) {
            ::JSFunction* fun = NewAccessorFunction(mcx, AccessorSet, 1, id);
            if (!fun) return false;
            setter = JS_GetFunctionObject(fun);
            js::SetFunctionNativeReserved(setter, 0, JS::ObjectValue(*getter));
        }
    }
    // On the layer's own objects permanence is kept by the delete hook, so the
    // attributes can still be changed later as 1.7 allowed.
    unsigned mzAttrs = attrs & v17::kPropEnumerate ? JSPROP_ENUMERATE : 0;
    // Objects of other classes have no delete hook to refuse deletion, so permanence there is the
    // engine's own non-configurable flag.
    if (!EngineClassOf(obj) && (attrs & v17::kPropPermanent)) mzAttrs |= JSPROP_PERMANENT;
    // A full descriptor: a read-only property loses a setter it had.
    JS::Rooted<JS::PropertyDescriptor> desc(mcx, JS::PropertyDescriptor::Accessor(getter, setter, mzAttrs));
    // This replaces the property outright, so redefining an existing layer accessor swaps its
    // functions and attributes.
    return JS_DefinePropertyById(mcx, obj, id, desc);
}

// Defines a property the way 1.7 did: the object's class getter and setter
// are used where none is given, and any hook makes the property go through it.
v17::JSBool DefineById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval value,
                       v17::JSPropertyOp getter, v17::JSPropertyOp setter, unsigned attrs, bool hasTinyId,
                       int8_t tinyid) {
    ::JSContext* mcx = cx->rt->mcx;
    // With these flags the op arguments are really script function objects. Read-only is stripped
    // because it does not apply to accessor properties.
    if (attrs & (v17::kPropGetter | v17::kPropSetter)) {
        // Script functions given as getter and setter objects.
        JS::RootedObject g(mcx, attrs & v17::kPropGetter ? reinterpret_cast<::JSObject*>(getter) : nullptr);
        JS::RootedObject s(mcx, attrs & v17::kPropSetter ? reinterpret_cast<::JSObject*>(setter) : nullptr);
        return JS_DefinePropertyById(mcx, obj, id, g, s, EngineAttrs(attrs & ~v17::kPropReadonly)) ? v17::kTrue
                                                                                                   : Fail(cx);
    }
    // Hooks left null fall back to the class's getProperty and setProperty, so on engine-class
    // objects any non-stub class hook makes every property hooked.
    if (EngineClass* ec = EngineClassOf(obj)) {
        if (!getter) getter = ec->c17->getProperty;
        if (!setter) setter = ec->c17->setProperty;
    }
    JS::RootedValue v(mcx, MV(value));
    // Without hooks and without the shared flag, the property is a plain data property. For
    // example, a stub-class object given value 5 and enumerate gets an enumerable data property 5.
    if (IsStub(getter) && IsStub(setter) && !(attrs & v17::kPropShared)) {
        return JS_DefinePropertyById(mcx, obj, id, v, EngineAttrs(attrs)) ? v17::kTrue : Fail(cx);
    }
    int pair = InternOpPair(cx->rt, getter, setter);
    // A full pair table gives kFalse without calling Fail.
    if (pair < 0) return v17::kFalse;
    ::JSFunction* fun = NewAccessorFunction(mcx, AccessorGet, 0, id);
    if (!fun) return Fail(cx);
    JS::RootedObject getterObj(mcx, JS_GetFunctionObject(fun));
    // The getter's slot 0 is written before anything reads it: StoreSet and DefineAccessor both
    // rely on the getter already describing the property.
    js::SetFunctionNativeReserved(getterObj, 0, JS::Int32Value(EncodeInfo({tinyid, hasTinyId, attrs, pair})));
    // The initial value is stored before the accessor is defined, so reads see it from the moment
    // the property exists. Shared properties keep no value, and the given value is dropped.
    if (!(attrs & v17::kPropShared) && !StoreSet(mcx, obj, getterObj, v)) return Fail(cx);
    return DefineAccessor(mcx, obj, id, getterObj, attrs, nullptr) ? v17::kTrue : Fail(cx);
}

// Searches the prototype chain; holder receives the object that owns the property, which may not
// be obj.
bool FindProperty(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id,
                  JS::MutableHandle<mozilla::Maybe<JS::PropertyDescriptor>> desc, JS::MutableHandleObject holder) {
    return JS_GetPropertyDescriptorById(mcx, obj, id, desc, holder);
}

// Layer accessors report their recorded 1.7 attrs and hooks from the op pair table. Other
// properties get attrs built from their descriptor, and a script accessor reports shared plus
// getter and setter with its function objects cast to op pointers. An absent property still
// succeeds, with found false and attrs 0.
v17::JSBool GetAttrsById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::uintN* attrsp,
                         v17::JSBool* foundp, v17::JSPropertyOp* getterp, v17::JSPropertyOp* setterp) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    JS::RootedObject holder(mcx);
    if (!FindProperty(mcx, obj, id, &desc, &holder)) return Fail(cx);
    if (getterp) *getterp = nullptr;
    if (setterp) *setterp = nullptr;
    if (foundp) *foundp = desc.isSome() ? v17::kTrue : v17::kFalse;
    if (desc.isNothing()) {
        if (attrsp) *attrsp = 0;
        return v17::kTrue;
    }
    unsigned attrs = 0;
    if (IsLayerAccessor(*desc)) {
        AccessorInfo info = DecodeInfo(js::GetFunctionNativeReserved(desc->getter(), 0).toInt32());
        attrs = info.attrs;
        if (getterp) *getterp = cx->rt->opPairs[info.pair].getter;
        if (setterp) *setterp = cx->rt->opPairs[info.pair].setter;
    } else {
        if (desc->enumerable()) attrs |= v17::kPropEnumerate;
        if (!desc->configurable()) attrs |= v17::kPropPermanent;
        if (desc->isDataDescriptor() && desc->hasWritable() && !desc->writable()) attrs |= v17::kPropReadonly;
        if (desc->isAccessorDescriptor()) {
            attrs |= v17::kPropShared;
            if (desc->hasGetter() && desc->getter()) {
                attrs |= v17::kPropGetter;
                if (getterp) *getterp = reinterpret_cast<v17::JSPropertyOp>(desc->getter());
            }
            if (desc->hasSetter() && desc->setter()) {
                attrs |= v17::kPropSetter;
                if (setterp) *setterp = reinterpret_cast<v17::JSPropertyOp>(desc->setter());
            }
        }
    }
    if (attrsp) *attrsp = attrs;
    return v17::kTrue;
}

// A layer accessor keeps its shared and index bits. The new value's shared, index, getter and
// setter bits are ignored, and the accessor is redefined on the holder, which may be a prototype
// of obj. For example, old shared|enumerate with new readonly|permanent becomes
// shared|readonly|permanent. Script accessors give kFalse. Data properties keep their value under
// the new attributes.
v17::JSBool SetAttrsById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, unsigned attrs,
                         v17::JSBool* foundp) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    JS::RootedObject holder(mcx);
    if (!FindProperty(mcx, obj, id, &desc, &holder)) return Fail(cx);
    if (foundp) *foundp = desc.isSome() ? v17::kTrue : v17::kFalse;
    if (desc.isNothing()) return v17::kTrue;
    if (IsLayerAccessor(*desc)) {
        JS::RootedObject getter(mcx, desc->getter());
        AccessorInfo info = DecodeInfo(js::GetFunctionNativeReserved(getter, 0).toInt32());
        info.attrs = (info.attrs & (v17::kPropShared | v17::kPropIndex)) |
                     (attrs & ~(v17::kPropShared | v17::kPropIndex | v17::kPropGetter | v17::kPropSetter));
        js::SetFunctionNativeReserved(getter, 0, JS::Int32Value(EncodeInfo(info)));
        // The existing setter is passed on so its link to this getter survives. If the new attrs
        // are read-only, DefineAccessor drops it.
        JS::RootedObject setter(mcx, desc->hasSetter() ? desc->setter() : nullptr);
        return DefineAccessor(mcx, holder, id, getter, info.attrs, setter) ? v17::kTrue : Fail(cx);
    }
    if (desc->isAccessorDescriptor()) return v17::kFalse;
    JS::RootedValue v(mcx, desc->value());
    return JS_DefinePropertyById(mcx, holder, id, v, EngineAttrs(attrs)) ? v17::kTrue : Fail(cx);
}

// Reads without running getters: a layer accessor yields its stored value and skips its hook. A
// script accessor yields true, and an absent property yields undefined. The result is pinned so
// the 1.7 caller can keep it.
v17::JSBool LookupById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval* vp) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    JS::RootedObject holder(mcx);
    if (!FindProperty(mcx, obj, id, &desc, &holder)) return Fail(cx);
    JS::RootedValue v(mcx);
    if (desc.isNothing()) {
        v.setUndefined();
    } else if (IsLayerAccessor(*desc)) {
        JS::RootedObject getter(mcx, desc->getter());
        if (!StoreGet(mcx, holder, getter, &v)) return Fail(cx);
    } else if (desc->isDataDescriptor()) {
        v.set(desc->value());
    } else {
        v.setBoolean(true);
    }
    if (vp) {
        *vp = VV(v);
        Pin(cx->rt, v);
    }
    return v17::kTrue;
}

v17::JSBool HasById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::JSBool* foundp) {
    bool found = false;
    if (!JS_HasPropertyById(cx->rt->mcx, obj, id, &found)) return Fail(cx);
    if (foundp) *foundp = found ? v17::kTrue : v17::kFalse;
    return v17::kTrue;
}

// A full get: getters, including the 1.7 hooks behind layer accessors, run. The result is pinned
// for the caller.
v17::JSBool GetById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval* vp) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::RootedValue v(mcx);
    if (!JS_GetPropertyById(mcx, obj, id, &v)) return Fail(cx);
    if (vp) {
        *vp = VV(v);
        Pin(cx->rt, v);
    }
    return v17::kTrue;
}

// *vp is read but not updated; a setter hook's changed value does not come back to the caller.
v17::JSBool SetById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval* vp) {
    if (!vp) return v17::kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    JS::RootedValue v(mcx, MV(*vp));
    return JS_SetPropertyById(mcx, obj, id, v) ? v17::kTrue : Fail(cx);
}

// rval is true when the property was deleted or was absent, and false when a delete was refused,
// for example by ClassDelProperty for a permanent layer accessor.
v17::JSBool DeleteById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval* rval) {
    JS::ObjectOpResult result;
    if (!JS_DeletePropertyById(cx->rt->mcx, obj, id, result)) return Fail(cx);
    if (rval) *rval = v17::val::fromBool(result.ok());
    return v17::kTrue;
}

// Only own properties can be aliased, and the alias gets the same attributes.
v17::JSBool AliasById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId name, JS::HandleId alias) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    if (!JS_GetOwnPropertyDescriptorById(mcx, obj, name, &desc)) return Fail(cx);
    if (desc.isNothing()) {
        v17::js_layer_report(cx, v17::kReportError, "can't alias a property that does not exist");
        return v17::kFalse;
    }
    // A hooked property's alias shares its getter, setter and stored value;
    // a plain property's alias starts with its value.
    JS::Rooted<JS::PropertyDescriptor> copy(mcx, *desc);
    return JS_DefinePropertyById(mcx, obj, alias, copy) ? v17::kTrue : Fail(cx);
}

// The prototype JS_InitClass made for a class in the current global.
::JSObject* ClassPrototype(::JSContext* mcx, const v17::JSClass* clasp) {
    // The class's constructor is found as a global own data property named after the class, and
    // its prototype is accepted only if that object's engine class was made for clasp. A
    // same-named global of another kind is ignored. Lookup failures clear the exception and give
    // null.
    JS::RootedObject global(mcx, JS::CurrentGlobalOrNull(mcx));
    JS::RootedValue ctor(mcx);
    JS::RootedValue proto(mcx);
    if (!global || !clasp->name) return nullptr;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    JS::RootedId id(mcx);
    if (!NameToId(mcx, clasp->name, &id) || !JS_GetOwnPropertyDescriptorById(mcx, global, id, &desc)) {
        JS_ClearPendingException(mcx);
        return nullptr;
    }
    if (desc.isNothing() || !desc->isDataDescriptor() || !desc->value().isObject()) return nullptr;
    JS::RootedObject ctorObj(mcx, &desc->value().toObject());
    if (!JS_ObjectIsFunction(ctorObj)) return nullptr;
    if (!JS_GetProperty(mcx, ctorObj, "prototype", &proto) || !proto.isObject()) {
        JS_ClearPendingException(mcx);
        return nullptr;
    }
    ::JSObject* p = &proto.toObject();
    EngineClass* ec = EngineClassOf(p);
    return ec && ec->c17 == clasp ? p : nullptr;
}

::JSObject* NewObject(v17::JSContext* cx, const v17::JSClass* clasp, ::JSObject* proto) {
    v17::JSRuntime* rt = cx->rt;
    ::JSContext* mcx = rt->mcx;
    if (!clasp) {
        JS::RootedObject obj(mcx, JS_NewPlainObject(mcx));
        JS::RootedObject p(mcx, proto);
        if (obj && p && !JS_SetPrototype(mcx, obj, p)) return nullptr;
        return obj;
    }
    EngineClass* ec = EngineClassFor(rt, clasp);
    if (!ec) return nullptr;
    if (ec->global) {
        JS::RealmOptions options;
        options.creationOptions().setExistingCompartment(rt->anchor);
        return JS_NewGlobalObject(mcx, &ec->mz, nullptr, JS::FireOnNewGlobalHook, options);
    }
    JS::RootedObject p(mcx, proto ? proto : ClassPrototype(mcx, clasp));
    if (p) return JS_NewObjectWithGivenProto(mcx, &ec->mz, p);
    return JS_NewObject(mcx, &ec->mz);
}

// Succeeds only when the global's property named after the class is a constructor, and clears any
// exception the lookup left.
bool ConstructorFor(v17::JSContext* cx, const v17::JSClass* clasp, JS::MutableHandleValue ctor) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::RootedObject global(mcx, JS::CurrentGlobalOrNull(mcx));
    JS::RootedId id(mcx);
    if (!global || !clasp || !clasp->name || !NameToId(mcx, clasp->name, &id)) return false;
    if (!JS_GetPropertyById(mcx, global, id, ctor)) {
        JS_ClearPendingException(mcx);
        return false;
    }
    return ctor.isObject() && JS::IsConstructor(&ctor.toObject());
}

// Without a usable constructor, an object is made directly and no native runs. Otherwise the
// constructor runs with the converted arguments, and a given proto then replaces the prototype of
// the result. Both paths pin the returned object.
v17::JSObject* Construct(v17::JSContext* cx, v17::JSClass* clasp, v17::JSObject* proto, v17::uintN argc,
                         v17::jsval* argv) {
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedValue ctor(mcx);
    if (!ConstructorFor(cx, clasp, &ctor)) {
        ::JSObject* obj = NewObject(cx, clasp, M(proto));
        if (!obj) return FailNull(cx);
        PinObject(cx->rt, obj);
        return V(obj);
    }
    JS::RootedValueVector args(mcx);
    if (!args.resize(argc)) return FailNull(cx);
    for (v17::uintN i = 0; i < argc; i++) args[i].set(MV(argv[i]));
    JS::RootedObject obj(mcx);
    ScriptEntry entry(cx);
    bool ok = JS::Construct(mcx, ctor, JS::HandleValueArray(args), &obj);
    if (ok && proto) {
        JS::RootedObject p(mcx, M(proto));
        ok = JS_SetPrototype(mcx, obj, p);
    }
    JS::RootedValue result(mcx, ok ? JS::ObjectValue(*obj) : JS::UndefinedValue());
    return entry.finish(ok, result, nullptr) ? (PinObject(cx->rt, obj), V(obj.get())) : nullptr;
}

// ---- Property iterators. ----

struct IteratorState {
    // Owned id array, freed when the iterator object is finalized.
    v17::JSIdArray* ida;
    // Index of the next id to hand out.
    v17::jsint next;
};

// The slot is undefined when building the id array failed after the iterator was created, and then
// there is nothing to free. The array is removed from rt->idArrays before it is freed.
void IteratorFinalize(JS::GCContext*, ::JSObject* obj) {
    JS::Value v = JS::GetReservedSlot(obj, 0);
    if (v.isUndefined()) return;
    auto* state = static_cast<IteratorState*>(v.toPrivate());
    v17::JSRuntime* rt = CurrentRuntime();
    if (rt) {
        auto& list = rt->idArrays;
        list.erase(std::remove(list.begin(), list.end(), state->ida), list.end());
    }
    std::free(state->ida);
    delete state;
}

// Only finalize is set; IteratorFinalize owns freeing the state and its id array.
const JSClassOps kIteratorOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, IteratorFinalize, nullptr, nullptr, nullptr};
// One reserved slot holds the IteratorState pointer. Foreground finalization runs the finalizer on
// the main thread instead of in background finalization, since it touches rt->idArrays.
const JSClass kIteratorClass = {"PropertyIterator", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                                &kIteratorOps, nullptr, nullptr, nullptr};

// The ids are copied into one malloc'd block with a trailing vector, for example a header plus 3
// jsids for 3 ids. The block is listed in rt->idArrays until js_destroy_id_array or the iterator
// finalizer takes it out.
v17::JSIdArray* NewIdArray(v17::JSContext* cx, JS::HandleObject obj) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::Rooted<JS::IdVector> ids(mcx, JS::IdVector(mcx));
    if (!JS_Enumerate(mcx, obj, &ids)) return FailNull(cx);
    size_t n = ids.length();
    auto* ida = static_cast<v17::JSIdArray*>(std::malloc(sizeof(v17::JSIdArray) + n * sizeof(v17::jsid)));
    if (!ida) return nullptr;
    ida->length = v17::jsint(n);
    for (size_t i = 0; i < n; i++) ida->vector[i] = VI(ids[i]);
    cx->rt->idArrays.push_back(ida);
    return ida;
}

}  // namespace

namespace varnjs_engine {

// A null op and js_property_stub both count as no hook.
bool IsStub(v17::JSPropertyOp op) { return !op || op == v17::js_property_stub; }

// USERBIT2 marks JSClasses that EngineClassFor built. The cast relies on the JSClass being the
// EngineClass's mz member at its start.
EngineClass* EngineClassOf(::JSObject* obj) {
    const ::JSClass* c = JS::GetClass(obj);
    if (!(c->flags & JSCLASS_USERBIT2)) return nullptr;
    return reinterpret_cast<EngineClass*>(const_cast<::JSClass*>(c));
}

// Builds one engine class per 1.7 class and caches it, so pointer comparisons between JSClasses
// work. delProperty is always installed, because permanence of layer accessors depends on it.
// Other ops are set only for non-stub 1.7 hooks. index is the class's position in classList, which
// natives use as classIndex. Non-global classes get kObjectSlots reserved slots, which hold the
// value store and private data.
EngineClass* EngineClassFor(v17::JSRuntime* rt, const v17::JSClass* clasp) {
    auto it = rt->classes.find(clasp);
    if (it != rt->classes.end()) return it->second;
    auto* ec = new EngineClass{};
    ec->c17 = clasp;
    ec->index = int(rt->classList.size());
    ec->global = (clasp->flags & v17::kClassIsGlobal) != 0;
    JSClassOps& ops = ec->ops;
    ops.addProperty = IsStub(clasp->addProperty) ? nullptr : ClassAddProperty;
    ops.delProperty = ClassDelProperty;
    // The kClassNewEnumerate flag decides which engine op reads the enumerate pointer.
    if (clasp->enumerate && clasp->enumerate != v17::js_enumerate_stub) {
        if (clasp->flags & v17::kClassNewEnumerate) {
            ops.newEnumerate = ClassNewEnumerate;
        } else {
            ops.enumerate = ClassEnumerate;
        }
    }
    if (clasp->resolve && clasp->resolve != v17::js_resolve_stub) ops.resolve = ClassResolve;
    bool finalizes = clasp->finalize && clasp->finalize != v17::js_finalize_stub;
    if (finalizes) ops.finalize = ClassFinalize;
    if (clasp->call) ops.call = ClassCall;
    if (clasp->construct) ops.construct = ClassConstruct;
    if (ec->global) ops.trace = JS_GlobalObjectTraceHook;
    ec->mz.name = clasp->name;
    ec->mz.flags = (ec->global ? JSCLASS_GLOBAL_FLAGS : JSCLASS_HAS_RESERVED_SLOTS(kObjectSlots)) | JSCLASS_USERBIT2 |
                   (finalizes ? JSCLASS_FOREGROUND_FINALIZE : 0);
    ec->mz.cOps = &ec->ops;
    rt->classes[clasp] = ec;
    rt->classList.push_back(ec);
    return ec;
}

::JSFunction* NewNativeFunction(v17::JSRuntime* rt, v17::JSNative call, unsigned nargs, unsigned extra,
                                unsigned flags, int classIndex, JS::HandleId name) {
    // Interning: an equal tuple reuses its rt->natives index, and a new one appends an entry.
    auto key = std::make_tuple(reinterpret_cast<uintptr_t>(call), nargs, extra, flags, classIndex);
    auto it = rt->nativeIndex.find(key);
    int index;
    if (it != rt->nativeIndex.end()) {
        index = it->second;
    } else {
        index = int(rt->natives.size());
        rt->natives.push_back(NativeInfo{call, uint16_t(nargs), uint16_t(extra), flags, classIndex});
        rt->nativeIndex[key] = index;
    }
    ::JSFunction* fun = name.isString()
                            ? js::NewFunctionByIdWithReserved(rt->mcx, NativeTrampoline, nargs, JSFUN_CONSTRUCTOR, name)
                            : js::NewFunctionWithReserved(rt->mcx, NativeTrampoline, nargs, JSFUN_CONSTRUCTOR, nullptr);
    // The index goes in slot 0, where NativeTrampoline and js_get_function_flags look for it.
    if (fun) js::SetFunctionNativeReserved(JS_GetFunctionObject(fun), 0, JS::Int32Value(index));
    return fun;
}

// Atomized, so equal names give the same string id.
bool NameToId(::JSContext* mcx, const char* name, JS::MutableHandleId id) {
    JS::RootedString atom(mcx, JS_AtomizeStringN(mcx, name, std::strlen(name)));
    return atom && JS_StringToId(mcx, atom, id);
}

bool UCNameToId(::JSContext* mcx, const char16_t* name, size_t len, JS::MutableHandleId id) {
    // A length of (size_t)-1 stands for "up to the terminator", as callers of
    // the wide-name property calls have always been allowed to pass.
    if (len == size_t(-1)) len = std::char_traits<char16_t>::length(name);
    JS::RootedString atom(mcx, JS_AtomizeUCStringN(mcx, name, len));
    return atom && JS_StringToId(mcx, atom, id);
}

// Negative indexes cannot be element keys, so they become string keys; for example -1 becomes the
// name "-1".
bool IndexToId(::JSContext* mcx, int32_t index, JS::MutableHandleId id) {
    if (index >= 0) return JS_IndexToId(mcx, uint32_t(index), id);
    char name[16];
    std::snprintf(name, sizeof name, "%d", index);
    return NameToId(mcx, name, id);
}

// Int ids reach hooks as ints and string ids as strings. Any other kind of id reaches them as
// undefined.
v17::jsval IdToHookValue(::JSContext*, JS::HandleId id) {
    if (id.isInt()) return v17::val::fromInt(id.toInt());
    if (id.isString()) return v17::val::fromString(V(reinterpret_cast<::JSString*>(id.toString())));
    return v17::val::kUndefined;
}

}  // namespace varnjs_engine

namespace varnjs {

namespace {

// The property id of a narrow name, a wide name or an index, made in the
// context's realm; every by-name forwarder below goes through one of these.
struct NamedId {
    // Rooted in the runtime's engine context for the lifetime of the NamedId.
    JS::RootedId id;
    // False for a null name or a failed atomize. Callers then report through Fail.
    bool ok;
    NamedId(JSContext* cx, const char* name) : id(cx->rt->mcx), ok(name && NameToId(cx->rt->mcx, name, &id)) {}
    NamedId(JSContext* cx, const jschar* name, size_t len)
        : id(cx->rt->mcx), ok(name && UCNameToId(cx->rt->mcx, name, len, &id)) {}
    NamedId(JSContext* cx, jsint index) : id(cx->rt->mcx), ok(IndexToId(cx->rt->mcx, index, &id)) {}
};

}  // namespace

// A null cx or obj gives kFalse without a report. The call expression can use target and named,
// and Enter stays in effect until it returns.
#define VARNJS_BY_ID(cx, obj, key, call)                \
    do {                                                \
        if (!(cx) || !(obj)) return kFalse;             \
        Enter enter(cx);                                \
        JS::RootedObject target((cx)->rt->mcx, M(obj)); \
        NamedId named key;                              \
        if (!named.ok) return Fail(cx);                 \
        return call;                                    \
    } while (0)

// IsStub treats this as no hook, so properties whose hooks are all stubs become plain data
// properties.
JSBool js_property_stub(JSContext*, JSObject*, jsval, jsval*) { return kTrue; }
JSBool js_enumerate_stub(JSContext*, JSObject*) { return kTrue; }
JSBool js_resolve_stub(JSContext*, JSObject*, jsval) { return kTrue; }
JSBool js_convert_stub(JSContext*, JSObject*, JSType, jsval*) { return kTrue; }
void js_finalize_stub(JSContext*, JSObject*) {}

// The prototype is an object of the class's engine JSClass. A constructor becomes a trampoline
// function with the class index, so `new` makes instances of the class. Either the constructor or
// the prototype is defined on obj under the class name with attributes 0, which makes it
// non-enumerable. Specs go on the prototype and static specs on the constructor. The prototype is
// pinned and returned.
JSObject* js_init_class(JSContext* cx, JSObject* obj, JSObject* parent_proto, JSClass* clasp, JSNative constructor,
                        uintN nargs, JSPropertySpec* ps, JSFunctionSpec* fs, JSPropertySpec* static_ps,
                        JSFunctionSpec* static_fs) {
    if (!cx || !obj || !clasp || !clasp->name) return nullptr;
    JSRuntime* rt = cx->rt;
    ::JSContext* mcx = rt->mcx;
    Enter enter(cx);
    EngineClass* ec = EngineClassFor(rt, clasp);
    JS::RootedObject target(mcx, M(obj));
    JS::RootedObject parent(mcx, parent_proto ? M(parent_proto) : JS::GetRealmObjectPrototype(mcx));
    JS::RootedObject proto(mcx, JS_NewObjectWithGivenProto(mcx, &ec->mz, parent));
    JS::RootedId name(mcx);
    if (!proto || !NameToId(mcx, clasp->name, &name)) return FailNull(cx);
    JS::RootedObject ctor(mcx);
    if (constructor) {
        ::JSFunction* fun = NewNativeFunction(rt, constructor, nargs, 0, 0, ec->index, name);
        if (!fun) return FailNull(cx);
        ctor = JS_GetFunctionObject(fun);
        if (!JS_LinkConstructorAndPrototype(mcx, ctor, proto)) return FailNull(cx);
    } else {
        ctor = proto;  // without a constructor the prototype carries the class name
    }
    JS::RootedValue ctorValue(mcx, JS::ObjectValue(*ctor));
    if (!JS_DefinePropertyById(mcx, target, name, ctorValue, 0)) return FailNull(cx);
    // The define calls report their own failures, so nothing more is reported here.
    if ((ps && !js_define_const_doubles(cx, V(proto), ps)) || (fs && !js_define_functions(cx, V(proto), fs)) ||
        (static_ps && !js_define_const_doubles(cx, V(ctor), static_ps)) ||
        (static_fs && !js_define_functions(cx, V(ctor), static_fs))) {
        return nullptr;
    }
    // With kClassConstructPrototype, the constructor runs once with the prototype as this and argc
    // 0. argv is still padded to nargs, so nargs 2 gives 4 slots.
    if (constructor && (clasp->flags & kClassConstructPrototype)) {
        // argv as a native expects it: callee, this, then nargs undefined values.
        std::vector<jsval> argv(nargs + 2, val::kUndefined);
        argv[0] = val::fromObject(V(ctor.get()));
        argv[1] = val::fromObject(V(proto.get()));
        jsval rval = val::kUndefined;
        NativeFrame frame(rt);
        if (!constructor(cx, V(proto), 0, argv.data() + 2, &rval)) return nullptr;
    }
    PinObject(rt, proto);
    return V(proto);
}

// Objects of other engine classes get a stub-hooked 1.7 class, made once per engine class and
// cached, so repeated calls give the same pointer for js_instance_of to compare.
JSClass* js_get_class(JSObject* obj) {
    if (!obj) return nullptr;
    if (EngineClass* ec = EngineClassOf(M(obj))) return const_cast<JSClass*>(ec->c17);
    JSRuntime* rt = CurrentRuntime();
    const ::JSClass* mz = JS::GetClass(M(obj));
    if (!rt) return nullptr;
    auto it = rt->foreignClasses.find(mz);
    if (it != rt->foreignClasses.end()) return it->second;
    auto* c17 = new JSClass{mz->name,          0,       js_property_stub, js_property_stub, js_property_stub,
                            js_property_stub,  js_enumerate_stub, js_resolve_stub, js_convert_stub,
                            js_finalize_stub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    rt->foreignClasses[mz] = c17;
    return c17;
}

// Only an exact class match counts; the prototype chain is not consulted. An error is reported
// only when argv is given.
JSBool js_instance_of(JSContext* cx, JSObject* obj, JSClass* clasp, jsval* argv) {
    if (obj && js_get_class(obj) == clasp) return kTrue;
    if (cx && argv) {
        char message[256];
        std::snprintf(message, sizeof message, "%s method called on incompatible %s",
                      clasp && clasp->name ? clasp->name : "?", obj ? js_get_class(obj)->name : "null");
        js_layer_report(cx, kReportError, message);
    }
    return kFalse;
}

// A 1.7 class's own hasInstance hook wins; otherwise the engine's instanceof check runs.
JSBool js_has_instance(JSContext* cx, JSObject* obj, jsval v, JSBool* bp) {
    if (!cx || !obj || !bp) return kFalse;
    EngineClass* ec = EngineClassOf(M(obj));
    if (ec && ec->c17->hasInstance) {
        NativeFrame frame(cx->rt);
        return ec->c17->hasInstance(cx, obj, v, bp);
    }
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    bool b = false;
    if (!JS_HasInstance(cx->rt->mcx, target, rv, &b)) return Fail(cx);
    *bp = b ? kTrue : kFalse;
    return kTrue;
}

// Only objects of engine classes with kClassHasPrivate have private data, and an undefined slot
// reads as null.
void* js_get_private(JSContext*, JSObject* obj) {
    if (!obj) return nullptr;
    EngineClass* ec = EngineClassOf(M(obj));
    if (!ec || !(ec->c17->flags & kClassHasPrivate)) return nullptr;
    JS::Value v = JS::GetReservedSlot(M(obj), kPrivateSlot);
    return v.isUndefined() ? nullptr : v.toPrivate();
}

JSBool js_set_private(JSContext*, JSObject* obj, void* data) {
    if (!obj) return kFalse;
    EngineClass* ec = EngineClassOf(M(obj));
    if (!ec || !(ec->c17->flags & kClassHasPrivate)) return kFalse;
    if (reinterpret_cast<uintptr_t>(data) & 1) return kFalse;  // private data must be aligned, as in 1.7
    if (JS::RuntimeHeapIsBusy()) return kTrue;                   // a finalizer clearing it: the object is going
    // Null is kept as undefined, which js_get_private reads back as null.
    JS::SetReservedSlot(M(obj), kPrivateSlot, data ? JS::PrivateValue(data) : JS::UndefinedValue());
    return kTrue;
}

void* js_get_instance_private(JSContext* cx, JSObject* obj, JSClass* clasp, jsval* argv) {
    return js_instance_of(cx, obj, clasp, argv) ? js_get_private(cx, obj) : nullptr;
}

JSObject* js_get_prototype(JSContext* cx, JSObject* obj) {
    if (!cx || !obj) return nullptr;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    JS::RootedObject proto(cx->rt->mcx);
    if (!JS_GetPrototype(cx->rt->mcx, target, &proto)) return FailNull(cx);
    return V(proto.get());
}

JSBool js_set_prototype(JSContext* cx, JSObject* obj, JSObject* proto) {
    if (!cx || !obj) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    JS::RootedObject p(cx->rt->mcx, M(proto));
    return JS_SetPrototype(cx->rt->mcx, target, p) ? kTrue : Fail(cx);
}

JSObject* js_get_parent(JSContext*, JSObject* obj) {
    // Scope parents are gone from the engine: an object's parent is the
    // global of the realm it was made in, and a global has none.
    if (!obj || JS_IsGlobalObject(M(obj))) return nullptr;
    return V(JS::GetNonCCWObjectGlobal(M(obj)));
}

// Parents cannot be changed, so this succeeds without doing anything.
JSBool js_set_parent(JSContext* cx, JSObject* obj, JSObject*) { return cx && obj ? kTrue : kFalse; }

// Reads "constructor" through the prototype chain. Anything other than a function is reported as
// an error and gives null. A found constructor is pinned.
JSObject* js_get_constructor(JSContext* cx, JSObject* proto) {
    if (!cx || !proto) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject target(mcx, M(proto));
    JS::RootedValue ctor(mcx);
    if (!JS_GetProperty(mcx, target, "constructor", &ctor)) return FailNull(cx);
    if (!ctor.isObject() || !JS_ObjectIsFunction(&ctor.toObject())) {
        char message[256];
        std::snprintf(message, sizeof message, "%s has no constructor", js_get_class(proto)->name);
        js_layer_report(cx, kReportError, message);
        return nullptr;
    }
    PinObject(cx->rt, &ctor.toObject());
    return V(&ctor.toObject());
}

JSBool js_get_object_id(JSContext* cx, JSObject* obj, jsid* idp) {
    // Objects stay where they are made, so the address names the object for
    // its lifetime; such an id only compares and converts back to the object.
    if (!cx || !obj || !idp) return kFalse;
    *idp = reinterpret_cast<uintptr_t>(obj) | kObjectIdTag;
    return kTrue;
}

JSBool js_id_to_value(JSContext* cx, jsid id, jsval* vp) {
    if (!cx || !vp) return kFalse;
    if ((id & 7) == kObjectIdTag) {
        *vp = val::fromObject(reinterpret_cast<JSObject*>(id & ~uint64_t(7)));
        return kTrue;
    }
    Enter enter(cx);
    JS::RootedValue v(cx->rt->mcx);
    // Ids without the object tag are converted by the engine.
    if (!JS_IdToValue(cx->rt->mcx, MI(id), &v)) return Fail(cx);
    *vp = VV(v);
    return kTrue;
}

JSObject* js_new_object(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject*) {
    if (!cx) return nullptr;
    Enter enter(cx);
    ::JSObject* obj = NewObject(cx, clasp, M(proto));
    if (!obj) return FailNull(cx);
    PinObject(cx->rt, obj);
    return V(obj);
}

JSBool js_seal_object(JSContext* cx, JSObject* obj, JSBool deep) {
    if (!cx || !obj) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    // Sealing is done by freezing, and the deep form freezes reachable objects as well.
    bool ok = deep ? JS_DeepFreezeObject(cx->rt->mcx, target) : JS_FreezeObject(cx->rt->mcx, target);
    return ok ? kTrue : Fail(cx);
}

JSObject* js_construct_object(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject*) {
    if (!cx) return nullptr;
    return Construct(cx, clasp, proto, 0, nullptr);
}

JSObject* js_construct_object_with_arguments(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject*, uintN argc,
                                             jsval* argv) {
    // A nonzero argc without argv is rejected without a report.
    if (!cx || (argc && !argv)) return nullptr;
    return Construct(cx, clasp, proto, argc, argv);
}

JSObject* js_define_object(JSContext* cx, JSObject* obj, const char* name, JSClass* clasp, JSObject* proto,
                           uintN attrs) {
    if (!cx || !obj || !name) return nullptr;
    Enter enter(cx);
    JS::RootedObject nobj(cx->rt->mcx, NewObject(cx, clasp, M(proto)));
    if (!nobj) return FailNull(cx);
    // The new object is pinned, so the 1.7 pointer stays valid for the caller.
    PinObject(cx->rt, nobj);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    NamedId named(cx, name);
    if (!named.ok) return FailNull(cx);
    // Null hooks let the target's class getter and setter apply, as DefineById does for every
    // property.
    if (!DefineById(cx, target, named.id, val::fromObject(V(nobj.get())), nullptr, nullptr, attrs, false, 0)) {
        return nullptr;
    }
    return V(nobj.get());
}

// Each spec entry becomes a hooked property with its tiny id and its getter, setter and flags. The
// value starts as undefined. The first failure stops the loop and leaves earlier entries defined.
JSBool js_define_const_doubles(JSContext* cx, JSObject* obj, JSPropertySpec* ps) {
    if (!cx || !obj || !ps) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    for (; ps->name; ps++) {
        NamedId named(cx, ps->name);
        if (!named.ok) return Fail(cx);
        if (!DefineById(cx, target, named.id, val::kUndefined, ps->getter, ps->setter, ps->flags, true, ps->tinyid)) {
            return kFalse;
        }
    }
    return kTrue;
}

JSBool js_define_property(JSContext* cx, JSObject* obj, const char* name, jsval value, JSPropertyOp getter,
                          JSPropertyOp setter, uintN attrs) {
    VARNJS_BY_ID(cx, obj, (cx, name), DefineById(cx, target, named.id, value, getter, setter, attrs, false, 0));
}

JSBool js_get_property_attributes(JSContext* cx, JSObject* obj, const char* name, uintN* attrsp, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name), GetAttrsById(cx, target, named.id, attrsp, foundp, nullptr, nullptr));
}

JSBool js_get_property_attrs_getter_and_setter(JSContext* cx, JSObject* obj, const char* name, uintN* attrsp,
                                               JSBool* foundp, JSPropertyOp* getterp, JSPropertyOp* setterp) {
    VARNJS_BY_ID(cx, obj, (cx, name), GetAttrsById(cx, target, named.id, attrsp, foundp, getterp, setterp));
}

JSBool js_set_property_attributes(JSContext* cx, JSObject* obj, const char* name, uintN attrs, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name), SetAttrsById(cx, target, named.id, attrs, foundp));
}

JSBool js_define_property_with_tiny_id(JSContext* cx, JSObject* obj, const char* name, int8 tinyid, jsval value,
                                       JSPropertyOp getter, JSPropertyOp setter, uintN attrs) {
    VARNJS_BY_ID(cx, obj, (cx, name), DefineById(cx, target, named.id, value, getter, setter, attrs, true, tinyid));
}

JSBool js_alias_property(JSContext* cx, JSObject* obj, const char* name, const char* alias) {
    // A null alias gives kFalse without a report.
    if (!alias) return kFalse;
    VARNJS_BY_ID(cx, obj, (cx, name), ([&] {
                     NamedId aliasId(cx, alias);
                     return aliasId.ok ? AliasById(cx, target, named.id, aliasId.id) : Fail(cx);
                 }()));
}

JSBool js_has_property(JSContext* cx, JSObject* obj, const char* name, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name), HasById(cx, target, named.id, foundp));
}

JSBool js_lookup_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), LookupById(cx, target, named.id, vp));
}

// The flags argument is ignored; this is the same lookup as js_lookup_property.
JSBool js_lookup_property_with_flags(JSContext* cx, JSObject* obj, const char* name, uintN, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), LookupById(cx, target, named.id, vp));
}

JSBool js_get_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), GetById(cx, target, named.id, vp));
}

// objp receives obj itself, not the object on the chain that holds the method.
JSBool js_get_method_by_id(JSContext* cx, JSObject* obj, jsid id, JSObject** objp, jsval* vp) {
    if (!cx || !obj) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    JS::RootedId rid(cx->rt->mcx, MI(id));
    if (objp) *objp = obj;
    return GetById(cx, target, rid, vp);
}

JSBool js_get_method(JSContext* cx, JSObject* obj, const char* name, JSObject** objp, jsval* vp) {
    if (objp) *objp = obj;
    return js_get_property(cx, obj, name, vp);
}

JSBool js_set_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), SetById(cx, target, named.id, vp));
}

JSBool js_delete_property(JSContext* cx, JSObject* obj, const char* name) {
    VARNJS_BY_ID(cx, obj, (cx, name), DeleteById(cx, target, named.id, nullptr));
}

JSBool js_delete_property2(JSContext* cx, JSObject* obj, const char* name, jsval* rval) {
    VARNJS_BY_ID(cx, obj, (cx, name), DeleteById(cx, target, named.id, rval));
}

JSBool js_define_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval value,
                             JSPropertyOp getter, JSPropertyOp setter, uintN attrs) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen),
                 DefineById(cx, target, named.id, value, getter, setter, attrs, false, 0));
}

JSBool js_get_uc_property_attributes(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, uintN* attrsp,
                                     JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), GetAttrsById(cx, target, named.id, attrsp, foundp, nullptr, nullptr));
}

JSBool js_get_uc_property_attrs_getter_and_setter(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen,
                                                  uintN* attrsp, JSBool* foundp, JSPropertyOp* getterp,
                                                  JSPropertyOp* setterp) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), GetAttrsById(cx, target, named.id, attrsp, foundp, getterp, setterp));
}

JSBool js_set_uc_property_attributes(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, uintN attrs,
                                     JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), SetAttrsById(cx, target, named.id, attrs, foundp));
}

JSBool js_define_uc_property_with_tiny_id(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen,
                                          int8 tinyid, jsval value, JSPropertyOp getter, JSPropertyOp setter,
                                          uintN attrs) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen),
                 DefineById(cx, target, named.id, value, getter, setter, attrs, true, tinyid));
}

JSBool js_has_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, JSBool* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), HasById(cx, target, named.id, vp));
}

JSBool js_lookup_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), LookupById(cx, target, named.id, vp));
}

JSBool js_get_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), GetById(cx, target, named.id, vp));
}

JSBool js_set_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), SetById(cx, target, named.id, vp));
}

JSBool js_delete_uc_property2(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* rval) {
    VARNJS_BY_ID(cx, obj, (cx, name, namelen), DeleteById(cx, target, named.id, rval));
}

JSObject* js_new_array_object(JSContext* cx, jsint length, jsval* vector) {
    if (!cx || length < 0) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject array(mcx);
    // With values, the array gets them in order. Without, it has the given length and no elements.
    if (vector) {
        JS::RootedValueVector values(mcx);
        if (!values.resize(size_t(length))) return FailNull(cx);
        for (jsint i = 0; i < length; i++) values[i].set(MV(vector[i]));
        array = JS::NewArrayObject(mcx, JS::HandleValueArray(values));
    } else {
        array = JS::NewArrayObject(mcx, size_t(length));
    }
    if (!array) return FailNull(cx);
    PinObject(cx->rt, array);
    return V(array.get());
}

JSBool js_is_array_object(JSContext* cx, JSObject* obj) {
    if (!cx || !obj) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    bool is = false;
    if (!JS::IsArrayObject(cx->rt->mcx, target, &is)) return Fail(cx);  // reported, not left pending
    return is ? kTrue : kFalse;
}

JSBool js_get_array_length(JSContext* cx, JSObject* obj, jsuint* lengthp) {
    if (!cx || !obj || !lengthp) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx->rt->mcx, target, &length)) return Fail(cx);
    *lengthp = length;
    return kTrue;
}

JSBool js_set_array_length(JSContext* cx, JSObject* obj, jsuint length) {
    if (!cx || !obj) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    return JS::SetArrayLength(cx->rt->mcx, target, length) ? kTrue : Fail(cx);
}

JSBool js_has_array_length(JSContext* cx, JSObject* obj, jsuint* lengthp) {
    // Non-arrays give kFalse, so lengthp is written only for arrays.
    if (!js_is_array_object(cx, obj)) return kFalse;
    return js_get_array_length(cx, obj, lengthp);
}

JSBool js_define_element(JSContext* cx, JSObject* obj, jsint index, jsval value, JSPropertyOp getter,
                         JSPropertyOp setter, uintN attrs) {
    VARNJS_BY_ID(cx, obj, (cx, index), DefineById(cx, target, named.id, value, getter, setter, attrs, false, 0));
}

JSBool js_alias_element(JSContext* cx, JSObject* obj, const char* name, jsint alias) {
    // The source is a named property and the alias an element index; for example, alias 3 becomes
    // the element key 3.
    VARNJS_BY_ID(cx, obj, (cx, name), ([&] {
                     NamedId aliasId(cx, alias);
                     return aliasId.ok ? AliasById(cx, target, named.id, aliasId.id) : Fail(cx);
                 }()));
}

JSBool js_has_element(JSContext* cx, JSObject* obj, jsint index, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, index), HasById(cx, target, named.id, foundp));
}

JSBool js_lookup_element(JSContext* cx, JSObject* obj, jsint index, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, index), LookupById(cx, target, named.id, vp));
}

JSBool js_get_element(JSContext* cx, JSObject* obj, jsint index, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, index), GetById(cx, target, named.id, vp));
}

JSBool js_set_element(JSContext* cx, JSObject* obj, jsint index, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, index), SetById(cx, target, named.id, vp));
}

JSBool js_delete_element(JSContext* cx, JSObject* obj, jsint index) {
    VARNJS_BY_ID(cx, obj, (cx, index), DeleteById(cx, target, named.id, nullptr));
}

JSBool js_delete_element2(JSContext* cx, JSObject* obj, jsint index, jsval* rval) {
    VARNJS_BY_ID(cx, obj, (cx, index), DeleteById(cx, target, named.id, rval));
}

// The caller owns the returned array and must release it with js_destroy_id_array.
JSIdArray* js_enumerate(JSContext* cx, JSObject* obj) {
    if (!cx || !obj) return nullptr;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    return NewIdArray(cx, target);
}

void js_destroy_id_array(JSContext* cx, JSIdArray* ida) {
    if (!ida) return;
    // Without a context the array is still listed with this thread's runtime, which must stop tracing it.
    JSRuntime* rt = cx ? cx->rt : CurrentRuntime();
    if (rt) {
        auto& list = rt->idArrays;
        list.erase(std::remove(list.begin(), list.end(), ida), list.end());
    }
    std::free(ida);
}

JSObject* js_new_property_iterator(JSContext* cx, JSObject* obj) {
    if (!cx || !obj) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject target(mcx, M(obj));
    // The iterator object is created first, so a failure afterwards leaves its slot undefined, and
    // IteratorFinalize then skips it.
    JS::RootedObject iter(mcx, JS_NewObject(mcx, &kIteratorClass));
    if (!iter) return FailNull(cx);
    JSIdArray* ida = NewIdArray(cx, target);
    if (!ida) return nullptr;
    // The ids are a snapshot: properties added or removed later do not change what the iterator
    // returns.
    JS::SetReservedSlot(iter, 0, JS::PrivateValue(new IteratorState{ida, 0}));
    PinObject(cx->rt, iter);
    return V(iter.get());
}

JSBool js_next_property(JSContext*, JSObject* iterobj, jsid* idp) {
    // The class check keeps other objects' slot 0 from being read as an IteratorState.
    if (!iterobj || !idp || JS::GetClass(M(iterobj)) != &kIteratorClass) return kFalse;
    JS::Value v = JS::GetReservedSlot(M(iterobj), 0);
    if (v.isUndefined()) return kFalse;
    auto* state = static_cast<IteratorState*>(v.toPrivate());
    *idp = state->next < state->ida->length ? state->ida->vector[state->next++] : id::kVoid;
    return kTrue;
}

// With a null name the id stays void and the function gets no name. Class index -1 makes `new`
// produce a plain object.
JSFunction* js_new_function(JSContext* cx, JSNative call, uintN nargs, uintN flags, JSObject*, const char* name) {
    if (!cx || !call) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedId id(mcx, JS::PropertyKey::Void());
    if (name && !NameToId(mcx, name, &id)) return FailNull(cx);
    ::JSFunction* fun = NewNativeFunction(cx->rt, call, nargs, 0, flags, -1, id);
    if (!fun) return FailNull(cx);
    // Pinned, so the 1.7 caller may keep the pointer.
    PinObject(cx->rt, JS_GetFunctionObject(fun));
    return V(fun);
}

JSObject* js_get_function_object(JSFunction* fun) { return fun ? V(JS_GetFunctionObject(M(fun))) : nullptr; }

JSString* js_get_function_id(JSFunction* fun) { return fun ? V(JS_GetFunctionId(M(fun))) : nullptr; }

// For trampoline functions, the flags come from the rt->natives entry named in slot 0. Every other
// function reports kFunInterpreted.
uintN js_get_function_flags(JSFunction* fun) {
    if (!fun) return 0;
    ::JSObject* obj = JS_GetFunctionObject(M(fun));
    JSRuntime* rt = CurrentRuntime();
    if (rt && JS_IsNativeFunction(obj, NativeTrampoline)) {
        return rt->natives[js::GetFunctionNativeReserved(obj, 0).toInt32()].flags;
    }
    return kFunInterpreted;
}

uint16 js_get_function_arity(JSFunction* fun) { return fun ? JS_GetFunctionArity(M(fun)) : 0; }

JSBool js_object_is_function(JSContext*, JSObject* obj) { return obj && JS_ObjectIsFunction(M(obj)) ? kTrue : kFalse; }

// attrs serves both as the NativeInfo flags and, after EngineAttrs, as the property attributes.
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

// Every object gets new function objects. Identical specs share one rt->natives entry through
// interning. The first failure stops the loop, and earlier methods stay defined.
JSBool js_define_functions(JSContext* cx, JSObject* obj, JSFunctionSpec* fs) {
    if (!cx || !obj || !fs) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject target(mcx, M(obj));
    for (; fs->name; fs++) {
        NamedId named(cx, fs->name);
        if (!named.ok) return Fail(cx);
        ::JSFunction* fun = NewNativeFunction(cx->rt, fs->call, fs->nargs, fs->extra, fs->flags, -1, named.id);
        if (!fun) return Fail(cx);
        JS::RootedValue v(mcx, JS::ObjectValue(*JS_GetFunctionObject(fun)));
        if (!JS_DefinePropertyById(mcx, target, named.id, v, EngineAttrs(fs->flags))) return Fail(cx);
    }
    return kTrue;
}

#undef VARNJS_BY_ID

}  // namespace varnjs
