// Script engine layer: properties. The engine has no class-wide property hooks and no tiny ids, so a property
// that goes through 1.7 hooks becomes an accessor pair made here: its getter carries the property's description
// (AccessorInfo) and the value the hooks see and store lives in the object's value store. A page makes hundreds
// of objects of a few classes, each defining the same properties: since the getter of an object of a layer class
// keeps nothing of the object, every object of a global that defines a property alike (name, tiny id, attributes,
// hooks) shares one accessor pair, kept in the global's table; changing the attributes of one object's property
// gives it a pair of its own first. Also the property and element forwarders, by narrow name, wide name or index.
#include "js_engine.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

using namespace varnjs_engine;

// pack() keeps only the low byte of attrs, so a 1.7 flag above bit 7 would be dropped when the
// description is read back. Since the OR of all the flags must fit in one byte, such a flag stops
// the build instead.
static_assert((v17::kPropEnumerate | v17::kPropReadonly | v17::kPropPermanent | v17::kPropExported |
               v17::kPropGetter | v17::kPropSetter | v17::kPropShared | v17::kPropIndex) <= AccessorInfo::kByte,
              "every 1.7 attribute fits the description's attribute byte");

namespace {

bool AccessorGet(::JSContext* mcx, unsigned argc, JS::Value* vp);
bool AccessorSet(::JSContext* mcx, unsigned argc, JS::Value* vp);

// The store key is the getter function's own name, which NewAccessorFunction set from the property
// id (an int id becomes its decimal text). Every object whose property uses this getter, and any
// alias made from it, therefore reads and writes the same key. This fails when the getter has no
// name.
bool StoreKey(::JSContext* mcx, JS::HandleObject getter, JS::MutableHandleId key) {
    JS::RootedString name(mcx, JS_GetFunctionId(JS_GetObjectFunction(getter)));
    return name && JS_StringToId(mcx, name, key);
}

// A stored value is kept in one of two places. On objects that are not of a layer class it sits in
// the getter's own reserved slot; DefineById gives such objects unshared pairs, so that slot
// belongs to one property. On layer objects it sits in the plain object held in kStoreSlot, under
// the getter's name.
bool StoreGet(::JSContext* mcx, JS::HandleObject holder, JS::HandleObject getter, JS::MutableHandleValue v) {
    // Set first, so a missing store or a missing key leaves undefined as the result.
    v.setUndefined();
    if (!EngineClassOf(holder)) {
        v.set(js::GetFunctionNativeReserved(getter, kAccessorValueSlot));
        return true;
    }
    JS::Value store = JS::GetReservedSlot(holder, kStoreSlot);
    // No store yet: every property of the object reads undefined. DefineById and DefineCachedTable
    // depend on this when they skip writing undefined.
    if (!store.isObject()) return true;
    JS::RootedObject storeObj(mcx, &store.toObject());
    JS::RootedId key(mcx);
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    // Only own properties of the store are read. A property named "toString" that has no stored
    // value therefore reads undefined, not the function the store inherits from Object.prototype.
    if (!StoreKey(mcx, getter, &key) || !JS_GetOwnPropertyDescriptorById(mcx, storeObj, key, &desc)) return false;
    if (desc.isSome()) v.set(desc->value());
    return true;
}

// Writes v where StoreGet will find it. The store object is made on the first write to a layer
// object and kept in kStoreSlot from then on.
bool StoreSet(::JSContext* mcx, JS::HandleObject holder, JS::HandleObject getter, JS::HandleValue v) {
    if (!EngineClassOf(holder)) {
        js::SetFunctionNativeReserved(getter, kAccessorValueSlot, v);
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
    // Defining rather than assigning means a key such as "__proto__" becomes an own entry of the
    // store. Assigning it would change the store's prototype and run no define.
    return StoreKey(mcx, getter, &key) && JS_DefinePropertyById(mcx, storeObj, key, v, JSPROP_ENUMERATE);
}

// The id the 1.7 hook receives is the tiny id as an int when the description has one (tiny id -3
// gives int -3). Otherwise it is the getter's name as the hook value, so "width" gives the string
// "width". If the name cannot be turned into a key, the hook gets undefined.
v17::jsval HookId(::JSContext* mcx, const AccessorInfo& info, JS::HandleObject getter) {
    if (info.hasTinyId) return v17::val::fromInt(info.tinyid);
    JS::RootedId key(mcx);
    if (!StoreKey(mcx, getter, &key)) return v17::val::kUndefined;
    return IdToHookValue(mcx, key);
}

// Runs as the engine getter. The callee is the getter itself, so its description comes straight
// from its reserved slot. The current stored value is read first so the 1.7 getter hook sees it
// and may change it. Note that the kPropShared attribute (no stored value) is not the same thing
// as info.shared, which means the pair is shared between objects.
bool AccessorGet(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    v17::JSRuntime* rt = CurrentRuntime();
    JS::RootedObject getter(mcx, &args.callee());
    AccessorInfo info = AccessorInfoOf(getter);
    JS::RootedObject thisObj(mcx);
    if (!ThisObject(mcx, args, &thisObj)) return false;
    JS::RootedValue v(mcx);
    bool shared = info.attrs & v17::kPropShared;
    if (!shared && !StoreGet(mcx, thisObj, getter, &v)) return false;
    // info.pair was interned in this runtime's table by DefineById, so it indexes opPairs
    // directly.
    v17::JSPropertyOp op = rt->opPairs[info.pair].getter;
    if (!IsStub(op)) {
        // A raw-bits compare: when the hook leaves the value as it found it, no write is made, and
        // an object without a store does not get one.
        uint64_t before = v.get().asRawBits();
        if (!CallHook(rt, op, thisObj, HookId(mcx, info, getter), &v)) return false;
        // The value a getter gives is kept, as the old engine kept it in the slot.
        if (!shared && v.get().asRawBits() != before && !StoreSet(mcx, thisObj, getter, v)) return false;
    }
    // For a kPropShared property nothing is read from the store, so the hook starts from undefined
    // and its result is returned without being kept.
    args.rval().set(v);
    return true;
}

// Runs as the engine setter. The description and the store key live on the getter, so the setter
// reaches the getter through kSetterGetterSlot. A shared getter's setter therefore serves every
// object that shares the getter.
bool AccessorSet(::JSContext* mcx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    v17::JSRuntime* rt = CurrentRuntime();
    JS::RootedObject getter(mcx, &js::GetFunctionNativeReserved(&args.callee(), kSetterGetterSlot).toObject());
    AccessorInfo info = AccessorInfoOf(getter);
    JS::RootedObject thisObj(mcx);
    if (!ThisObject(mcx, args, &thisObj)) return false;
    // get(0) yields undefined when the setter is called with no argument.
    JS::RootedValue v(mcx, args.get(0));
    v17::JSPropertyOp op = rt->opPairs[info.pair].setter;
    // The setter hook may replace v; the value it leaves is the one stored.
    if (!IsStub(op) && !CallHook(rt, op, thisObj, HookId(mcx, info, getter), &v)) return false;
    // A kPropShared property keeps nothing, so its value exists only for the hook.
    if (!(info.attrs & v17::kPropShared) && !StoreSet(mcx, thisObj, getter, v)) return false;
    args.rval().setUndefined();
    return true;
}

// Gives each distinct (getter, setter) pointer pair one index in the runtime's table. Defining the
// same hooks again returns the index made the first time.
int InternOpPair(v17::JSRuntime* rt, v17::JSPropertyOp getter, v17::JSPropertyOp setter) {
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(getter), reinterpret_cast<uintptr_t>(setter));
    auto it = rt->opPairIndex.find(key);
    if (it != rt->opPairIndex.end()) return it->second;
    // The pair index has 12 bits in the description word, so at most 4096 pairs fit. Once 4096
    // exist, a new pair gets -1 and DefineById returns false.
    if (int(rt->opPairs.size()) >= AccessorInfo::kMaxPairs) return -1;
    int index = int(rt->opPairs.size());
    rt->opPairs.push_back(OpPair{getter, setter});
    rt->opPairIndex[key] = index;
    return index;
}

// The shared kind of an accessor pair by its property's name and description word. Names come from binding
// tables (the same pointers again and again), so the runtime's small table by pointer answers first; the name's
// text is compared too, as a caller may pass the same buffer with another name.
int AccessorKind(v17::JSRuntime* rt, const char* name, int32_t word) {
    // Picks one cache slot from the name pointer and the description word. A hit requires the
    // pointer, the word and the text to be equal.
    auto& r = rt->recentKinds[(reinterpret_cast<uintptr_t>(name) >> 3 ^ uint32_t(word) * 2654435761u) %
                              rt->recentKinds.size()];
    // text is a std::string, so this compares the characters, not the pointers.
    if (r.pointer == name && r.word == word && r.text == name) return r.kind;
    std::string text(name);
    // Names a script makes up could grow the table without end: past a bound, new descriptions share nothing.
    constexpr size_t kMaxKinds = 8192;
    // The NUL keeps the name apart from the number, because a C string name cannot contain one.
    // For "width" with word 4660, the description is "width", then NUL, then "4660". The word
    // carries the tiny id, attributes, pair index and both flags, so two kinds match only if all
    // of these agree.
    std::string description = text + '\0' + std::to_string(word);
    // At the bound, a description already known still gets its kind; a new one gets -1, and
    // DefineById gives that property an unshared pair.
    if (rt->sharedKinds.size() >= kMaxKinds && !rt->sharedKinds.count(description)) return -1;
    int kind = SharedKind(rt, std::move(description));
    // Only found kinds are cached; the -1 path returned above.
    r.pointer = name;
    r.word = word;
    r.kind = kind;
    r.text = std::move(text);
    return kind;
}

::JSFunction* NewAccessorFunction(::JSContext* mcx, JSNative native, unsigned nargs, JS::HandleId id) {
    // Accessor functions carry reserved slots for the description, the value or the setter's
    // getter. An int id is named by its decimal text, so id 7 makes a function named "7", and
    // StoreKey later builds its key from that text.
    if (id.isInt()) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", id.toInt());
        return js::NewFunctionWithReserved(mcx, native, nargs, 0, name);
    }
    return js::NewFunctionByIdWithReserved(mcx, native, nargs, 0, id);
}

// A writable property reuses the setter it is given (a shared one, or the one it already had).
// Only when there is none is a new setter made, pointed at this getter. A read-only property gets
// no setter.
bool DefineAccessor(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id, JS::HandleObject getter, unsigned attrs,
                    JS::HandleObject existingSetter) {
    JS::RootedObject setter(mcx);
    if (!(attrs & v17::kPropReadonly)) {
        setter = existingSetter;
        if (!setter) {
            ::JSFunction* fun = NewAccessorFunction(mcx, AccessorSet, 1, id);
            if (!fun) return false;
            // The new setter's slot names this getter, so AccessorSet finds the same description
            // and store key.
            setter = JS_GetFunctionObject(fun);
            js::SetFunctionNativeReserved(setter, kSetterGetterSlot, JS::ObjectValue(*getter));
        }
    }
    // On the layer's own objects permanence is kept by the delete hook, so the
    // attributes can still be changed later as 1.7 allowed.
    unsigned mzAttrs = attrs & v17::kPropEnumerate ? JSPROP_ENUMERATE : 0;
    // Other objects have no delete hook, so the engine's own permanent flag keeps them.
    if (!EngineClassOf(obj) && (attrs & v17::kPropPermanent)) mzAttrs |= JSPROP_PERMANENT;
    // A full descriptor: a read-only property loses a setter it had.
    JS::Rooted<JS::PropertyDescriptor> desc(mcx, JS::PropertyDescriptor::Accessor(getter, setter, mzAttrs));
    // Because the whole descriptor is defined at once, any earlier getter, setter or value is
    // replaced.
    return JS_DefinePropertyById(mcx, obj, id, desc);
}

// Walks the prototype chain. holder receives the object that owns the property, which is where
// later attribute changes are applied. A property found on a prototype is redefined on that
// prototype, not on obj.
bool FindProperty(::JSContext* mcx, JS::HandleObject obj, JS::HandleId id,
                  JS::MutableHandle<mozilla::Maybe<JS::PropertyDescriptor>> desc, JS::MutableHandleObject holder) {
    return JS_GetPropertyDescriptorById(mcx, obj, id, desc, holder);
}

// Reports a property's 1.7 attributes and hooks. For a layer accessor the attributes come from its
// description and the hooks from the pair table. Any other property has its attributes derived
// from its engine descriptor.
v17::JSBool GetAttrsById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::uintN* attrsp,
                         v17::JSBool* foundp, v17::JSPropertyOp* getterp, v17::JSPropertyOp* setterp) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(mcx);
    JS::RootedObject holder(mcx);
    if (!FindProperty(mcx, obj, id, &desc, &holder)) return Fail(cx);
    // Cleared first, so a caller never reads earlier values when nothing is found or the property
    // has no hooks.
    if (getterp) *getterp = nullptr;
    if (setterp) *setterp = nullptr;
    // Not found is not an error: found is false, attrs is 0 and the call returns true.
    if (foundp) *foundp = desc.isSome() ? v17::kTrue : v17::kFalse;
    if (desc.isNothing()) {
        if (attrsp) *attrsp = 0;
        return v17::kTrue;
    }
    unsigned attrs = 0;
    if (IsLayerAccessor(*desc)) {
        AccessorInfo info = AccessorInfoOf(desc->getter());
        attrs = info.attrs;
        if (getterp) *getterp = cx->rt->opPairs[info.pair].getter;
        if (setterp) *setterp = cx->rt->opPairs[info.pair].setter;
    } else {
        if (desc->enumerable()) attrs |= v17::kPropEnumerate;
        // A non-configurable engine property counts as permanent.
        if (!desc->configurable()) attrs |= v17::kPropPermanent;
        if (desc->isDataDescriptor() && desc->hasWritable() && !desc->writable()) attrs |= v17::kPropReadonly;
        // A plain engine accessor is reported as shared (it keeps no value). Its function objects
        // are returned in the hook slots, matching how DefineById accepts them under kPropGetter
        // and kPropSetter.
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

// Changes the attributes of a property found on obj or its prototypes, on its holder. For a layer
// accessor the description is rewritten and the accessor defined again. A data property is defined
// again with its value. A plain engine accessor is left alone and the call returns false.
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
        AccessorInfo info = AccessorInfoOf(getter);
        // kPropShared and kPropIndex keep their old values, the getter and setter bits from the
        // caller are ignored, and every other bit comes from the caller. Old Enumerate|Shared with
        // new Readonly|Getter gives Readonly|Shared: Enumerate is cleared because the caller did
        // not pass it.
        info.attrs = (info.attrs & (v17::kPropShared | v17::kPropIndex)) |
                     (attrs & ~(v17::kPropShared | v17::kPropIndex | v17::kPropGetter | v17::kPropSetter));
        JS::RootedObject setter(mcx, desc->hasSetter() ? desc->setter() : nullptr);
        // Writing a new description into a shared getter would change the property on every object
        // that shares it.
        if (info.shared) {
            // The other objects keep the shared pair: this property gets its own (its stored value is found by
            // the same name).
            ::JSFunction* own = NewAccessorFunction(mcx, AccessorGet, 0, id);
            if (!own) return Fail(cx);
            getter = JS_GetFunctionObject(own);
            // A null setter makes DefineAccessor create one for the new getter, unless the
            // property is now read-only.
            setter = nullptr;
            info.shared = false;
        }
        // When the getter is not shared, it belongs to this property alone, so its slot is updated
        // in place.
        js::SetFunctionNativeReserved(getter, kAccessorInfoSlot, JS::Int32Value(info.pack()));
        return DefineAccessor(mcx, holder, id, getter, info.attrs, setter) ? v17::kTrue : Fail(cx);
    }
    if (desc->isAccessorDescriptor()) return v17::kFalse;
    JS::RootedValue v(mcx, desc->value());
    // The current value is kept and only the engine attributes change, through EngineAttrs.
    return JS_DefinePropertyById(mcx, holder, id, v, EngineAttrs(attrs)) ? v17::kTrue : Fail(cx);
}

// Unlike GetById, no hook runs. A layer accessor gives its stored value straight from the holder's
// store, or from the getter's slot on other objects. A data property gives its value, any other
// accessor gives true, and a missing property gives undefined.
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

// Searches the prototype chain as well. foundp is optional.
v17::JSBool HasById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::JSBool* foundp) {
    bool found = false;
    if (!JS_HasPropertyById(cx->rt->mcx, obj, id, &found)) return Fail(cx);
    if (foundp) *foundp = found ? v17::kTrue : v17::kFalse;
    return v17::kTrue;
}

// A full engine get, so layer accessors run AccessorGet and its 1.7 hook.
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

v17::JSBool SetById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval* vp) {
    // The value to set is required; with none the call returns false and does nothing.
    if (!vp) return v17::kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    JS::RootedValue v(mcx, MV(*vp));
    return JS_SetPropertyById(mcx, obj, id, v) ? v17::kTrue : Fail(cx);
}

// rval tells whether the deletion went through. A refused deletion still returns true, with rval
// false.
v17::JSBool DeleteById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval* rval) {
    JS::ObjectOpResult result;
    if (!JS_DeletePropertyById(cx->rt->mcx, obj, id, result)) return Fail(cx);
    if (rval) *rval = v17::val::fromBool(result.ok());
    return v17::kTrue;
}

// Only an own property can be aliased; the alias is defined on obj under the new id.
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
    // The copied getter still bears the original name, so hooks called through the alias receive
    // the original name, not the alias, unless the property has a tiny id.
    return JS_DefinePropertyById(mcx, obj, alias, copy) ? v17::kTrue : Fail(cx);
}

}  // namespace

namespace varnjs_engine {

// Only enumerate, read-only and permanent have engine counterparts; every other 1.7 bit is
// dropped.
unsigned EngineAttrs(unsigned attrs) {
    unsigned out = 0;
    if (attrs & v17::kPropEnumerate) out |= JSPROP_ENUMERATE;
    if (attrs & v17::kPropReadonly) out |= JSPROP_READONLY;
    if (attrs & v17::kPropPermanent) out |= JSPROP_PERMANENT;
    return out;
}

// Layer accessors are recognised by their getter's native being AccessorGet. Only those getters
// hold a description, so AccessorInfoOf must be called only after this test or on a getter made
// here.
bool IsLayerAccessor(const JS::PropertyDescriptor& desc) {
    return desc.isAccessorDescriptor() && desc.hasGetter() && desc.getter() &&
           JS_IsNativeFunction(desc.getter(), AccessorGet);
}

// The slot must hold the int32 description written at creation, or toInt32 is not valid.
AccessorInfo AccessorInfoOf(::JSObject* getter) {
    return AccessorInfo::unpack(js::GetFunctionNativeReserved(getter, kAccessorInfoSlot).toInt32());
}

// Defines one property under 1.7 rules. It chooses between three results: a plain engine accessor
// from script functions, a plain data property when there are no hooks, or a layer accessor pair.
// For a pair, it reuses one shared through the global's table where it can.
v17::JSBool DefineById(v17::JSContext* cx, JS::HandleObject obj, JS::HandleId id, v17::jsval value,
                       v17::JSPropertyOp getter, v17::JSPropertyOp setter, unsigned attrs, bool hasTinyId,
                       int8_t tinyid, const char* name, DefinedProperty* defined) {
    ::JSContext* mcx = cx->rt->mcx;
    if (attrs & (v17::kPropGetter | v17::kPropSetter)) {
        // Script functions given as getter and setter objects.
        JS::RootedObject g(mcx, attrs & v17::kPropGetter ? reinterpret_cast<::JSObject*>(getter) : nullptr);
        JS::RootedObject s(mcx, attrs & v17::kPropSetter ? reinterpret_cast<::JSObject*>(setter) : nullptr);
        // Engine accessors have no writable flag, so read-only is dropped from their attributes.
        return JS_DefinePropertyById(mcx, obj, id, g, s, EngineAttrs(attrs & ~v17::kPropReadonly)) ? v17::kTrue
                                                                                                   : Fail(cx);
    }
    // On a layer object a missing hook falls back to the class's property hooks, as 1.7 did.
    if (EngineClass* ec = EngineClassOf(obj)) {
        if (!getter) getter = ec->c17->getProperty;
        if (!setter) setter = ec->c17->setProperty;
    }
    JS::RootedValue v(mcx, MV(value));
    // With no hooks to run and a value that may be kept, an ordinary data property does the job.
    if (IsStub(getter) && IsStub(setter) && !(attrs & v17::kPropShared)) {
        return JS_DefinePropertyById(mcx, obj, id, v, EngineAttrs(attrs)) ? v17::kTrue : Fail(cx);
    }
    int pair = InternOpPair(cx->rt, getter, setter);
    // The pair table is full; the property is not defined.
    if (pair < 0) return v17::kFalse;
    AccessorInfo info;
    info.tinyid = tinyid;
    info.hasTinyId = hasTinyId;
    info.attrs = attrs;
    info.pair = pair;
    // Values in the object's store: the pair keeps nothing of the object and can serve its global's others.
    info.shared = name && EngineClassOf(obj) && !(attrs & v17::kPropShared);
    // Packed with shared set, so a kind's description includes that bit. Since the kind is keyed
    // by the whole word, a getter found in the table carries exactly this description.
    int place = info.shared ? AccessorKind(cx->rt, name, info.pack()) : -1;
    if (place < 0) info.shared = false;
    // Each kind takes two elements of the global's table: kind 3 puts its getter at element 6 and
    // its setter at element 7.
    place = place < 0 ? -1 : 2 * place;
    JS::RootedObject getterObj(mcx, place >= 0 ? SharedFunction(mcx, place) : nullptr);
    JS::RootedObject setterObj(mcx, getterObj && !(attrs & v17::kPropReadonly) ? SharedFunction(mcx, place + 1)
                                                                               : nullptr);
    // A new getter is made when no shared one exists, or when a writable property finds no kept
    // setter for it.
    if (!getterObj || (!(attrs & v17::kPropReadonly) && !setterObj)) {
        ::JSFunction* fun = NewAccessorFunction(mcx, AccessorGet, 0, id);
        if (!fun) return Fail(cx);
        getterObj = JS_GetFunctionObject(fun);
        // Here shared is false unless a kind was found, so an unshared getter's description says
        // so.
        js::SetFunctionNativeReserved(getterObj, kAccessorInfoSlot, JS::Int32Value(info.pack()));
        setterObj = nullptr;
        if (place >= 0) {
            if (!(attrs & v17::kPropReadonly)) {
                ::JSFunction* set = NewAccessorFunction(mcx, AccessorSet, 1, id);
                if (!set) return Fail(cx);
                setterObj = JS_GetFunctionObject(set);
                js::SetFunctionNativeReserved(setterObj, kSetterGetterSlot, JS::ObjectValue(*getterObj));
            }
            // A pair the global cannot keep still serves this property.
            if (!KeepSharedFunction(mcx, place, getterObj) ||
                (setterObj && !KeepSharedFunction(mcx, place + 1, setterObj)))
                JS_ClearPendingException(mcx);
        }
    }
    // An object without a value store yet reads undefined for every property: nothing to store.
    bool stores = !(attrs & v17::kPropShared) &&
                  !(v.isUndefined() && EngineClassOf(obj) && !JS::GetReservedSlot(obj, kStoreSlot).isObject());
    // Stored before the define, so a failed store leaves no property behind.
    if (stores && !StoreSet(mcx, obj, getterObj, v)) return Fail(cx);
    if (!DefineAccessor(mcx, obj, id, getterObj, attrs, setterObj)) return Fail(cx);
    // Only shared pairs are reported. js_define_properties takes a null getter in defined as a
    // property that cannot be cached.
    if (defined && info.shared) {
        defined->id = id;
        defined->getter = getterObj;
        defined->setter = setterObj;
    }
    return v17::kTrue;
}

// Numbers descriptions in order of first use. With kinds 0 to 4 known, a new description gets 5,
// and asking again returns 5.
int SharedKind(v17::JSRuntime* rt, std::string description) {
    int next = int(rt->sharedKinds.size());
    return rt->sharedKinds.try_emplace(std::move(description), next).first->second;
}

namespace {

// The current global's table of shared functions, made when asked to; null when the global has no slot for one.
::JSObject* SharedTable(::JSContext* mcx, bool make) {
    // Without a reserved slot for the table the global shares nothing: SharedFunction finds
    // nothing and KeepSharedFunction fails.
    JS::RootedObject global(mcx, JS::CurrentGlobalOrNull(mcx));
    if (!global || JSCLASS_RESERVED_SLOTS(JS::GetClass(global)) <= kSharedSlot) return nullptr;
    JS::Value kept = JS::GetReservedSlot(global, kSharedSlot);
    if (kept.isObject()) return &kept.toObject();
    if (!make) return nullptr;
    ::JSObject* table = JS_NewPlainObject(mcx);
    if (table) JS::SetReservedSlot(global, kSharedSlot, JS::ObjectValue(*table));
    return table;
}

}  // namespace

::JSObject* SharedFunction(::JSContext* mcx, int place) {
    // A lookup does not create the table.
    JS::RootedObject table(mcx, SharedTable(mcx, false));
    JS::RootedValue v(mcx);
    // An element never kept reads undefined, which gives null.
    if (!table || !JS_GetElement(mcx, table, uint32_t(place), &v)) return nullptr;
    return v.isObject() ? &v.toObject() : nullptr;
}

bool KeepSharedFunction(::JSContext* mcx, int place, JS::HandleObject fun) {
    JS::RootedObject table(mcx, SharedTable(mcx, true));
    // Defined with no attributes, so a kept entry is fixed once it is in place.
    return table && JS_DefineElement(mcx, table, uint32_t(place), fun, 0);
}

// Bindings name properties from their tables, the same pointers again and again: the runtime keeps the ids of
// the names last asked for by pointer (and text, as a buffer may be reused for another name).
bool NameToId(::JSContext* mcx, const char* name, JS::MutableHandleId id) {
    size_t length = std::strlen(name);
    v17::JSRuntime* rt = CurrentRuntime();
    // Every byte of the pointer counts: names in a table's string pool lie a few bytes apart ("x", "y").
    uint64_t spread = uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
    // The high half of the product chooses the slot. With no runtime the name is converted without
    // caching.
    v17::JSRuntime::RecentName* recent = rt ? &rt->recentNames[(spread >> 32) % rt->recentNames.size()] : nullptr;
    // A slot holding a void id does not match, and the text is compared byte for byte after the
    // pointer.
    if (recent && !recent->id.isVoid() && recent->pointer == name && recent->text.size() == length &&
        std::memcmp(recent->text.data(), name, length) == 0) {
        id.set(recent->id);
        return true;
    }
    // A miss atomizes the name and overwrites whatever the slot held before.
    JS::RootedString atom(mcx, JS_AtomizeStringN(mcx, name, length));
    if (!atom || !JS_StringToId(mcx, atom, id)) return false;
    if (recent) {
        recent->pointer = name;
        recent->text.assign(name, length);
        recent->id = id;
    }
    return true;
}

bool UCNameToId(::JSContext* mcx, const char16_t* name, size_t len, JS::MutableHandleId id) {
    // A length of (size_t)-1 stands for "up to the terminator", as callers of
    // the wide-name property calls have always been allowed to pass.
    if (len == size_t(-1)) len = std::char_traits<char16_t>::length(name);
    JS::RootedString atom(mcx, JS_AtomizeUCStringN(mcx, name, len));
    return atom && JS_StringToId(mcx, atom, id);
}

// Negative numbers are not array indices, so -1 becomes the name "-1".
bool IndexToId(::JSContext* mcx, int32_t index, JS::MutableHandleId id) {
    if (index >= 0) return JS_IndexToId(mcx, uint32_t(index), id);
    char name[16];
    std::snprintf(name, sizeof name, "%d", index);
    return NameToId(mcx, name, id);
}

// Int ids become int values, string ids string values, and any other id undefined.
v17::jsval IdToHookValue(::JSContext*, JS::HandleId id) {
    if (id.isInt()) return v17::val::fromInt(id.toInt());
    if (id.isString()) return v17::val::fromString(V(reinterpret_cast<::JSString*>(id.toString())));
    return v17::val::kUndefined;
}

}  // namespace varnjs_engine

namespace varnjs {

// Shared body of the forwarders. A null context or object returns false, the key arguments build
// the NamedId, and a failed conversion reports through Fail.
#define VARNJS_BY_ID(cx, obj, key, call)                \
    do {                                                \
        if (!(cx) || !(obj)) return kFalse;             \
        Enter enter(cx);                                \
        JS::RootedObject target((cx)->rt->mcx, M(obj)); \
        NamedId named key;                              \
        if (!named.ok) return Fail(cx);                 \
        return call;                                    \
    } while (0)

// Defines each spec, up to the one with a null name, with an undefined value, its hooks, flags and
// tiny id. It stops at the first failure, and properties defined before it remain.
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

namespace {

// The table's properties defined with the accessor pairs the first object of the class got.
JSBool DefineCachedTable(JSContext* cx, JS::HandleObject obj, size_t table) {
    ::JSContext* mcx = cx->rt->mcx;
    // A value store made already gets each property's undefined value, as a define one at a time gives it.
    bool stores = JS::GetReservedSlot(obj, kStoreSlot).isObject();
    // Declared outside the loop and reassigned each pass; undefined is the value written into an
    // existing store.
    JS::RootedId id(mcx);
    JS::RootedObject getter(mcx), setter(mcx);
    JS::RootedValue undefined(mcx);
    for (size_t i = 0; i < cx->definedTables[table].properties.size(); i++) {
        // Read again each time: a collection may move the functions, and tracing the cache updates it.
        const DefinedProperty& p = cx->definedTables[table].properties[i];
        id = p.id;
        getter = p.getter;
        setter = p.setter;
        unsigned attrs = p.flags;
        // Gives the store an own entry for the property, as DefineById would when the store
        // already exists.
        if (stores && !StoreSet(mcx, obj, getter, undefined)) return Fail(cx);
        // The kept pair is reused, so the flags recorded for it must match the spec, which
        // SameSpecs checked.
        if (!DefineAccessor(mcx, obj, id, getter, attrs, setter)) return Fail(cx);
    }
    return kTrue;
}

}  // namespace

// A class's property table: the first object of a layer class in a global defines it property by property and the
// pairs it gets are kept by the context; later objects of that class reuse them, as each define would find them.
JSBool js_define_properties(JSContext* cx, JSObject* obj, const JSPropertySpec* ps) {
    // Looks for this spec table's cached pairs, keyed by table pointer, class and current global.
    // It reuses them when every spec still matches; otherwise it defines property by property and
    // records the shared pairs it gets.
    if (!cx || !obj || !ps) return kFalse;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject target(mcx, M(obj));
    const EngineClass* cls = EngineClassOf(target);
    ::JSObject* global = JS::CurrentGlobalOrNull(mcx);
    auto& tables = cx->definedTables;
    size_t table = tables.size();
    // Only objects of a layer class take part in caching.
    for (size_t i = 0; cls && i < tables.size(); i++) {
        if (tables[i].table == ps && tables[i].cls == cls && tables[i].global == global) table = i;
    }
    // A cached property matches its spec when tiny id, flags and both hooks are equal.
    auto same = [](const DefinedProperty& p, const JSPropertySpec& spec) {
        return p.tinyid == spec.tinyid && p.flags == spec.flags && p.getterOp == spec.getter &&
               p.setterOp == spec.setter;
    };
    if (table < tables.size() && SameSpecs(tables[table].properties, ps, same))
        return DefineCachedTable(cx, target, table);
    // Kept (and so traced) while it is filled; dropped when a property gets no shared pair.
    if (cls) {
        if (table == tables.size()) tables.push_back(DefinedTable{ps, cls, global, {}});
        // A refill starts from an empty list.
        tables[table].properties.clear();
    }
    bool caching = cls != nullptr;
    for (; ps->name; ps++) {
        NamedId named(cx, ps->name);
        if (!named.ok) return Fail(cx);
        // The getter stays null unless DefineById shares a pair and reports it.
        DefinedProperty d{ps->name, ps->tinyid, ps->flags, ps->getter, ps->setter, JS::PropertyKey::Void(),
                          nullptr, nullptr};
        JSBool ok = DefineById(cx, target, named.id, val::kUndefined, ps->getter, ps->setter, ps->flags, true,
                               ps->tinyid, ps->name, caching ? &d : nullptr);
        // One property without a shared pair drops the whole entry, so the next object of the
        // class defines the table property by property again.
        if (caching && d.getter) {
            tables[table].properties.push_back(std::move(d));
        } else if (caching) {
            tables.erase(tables.begin() + std::ptrdiff_t(table));
            caching = false;
        }
        // Checked after the bookkeeping: a failed define reports no pair, so its table entry is
        // already dropped.
        if (!ok) return kFalse;
    }
    return kTrue;
}

JSBool js_define_property(JSContext* cx, JSObject* obj, const char* name, jsval value, JSPropertyOp getter,
                          JSPropertyOp setter, uintN attrs) {
    // A narrow name with no tiny id; the name is passed on, so the pair may be shared.
    VARNJS_BY_ID(cx, obj, (cx, name), DefineById(cx, target, named.id, value, getter, setter, attrs, false, 0, name));
}

JSBool js_get_property_attributes(JSContext* cx, JSObject* obj, const char* name, uintN* attrsp, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name), GetAttrsById(cx, target, named.id, attrsp, foundp, nullptr, nullptr));
}

// Also returns the hooks: from the pair table for layer accessors, or the function objects for
// plain accessors.
JSBool js_get_property_attrs_getter_and_setter(JSContext* cx, JSObject* obj, const char* name, uintN* attrsp,
                                               JSBool* foundp, JSPropertyOp* getterp, JSPropertyOp* setterp) {
    VARNJS_BY_ID(cx, obj, (cx, name), GetAttrsById(cx, target, named.id, attrsp, foundp, getterp, setterp));
}

JSBool js_set_property_attributes(JSContext* cx, JSObject* obj, const char* name, uintN attrs, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name), SetAttrsById(cx, target, named.id, attrs, foundp));
}

JSBool js_define_property_with_tiny_id(JSContext* cx, JSObject* obj, const char* name, int8 tinyid, jsval value,
                                       JSPropertyOp getter, JSPropertyOp setter, uintN attrs) {
    VARNJS_BY_ID(cx, obj, (cx, name),
                 DefineById(cx, target, named.id, value, getter, setter, attrs, true, tinyid, name));
}

// A null alias returns false before anything is converted; both names are made into ids in turn.
JSBool js_alias_property(JSContext* cx, JSObject* obj, const char* name, const char* alias) {
    if (!alias) return kFalse;
    VARNJS_BY_ID(cx, obj, (cx, name), ([&] {
                     NamedId aliasId(cx, alias);
                     return aliasId.ok ? AliasById(cx, target, named.id, aliasId.id) : Fail(cx);
                 }()));
}

JSBool js_has_property(JSContext* cx, JSObject* obj, const char* name, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, name), HasById(cx, target, named.id, foundp));
}

// Reads without running hooks; see LookupById.
JSBool js_lookup_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), LookupById(cx, target, named.id, vp));
}

// The flags argument is ignored, so this acts exactly like js_lookup_property.
JSBool js_lookup_property_with_flags(JSContext* cx, JSObject* obj, const char* name, uintN, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), LookupById(cx, target, named.id, vp));
}

JSBool js_get_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), GetById(cx, target, named.id, vp));
}

// objp receives obj itself, set before the get, even when the get fails.
JSBool js_get_method_by_id(JSContext* cx, JSObject* obj, jsid id, JSObject** objp, jsval* vp) {
    if (!cx || !obj) return kFalse;
    Enter enter(cx);
    JS::RootedObject target(cx->rt->mcx, M(obj));
    JS::RootedId rid(cx->rt->mcx, MI(id));
    if (objp) *objp = obj;
    return GetById(cx, target, rid, vp);
}

// The method is an ordinary property get by name; objp is set to obj.
JSBool js_get_method(JSContext* cx, JSObject* obj, const char* name, JSObject** objp, jsval* vp) {
    if (objp) *objp = obj;
    return js_get_property(cx, obj, name, vp);
}

// vp carries the value to set and must not be null.
JSBool js_set_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp) {
    VARNJS_BY_ID(cx, obj, (cx, name), SetById(cx, target, named.id, vp));
}

// Deletes without reporting whether the deletion went through.
JSBool js_delete_property(JSContext* cx, JSObject* obj, const char* name) {
    VARNJS_BY_ID(cx, obj, (cx, name), DeleteById(cx, target, named.id, nullptr));
}

JSBool js_delete_property2(JSContext* cx, JSObject* obj, const char* name, jsval* rval) {
    VARNJS_BY_ID(cx, obj, (cx, name), DeleteById(cx, target, named.id, rval));
}

// A wide name: DefineById gets no name argument and uses its default.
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

// As the narrow tiny id define, but given no name argument.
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

// Defined by index; DefineById gets no name argument.
JSBool js_define_element(JSContext* cx, JSObject* obj, jsint index, jsval value, JSPropertyOp getter,
                         JSPropertyOp setter, uintN attrs) {
    VARNJS_BY_ID(cx, obj, (cx, index), DefineById(cx, target, named.id, value, getter, setter, attrs, false, 0));
}

// The alias is an index, so the copied descriptor is defined under an element id.
JSBool js_alias_element(JSContext* cx, JSObject* obj, const char* name, jsint alias) {
    VARNJS_BY_ID(cx, obj, (cx, name), ([&] {
                     NamedId aliasId(cx, alias);
                     return aliasId.ok ? AliasById(cx, target, named.id, aliasId.id) : Fail(cx);
                 }()));
}

JSBool js_has_element(JSContext* cx, JSObject* obj, jsint index, JSBool* foundp) {
    VARNJS_BY_ID(cx, obj, (cx, index), HasById(cx, target, named.id, foundp));
}

// Reads without running hooks, as js_lookup_property does.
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

// rval tells whether the element was deleted.
JSBool js_delete_element2(JSContext* cx, JSObject* obj, jsint index, jsval* rval) {
    VARNJS_BY_ID(cx, obj, (cx, index), DeleteById(cx, target, named.id, rval));
}

#undef VARNJS_BY_ID

}  // namespace varnjs
