// Script engine layer: array objects, and property iteration through id arrays (traced while listed with the
// runtime) and iterator objects.
#include "js_engine.h"

#include <algorithm>
#include <cstdlib>

using namespace varnjs_engine;

namespace {

// What an iterator object keeps in its reserved slot: the id array it owns and the position of the
// next id js_next_property hands out.
struct IteratorState {
    v17::JSIdArray* ida;
    v17::jsint next;
};

void IteratorFinalize(JS::GCContext*, ::JSObject* obj) {
    JS::Value v = JS::GetReservedSlot(obj, 0);
    // An iterator whose id array could not be made is collected with its slot still undefined and
    // has nothing to free.
    if (v.isUndefined()) return;
    auto* state = static_cast<IteratorState*>(v.toPrivate());
    v17::JSRuntime* rt = CurrentRuntime();
    if (rt) {
        auto& list = rt->idArrays;
        // The array leaves the runtime's list before it is freed, so tracing never reaches freed
        // memory.
        list.erase(std::remove(list.begin(), list.end(), state->ida), list.end());
    }
    std::free(state->ida);
    delete state;
}

const JSClassOps kIteratorOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, IteratorFinalize, nullptr, nullptr, nullptr};
// Foreground finalizing runs IteratorFinalize on the runtime's own thread, where CurrentRuntime
// can find the list to remove the array from.
const JSClass kIteratorClass = {"PropertyIterator", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                                &kIteratorOps, nullptr, nullptr, nullptr};

v17::JSIdArray* NewIdArray(v17::JSContext* cx, JS::HandleObject obj) {
    ::JSContext* mcx = cx->rt->mcx;
    JS::Rooted<JS::IdVector> ids(mcx, JS::IdVector(mcx));
    if (!JS_Enumerate(mcx, obj, &ids)) return FailNull(cx);
    size_t n = ids.length();
    // One allocation holds the header and the n ids after it; it is released with free, by
    // js_destroy_id_array or the iterator's finalizer. A failed allocation answers null without a
    // report.
    auto* ida = static_cast<v17::JSIdArray*>(std::malloc(sizeof(v17::JSIdArray) + n * sizeof(v17::jsid)));
    if (!ida) return nullptr;
    ida->length = v17::jsint(n);
    for (size_t i = 0; i < n; i++) ida->vector[i] = VI(ids[i]);
    // Listed so the runtime traces these ids for as long as the array lives.
    cx->rt->idArrays.push_back(ida);
    return ida;
}

}  // namespace

namespace varnjs {

JSObject* js_new_array_object(JSContext* cx, jsint length, jsval* vector) {
    if (!cx || length < 0) return nullptr;
    ::JSContext* mcx = cx->rt->mcx;
    Enter enter(cx);
    JS::RootedObject array(mcx);
    // With values the array takes a copy of each; without, it gets the length and no elements.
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
    // A non-array answers false without touching lengthp.
    if (!js_is_array_object(cx, obj)) return kFalse;
    return js_get_array_length(cx, obj, lengthp);
}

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
    // The iterator is made before the ids, so if listing them fails it is left for the collector
    // with an undefined slot.
    JS::RootedObject iter(mcx, JS_NewObject(mcx, &kIteratorClass));
    if (!iter) return FailNull(cx);
    JSIdArray* ida = NewIdArray(cx, target);
    if (!ida) return nullptr;
    JS::SetReservedSlot(iter, 0, JS::PrivateValue(new IteratorState{ida, 0}));
    PinObject(cx->rt, iter);
    return V(iter.get());
}

JSBool js_next_property(JSContext*, JSObject* iterobj, jsid* idp) {
    if (!iterobj || !idp || JS::GetClass(M(iterobj)) != &kIteratorClass) return kFalse;
    JS::Value v = JS::GetReservedSlot(M(iterobj), 0);
    if (v.isUndefined()) return kFalse;
    auto* state = static_cast<IteratorState*>(v.toPrivate());
    *idp = state->next < state->ida->length ? state->ida->vector[state->next++] : id::kVoid;
    return kTrue;
}

}  // namespace varnjs
