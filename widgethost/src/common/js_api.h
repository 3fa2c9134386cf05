// Script engine layer: the engine's 1.7-shaped API (types, value macros and the js_ forwarders) over SpiderMonkey 102.
#ifndef WIDGETHOST_JS_API_H
#define WIDGETHOST_JS_API_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Everything the widget runtime and the script objects know of the engine is
// declared here, as this system's own types. No engine header is included:
// the engine side (js_engine_*.cpp) maps these onto SpiderMonkey.
//
// Values (jsval) are 64-bit words with the engine's own value encoding, so a
// value passes between the layers unchanged; the engine side checks at compile
// time that the constants below match it.
namespace varnjs {

typedef int JSBool;
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef int intN;
typedef unsigned int uintN;
typedef int32_t jsint;
typedef uint32_t jsuint;
typedef double jsdouble;
typedef char16_t jschar;
typedef uint64_t jsval;
typedef uint64_t jsid;

constexpr JSBool kTrue = 1;
constexpr JSBool kFalse = 0;

struct JSRuntime;
struct JSContext;
struct JSObject;
struct JSString;
struct JSFunction;
struct JSScript;

enum JSType {
    JSTYPE_VOID,
    JSTYPE_OBJECT,
    JSTYPE_FUNCTION,
    JSTYPE_STRING,
    JSTYPE_NUMBER,
    JSTYPE_BOOLEAN,
    JSTYPE_NULL,
    JSTYPE_XML,  // never produced: E4X does not exist in this engine
    JSTYPE_LIMIT
};

enum JSIterateOp { JSENUMERATE_INIT, JSENUMERATE_NEXT, JSENUMERATE_DESTROY };
enum JSAccessMode { JSACC_PROTO = 0, JSACC_PARENT = 1, JSACC_IMPORT = 2, JSACC_WATCH = 3, JSACC_READ = 4, JSACC_WRITE = 8 };
enum JSGCStatus { JSGC_BEGIN, JSGC_END, JSGC_MARK_END, JSGC_FINALIZE_END };

struct JSIdArray {
    jsint length;
    jsid vector[1];  // actually length entries
};

struct JSErrorReport {
    const char* filename;
    uintN lineno;
    const char* linebuf;
    const char* tokenptr;
    const jschar* uclinebuf;
    const jschar* uctokenptr;
    uintN flags;
    uintN errorNumber;
    const jschar* ucmessage;
    const jschar** messageArgs;
};

typedef JSBool (*JSNative)(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval);
typedef JSBool (*JSPropertyOp)(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
typedef JSBool (*JSEnumerateOp)(JSContext* cx, JSObject* obj);
typedef JSBool (*JSNewEnumerateOp)(JSContext* cx, JSObject* obj, JSIterateOp enum_op, jsval* statep, jsid* idp);
typedef JSBool (*JSResolveOp)(JSContext* cx, JSObject* obj, jsval id);
typedef JSBool (*JSNewResolveOp)(JSContext* cx, JSObject* obj, jsval id, uintN flags, JSObject** objp);
typedef JSBool (*JSConvertOp)(JSContext* cx, JSObject* obj, JSType type, jsval* vp);
typedef void (*JSFinalizeOp)(JSContext* cx, JSObject* obj);
typedef void (*JSStringFinalizeOp)(JSContext* cx, JSString* str);
typedef void* (*JSGetObjectOps)(JSContext* cx, struct JSClass* clasp);
typedef JSBool (*JSCheckAccessOp)(JSContext* cx, JSObject* obj, jsval id, JSAccessMode mode, jsval* vp);
typedef JSBool (*JSXDRObjectOp)(void* xdr, JSObject** objp);
typedef JSBool (*JSHasInstanceOp)(JSContext* cx, JSObject* obj, jsval v, JSBool* bp);
typedef uint32 (*JSMarkOp)(JSContext* cx, JSObject* obj, void* arg);
typedef uint32 (*JSReserveSlotsOp)(JSContext* cx, JSObject* obj);
typedef void (*JSErrorReporter)(JSContext* cx, const char* message, JSErrorReport* report);
typedef JSBool (*JSGCCallback)(JSContext* cx, JSGCStatus status);

struct JSClass {
    const char* name;
    uint32 flags;
    JSPropertyOp addProperty;
    JSPropertyOp delProperty;
    JSPropertyOp getProperty;
    JSPropertyOp setProperty;
    JSEnumerateOp enumerate;
    JSResolveOp resolve;
    JSConvertOp convert;
    JSFinalizeOp finalize;
    JSGetObjectOps getObjectOps;
    JSCheckAccessOp checkAccess;
    JSNative call;
    JSNative construct;
    JSXDRObjectOp xdrObject;
    JSHasInstanceOp hasInstance;
    JSMarkOp mark;
    JSReserveSlotsOp reserveSlots;
};

struct JSPropertySpec {
    const char* name;
    int8 tinyid;
    uint8 flags;
    JSPropertyOp getter;
    JSPropertyOp setter;
};

struct JSFunctionSpec {
    const char* name;
    JSNative call;
    uint8 nargs;
    uint8 flags;
    uint16 extra;
};

// Class flags.
constexpr uint32 kClassHasPrivate = 1u << 0;
constexpr uint32 kClassNewEnumerate = 1u << 1;
constexpr uint32 kClassNewResolve = 1u << 2;
constexpr uint32 kClassPrivateIsNsISupports = 1u << 3;
constexpr uint32 kClassShareAllProperties = 1u << 4;
constexpr uint32 kClassNewResolveGetsStart = 1u << 5;
constexpr uint32 kClassConstructPrototype = 1u << 6;
constexpr uint32 kClassReservedSlotsShift = 8;
constexpr uint32 kClassReservedSlotsMask = 0xFFu;
constexpr uint32 kClassIsExtended = 1u << 16;
constexpr uint32 kClassIsAnonymous = 1u << 17;
constexpr uint32 kClassIsGlobal = 1u << 18;
constexpr uint32 kClassGlobalFlags = kClassIsGlobal | (31u << kClassReservedSlotsShift);

// Property attributes.
constexpr uintN kPropEnumerate = 0x01;
constexpr uintN kPropReadonly = 0x02;
constexpr uintN kPropPermanent = 0x04;
constexpr uintN kPropExported = 0x08;
constexpr uintN kPropGetter = 0x10;
constexpr uintN kPropSetter = 0x20;
constexpr uintN kPropShared = 0x40;
constexpr uintN kPropIndex = 0x80;

// Function flags.
constexpr uintN kFunLambda = 0x08;
constexpr uintN kFunGetter = kPropGetter;
constexpr uintN kFunSetter = kPropSetter;
constexpr uintN kFunBoundMethod = 0x40;
constexpr uintN kFunHeavyweight = 0x80;
constexpr uintN kFunThispString = 0x0100;
constexpr uintN kFunThispNumber = 0x0200;
constexpr uintN kFunThispBoolean = 0x0400;
constexpr uintN kFunInterpreted = 0x8000;

// Error report flags and the error numbers the runtime tells apart.
constexpr uintN kReportError = 0x0;
constexpr uintN kReportWarning = 0x1;
constexpr uintN kReportException = 0x2;
constexpr uintN kReportStrict = 0x4;
constexpr uintN kMsgStackOverflow = 24;
constexpr uintN kMsgOutOfMemory = 137;
// Every other engine error number is reported as the engine's number plus this.
constexpr uintN kMsgEngineBase = 1000;
// A script call the watchdog stopped (js_layer_set_watchdog): it ran past the bound without returning to its
// caller, or the person asked for it to end. Neither is an engine number.
constexpr uintN kMsgScriptTooLong = 901;
constexpr uintN kMsgScriptEnded = 902;

// Lookup flags of js_lookup_property_with_flags.
constexpr uintN kResolveQualified = 0x01;
constexpr uintN kResolveAssigning = 0x02;
constexpr uintN kResolveDetecting = 0x04;
constexpr uintN kResolveDeclaring = 0x08;
constexpr uintN kResolveClassname = 0x10;

// The engine's 64-bit value encoding (tag in the top 17 bits).
namespace val {
constexpr unsigned kTagShift = 47;
constexpr uint64_t kPayloadMask = (uint64_t(1) << kTagShift) - 1;
constexpr uint64_t shiftedTag(uint32_t type) { return uint64_t(0x1FFF0u | type) << kTagShift; }
constexpr uint64_t kMaxDouble = (uint64_t(0x1FFF0u) << kTagShift) | 0xFFFFFFFFu;
constexpr uint64_t kInt32 = shiftedTag(0x01);
constexpr uint64_t kBoolean = shiftedTag(0x02);
constexpr uint64_t kUndefined = shiftedTag(0x03);
constexpr uint64_t kNull = shiftedTag(0x04);
constexpr uint64_t kString = shiftedTag(0x06);
constexpr uint64_t kSymbol = shiftedTag(0x07);
constexpr uint64_t kBigInt = shiftedTag(0x09);
constexpr uint64_t kObject = shiftedTag(0x0C);
constexpr uint64_t kCanonicalNaN = 0x7FF8000000000000ull;

constexpr uint64_t tagOf(jsval v) { return v & ~kPayloadMask; }
constexpr bool isDouble(jsval v) { return v <= kMaxDouble; }
constexpr bool isInt(jsval v) { return tagOf(v) == kInt32; }
constexpr bool isString(jsval v) { return tagOf(v) == kString; }
constexpr bool isRealObject(jsval v) { return v >= kObject; }
constexpr bool isNull(jsval v) { return v == kNull; }
constexpr bool isVoid(jsval v) { return v == kUndefined; }
constexpr bool isBoolean(jsval v) { return tagOf(v) == kBoolean; }
constexpr bool isGCThing(jsval v) {
    return isRealObject(v) || isString(v) || tagOf(v) == kSymbol || tagOf(v) == kBigInt;
}
constexpr jsval fromInt(int32_t i) { return kInt32 | uint32_t(i); }
constexpr int32_t toInt(jsval v) { return int32_t(uint32_t(v)); }
constexpr jsval fromBool(bool b) { return kBoolean | (b ? 1u : 0u); }
inline jsval fromDouble(double d) {
    if (d != d) {
        return kCanonicalNaN;
    }
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}
inline double toDouble(jsval v) {
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}
inline jsval fromObject(JSObject* obj) { return obj ? (kObject | reinterpret_cast<uintptr_t>(obj)) : kNull; }
inline JSObject* toObject(jsval v) { return isRealObject(v) ? reinterpret_cast<JSObject*>(v & kPayloadMask) : nullptr; }
inline jsval fromString(JSString* str) { return kString | reinterpret_cast<uintptr_t>(str); }
inline JSString* toString(jsval v) { return reinterpret_cast<JSString*>(v & kPayloadMask); }
inline jsval fromPrivate(void* p) { return reinterpret_cast<uintptr_t>(p); }
inline void* toPrivate(jsval v) { return reinterpret_cast<void*>(uintptr_t(v)); }
}  // namespace val

// Property ids: non-negative integers, or names.
namespace id {
constexpr bool isInt(jsid i) { return (i & 1) != 0; }
constexpr jsint toInt(jsid i) { return jsint(uint32_t(i) >> 1); }
constexpr jsid fromInt(jsint n) { return (uint64_t(uint32_t(n)) << 1) | 1; }
constexpr jsid kVoid = 0x2;
}  // namespace id

// ---- The forwarders, in the order the runtime defines them. ----
int64 js_now(void);
jsval js_get_nan_value(JSContext* cx);
jsval js_get_negative_infinity_value(JSContext* cx);
jsval js_get_positive_infinity_value(JSContext* cx);
jsval js_get_empty_string_value(JSContext* cx);
JSBool js_convert_arguments(JSContext* cx, uintN argc, jsval* argv, const char* format, ...);
jsval* js_push_arguments(JSContext* cx, void** markp, const char* format, ...);
void js_pop_arguments(JSContext* cx, void* mark);
JSBool js_convert_value(JSContext* cx, jsval v, JSType type, jsval* vp);
JSBool js_value_to_object(JSContext* cx, jsval v, JSObject** objp);
JSFunction* js_value_to_function(JSContext* cx, jsval v);
JSFunction* js_value_to_constructor(JSContext* cx, jsval v);
JSString* js_value_to_string(JSContext* cx, jsval v);
JSBool js_value_to_number(JSContext* cx, jsval v, jsdouble* dp);
JSBool js_value_to_ecma_int32(JSContext* cx, jsval v, int32* ip);
JSBool js_value_to_ecma_uint32(JSContext* cx, jsval v, uint32* ip);
JSBool js_value_to_int32(JSContext* cx, jsval v, int32* ip);
JSBool js_value_to_uint16(JSContext* cx, jsval v, uint16* ip);
JSBool js_value_to_boolean(JSContext* cx, jsval v, JSBool* bp);
JSType js_type_of_value(JSContext* cx, jsval v);
const char* js_get_type_name(JSContext* cx, JSType type);
JSRuntime* js_new_runtime(uint32 maxbytes);
void js_destroy_runtime(JSRuntime* rt);
void js_shut_down(void);
void* js_get_runtime_private(JSRuntime* rt);
void js_set_runtime_private(JSRuntime* rt, void* data);
JSContext* js_new_context(JSRuntime* rt, size_t stackChunkSize);
void js_destroy_context(JSContext* cx);
void js_destroy_context_no_gc(JSContext* cx);
void js_destroy_context_maybe_gc(JSContext* cx);
void* js_get_context_private(JSContext* cx);
void js_set_context_private(JSContext* cx, void* data);
JSRuntime* js_get_runtime(JSContext* cx);
JSContext* js_context_iterator(JSRuntime* rt, JSContext** iterp);
JSObject* js_get_global_object(JSContext* cx);
void js_set_global_object(JSContext* cx, JSObject* obj);
JSBool js_init_standard_classes(JSContext* cx, JSObject* obj);
void* js_malloc(JSContext* cx, size_t nbytes);
void* js_realloc(JSContext* cx, void* p, size_t nbytes);
void js_free(JSContext* cx, void* p);
char* js_strdup(JSContext* cx, const char* s);
// A double of the engine's heap: valid while a root holds it (a jsdouble* variable added with js_add_root) and,
// like every newborn thing handed to C, until the next js_gc, the end of the native it was made in, or the end of
// the outermost script call.
jsdouble* js_new_double(JSContext* cx, jsdouble d);
JSBool js_new_double_value(JSContext* cx, jsdouble d, jsval* rval);
JSBool js_new_number_value(JSContext* cx, jsdouble d, jsval* rval);
// A root is the address of a variable that holds a value or a GC thing; the
// collector traces it (and would update it if the thing moved) until removed.
JSBool js_add_root(JSContext* cx, jsval* rp);
JSBool js_add_root(JSContext* cx, JSObject** rp);
JSBool js_add_root(JSContext* cx, JSString** rp);
JSBool js_add_root(JSContext* cx, JSFunction** rp);
JSBool js_add_root(JSContext* cx, jsdouble** rp);
JSBool js_add_named_root(JSContext* cx, jsval* rp, const char* name);
JSBool js_add_named_root(JSContext* cx, JSObject** rp, const char* name);
JSBool js_add_named_root(JSContext* cx, JSString** rp, const char* name);
JSBool js_add_named_root(JSContext* cx, JSFunction** rp, const char* name);
JSBool js_add_named_root(JSContext* cx, jsdouble** rp, const char* name);
JSBool js_add_named_root_rt(JSRuntime* rt, jsval* rp, const char* name);
JSBool js_add_named_root_rt(JSRuntime* rt, JSObject** rp, const char* name);
JSBool js_add_named_root_rt(JSRuntime* rt, JSString** rp, const char* name);
JSBool js_add_named_root_rt(JSRuntime* rt, JSFunction** rp, const char* name);
JSBool js_add_named_root_rt(JSRuntime* rt, jsdouble** rp, const char* name);
JSBool js_remove_root(JSContext* cx, void* rp);
JSBool js_remove_root_rt(JSRuntime* rt, void* rp);
void js_gc(JSContext* cx);
void js_maybe_gc(JSContext* cx);
JSGCCallback js_set_gc_callback(JSContext* cx, JSGCCallback cb);
JSGCCallback js_set_gc_callback_rt(JSRuntime* rt, JSGCCallback cb);
intN js_add_external_string_finalizer(JSStringFinalizeOp finalizer);
intN js_remove_external_string_finalizer(JSStringFinalizeOp finalizer);
JSString* js_new_external_string(JSContext* cx, jschar* chars, size_t length, intN type);
intN js_get_external_string_gc_type(JSRuntime* rt, JSString* str);
void js_destroy_id_array(JSContext* cx, JSIdArray* ida);
JSBool js_value_to_id(JSContext* cx, jsval v, jsid* idp);
JSBool js_id_to_value(JSContext* cx, jsid id, jsval* vp);
JSBool js_property_stub(JSContext* cx, JSObject* obj, jsval id, jsval* vp);
JSBool js_enumerate_stub(JSContext* cx, JSObject* obj);
JSBool js_resolve_stub(JSContext* cx, JSObject* obj, jsval id);
JSBool js_convert_stub(JSContext* cx, JSObject* obj, JSType type, jsval* vp);
void js_finalize_stub(JSContext* cx, JSObject* obj);
JSObject* js_init_class(JSContext* cx, JSObject* obj, JSObject* parent_proto, JSClass* clasp, JSNative constructor,
                        uintN nargs, JSPropertySpec* ps, JSFunctionSpec* fs, JSPropertySpec* static_ps,
                        JSFunctionSpec* static_fs);
JSClass* js_get_class(JSObject* obj);
JSBool js_instance_of(JSContext* cx, JSObject* obj, JSClass* clasp, jsval* argv);
JSBool js_has_instance(JSContext* cx, JSObject* obj, jsval v, JSBool* bp);
void* js_get_private(JSContext* cx, JSObject* obj);
JSBool js_set_private(JSContext* cx, JSObject* obj, void* data);
void* js_get_instance_private(JSContext* cx, JSObject* obj, JSClass* clasp, jsval* argv);
JSObject* js_get_prototype(JSContext* cx, JSObject* obj);
JSBool js_set_prototype(JSContext* cx, JSObject* obj, JSObject* proto);
JSObject* js_get_parent(JSContext* cx, JSObject* obj);
JSBool js_set_parent(JSContext* cx, JSObject* obj, JSObject* parent);
JSObject* js_get_constructor(JSContext* cx, JSObject* proto);
JSBool js_get_object_id(JSContext* cx, JSObject* obj, jsid* idp);
JSObject* js_new_object(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject* parent);
JSBool js_seal_object(JSContext* cx, JSObject* obj, JSBool deep);
JSObject* js_construct_object(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject* parent);
JSObject* js_construct_object_with_arguments(JSContext* cx, JSClass* clasp, JSObject* proto, JSObject* parent,
                                             uintN argc, jsval* argv);
JSObject* js_define_object(JSContext* cx, JSObject* obj, const char* name, JSClass* clasp, JSObject* proto,
                           uintN attrs);
// Defines the properties of a property table (the runtime's bindings call it
// with their class property tables).
JSBool js_define_const_doubles(JSContext* cx, JSObject* obj, JSPropertySpec* ps);
// Defines a class property table on an object, as js_define_property_with_tiny_id would define each entry; the
// objects of one class in one global share the table's accessor pairs, found once.
JSBool js_define_properties(JSContext* cx, JSObject* obj, const JSPropertySpec* ps);
JSBool js_define_property(JSContext* cx, JSObject* obj, const char* name, jsval value, JSPropertyOp getter,
                          JSPropertyOp setter, uintN attrs);
JSBool js_get_property_attributes(JSContext* cx, JSObject* obj, const char* name, uintN* attrsp, JSBool* foundp);
JSBool js_get_property_attrs_getter_and_setter(JSContext* cx, JSObject* obj, const char* name, uintN* attrsp,
                                               JSBool* foundp, JSPropertyOp* getterp, JSPropertyOp* setterp);
JSBool js_set_property_attributes(JSContext* cx, JSObject* obj, const char* name, uintN attrs, JSBool* foundp);
JSBool js_define_property_with_tiny_id(JSContext* cx, JSObject* obj, const char* name, int8 tinyid, jsval value,
                                       JSPropertyOp getter, JSPropertyOp setter, uintN attrs);
JSBool js_alias_property(JSContext* cx, JSObject* obj, const char* name, const char* alias);
JSBool js_has_property(JSContext* cx, JSObject* obj, const char* name, JSBool* foundp);
JSBool js_lookup_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp);
JSBool js_lookup_property_with_flags(JSContext* cx, JSObject* obj, const char* name, uintN flags, jsval* vp);
JSBool js_get_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp);
JSBool js_get_method_by_id(JSContext* cx, JSObject* obj, jsid id, JSObject** objp, jsval* vp);
JSBool js_get_method(JSContext* cx, JSObject* obj, const char* name, JSObject** objp, jsval* vp);
JSBool js_set_property(JSContext* cx, JSObject* obj, const char* name, jsval* vp);
JSBool js_delete_property(JSContext* cx, JSObject* obj, const char* name);
JSBool js_delete_property2(JSContext* cx, JSObject* obj, const char* name, jsval* rval);
JSBool js_define_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval value,
                             JSPropertyOp getter, JSPropertyOp setter, uintN attrs);
JSBool js_get_uc_property_attributes(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, uintN* attrsp,
                                     JSBool* foundp);
JSBool js_get_uc_property_attrs_getter_and_setter(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen,
                                                  uintN* attrsp, JSBool* foundp, JSPropertyOp* getterp,
                                                  JSPropertyOp* setterp);
JSBool js_set_uc_property_attributes(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, uintN attrs,
                                     JSBool* foundp);
JSBool js_define_uc_property_with_tiny_id(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen,
                                          int8 tinyid, jsval value, JSPropertyOp getter, JSPropertyOp setter,
                                          uintN attrs);
JSBool js_has_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, JSBool* vp);
JSBool js_lookup_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* vp);
JSBool js_get_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* vp);
JSBool js_set_uc_property(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* vp);
JSBool js_delete_uc_property2(JSContext* cx, JSObject* obj, const jschar* name, size_t namelen, jsval* rval);
JSObject* js_new_array_object(JSContext* cx, jsint length, jsval* vector);
JSBool js_is_array_object(JSContext* cx, JSObject* obj);
JSBool js_get_array_length(JSContext* cx, JSObject* obj, jsuint* lengthp);
JSBool js_set_array_length(JSContext* cx, JSObject* obj, jsuint length);
JSBool js_has_array_length(JSContext* cx, JSObject* obj, jsuint* lengthp);
JSBool js_define_element(JSContext* cx, JSObject* obj, jsint index, jsval value, JSPropertyOp getter,
                         JSPropertyOp setter, uintN attrs);
JSBool js_alias_element(JSContext* cx, JSObject* obj, const char* name, jsint alias);
JSBool js_has_element(JSContext* cx, JSObject* obj, jsint index, JSBool* foundp);
JSBool js_lookup_element(JSContext* cx, JSObject* obj, jsint index, jsval* vp);
JSBool js_get_element(JSContext* cx, JSObject* obj, jsint index, jsval* vp);
JSBool js_set_element(JSContext* cx, JSObject* obj, jsint index, jsval* vp);
JSBool js_delete_element(JSContext* cx, JSObject* obj, jsint index);
JSBool js_delete_element2(JSContext* cx, JSObject* obj, jsint index, jsval* rval);
JSIdArray* js_enumerate(JSContext* cx, JSObject* obj);
JSObject* js_new_property_iterator(JSContext* cx, JSObject* obj);
JSBool js_next_property(JSContext* cx, JSObject* iterobj, jsid* idp);
JSFunction* js_new_function(JSContext* cx, JSNative call, uintN nargs, uintN flags, JSObject* parent,
                            const char* name);
JSObject* js_get_function_object(JSFunction* fun);
JSString* js_get_function_id(JSFunction* fun);
uintN js_get_function_flags(JSFunction* fun);
uint16 js_get_function_arity(JSFunction* fun);
JSBool js_object_is_function(JSContext* cx, JSObject* obj);
JSBool js_define_functions(JSContext* cx, JSObject* obj, JSFunctionSpec* fs);
JSFunction* js_define_function(JSContext* cx, JSObject* obj, const char* name, JSNative call, uintN nargs,
                               uintN attrs);
JSScript* js_compile_script(JSContext* cx, JSObject* obj, const char* bytes, size_t length, const char* filename,
                            uintN lineno);
JSScript* js_compile_uc_script(JSContext* cx, JSObject* obj, const jschar* chars, size_t length,
                               const char* filename, uintN lineno);
void js_destroy_script(JSContext* cx, JSScript* script);
JSFunction* js_compile_function(JSContext* cx, JSObject* obj, const char* name, uintN nargs, const char** argnames,
                                const char* bytes, size_t length, const char* filename, uintN lineno);
JSFunction* js_compile_uc_function(JSContext* cx, JSObject* obj, const char* name, uintN nargs,
                                   const char** argnames, const jschar* chars, size_t length, const char* filename,
                                   uintN lineno);
JSBool js_execute_script(JSContext* cx, JSObject* obj, JSScript* script, jsval* rval);
JSBool js_evaluate_script(JSContext* cx, JSObject* obj, const char* bytes, uintN length, const char* filename,
                          uintN lineno, jsval* rval);
JSBool js_evaluate_uc_script(JSContext* cx, JSObject* obj, const jschar* chars, uintN length, const char* filename,
                             uintN lineno, jsval* rval);
JSBool js_call_function(JSContext* cx, JSObject* obj, JSFunction* fun, uintN argc, jsval* argv, jsval* rval);
JSBool js_call_function_name(JSContext* cx, JSObject* obj, const char* name, uintN argc, jsval* argv, jsval* rval);
JSBool js_call_function_value(JSContext* cx, JSObject* obj, jsval fval, uintN argc, jsval* argv, jsval* rval);
JSString* js_new_string(JSContext* cx, char* bytes, size_t length);
JSString* js_new_string_copy_n(JSContext* cx, const char* s, size_t n);
JSString* js_new_string_copy_z(JSContext* cx, const char* s);
JSString* js_intern_string(JSContext* cx, const char* s);
JSString* js_new_uc_string(JSContext* cx, jschar* chars, size_t length);
JSString* js_new_uc_string_copy_n(JSContext* cx, const jschar* s, size_t n);
JSString* js_new_uc_string_copy_z(JSContext* cx, const jschar* s);
JSString* js_intern_uc_string_n(JSContext* cx, const jschar* s, size_t length);
JSString* js_intern_uc_string(JSContext* cx, const jschar* s);
char* js_get_string_bytes(JSString* str);
jschar* js_get_string_chars(JSString* str);
size_t js_get_string_length(JSString* str);
intN js_compare_strings(JSString* str1, JSString* str2);
JSString* js_new_growable_string(JSContext* cx, jschar* chars, size_t length);
JSString* js_new_dependent_string(JSContext* cx, JSString* str, size_t start, size_t length);
JSString* js_concat_strings(JSContext* cx, JSString* left, JSString* right);
const jschar* js_undepend_string(JSContext* cx, JSString* str);
JSBool js_make_string_immutable(JSContext* cx, JSString* str);
JSBool js_c_strings_are_utf8(void);
JSBool js_encode_characters(JSContext* cx, const jschar* src, size_t srclen, char* dst, size_t* dstlenp);
JSBool js_decode_bytes(JSContext* cx, const char* src, size_t srclen, jschar* dst, size_t* dstlenp);
void js_report_error(JSContext* cx, const char* format, ...);
JSBool js_report_warning(JSContext* cx, const char* format, ...);
void js_report_out_of_memory(JSContext* cx);
JSErrorReporter js_set_error_reporter(JSContext* cx, JSErrorReporter er);
JSBool js_is_exception_pending(JSContext* cx);
JSBool js_get_pending_exception(JSContext* cx, jsval* vp);
void js_set_pending_exception(JSContext* cx, jsval v);
void js_clear_pending_exception(JSContext* cx);
JSBool js_report_pending_exception(JSContext* cx);
JSErrorReport* js_error_from_exception(JSContext* cx, jsval v);
JSBool js_throw_reported_error(JSContext* cx, const char* message, JSErrorReport* reportp);

// ---- Layer helpers beyond the engine table (used by the argument forwarders). ----
// Reports an error from the layer's own checks the way js_report_error does.
void js_layer_report(JSContext* cx, uintN flags, const char* message);
// The engine's error and warning report with a format already applied to a list.
JSBool js_report_error_va(JSContext* cx, uintN flags, const char* format, va_list ap);
// Gives Date objects of a global the port's date texts (Korean local formats, "KST").
JSBool js_layer_install_date_texts(JSContext* cx, JSObject* global);

// ---- The watchdog of script calls (a thread of the runtime's own). ----
// Asked on the watchdog's thread whether the person has asked, since the last ask, for the running script to end.
typedef JSBool (*JSStopCheck)(void* data);
// The script calls of a runtime are watched from their outermost start until they return to the caller that made
// them. One that runs longer than boundMs (of processor time on the runtime's thread), or during which the check answers true (presses from before the call
// began are asked away when it begins; the check is asked from half a second into the call on, so a call about
// to come back is left its key), is stopped where it runs: it fails with nothing a script can catch, its
// context's reporter hears kMsgScriptTooLong or kMsgScriptEnded, and that context runs no script any more. A call
// during which the engine's heap (its objects with the memory they own, string characters included) is found
// past the runtime's heap size (it is measured when the engine collects because the heap grew) fails the same
// way with kMsgOutOfMemory, its context left usable. A bound of 0 keeps
// only the check and the heap.
void js_layer_set_watchdog(JSRuntime* rt, uint32 boundMs, JSStopCheck check, void* data);
// Whether a context's scripts were stopped by the watchdog; its calls then fail at once.
JSBool js_layer_is_stopped(JSContext* cx);

}  // namespace varnjs

#ifndef VARNJS_ENGINE_SIDE
// The names the bindings are written with.
using namespace varnjs;

#define JS_TRUE ((JSBool)1)
#define JS_FALSE ((JSBool)0)

#define JSVAL_NULL ((jsval)::varnjs::val::kNull)
#define JSVAL_VOID ((jsval)::varnjs::val::kUndefined)
#define JSVAL_FALSE ((jsval)::varnjs::val::fromBool(false))
#define JSVAL_TRUE ((jsval)::varnjs::val::fromBool(true))
#define JSVAL_ZERO ((jsval)::varnjs::val::fromInt(0))
#define JSVAL_ONE ((jsval)::varnjs::val::fromInt(1))
#define JSVAL_INT_MIN INT32_MIN
#define JSVAL_INT_MAX INT32_MAX
#define INT_FITS_IN_JSVAL(i) ((i) >= JSVAL_INT_MIN && (i) <= JSVAL_INT_MAX)

#define JSVAL_IS_OBJECT(v) (::varnjs::val::isRealObject(v) || ::varnjs::val::isNull(v))
#define JSVAL_IS_NUMBER(v) (::varnjs::val::isInt(v) || ::varnjs::val::isDouble(v))
#define JSVAL_IS_INT(v) ::varnjs::val::isInt(v)
#define JSVAL_IS_DOUBLE(v) ::varnjs::val::isDouble(v)
#define JSVAL_IS_STRING(v) ::varnjs::val::isString(v)
#define JSVAL_IS_BOOLEAN(v) ::varnjs::val::isBoolean(v)
#define JSVAL_IS_NULL(v) ::varnjs::val::isNull(v)
#define JSVAL_IS_VOID(v) ::varnjs::val::isVoid(v)
#define JSVAL_IS_PRIMITIVE(v) (!::varnjs::val::isRealObject(v))
#define JSVAL_IS_GCTHING(v) ::varnjs::val::isGCThing(v)

#define JSVAL_TO_OBJECT(v) ::varnjs::val::toObject(v)
#define OBJECT_TO_JSVAL(obj) ::varnjs::val::fromObject(obj)
#define JSVAL_TO_STRING(v) ::varnjs::val::toString(v)
#define STRING_TO_JSVAL(str) ::varnjs::val::fromString(str)
#define JSVAL_TO_INT(v) ::varnjs::val::toInt(v)
#define INT_TO_JSVAL(i) ::varnjs::val::fromInt(i)
#define JSVAL_TO_BOOLEAN(v) ((JSBool)((v)&1))
#define BOOLEAN_TO_JSVAL(b) ::varnjs::val::fromBool((b) != 0)
// A double value travels in the value itself: these take and give the number.
#define JSVAL_TO_DOUBLE(v) ::varnjs::val::toDouble(v)
#define DOUBLE_TO_JSVAL(d) ::varnjs::val::fromDouble(d)
#define JSVAL_TO_PRIVATE(v) ::varnjs::val::toPrivate(v)
#define PRIVATE_TO_JSVAL(p) ::varnjs::val::fromPrivate(p)

#define JSID_IS_INT(id) ::varnjs::id::isInt(id)
#define JSID_TO_INT(id) ::varnjs::id::toInt(id)
#define INT_TO_JSID(i) ::varnjs::id::fromInt(i)
#define JSID_VOID ::varnjs::id::kVoid

#define JSCLASS_HAS_PRIVATE ::varnjs::kClassHasPrivate
#define JSCLASS_NEW_ENUMERATE ::varnjs::kClassNewEnumerate
#define JSCLASS_NEW_RESOLVE ::varnjs::kClassNewResolve
#define JSCLASS_PRIVATE_IS_NSISUPPORTS ::varnjs::kClassPrivateIsNsISupports
#define JSCLASS_SHARE_ALL_PROPERTIES ::varnjs::kClassShareAllProperties
#define JSCLASS_NEW_RESOLVE_GETS_START ::varnjs::kClassNewResolveGetsStart
#define JSCLASS_CONSTRUCT_PROTOTYPE ::varnjs::kClassConstructPrototype
#define JSCLASS_RESERVED_SLOTS_SHIFT ::varnjs::kClassReservedSlotsShift
#define JSCLASS_HAS_RESERVED_SLOTS(n) (((n) & ::varnjs::kClassReservedSlotsMask) << JSCLASS_RESERVED_SLOTS_SHIFT)
#define JSCLASS_IS_EXTENDED ::varnjs::kClassIsExtended
#define JSCLASS_IS_ANONYMOUS ::varnjs::kClassIsAnonymous
#define JSCLASS_IS_GLOBAL ::varnjs::kClassIsGlobal
#define JSCLASS_GLOBAL_FLAGS ::varnjs::kClassGlobalFlags
#define JSCLASS_NO_OPTIONAL_MEMBERS 0, 0, 0, 0, 0, 0, 0, 0

#define JSPROP_ENUMERATE ::varnjs::kPropEnumerate
#define JSPROP_READONLY ::varnjs::kPropReadonly
#define JSPROP_PERMANENT ::varnjs::kPropPermanent
#define JSPROP_EXPORTED ::varnjs::kPropExported
#define JSPROP_GETTER ::varnjs::kPropGetter
#define JSPROP_SETTER ::varnjs::kPropSetter
#define JSPROP_SHARED ::varnjs::kPropShared
#define JSPROP_INDEX ::varnjs::kPropIndex

#define JSFUN_LAMBDA ::varnjs::kFunLambda
#define JSFUN_GETTER ::varnjs::kFunGetter
#define JSFUN_SETTER ::varnjs::kFunSetter
#define JSFUN_BOUND_METHOD ::varnjs::kFunBoundMethod
#define JSFUN_HEAVYWEIGHT ::varnjs::kFunHeavyweight
#define JSFUN_THISP_STRING ::varnjs::kFunThispString
#define JSFUN_THISP_NUMBER ::varnjs::kFunThispNumber
#define JSFUN_THISP_BOOLEAN ::varnjs::kFunThispBoolean
#define JSFUN_INTERPRETED ::varnjs::kFunInterpreted

#define JSREPORT_ERROR ::varnjs::kReportError
#define JSREPORT_WARNING ::varnjs::kReportWarning
#define JSREPORT_EXCEPTION ::varnjs::kReportException
#define JSREPORT_STRICT ::varnjs::kReportStrict
#define JSREPORT_IS_WARNING(flags) (((flags)&JSREPORT_WARNING) != 0)
#define JSREPORT_IS_EXCEPTION(flags) (((flags)&JSREPORT_EXCEPTION) != 0)
#define JSREPORT_IS_STRICT(flags) (((flags)&JSREPORT_STRICT) != 0)
#define JSMSG_STACK_OVERFLOW ::varnjs::kMsgStackOverflow
#define JSMSG_OUT_OF_MEMORY ::varnjs::kMsgOutOfMemory

#define JSRESOLVE_QUALIFIED ::varnjs::kResolveQualified
#define JSRESOLVE_ASSIGNING ::varnjs::kResolveAssigning
#define JSRESOLVE_DETECTING ::varnjs::kResolveDetecting
#define JSRESOLVE_DECLARING ::varnjs::kResolveDeclaring
#define JSRESOLVE_CLASSNAME ::varnjs::kResolveClassname
#endif

#endif
