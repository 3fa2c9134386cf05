// Script engine layer: argument conversion, the layer's heap, type names and byte/character copies.
#include <cmath>
#include <cstdio>
#include <new>

#include "js_api.h"
#include "jspl_port.h"

namespace varnjs {

namespace {

// Converts one argument by its format character; false after reporting.
JSBool ConvertOne(JSContext* cx, char c, jsval* argp, va_list* ap) {
    // Each format character reads exactly one output pointer from the caller's list, except 'v',
    // which takes a jsval pointer, and '*', which takes none. A false return has already been
    // reported, apart from whatever the js_value_to_* helpers do themselves.
    jsval v = *argp;
    switch (c) {
        case 'b':
            return js_value_to_boolean(cx, v, va_arg(*ap, JSBool*));
        case 'c':
            return js_value_to_uint16(cx, v, va_arg(*ap, uint16*));
        case 'i':
            return js_value_to_ecma_int32(cx, v, va_arg(*ap, int32*));
        case 'u':
            return js_value_to_ecma_uint32(cx, v, va_arg(*ap, uint32*));
        case 'j':
            return js_value_to_int32(cx, v, va_arg(*ap, int32*));
        case 'd':
            return js_value_to_number(cx, v, va_arg(*ap, jsdouble*));
        case 'I': {
            // The number is truncated toward zero and NaN becomes 0, so -2.7 gives -2 and 3.9
            // gives 3. Infinities pass through floor unchanged.
            jsdouble* dp = va_arg(*ap, jsdouble*);
            if (!js_value_to_number(cx, v, dp)) return kFalse;
            *dp = *dp != *dp ? 0 : (*dp < 0 ? -std::floor(-*dp) : std::floor(*dp));
            return kTrue;
        }
        case 's':
        case 'W':
        case 'S': {
            JSString* str = js_value_to_string(cx, v);
            if (!str) return kFalse;
            *argp = val::fromString(str);  // the argument slot keeps the string alive
            // Only the pointer matching the character is taken from the list, so 's', 'W' and 'S'
            // each consume one argument.
            if (c == 's') *va_arg(*ap, char**) = js_get_string_bytes(str);
            if (c == 'W') *va_arg(*ap, jschar**) = js_get_string_chars(str);
            if (c == 'S') *va_arg(*ap, JSString**) = str;
            return kTrue;
        }
        case 'o': {
            JSObject** objp = va_arg(*ap, JSObject**);
            // After success the slot is overwritten with the object itself, the same way strings
            // are stored back.
            if (!js_value_to_object(cx, v, objp)) return kFalse;
            *argp = val::fromObject(*objp);
            return kTrue;
        }
        case 'f': {
            JSFunction* fun = js_value_to_function(cx, v);
            if (!fun) return kFalse;
            *argp = val::fromObject(js_get_function_object(fun));
            *va_arg(*ap, JSFunction**) = fun;
            return kTrue;
        }
        case 'v':
            *va_arg(*ap, jsval*) = v;
            return kTrue;
        // '*' accepts the argument as it is and takes no output pointer from the list.
        case '*':
            return kTrue;
        default: {
            // The character is put into a 64-byte message and reported as an error.
            char message[64];
            std::snprintf(message, sizeof message, "invalid format character %c", c);
            js_layer_report(cx, kReportError, message);
            return kFalse;
        }
    }
}

// The block behind js_push_arguments: its values are roots until popped.
struct PushedArguments {
    // Counts only the slots rooted so far, so js_pop_arguments unroots exactly those, even after a
    // partial fill.
    size_t count;
    // A trailing array: js_push_arguments allocates room for one jsval per format character beyond
    // this first one.
    jsval values[1];
};

// Works as the reverse of ConvertOne: it reads a C value from the list and builds a jsval in *out.
JSBool PushOne(JSContext* cx, char c, jsval* out, va_list* ap) {
    switch (c) {
        case 'b':
            *out = val::fromBool(va_arg(*ap, JSBool) != 0);
            return kTrue;
        // A uint16 passed through '...' is promoted, so it is read back as unsigned and then
        // narrowed.
        case 'c':
            *out = val::fromInt(uint16(va_arg(*ap, unsigned)));
            return kTrue;
        case 'i':
        case 'j':
            *out = val::fromInt(va_arg(*ap, int32));
            return kTrue;
        case 'u':
            // Unsigned and double values go through js_new_number_value, which can fail; the other
            // cases cannot.
            return js_new_number_value(cx, va_arg(*ap, uint32), out);
        case 'd':
        case 'I':
            return js_new_number_value(cx, va_arg(*ap, jsdouble), out);
        // If the copy fails, the slot still holds undefined, so the rooted value stays valid.
        case 's': {
            JSString* str = js_new_string_copy_z(cx, va_arg(*ap, const char*));
            *out = str ? val::fromString(str) : val::kUndefined;
            return str ? kTrue : kFalse;
        }
        case 'W': {
            JSString* str = js_new_uc_string_copy_z(cx, va_arg(*ap, const jschar*));
            *out = str ? val::fromString(str) : val::kUndefined;
            return str ? kTrue : kFalse;
        }
        case 'S':
            *out = val::fromString(va_arg(*ap, JSString*));
            return kTrue;
        case 'o':
            *out = val::fromObject(va_arg(*ap, JSObject*));
            return kTrue;
        case 'f':
            *out = val::fromObject(js_get_function_object(va_arg(*ap, JSFunction*)));
            return kTrue;
        case 'v':
            *out = va_arg(*ap, jsval);
            return kTrue;
        default: {
            char message[64];
            std::snprintf(message, sizeof message, "invalid format character %c", c);
            js_layer_report(cx, kReportError, message);
            return kFalse;
        }
    }
}

}  // namespace

// Spaces are skipped, and '/' makes the remaining characters optional. With format "s/i" and argc
// 1, the string is converted, the loop stops at 'i' without error, and the int output is left
// untouched. With argc 0, "function requires more than 0 arguments" is reported. Extra arguments
// beyond the format are ignored.
JSBool js_convert_arguments(JSContext* cx, uintN argc, jsval* argv, const char* format, ...) {
    if (!cx || !format) return kFalse;
    va_list ap;
    va_start(ap, format);
    bool required = true;
    uintN i = 0;
    JSBool ok = kTrue;
    for (const char* p = format; *p && ok; p++) {
        if (*p == ' ') continue;
        if (*p == '/') {
            required = false;
            continue;
        }
        if (i >= argc) {
            if (required) {
                char message[96];
                std::snprintf(message, sizeof message, "function requires more than %u argument%s", argc,
                              argc == 1 ? "" : "s");
                js_layer_report(cx, kReportError, message);
                ok = kFalse;
            }
            break;
        }
        // Conversion can overwrite argv slots with the converted values, and the loop ends at the
        // first failure.
        ok = ConvertOne(cx, *p, &argv[i++], &ap);
    }
    va_end(ap);
    return ok;
}

jsval* js_push_arguments(JSContext* cx, void** markp, const char* format, ...) {
    if (!cx || !markp || !format) return nullptr;
    size_t count = 0;
    // Every character other than space or '/' gets a slot, so "s i/d" counts 3.
    for (const char* p = format; *p; p++) count += *p != ' ' && *p != '/';
    auto* block = static_cast<PushedArguments*>(
        jspl_malloc(sizeof(PushedArguments) + (count ? count - 1 : 0) * sizeof(jsval)));
    if (!block) {
        js_report_out_of_memory(cx);
        return nullptr;
    }
    block->count = 0;
    va_list ap;
    va_start(ap, format);
    JSBool ok = kTrue;
    for (const char* p = format; *p && ok; p++) {
        if (*p == ' ' || *p == '/') continue;
        // Each slot is set to undefined before it is rooted, so the root never points at garbage.
        // The count is raised before PushOne, so a slot that fails is still unrooted on cleanup.
        jsval* slot = &block->values[block->count];
        *slot = val::kUndefined;
        js_add_root(cx, slot);
        block->count++;
        ok = PushOne(cx, *p, slot, &ap);
    }
    va_end(ap);
    // On failure the partly filled block is unrooted and freed, and *markp is not written.
    if (!ok) {
        js_pop_arguments(cx, block);
        return nullptr;
    }
    *markp = block;
    // The returned array lives inside the block saved in *markp. That mark must later go to
    // js_pop_arguments.
    return block->values;
}

// A null mark is ignored. Otherwise each rooted slot is removed before the block is freed.
void js_pop_arguments(JSContext* cx, void* mark) {
    auto* block = static_cast<PushedArguments*>(mark);
    if (!block) return;
    for (size_t i = 0; i < block->count; i++) js_remove_root(cx, &block->values[i]);
    jspl_free(block);
}

// A failed allocation is reported on cx and returned as null.
void* js_malloc(JSContext* cx, size_t nbytes) {
    void* p = jspl_malloc(nbytes);
    if (!p) js_report_out_of_memory(cx);
    return p;
}

void* js_realloc(JSContext* cx, void* p, size_t nbytes) {
    void* grown = jspl_realloc(p, nbytes);
    if (!grown) js_report_out_of_memory(cx);
    return grown;
}

void js_free(JSContext*, void* p) { jspl_free(p); }

// A null source returns null with no report. The copy includes the terminator.
char* js_strdup(JSContext* cx, const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(js_malloc(cx, n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

const char* js_get_type_name(JSContext*, JSType type) {
    static const char* const names[] = {"undefined", "object", "function", "string",
                                        "number",    "boolean", "null",    "xml"};
    // The unsigned comparison also rejects negative type values, which then return null instead of
    // indexing outside the array.
    return unsigned(type) < unsigned(JSTYPE_LIMIT) ? names[type] : nullptr;
}

// Narrow strings here are byte-per-character, matching the two copy routines below.
JSBool js_c_strings_are_utf8(void) { return kFalse; }

// Narrow text is one character per byte: encoding keeps each character's low
// byte, decoding widens each byte.
JSBool js_encode_characters(JSContext* cx, const jschar* src, size_t srclen, char* dst, size_t* dstlenp) {
    // A null length pointer fails without a report.
    if (!dstlenp) return kFalse;
    // A null destination asks only for the needed size, which is one byte per character.
    if (!dst) {
        *dstlenp = srclen;
        return kTrue;
    }
    // Copies as much as fits. With srclen 5 and *dstlenp 3, it writes 3 bytes, sets *dstlenp to 3,
    // reports, and returns false.
    size_t n = srclen < *dstlenp ? srclen : *dstlenp;
    // Characters above 0xFF lose their high byte, so 0x263A becomes 0x3A.
    for (size_t i = 0; i < n; i++) dst[i] = char(src[i] & 0xFF);
    *dstlenp = n;
    if (n < srclen) {
        js_layer_report(cx, kReportError, "buffer too small");
        return kFalse;
    }
    return kTrue;
}

JSBool js_decode_bytes(JSContext* cx, const char* src, size_t srclen, jschar* dst, size_t* dstlenp) {
    if (!dstlenp) return kFalse;
    if (!dst) {
        *dstlenp = srclen;
        return kTrue;
    }
    size_t n = srclen < *dstlenp ? srclen : *dstlenp;
    // Going through unsigned char makes bytes 0x80–0xFF become 128–255 rather than sign-extended
    // values.
    for (size_t i = 0; i < n; i++) dst[i] = jschar(static_cast<unsigned char>(src[i]));
    *dstlenp = n;
    if (n < srclen) {
        js_layer_report(cx, kReportError, "buffer too small");
        return kFalse;
    }
    return kTrue;
}

}  // namespace varnjs
