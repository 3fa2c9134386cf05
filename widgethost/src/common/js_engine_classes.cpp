// Script engine layer: the engine classes made for 1.7 classes (their class operations call the 1.7 hooks),
// objects of those classes with their private data, prototypes and constructors, and the class forwarders.
#include "js_engine.h"

#include <cstdio>
#include <vector>

using namespace varnjs_engine;

// An object id's tag is one the engine's property keys never carry.
static_assert(ObjectIdTag::kMask == JS::PropertyKey::TypeMask, "the key tag bits");
// Keeping the tag off the integer bit and away from the string, void and symbol tags lets
// ObjectIdTag::is in js_id_to_value tell an object id from any key the engine makes.
static_assert((ObjectIdTag::kTag & JS::PropertyKey::IntTagBit) == 0, "not an integer key");
static_assert(ObjectIdTag::kTag != JS::PropertyKey::StringTypeTag && ObjectIdTag::kTag != JS::PropertyKey::VoidTypeTag &&
                  ObjectIdTag::kTag != JS::PropertyKey::SymbolTypeTag,
              "not a string, void or symbol key");

namespace {

// Installed only for classes whose addProperty is not a stub; the hook gets a copy of the value,
// so what it writes back does not change the value the engine stores.
bool ClassAddProperty(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, JS::HandleValue v) {
    EngineClass* ec = EngineClassOf(obj);
    if (!ec || IsStub(ec->c17->addProperty)) return true;
    JS::RootedValue copy(mcx, v);
    return CallHook(CurrentRuntime(), ec->c17->addProperty, obj, IdToHookValue(mcx, id), &copy);
}

bool ClassDelProperty(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, JS::ObjectOpResult& result) {
    EngineClass* ec = EngineClassOf(obj);
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    // The own descriptor is read first to learn what is being deleted: the hook sees a data
    // property's value, and undefined for an accessor.
    if (!JS_GetOwnPropertyDescriptorById(mcx, obj, id, &desc)) return false;
    JS::RootedValue v(mcx);
    if (desc.isSome() && IsLayerAccessor(*desc)) {
        AccessorInfo info = AccessorInfoOf(desc->getter());
        // A layer accessor marked permanent in its AccessorInfo refuses the delete before any hook
        // runs.
        if (info.attrs & v17::kPropPermanent) return result.failCantDelete();
    } else if (desc.isSome() && desc->isDataDescriptor()) {
        v = desc->value();
    }
    // The hook runs only for a property the object has; its failure aborts the delete, but the
    // value it writes is dropped and success is reported otherwise.
    if (ec && desc.isSome() && !IsStub(ec->c17->delProperty)) {
        if (!CallHook(CurrentRuntime(), ec->c17->delProperty, obj, IdToHookValue(mcx, id), &v)) return false;
    }
    return result.succeed();
}

// Installed only for a non-stub, old-style enumerate hook; the NativeFrame ends the pins the hook
// makes when it returns.
bool ClassEnumerate(::JSContext*, JS::HandleObject obj) {
    EngineClass* ec = EngineClassOf(obj);
    v17::JSRuntime* rt = CurrentRuntime();
    v17::JSContext* cx = HookContext(rt);
    NativeFrame frame(rt);
    return HookFinished(cx, ec->c17->enumerate(cx, V(obj.get())));
}

bool ClassNewEnumerate(::JSContext* mcx, JS::HandleObject obj, JS::MutableHandleIdVector properties, bool) {
    EngineClass* ec = EngineClassOf(obj);
    // Classes flagged kClassNewEnumerate keep a JSNewEnumerateOp in the enumerate field, so the
    // pointer is cast back to that type.
    auto op = reinterpret_cast<v17::JSNewEnumerateOp>(reinterpret_cast<void (*)()>(ec->c17->enumerate));
    v17::JSRuntime* rt = CurrentRuntime();
    v17::JSContext* cx = HookContext(rt);
    NativeFrame frame(rt);
    JS::RootedValue state(mcx);
    JS::RootedId id(mcx);
    // The rooted state and id are handed to the hook by address as 1.7 values; this works because
    // both sides share raw bits, as MV and VV show.
    auto* statep = reinterpret_cast<v17::jsval*>(state.address());
    auto* idp = reinterpret_cast<v17::jsid*>(id.address());
    // INIT first, then NEXT until the hook sets state to null; each id written by a NEXT that
    // leaves state non-null is appended.
    if (!op(cx, V(obj.get()), v17::JSENUMERATE_INIT, statep, idp)) return false;
    while (!state.isNull()) {
        if (!op(cx, V(obj.get()), v17::JSENUMERATE_NEXT, statep, idp)) return false;
        if (state.isNull()) break;
        if (!properties.append(id)) return false;
    }
    return HookFinished(cx, true);
}

bool ClassResolve(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, bool* resolvedp) {
    EngineClass* ec = EngineClassOf(obj);
    v17::JSRuntime* rt = CurrentRuntime();
    v17::JSContext* cx = HookContext(rt);
    v17::jsval idv = IdToHookValue(mcx, id);
    NativeFrame frame(rt);
    // A new-resolve hook says it resolved by returning the object it defined on; flags are passed
    // as 0.
    if (ec->c17->flags & v17::kClassNewResolve) {
        auto op = reinterpret_cast<v17::JSNewResolveOp>(reinterpret_cast<void (*)()>(ec->c17->resolve));
        v17::JSObject* found = nullptr;
        if (!HookFinished(cx, op(cx, V(obj.get()), idv, 0, &found))) return false;
        *resolvedp = found != nullptr;
        return true;
    }
    // An old resolve hook answers nothing about what it did, so the object counts as resolved when
    // it now has the property as its own.
    if (!HookFinished(cx, ec->c17->resolve(cx, V(obj.get()), idv))) return false;
    bool has = false;
    if (!JS_AlreadyHasOwnPropertyById(mcx, obj, id, &has)) return false;
    *resolvedp = has;
    return true;
}

void ClassFinalize(JS::GCContext*, ::JSObject* obj) {
    EngineClass* ec = EngineClassOf(obj);
    v17::JSRuntime* rt = CurrentRuntime();
    // Finalizers run with the hidden context, since no widget call is in progress; with no runtime
    // on this thread the hook is skipped.
    if (ec && rt) ec->c17->finalize(rt->hidden, V(obj));
}

bool ClassCall(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // For a call on an object of the class, the callee is that object, so its class gives the call
    // hook.
    EngineClass* ec = EngineClassOf(&args.callee());
    JS::RootedObject thisObj(mcx);
    if (!ThisObject(mcx, args, &thisObj)) return false;
    JS::RootedValue rval(mcx);
    if (!Invoke17(mcx, args, ec->c17->call, 0, thisObj, &rval)) return false;
    args.rval().set(rval);
    return true;
}

bool ClassConstruct(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    EngineClass* ec = EngineClassOf(&args.callee());
    // The native gets a fresh plain object as this; its result replaces that object only when it
    // is an object, as for a constructor.
    JS::RootedObject thisObj(mcx, JS_NewPlainObject(mcx));
    if (!thisObj) return false;
    JS::RootedValue rval(mcx, JS::ObjectValue(*thisObj));
    if (!Invoke17(mcx, args, ec->c17->construct, 0, thisObj, &rval)) return false;
    args.rval().set(rval.isObject() ? rval : JS::ObjectValue(*thisObj));
    return true;
}

// The prototype JS_InitClass made for a class in the current global.
::JSObject* ClassPrototype(::JSContext* mcx, const v17::JSClass* clasp) {
    // Finds the global's own data property named after the class and takes its prototype; null
    // unless it is a function whose prototype is of the engine class made for clasp. Lookup
    // exceptions are cleared so a miss is never reported.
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
    // Without a class the object is plain, with proto set when given; a global class makes a new
    // global in the anchor's compartment and ignores proto; otherwise proto, else the class
    // prototype, else the engine's default.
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

// Any constructor found under the class name on the current global counts; it is not checked to be
// the one made for clasp. A failed lookup is cleared and means no constructor.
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

v17::JSObject* Construct(v17::JSContext* cx, v17::JSClass* clasp, v17::JSObject* proto, v17::uintN argc,
                         v17::jsval* argv) {
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedValue ctor(mcx);
    // With no constructor the object is made without running any script, and argv is not used.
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
    // Script may run inside the constructor, so the call sits inside a ScriptEntry that reports an
    // outermost failure; a given proto then replaces the one the constructor set.
    bool ok = JS::Construct(mcx, ctor, JS::HandleValueArray(args), &obj);
    if (ok && proto) {
        JS::RootedObject p(mcx, M(proto));
        ok = JS_SetPrototype(mcx, obj, p);
    }
    JS::RootedValue result(mcx, ok ? JS::ObjectValue(*obj) : JS::UndefinedValue());
    // Only a successful result is pinned and returned; finish has dealt with a failure.
    return entry.finish(ok, result, nullptr) ? (PinObject(cx->rt, obj), V(obj.get())) : nullptr;
}

}  // namespace

namespace varnjs_engine {

// A null hook and js_property_stub both mean no hook.
bool IsStub(v17::JSPropertyOp op) { return !op || op == v17::js_property_stub; }

EngineClass* EngineClassOf(::JSObject* obj) {
    const ::JSClass* c = JS::GetClass(obj);
    // JSCLASS_USERBIT2 marks the classes EngineClassFor makes; for them the JSClass is the first
    // member of an EngineClass, so the pointer casts back.
    if (!(c->flags & JSCLASS_USERBIT2)) return nullptr;
    return reinterpret_cast<EngineClass*>(const_cast<::JSClass*>(c));
}

// One EngineClass per 1.7 class record, keyed by its address in classes; index is its place in
// classList, which natives use to name the class they construct.
EngineClass* EngineClassFor(v17::JSRuntime* rt, const v17::JSClass* clasp) {
    auto it = rt->classes.find(clasp);
    if (it != rt->classes.end()) return it->second;
    auto* ec = new EngineClass{};
    ec->c17 = clasp;
    ec->index = int(rt->classList.size());
    ec->global = (clasp->flags & v17::kClassIsGlobal) != 0;
    JSClassOps& ops = ec->ops;
    ops.addProperty = IsStub(clasp->addProperty) ? nullptr : ClassAddProperty;
    // delProperty is always installed, even with a stub hook, so permanent layer accessors refuse
    // deletion.
    ops.delProperty = ClassDelProperty;
    if (clasp->enumerate && clasp->enumerate != v17::js_enumerate_stub) {
        if (clasp->flags & v17::kClassNewEnumerate) {
            ops.newEnumerate = ClassNewEnumerate;
        } else {
            ops.enumerate = ClassEnumerate;
        }
    }
    if (clasp->resolve && clasp->resolve != v17::js_resolve_stub) ops.resolve = ClassResolve;
    // Only a real finalize hook gets ClassFinalize and foreground finalizing, which runs it on the
    // runtime's thread.
    bool finalizes = clasp->finalize && clasp->finalize != v17::js_finalize_stub;
    if (finalizes) ops.finalize = ClassFinalize;
    if (clasp->call) ops.call = ClassCall;
    if (clasp->construct) ops.construct = ClassConstruct;
    if (ec->global) ops.trace = JS_GlobalObjectTraceHook;
    ec->mz.name = clasp->name;
    // Globals take the engine's global flags; other objects get kObjectSlots reserved slots, the
    // private and store slots.
    ec->mz.flags = (ec->global ? JSCLASS_GLOBAL_FLAGS : JSCLASS_HAS_RESERVED_SLOTS(kObjectSlots)) | JSCLASS_USERBIT2 |
                   (finalizes ? JSCLASS_FOREGROUND_FINALIZE : 0);
    ec->mz.cOps = &ec->ops;
    rt->classes[clasp] = ec;
    rt->classList.push_back(ec);
    return ec;
}

}  // namespace varnjs_engine

namespace varnjs {

JSBool js_property_stub(JSContext*, JSObject*, jsval, jsval*) { return kTrue; }
JSBool js_enumerate_stub(JSContext*, JSObject*) { return kTrue; }
JSBool js_resolve_stub(JSContext*, JSObject*, jsval) { return kTrue; }
JSBool js_convert_stub(JSContext*, JSObject*, JSType, jsval*) { return kTrue; }
void js_finalize_stub(JSContext*, JSObject*) {}

JSObject* js_init_class(JSContext* cx, JSObject* obj, JSObject* parent_proto, JSClass* clasp, JSNative constructor,
                        uintN nargs, JSPropertySpec* ps, JSFunctionSpec* fs, JSPropertySpec* static_ps,
                        JSFunctionSpec* static_fs) {
    // Needs a class name: it names the constructor property and the lookups ClassPrototype and
    // ConstructorFor make.
    if (!cx || !obj || !clasp || !clasp->name) return nullptr;
    JSRuntime* rt = cx->rt;
    ::JSContext* mcx = rt->mcx;
    Enter enter(cx);
    EngineClass* ec = EngineClassFor(rt, clasp);
    JS::RootedObject target(mcx, M(obj));
    JS::RootedObject parent(mcx, parent_proto ? M(parent_proto) : JS::GetRealmObjectPrototype(mcx));
    // The prototype is itself an object of the class, whose parent is parent_proto or the realm's
    // Object.prototype.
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
    // Defined with no attribute flags, so the constructor property is not enumerable.
    if (!JS_DefinePropertyById(mcx, target, name, ctorValue, 0)) return FailNull(cx);
    if ((ps && !js_define_const_doubles(cx, V(proto), ps)) || (fs && !js_define_functions(cx, V(proto), fs)) ||
        (static_ps && !js_define_const_doubles(cx, V(ctor), static_ps)) ||
        (static_fs && !js_define_functions(cx, V(ctor), static_fs))) {
        return nullptr;
    }
    // kClassConstructPrototype runs the constructor once with the prototype as this and no
    // arguments.
    if (constructor && (clasp->flags & kClassConstructPrototype)) {
        // argv as a native expects it: callee, this, then nargs undefined values.
        std::vector<jsval> argv(nargs + 2, val::kUndefined);
        argv[0] = val::fromObject(V(ctor.get()));
        argv[1] = val::fromObject(V(proto.get()));
        jsval rval = val::kUndefined;
        NativeFrame frame(rt);
        // argv.data() + 2 puts callee at argv[-2] and this at argv[-1], the layout Invoke17 also
        // gives natives; the nargs undefined values fill argv[0] onward though argc is 0.
        if (!constructor(cx, V(proto), 0, argv.data() + 2, &rval)) return nullptr;
    }
    PinObject(rt, proto);
    return V(proto);
}

JSClass* js_get_class(JSObject* obj) {
    if (!obj) return nullptr;
    // Layer objects answer their own 1.7 record.
    if (EngineClass* ec = EngineClassOf(M(obj))) return const_cast<JSClass*>(ec->c17);
    JSRuntime* rt = CurrentRuntime();
    const ::JSClass* mz = JS::GetClass(M(obj));
    if (!rt) return nullptr;
    // Objects of the engine's own classes get a record made once per engine class and cached in
    // foreignClasses: the engine's class name, flags 0 and stub hooks throughout.
    auto it = rt->foreignClasses.find(mz);
    if (it != rt->foreignClasses.end()) return it->second;
    auto* c17 = new JSClass{mz->name,          0,       js_property_stub, js_property_stub, js_property_stub,
                            js_property_stub,  js_enumerate_stub, js_resolve_stub, js_convert_stub,
                            js_finalize_stub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    rt->foreignClasses[mz] = c17;
    return c17;
}

JSBool js_instance_of(JSContext* cx, JSObject* obj, JSClass* clasp, jsval* argv) {
    // Class records are compared by address, so no other record matches, even one with the same
    // name.
    if (obj && js_get_class(obj) == clasp) return kTrue;
    // The error is reported only when argv is given; the message reads like "Point method called
    // on incompatible Object".
    if (cx && argv) {
        char message[256];
        std::snprintf(message, sizeof message, "%s method called on incompatible %s",
                      clasp && clasp->name ? clasp->name : "?", obj ? js_get_class(obj)->name : "null");
        js_layer_report(cx, kReportError, message);
    }
    return kFalse;
}

JSBool js_has_instance(JSContext* cx, JSObject* obj, jsval v, JSBool* bp) {
    if (!cx || !obj || !bp) return kFalse;
    EngineClass* ec = EngineClassOf(M(obj));
    // A class's own hasInstance hook takes precedence; otherwise the engine's instanceof rules
    // decide.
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

void* js_get_private(JSContext*, JSObject* obj) {
    if (!obj) return nullptr;
    EngineClass* ec = EngineClassOf(M(obj));
    // Only objects of a layer class flagged kClassHasPrivate have private data; the slot holds it
    // as a private value, undefined meaning none.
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
    // Null is stored as undefined, which js_get_private answers as null again.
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

// Parents cannot be set; the call only checks its arguments.
JSBool js_set_parent(JSContext* cx, JSObject* obj, JSObject*) { return cx && obj ? kTrue : kFalse; }

JSObject* js_get_constructor(JSContext* cx, JSObject* proto) {
    if (!cx || !proto) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject target(mcx, M(proto));
    JS::RootedValue ctor(mcx);
    if (!JS_GetProperty(mcx, target, "constructor", &ctor)) return FailNull(cx);
    // A missing or non-function constructor is reported and answers null, unlike a failed lookup,
    // which goes through FailNull.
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
    *idp = ObjectIdTag::make(obj);
    return kTrue;
}

JSBool js_id_to_value(JSContext* cx, jsid id, jsval* vp) {
    if (!cx || !vp) return kFalse;
    // Object ids convert back without the engine; every other id goes through JS_IdToValue in the
    // context's realm.
    if (ObjectIdTag::is(id)) {
        *vp = val::fromObject(static_cast<JSObject*>(ObjectIdTag::object(id)));
        return kTrue;
    }
    Enter enter(cx);
    JS::RootedValue v(cx->rt->mcx);
    if (!JS_IdToValue(cx->rt->mcx, MI(id), &v)) return Fail(cx);
    *vp = VV(v);
    return kTrue;
}

// The parent argument is not used; parents do not exist in the engine.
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
    // Both forms freeze, so properties also become read-only; deep freezes the objects reached
    // through them too.
    bool ok = deep ? JS_DeepFreezeObject(cx->rt->mcx, target) : JS_FreezeObject(cx->rt->mcx, target);
    return ok ? kTrue : Fail(cx);
}

JSObject* js_construct_object(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject*) {
    if (!cx) return nullptr;
    return Construct(cx, clasp, proto, 0, nullptr);
}

JSObject* js_construct_object_with_arguments(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject*, uintN argc,
                                             jsval* argv) {
    // A nonzero argc with no argv is refused before any work.
    if (!cx || (argc && !argv)) return nullptr;
    return Construct(cx, clasp, proto, argc, argv);
}

JSObject* js_define_object(JSContext* cx, JSObject* obj, const char* name, JSClass* clasp, JSObject* proto,
                           uintN attrs) {
    if (!cx || !obj || !name) return nullptr;
    Enter enter(cx);
    JS::RootedObject nobj(cx->rt->mcx, NewObject(cx, clasp, M(proto)));
    if (!nobj) return FailNull(cx);
    PinObject(cx->rt, nobj);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    NamedId named(cx, name);
    if (!named.ok) return FailNull(cx);
    // No hooks are given, so DefineById uses the target's class getter and setter, and the value
    // is the new object.
    if (!DefineById(cx, target, named.id, val::fromObject(V(nobj.get())), nullptr, nullptr, attrs, false, 0)) {
        return nullptr;
    }
    return V(nobj.get());
}

}  // namespace varnjs
