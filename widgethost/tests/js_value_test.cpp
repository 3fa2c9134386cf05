// Tests of the js_ layer's values and strings: the value tests, conversions, and narrow text one byte per character.
#include "engine_fixture.h"

namespace {

using ValueTest = EngineTest;

// Each row gives a value and the expected result of every type test. Null counts as both an object
// and a primitive, while the global object is an object but no primitive.
TEST_F(ValueTest, ValueTestsOfTheBindings) {
    struct Case {
        jsval v;
        bool isInt, isDouble, isNumber, isString, isObject, isNull, isVoid, isBoolean, isPrimitive;
    } cases[] = {
        {INT_TO_JSVAL(-5), true, false, true, false, false, false, false, false, true},
        {DOUBLE_TO_JSVAL(2.5), false, true, true, false, false, false, false, false, true},
        {JSVAL_NULL, false, false, false, false, true, true, false, false, true},
        {JSVAL_VOID, false, false, false, false, false, false, true, false, true},
        {JSVAL_TRUE, false, false, false, false, false, false, false, true, true},
        {STRING_TO_JSVAL(js_new_string_copy_z(cx, "s")), false, false, false, true, false, false, false, false,
         true},
        {OBJECT_TO_JSVAL(global), false, false, false, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JSVAL_IS_INT(c.v), c.isInt);
        EXPECT_EQ(JSVAL_IS_DOUBLE(c.v), c.isDouble);
        EXPECT_EQ(JSVAL_IS_NUMBER(c.v), c.isNumber);
        EXPECT_EQ(JSVAL_IS_STRING(c.v), c.isString);
        EXPECT_EQ(JSVAL_IS_OBJECT(c.v), c.isObject);
        EXPECT_EQ(JSVAL_IS_NULL(c.v), c.isNull);
        EXPECT_EQ(JSVAL_IS_VOID(c.v), c.isVoid);
        EXPECT_EQ(JSVAL_IS_BOOLEAN(c.v), c.isBoolean);
        EXPECT_EQ(JSVAL_IS_PRIMITIVE(c.v), c.isPrimitive);
    }
    // A null object pointer and JSVAL_NULL convert into each other.
    EXPECT_EQ(OBJECT_TO_JSVAL(nullptr), JSVAL_NULL);
    EXPECT_EQ(JSVAL_TO_OBJECT(JSVAL_NULL), nullptr);
    // INT32_MIN survives the round trip through an int jsval unchanged.
    EXPECT_EQ(JSVAL_TO_INT(INT_TO_JSVAL(INT32_MIN)), INT32_MIN);
    EXPECT_EQ(js_type_of_value(cx, JSVAL_NULL), JSTYPE_OBJECT);
    EXPECT_STREQ(js_get_type_name(cx, js_type_of_value(cx, JSVAL_VOID)), "undefined");
    EXPECT_STREQ(js_get_type_name(cx, JSTYPE_XML), "xml");
    jsval number = JSVAL_VOID;
    // The number constructor stores 3.0 as an int jsval, while the double constructor keeps it a
    // double.
    ASSERT_TRUE(js_new_number_value(cx, 3.0, &number));
    EXPECT_TRUE(JSVAL_IS_INT(number));
    ASSERT_TRUE(js_new_double_value(cx, 3.0, &number));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(number));
    EXPECT_EQ(*js_new_double(cx, 1.25), 1.25);
}

// A double stays valid while the engine's rules keep it: a rooted one through any number of further doubles and
// collections, a newborn one through many further doubles until a collection; neither is handed out again.
TEST_F(ValueTest, DoublesLiveAsLongAsTheyAreHeld) {
    // The rooted double is registered by the address of its pointer. The newborn one relies only
    // on being a recent allocation.
    jsdouble* rooted = js_new_double(cx, 1.5);
    ASSERT_NE(rooted, nullptr);
    ASSERT_TRUE(js_add_named_root(cx, &rooted, "kept double"));
    jsdouble* newborn = js_new_double(cx, 2.5);
    ASSERT_NE(newborn, nullptr);
    // Two thousand more doubles, with no collection between them, never reuse either cell.
    for (int i = 0; i < 2000; i++) {
        jsdouble* other = js_new_double(cx, 7);
        ASSERT_NE(other, rooted);
        ASSERT_NE(other, newborn);
    }
    EXPECT_EQ(*newborn, 2.5);
    // After many more doubles and a collection, only the rooted one is checked.
    for (int i = 0; i < 8000; i++) js_new_double(cx, i);
    js_gc(cx);
    EXPECT_EQ(*rooted, 1.5);
    for (int i = 0; i < 20000; i++) ASSERT_NE(js_new_double(cx, i), rooted);
    js_gc(cx);
    EXPECT_EQ(*rooted, 1.5);
    // Removing the root lets the next collection free that cell.
    ASSERT_TRUE(js_remove_root(cx, &rooted));
    js_gc(cx);  // now it may go
}

TEST_F(ValueTest, Conversions) {
    auto str = [&](const char* s) { return STRING_TO_JSVAL(js_new_string_copy_z(cx, s)); };
    int32 i = 0;
    uint32 u = 0;
    uint16 u16 = 0;
    jsdouble d = 0;
    JSBool b = JS_TRUE;
    // The string "2.6" rounds to 3 rather than being cut to 2.
    EXPECT_TRUE(js_value_to_int32(cx, str("2.6"), &i));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(js_value_to_int32(cx, str("abc"), &i));  // NaN is refused and reported
    // The refusal leaves exactly one entry in the fixture's reports.
    EXPECT_EQ(reports.size(), 1u);
    // Rounding decides the range: a value that rounds beyond 32 bits is refused, never wrapped.
    struct Rounding {
        jsdouble d;
        bool ok;
        int32 expected;
    } roundings[] = {
        {2147483647.4, true, INT32_MAX}, {2147483647.5, false, 0},   {2147483648.0, false, 0},
        {-2147483648.5, true, INT32_MIN}, {-2147483648.6, false, 0}, {-2.5, true, -2},
    };
    // 2147483647.5 rounds to 2^31, one past INT32_MAX, so it is refused. Halves round upward, so
    // -2147483648.5 gives INT32_MIN and -2.5 gives -2.
    for (const Rounding& r : roundings) {
        int32 out = 0;
        EXPECT_EQ(bool(js_value_to_int32(cx, DOUBLE_TO_JSVAL(r.d), &out)), r.ok) << r.d;
        if (r.ok) {
            EXPECT_EQ(out, r.expected) << r.d;
        }
    }
    // The refused rows added reports, so the list is cleared before the wrapping conversions.
    reports.clear();
    // The ECMA conversion wraps modulo 2^32: 4294967301 − 4294967296 = 5.
    EXPECT_TRUE(js_value_to_ecma_int32(cx, DOUBLE_TO_JSVAL(4294967301.0), &i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(js_value_to_ecma_uint32(cx, INT_TO_JSVAL(-1), &u));
    EXPECT_EQ(u, 4294967295u);
    // 65537 wraps modulo 65536 to 1.
    EXPECT_TRUE(js_value_to_uint16(cx, INT_TO_JSVAL(65537), &u16));
    EXPECT_EQ(u16, 1);
    EXPECT_TRUE(js_value_to_number(cx, str("0x10"), &d));
    EXPECT_EQ(d, 16);
    EXPECT_TRUE(js_value_to_boolean(cx, str(""), &b));
    EXPECT_FALSE(b);
    JSObject* obj = global;
    // Null converts successfully to a null object pointer, overwriting the global that obj held.
    EXPECT_TRUE(js_value_to_object(cx, JSVAL_NULL, &obj));
    EXPECT_EQ(obj, nullptr);
    jsval v = JSVAL_VOID;
    EXPECT_TRUE(js_convert_value(cx, str("12"), JSTYPE_NUMBER, &v));
    EXPECT_EQ(JSVAL_TO_INT(v), 12);
    EXPECT_TRUE(js_convert_value(cx, INT_TO_JSVAL(12), JSTYPE_STRING, &v));
    EXPECT_EQ(Text(cx, v), "12");
    jsid id = 0;
    EXPECT_TRUE(js_value_to_id(cx, INT_TO_JSVAL(3), &id));
    EXPECT_TRUE(JSID_IS_INT(id));
    EXPECT_EQ(JSID_TO_INT(id), 3);

    jsval args[3] = {str("text"), INT_TO_JSVAL(7), JSVAL_TRUE};
    char* text = nullptr;
    int32 n = 0;
    JSBool flag = JS_FALSE;
    jsdouble missing = -1;
    // In the format "s i b / d" the arguments are string, int and boolean, and anything after '/'
    // is optional. With only three arguments the double is left at -1.
    ASSERT_TRUE(js_convert_arguments(cx, 3, args, "s i b / d", &text, &n, &flag, &missing));
    EXPECT_STREQ(text, "text");
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(missing, -1);
    // "ss" asks for two strings but is given one argument, so the conversion fails.
    EXPECT_FALSE(js_convert_arguments(cx, 1, args, "ss", &text, &text));

    void* mark = nullptr;
    // Pushes a string, an int and a double. The mark records the stack position for
    // js_pop_arguments, and the values survive js_gc while they are pushed.
    jsval* pushed = js_push_arguments(cx, &mark, "sid", "pushed", 4, 0.5);
    ASSERT_NE(pushed, nullptr);
    js_gc(cx);
    EXPECT_EQ(Text(cx, pushed[0]), "pushed");
    EXPECT_EQ(JSVAL_TO_INT(pushed[1]), 4);
    EXPECT_EQ(JSVAL_TO_DOUBLE(pushed[2]), 0.5);
    js_pop_arguments(cx, mark);
}

TEST_F(ValueTest, NarrowTextIsOneCharacterPerByte) {
    // "한글 위젯" in CP949: bytes above 0x7F pass through unchanged.
    const std::string cp949 = "\xC7\xD1\xB1\xDB \xC0\xA7\xC1\xAC";
    // The nine bytes give nine characters, one per byte.
    JSString* s = js_new_string_copy_n(cx, cp949.data(), cp949.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(js_get_string_length(s), cp949.size());
    EXPECT_EQ(std::string(js_get_string_bytes(s)), cp949);

    Run("function twice(t) { return t + '|' + t.length + '|' + t }");
    jsval arg = STRING_TO_JSVAL(s);
    jsval rval = JSVAL_VOID;
    ASSERT_TRUE(js_call_function_name(cx, global, "twice", 1, &arg, &rval));
    EXPECT_EQ(Text(cx, rval), cp949 + "|9|" + cp949);

    // CP949 bytes in a script's own text.
    EXPECT_EQ(Run("var label = '" + cp949 + "'; label.length"), "9");
    EXPECT_EQ(Run("label"), cp949);
    // The first byte, 0xC7, reads back as character code 199.
    EXPECT_EQ(Run("label.charCodeAt(0)"), "199");

    jschar wide[4] = {};
    size_t n = 4;
    // Decoding widens each byte into one jschar, so 2 bytes give 2 characters.
    EXPECT_TRUE(js_decode_bytes(cx, "\xC7\xD1", 2, wide, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(wide[0], 0xC7);
    char narrow[2] = {};
    n = 1;
    // Two characters need two bytes, and n=1 offers one.
    EXPECT_FALSE(js_encode_characters(cx, wide, 2, narrow, &n));  // too small
    EXPECT_FALSE(js_c_strings_are_utf8());
}

TEST_F(ValueTest, StringOperations) {
    JSString* abc = js_new_string_copy_z(cx, "abc");
    JSString* abd = js_new_string_copy_z(cx, "abd");
    // Only the first two bytes are copied, giving "ab", which sorts before "abc" as its prefix.
    JSString* ab = js_new_string_copy_n(cx, "abx", 2);
    EXPECT_EQ(js_compare_strings(abc, abd), -1);
    EXPECT_EQ(js_compare_strings(ab, abc), -1);
    EXPECT_EQ(js_compare_strings(abc, abc), 0);
    JSString* joined = js_concat_strings(cx, abc, abd);
    EXPECT_STREQ(js_get_string_bytes(joined), "abcabd");
    // Offset 2 and length 3 of "abcabd" give "cab". Offset 5 with length 2 runs past the six
    // characters, so it yields null.
    JSString* part = js_new_dependent_string(cx, joined, 2, 3);
    EXPECT_STREQ(js_get_string_bytes(part), "cab");
    EXPECT_EQ(js_new_dependent_string(cx, joined, 5, 2), nullptr);
    EXPECT_EQ(js_get_string_chars(part)[0], u'c');
    // The interned string is held without a root and survives the collection.
    JSString* interned = js_intern_string(cx, "interned");
    js_gc(cx);
    EXPECT_STREQ(js_get_string_bytes(interned), "interned");
    const jschar wide[] = {0xD55C, 0x0041, 0};
    JSString* uc = js_new_uc_string_copy_z(cx, wide);
    EXPECT_EQ(js_get_string_length(uc), 2u);
    EXPECT_STREQ(js_get_string_bytes(uc), "\x5C" "A");  // narrow text keeps the low byte
    // js_new_string takes over the js_malloc buffer. The length of 3 excludes the terminator the
    // buffer also holds.
    char* owned = static_cast<char*>(js_malloc(cx, 4));
    std::memcpy(owned, "own", 4);
    JSString* adopted = js_new_string(cx, owned, 3);
    EXPECT_STREQ(js_get_string_bytes(adopted), "own");
    EXPECT_EQ(Text(cx, js_get_empty_string_value(cx)), "");
    EXPECT_EQ(Text(cx, js_get_nan_value(cx)), "NaN");
    EXPECT_EQ(Text(cx, js_get_negative_infinity_value(cx)), "-Infinity");
}

// Counts finalizer calls. The finalizer frees the characters that were allocated with new[].
int externalFinalized = 0;
void FinalizeExternal(JSContext*, JSString* str) {
    delete[] js_get_string_chars(str);
    externalFinalized++;
}

TEST_F(ValueTest, ExternalStringsCallTheirFinalizer) {
    // Registering the finalizer returns a type index, non-negative on success, that tags external
    // strings.
    intN type = js_add_external_string_finalizer(FinalizeExternal);
    ASSERT_GE(type, 0);
    auto* chars = new jschar[3]{u'e', u'x', u't'};
    JSString* ext = js_new_external_string(cx, chars, 3, type);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(js_get_external_string_gc_type(rt, ext), type);
    EXPECT_STREQ(js_get_string_bytes(ext), "ext");
    js_gc(cx);
    EXPECT_EQ(externalFinalized, 1);  // garbage once js_gc drops the layer's pin
    // Destroying both contexts and the runtime afterwards must not finalize the string again, so
    // the count stays 1.
    js_gc(cx);
    js_destroy_context(cx);
    cx = nullptr;
    js_destroy_context(cx2);
    cx2 = nullptr;
    js_destroy_runtime(rt);
    rt = nullptr;
    EXPECT_EQ(externalFinalized, 1);
    // Removing the finalizer returns the type index it held.
    EXPECT_EQ(js_remove_external_string_finalizer(FinalizeExternal), type);
}
}  // namespace
