// Script engine layer: value conversions and strings (narrow text is one character per byte).
#include "js_engine.h"

#include <cmath>
#include <cstdlib>

#include "jspl_port.h"

using namespace varnjs_engine;

namespace {

// Turns an engine string result into a layer string. A null result means the engine call failed,
// so the failure goes to Fail and null comes back; otherwise the string is pinned in the runtime
// before its layer pointer is returned.
v17::JSString* Pinned(v17::JSContext* cx, ::JSString* str) {
    if (!str) {
        Fail(cx);
        return nullptr;
    }
    PinString(cx->rt, str);
    return V(str);
}

// The bytes and characters of a string, kept with the string (the old engine
// kept them in the string itself), so the pointers stay valid while it lives.
StringCopies* CopiesOf(::JSString* str) {
    // Copies are cached per engine string in rt->copies, so a second call for the same string
    // returns the same bytes and chars pointers instead of a fresh pair.
    v17::JSRuntime* rt = CurrentRuntime();
    if (!rt || !str) return nullptr;
    auto it = rt->copies.find(str);
    if (it != rt->copies.end()) return it->second;
    ::JSContext* mcx = rt->mcx;
    // JS_EnsureLinearString may have to flatten the string and so allocate, which needs an entered
    // context. Its failure is cleared rather than reported, and the caller just sees null.
    v17::JSContext* cx = HookContext(rt);
    Enter enter(cx);
    JSLinearString* linear = JS_EnsureLinearString(mcx, str);
    if (!linear) {
        JS_ClearPendingException(mcx);
        return nullptr;
    }
    size_t length = JS::GetLinearStringLength(linear);
    auto* copies = new StringCopies;
    // Each buffer gets one extra element for the terminator written after the copy loops.
    copies->bytes = static_cast<char*>(std::malloc(length + 1));
    copies->chars = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    // On a failed allocation nothing is cached, so a later call for the same string tries again.
    if (!copies->bytes || !copies->chars) {
        std::free(copies->bytes);
        std::free(copies->chars);
        delete copies;
        return nullptr;
    }
    {
        // The character pointers fetched below are raw and valid only while no collection runs, so
        // the whole copy stays inside this no-GC scope and the loops do not allocate.
        JS::AutoCheckCannotGC nogc;
        if (JS::LinearStringHasLatin1Chars(linear)) {
            const JS::Latin1Char* latin1 = JS::GetLatin1LinearStringChars(nogc, linear);
            for (size_t i = 0; i < length; i++) {
                copies->bytes[i] = static_cast<char>(latin1[i]);
                copies->chars[i] = latin1[i];
            }
        } else {
            // Narrowing example: U+00E9 becomes byte 0xE9 while U+0141 becomes 0x41, so narrow
            // text matches the string exactly only when every character is below 256.
            const char16_t* wide = JS::GetTwoByteLinearStringChars(nogc, linear);
            for (size_t i = 0; i < length; i++) {
                copies->bytes[i] = static_cast<char>(wide[i] & 0xFF);  // narrow text keeps the low byte
                copies->chars[i] = wide[i];
            }
        }
    }
    copies->bytes[length] = '\0';
    copies->chars[length] = u'\0';
    copies->str = str;
    rt->copies[str] = copies;
    return copies;
}

// Takes a heap block handed over with js_new_string or js_new_uc_string.
void ReleaseAdopted(void* block) { jspl_free(block); }

}  // namespace

namespace varnjs {

// Each target type delegates to the matching js_value_to_* converter and wraps its result as a
// value again; NUMBER boxes the double anew through js_new_number_value.
JSBool js_convert_value(JSContext* cx, jsval v, JSType type, jsval* vp) {
    if (!cx || !vp) return kFalse;
    switch (type) {
        case JSTYPE_VOID:
            *vp = val::kUndefined;
            return kTrue;
        // null and undefined do not fail here: js_value_to_object answers true with a null object,
        // so they convert to a null object value.
        case JSTYPE_OBJECT: {
            JSObject* obj = nullptr;
            if (!js_value_to_object(cx, v, &obj)) return kFalse;
            *vp = val::fromObject(obj);
            return kTrue;
        }
        case JSTYPE_FUNCTION: {
            JSFunction* fun = js_value_to_function(cx, v);
            if (!fun) return kFalse;
            *vp = val::fromObject(js_get_function_object(fun));
            return kTrue;
        }
        case JSTYPE_STRING: {
            JSString* str = js_value_to_string(cx, v);
            if (!str) return kFalse;
            *vp = val::fromString(str);
            return kTrue;
        }
        case JSTYPE_NUMBER: {
            jsdouble d = 0;
            return js_value_to_number(cx, v, &d) && js_new_number_value(cx, d, vp);
        }
        case JSTYPE_BOOLEAN: {
            JSBool b = kFalse;
            if (!js_value_to_boolean(cx, v, &b)) return kFalse;
            *vp = val::fromBool(b);
            return kTrue;
        }
        default: {
            char message[64];
            std::snprintf(message, sizeof message, "invalid type %d", int(type));
            js_layer_report(cx, kReportError, message);
            return kFalse;
        }
    }
}

JSBool js_value_to_object(JSContext* cx, jsval v, JSObject** objp) {
    if (!cx || !objp) return kFalse;
    // Handled before the engine call, which would otherwise raise an error for these two values.
    if (val::isNull(v) || val::isVoid(v)) {
        *objp = nullptr;
        return kTrue;
    }
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    JS::RootedObject obj(cx->rt->mcx);
    if (!JS_ValueToObject(cx->rt->mcx, rv, &obj)) return Fail(cx);
    // The object is pinned before returning, since obj stops rooting it when this function
    // returns.
    PinObject(cx->rt, obj);
    *objp = V(obj.get());
    return kTrue;
}

JSFunction* js_value_to_function(JSContext* cx, jsval v) {
    if (!cx) return nullptr;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    ::JSFunction* fun = JS_ValueToFunction(cx->rt->mcx, rv);
    if (!fun) {
        Fail(cx);
        return nullptr;
    }
    PinObject(cx->rt, JS_GetFunctionObject(fun));
    return V(fun);
}

JSFunction* js_value_to_constructor(JSContext* cx, jsval v) {
    if (!cx) return nullptr;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    ::JSFunction* fun = JS_ValueToConstructor(cx->rt->mcx, rv);
    if (!fun) {
        Fail(cx);
        return nullptr;
    }
    PinObject(cx->rt, JS_GetFunctionObject(fun));
    return V(fun);
}

JSString* js_value_to_string(JSContext* cx, jsval v) {
    if (!cx) return nullptr;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    // ToString can run script conversions and so can fail; Pinned then reports the failure and
    // null comes back.
    return Pinned(cx, JS::ToString(cx->rt->mcx, rv));
}

JSBool js_value_to_number(JSContext* cx, jsval v, jsdouble* dp) {
    if (!cx || !dp) return kFalse;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    return JS::ToNumber(cx->rt->mcx, rv, dp) ? kTrue : Fail(cx);
}

JSBool js_value_to_ecma_int32(JSContext* cx, jsval v, int32* ip) {
    if (!cx || !ip) return kFalse;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    return JS::ToInt32(cx->rt->mcx, rv, ip) ? kTrue : Fail(cx);
}

JSBool js_value_to_ecma_uint32(JSContext* cx, jsval v, uint32* ip) {
    if (!cx || !ip) return kFalse;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    return JS::ToUint32(cx->rt->mcx, rv, ip) ? kTrue : Fail(cx);
}

JSBool js_value_to_int32(JSContext* cx, jsval v, int32* ip) {
    // Rounds to the nearest integer; NaN and values beyond 32 bits are errors.
    jsdouble d = 0;
    if (!ip || !js_value_to_number(cx, v, &d)) return kFalse;
    // The range is checked after rounding: 2147483647.5 rounds out of it.
    jsdouble rounded = std::floor(d + 0.5);
    // NaN is tested on its own because every comparison with NaN is false, so the range test alone
    // would let it through to the cast. Ties round upward: 2.5 gives 3 and -2.5 gives -2.
    if (std::isnan(d) || rounded < -2147483648.0 || rounded > 2147483647.0) {
        // The value is turned into text only for the message; %.200s keeps at most 200 bytes of
        // it, so the 300-byte buffer holds the whole sentence.
        JSString* str = js_value_to_string(cx, v);
        const char* bytes = str ? js_get_string_bytes(str) : nullptr;  // null when no copy could be made
        char message[300];
        std::snprintf(message, sizeof message, "can't convert %.200s to an integer", bytes ? bytes : "value");
        js_layer_report(cx, kReportError, message);
        return kFalse;
    }
    *ip = int32(rounded);
    return kTrue;
}

JSBool js_value_to_uint16(JSContext* cx, jsval v, uint16* ip) {
    if (!cx || !ip) return kFalse;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    return JS::ToUint16(cx->rt->mcx, rv, ip) ? kTrue : Fail(cx);
}

JSBool js_value_to_boolean(JSContext* cx, jsval v, JSBool* bp) {
    if (!cx || !bp) return kFalse;
    *bp = JS::ToBoolean(JS::Handle<JS::Value>::fromMarkedLocation(reinterpret_cast<JS::Value*>(&v))) ? kTrue : kFalse;
    return kTrue;
}

JSType js_type_of_value(JSContext* cx, jsval v) {
    if (!cx) return JSTYPE_VOID;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    // The engine's finer types fold into the layer's six: BigInt counts as NUMBER, and every type
    // not listed, including that of null, falls to OBJECT.
    switch (JS_TypeOfValue(cx->rt->mcx, rv)) {
        case ::JSTYPE_UNDEFINED:
            return JSTYPE_VOID;
        case ::JSTYPE_FUNCTION:
            return JSTYPE_FUNCTION;
        case ::JSTYPE_STRING:
            return JSTYPE_STRING;
        case ::JSTYPE_NUMBER:
        case ::JSTYPE_BIGINT:
            return JSTYPE_NUMBER;
        case ::JSTYPE_BOOLEAN:
            return JSTYPE_BOOLEAN;
        default:
            return JSTYPE_OBJECT;
    }
}

JSBool js_value_to_id(JSContext* cx, jsval v, jsid* idp) {
    if (!cx || !idp) return kFalse;
    Enter enter(cx);
    JS::RootedValue rv(cx->rt->mcx, MV(v));
    JS::RootedId id(cx->rt->mcx);
    if (!JS_ValueToId(cx->rt->mcx, rv, &id)) return Fail(cx);
    // Only string and symbol ids are collectable things; integer ids carry their value directly
    // and need no pin.
    if (id.isGCThing()) Pin(cx->rt, id.isString() ? JS::StringValue(id.toString()) : JS::SymbolValue(id.toSymbol()));
    *idp = VI(id);
    return kTrue;
}

JSString* js_new_string(JSContext* cx, char* bytes, size_t length) {
    // Ownership of bytes passes to the string only on success; on failure the caller still owns
    // them. The block is freed with jspl_free, so it must come from the port allocator.
    JSString* str = js_new_string_copy_n(cx, bytes, length);
    if (str) ReleaseAdopted(bytes);  // on success the string owns the bytes
    return str;
}

JSString* js_new_string_copy_n(JSContext* cx, const char* s, size_t n) {
    // A null pointer is accepted only with a zero length, where it stands for the empty string.
    if (!cx || (!s && n)) return nullptr;
    Enter enter(cx);
    return Pinned(cx, JS_NewStringCopyN(cx->rt->mcx, s ? s : "", n));
}

JSString* js_new_string_copy_z(JSContext* cx, const char* s) {
    if (!cx) return nullptr;
    if (!s) return js_new_string_copy_n(cx, "", 0);
    return js_new_string_copy_n(cx, s, std::strlen(s));
}

JSString* js_intern_string(JSContext* cx, const char* s) {
    if (!cx || !s) return nullptr;
    Enter enter(cx);
    // The engine atomizes and pins the text, so equal texts give the same atom.
    return Pinned(cx, JS_AtomizeAndPinStringN(cx->rt->mcx, s, std::strlen(s)));
}

JSString* js_new_uc_string(JSContext* cx, jschar* chars, size_t length) {
    // Same ownership rule as js_new_string: chars are freed only when the string was made.
    JSString* str = js_new_uc_string_copy_n(cx, chars, length);
    if (str) ReleaseAdopted(chars);
    return str;
}

JSString* js_new_uc_string_copy_n(JSContext* cx, const jschar* s, size_t n) {
    if (!cx || (!s && n)) return nullptr;
    Enter enter(cx);
    return Pinned(cx, JS_NewUCStringCopyN(cx->rt->mcx, s ? s : u"", n));
}

JSString* js_new_uc_string_copy_z(JSContext* cx, const jschar* s) {
    if (!cx) return nullptr;
    size_t n = 0;
    while (s && s[n]) n++;
    return js_new_uc_string_copy_n(cx, s, n);
}

JSString* js_intern_uc_string_n(JSContext* cx, const jschar* s, size_t length) {
    if (!cx || (!s && length)) return nullptr;
    Enter enter(cx);
    ::JSString* atom = JS_AtomizeUCStringN(cx->rt->mcx, s ? s : u"", length);
    // Atoms made here are also kept in the runtime's interned list, which js_intern_string does
    // not do.
    if (atom) cx->rt->interned.push_back(atom);
    return Pinned(cx, atom);
}

JSString* js_intern_uc_string(JSContext* cx, const jschar* s) {
    size_t n = 0;
    while (s && s[n]) n++;
    return js_intern_uc_string_n(cx, s, n);
}

char* js_get_string_bytes(JSString* str) {
    JSRuntime* rt = CurrentRuntime();
    // While the string recorded in rt->finalizing is being finalized, no copy is made; the chars
    // and length entries below answer from that record instead.
    if (rt && str && M(str) == rt->finalizing.str) return nullptr;  // a dying external string has no bytes
    StringCopies* copies = CopiesOf(M(str));
    return copies ? copies->bytes : nullptr;
}

jschar* js_get_string_chars(JSString* str) {
    JSRuntime* rt = CurrentRuntime();
    if (rt && str && M(str) == rt->finalizing.str) return rt->finalizing.chars;
    StringCopies* copies = CopiesOf(M(str));
    return copies ? copies->chars : nullptr;
}

size_t js_get_string_length(JSString* str) {
    JSRuntime* rt = CurrentRuntime();
    if (rt && str && M(str) == rt->finalizing.str) return rt->finalizing.length;
    // The length comes from the engine, not from the copies, so it is valid even when no copy
    // could be made.
    return str ? JS_GetStringLength(M(str)) : 0;
}

intN js_compare_strings(JSString* str1, JSString* str2) {
    const jschar* a = js_get_string_chars(str1);
    const jschar* b = js_get_string_chars(str2);
    size_t la = js_get_string_length(str1);
    size_t lb = js_get_string_length(str2);
    // When either string has no characters available, the two count as equal. Otherwise the first
    // differing code unit decides; "ab" against "abc" has no difference in its first two units, so
    // the result is 2 - 3 = -1.
    if (!a || !b) return 0;
    for (size_t i = 0; i < la && i < lb; i++) {
        if (a[i] != b[i]) return intN(a[i]) - intN(b[i]);
    }
    return intN(la) - intN(lb);
}

JSString* js_new_growable_string(JSContext* cx, jschar* chars, size_t length) {
    return js_new_uc_string(cx, chars, length);
}

JSString* js_new_dependent_string(JSContext* cx, JSString* str, size_t start, size_t length) {
    // start + length < start catches wrap-around of the sum. For example, start 3 and length 4 on
    // a 6-character string give 7 > 6, so null comes back without any report.
    if (!cx || !str || start + length < start || start + length > JS_GetStringLength(M(str))) return nullptr;
    Enter enter(cx);
    JS::RootedString base(cx->rt->mcx, M(str));
    return Pinned(cx, JS_NewDependentString(cx->rt->mcx, base, start, length));
}

JSString* js_concat_strings(JSContext* cx, JSString* left, JSString* right) {
    if (!cx || !left || !right) return nullptr;
    Enter enter(cx);
    JS::RootedString l(cx->rt->mcx, M(left));
    JS::RootedString r(cx->rt->mcx, M(right));
    return Pinned(cx, JS_ConcatStrings(cx->rt->mcx, l, r));
}

// Returns the flat copy cached for the string, so the pointer lives as long as that cache entry.
const jschar* js_undepend_string(JSContext*, JSString* str) { return js_get_string_chars(str); }

JSBool js_make_string_immutable(JSContext*, JSString* str) { return str ? kTrue : kFalse; }

}  // namespace varnjs
