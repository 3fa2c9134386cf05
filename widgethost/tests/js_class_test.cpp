// Tests of the js_ layer: widget contexts, 1.7 classes with private data and tiny ids, natives, roots, calls.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine_fixture.h"

namespace {

// Private data behind every Gadget: count is what tiny id 0 reads and writes and what add()
// changes, and name is the constructor's string cut by snprintf to at most 15 bytes plus the
// terminator.
struct Gadget {
    int count;
    char name[16];
};

// Names of Gadgets whose finalizer ran, in order. SetUp clears it, so each test counts only the
// finalizations of its own objects.
std::vector<std::string> finalized;

// Gives null for an object with no private data set, so every hook and native tests the result
// before using it.
Gadget* PrivateOf(JSContext* cx, JSObject* obj) { return static_cast<Gadget*>(js_get_private(cx, obj)); }

// Class-wide hooks switching on the tiny id, as the bindings write them.
JSBool GadgetGet(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    Gadget* g = PrivateOf(cx, obj);
    // Non-integer ids and objects without private data leave *vp as the engine filled it. Tiny ids
    // other than 0 and 1, such as 2 ("callback") and 3 ("label"), also fall through, so those read
    // the value stored on the object.
    if (!JSVAL_IS_INT(id) || !g) return JS_TRUE;
    // Count always reads from the C struct, not the stored slot: after g.count = 3 and g.add(4) it
    // reads 7.
    if (JSVAL_TO_INT(id) == 0) *vp = INT_TO_JSVAL(g->count);
    if (JSVAL_TO_INT(id) == 1) {
        // Name is copied into a fresh engine string on each read; a null string ends the script
        // with JS_FALSE.
        JSString* s = js_new_string_copy_z(cx, g->name);
        if (!s) return JS_FALSE;
        *vp = STRING_TO_JSVAL(s);
    }
    return JS_TRUE;
}

JSBool GadgetSet(JSContext* cx, JSObject* obj, jsval id, jsval* vp) {
    Gadget* g = PrivateOf(cx, obj);
    if (!JSVAL_IS_INT(id) || !g) return JS_TRUE;
    // Only integers are taken for count; g.count = 'x' returns JS_FALSE, the script stops with no
    // catchable exception, and count keeps its old value.
    if (JSVAL_TO_INT(id) == 0) {
        if (!JSVAL_IS_INT(*vp)) return JS_FALSE;  // ends the script without an exception
        g->count = JSVAL_TO_INT(*vp);
    }
    // Callback (tiny id 2) takes only strings or null. Any other id, including 3, accepts any
    // value, which the engine then stores on the object.
    if (JSVAL_TO_INT(id) == 2 && !JSVAL_IS_STRING(*vp) && !JSVAL_IS_NULL(*vp)) return JS_FALSE;
    return JS_TRUE;
}

void GadgetFinalize(JSContext* cx, JSObject* obj) {
    // Objects without private data are skipped; the name is recorded before the struct is freed.
    if (Gadget* g = PrivateOf(cx, obj)) {
        finalized.push_back(g->name);
        delete g;
    }
}

JSBool GadgetConstruct(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval*) {
    char* name = nullptr;
    // "s" converts the first argument to a string; on failure it returns before anything is
    // allocated.
    if (!js_convert_arguments(cx, argc, argv, "s", &name)) return JS_FALSE;
    auto* g = new Gadget{};
    std::snprintf(g->name, sizeof g->name, "%s", name);
    return js_set_private(cx, obj, g);
}

JSBool GadgetAdd(JSContext* cx, JSObject* obj, uintN argc, jsval* argv, jsval* rval) {
    int32 n = 0;
    Gadget* g = PrivateOf(cx, obj);
    // "i" converts the argument to an int32, so add('41') adds 41. An object without private data
    // fails before any conversion.
    if (!g || !js_convert_arguments(cx, argc, argv, "i", &n)) return JS_FALSE;
    g->count += n;
    *rval = INT_TO_JSVAL(g->count);
    return JS_TRUE;
}

// Calls the global function named by the object's "callback" property, as
// the bindings call widget handlers.
JSBool GadgetFire(JSContext* cx, JSObject* obj, uintN, jsval*, jsval* rval) {
    jsval handler = JSVAL_VOID;
    // The handler must be a string property naming a global function; anything else fails the
    // call.
    if (!js_get_property(cx, obj, "callback", &handler) || !JSVAL_IS_STRING(handler)) return JS_FALSE;
    // The handler gets the Gadget as its one argument and the global as this, and its return value
    // becomes fire()'s result: onFire returns true and sets last to the name.
    jsval arg = OBJECT_TO_JSVAL(obj);
    return js_call_function_name(cx, js_get_global_object(cx), js_get_string_bytes(JSVAL_TO_STRING(handler)), 1,
                                 &arg, rval);
}

// The tiny ids 0, 1 and 2 are what GadgetGet and GadgetSet switch on. READONLY makes an assignment
// to name silently keep "lamp", PERMANENT makes delete leave the property, and the all-null entry
// ends the table.
JSPropertySpec gadgetProps[] = {
    {"count", 0, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {"name", 1, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT, nullptr, nullptr},
    {"callback", 2, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
    {nullptr, 0, 0, nullptr, nullptr},
};

JSFunctionSpec gadgetFunctions[] = {
    {"add", GadgetAdd, 1, 0, 0},
    {"fire", GadgetFire, 0, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Every property get and set on a Gadget passes through GadgetGet and GadgetSet; HAS_PRIVATE gives
// each object the slot that PrivateOf reads.
JSClass gadgetClass = {"Gadget",        JSCLASS_HAS_PRIVATE | JSCLASS_NEW_RESOLVE,
                       js_property_stub, js_property_stub,
                       GadgetGet,        GadgetSet,
                       js_enumerate_stub, js_resolve_stub,
                       js_convert_stub,  GadgetFinalize,
                       JSCLASS_NO_OPTIONAL_MEMBERS};

// Describes each argument by its kind: how a native sees every kind of value.
JSBool Inspect(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    std::string out;
    // Below the declared arity (9) the missing arguments read as undefined.
    for (uintN i = 0; i < (argc < 9 ? argc + 1 : argc); i++) {
        jsval v = argv[i];
        // Longer items, such as long strings, are cut by snprintf to fit this buffer.
        char item[64];
        if (JSVAL_IS_INT(v)) {
            std::snprintf(item, sizeof item, "i%d", JSVAL_TO_INT(v));
        } else if (JSVAL_IS_DOUBLE(v)) {
            std::snprintf(item, sizeof item, "d%g", JSVAL_TO_DOUBLE(v));
        } else if (JSVAL_IS_STRING(v)) {
            std::snprintf(item, sizeof item, "s%s", js_get_string_bytes(JSVAL_TO_STRING(v)));
        } else if (JSVAL_IS_BOOLEAN(v)) {
            std::snprintf(item, sizeof item, "b%d", JSVAL_TO_BOOLEAN(v));
        } else if (JSVAL_IS_NULL(v)) {
            std::snprintf(item, sizeof item, "n");
        } else if (JSVAL_IS_VOID(v)) {
            std::snprintf(item, sizeof item, "u");
        } else if (js_object_is_function(cx, JSVAL_TO_OBJECT(v))) {
            std::snprintf(item, sizeof item, "f");
        } else {
            std::snprintf(item, sizeof item, "o");
        }
        out += (out.empty() ? "" : " ") + std::string(item);
    }
    JSString* s = js_new_string_copy_n(cx, out.data(), out.size());
    *rval = STRING_TO_JSVAL(s);
    // Fails the call only if the result string could not be made.
    return s != nullptr;
}

// Re-enters script by name: recursion through natives.
JSBool CallBack(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    char* name = nullptr;
    if (!js_convert_arguments(cx, argc, argv, "s", &name)) return JS_FALSE;
    // Calls the named global with no arguments and returns its result, so script can recurse
    // through this native.
    return js_call_function_name(cx, js_get_global_object(cx), name, 0, nullptr, rval);
}

// The arity 9 of inspect is the bound Inspect's loop compares argc against.
JSFunctionSpec globalFunctions[] = {
    {"inspect", Inspect, 9, 0, 0},
    {"callBack", CallBack, 1, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

class ClassTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        finalized.clear();
        // Both widget contexts get their own Gadget constructor and natives, so tests can use
        // either global.
        for (auto [c, g] : {std::make_pair(cx, global), std::make_pair(cx2, global2)}) {
            ASSERT_NE(js_init_class(c, g, nullptr, &gadgetClass, GadgetConstruct, 1, gadgetProps, gadgetFunctions,
                                    nullptr, nullptr),
                      nullptr);
            ASSERT_TRUE(js_define_functions(c, g, globalFunctions));
        }
    }
};

// The cases share one global and run in order: g from the first case is the object the later cases
// read and write.
TEST_F(ClassTest, ScriptsReadAndWriteThroughClassHooksByTinyId) {
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"var g = new Gadget('lamp'); g.count = 3; g.add(4); g.count + ':' + g.name", "7:lamp"},
        {"g.name = 'other'; g.name", "lamp"},                      // read-only
        {"delete g.count; g.count", "7"},                           // permanent
        {"var h = new Gadget('fan'); h.callback = 'f'; String(g.callback) + ',' + h.callback", "undefined,f"},
        {"g instanceof Gadget && Object.keys(g).length === 0", "true"},
        {"for (var k in g) {} typeof g.add", "function"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
    EXPECT_TRUE(reports.empty());
}

TEST_F(ClassTest, HookThatFailsEndsTheScriptWithoutAnException) {
    EXPECT_EQ(Run("var g = new Gadget('a'); g.count = 2"), "2");
    // "<failed>" with no report shows the failing hook ended the script without a catchable
    // exception.
    EXPECT_EQ(Run("try { g.count = 'x'; 'went on' } catch (e) { 'caught' }"), "<failed>");
    EXPECT_EQ(Run("g.count"), "2");
    EXPECT_TRUE(reports.empty());
}

TEST_F(ClassTest, PrivateDataIsReachedFromC) {
    Run("var lamp = new Gadget('lamp'); lamp.add(5)");
    jsval v = JSVAL_VOID;
    ASSERT_TRUE(js_get_property(cx, global, "lamp", &v));
    JSObject* obj = JSVAL_TO_OBJECT(v);
    EXPECT_EQ(js_get_class(obj), &gadgetClass);
    EXPECT_TRUE(js_instance_of(cx, obj, &gadgetClass, nullptr));
    ASSERT_NE(PrivateOf(cx, obj), nullptr);
    EXPECT_EQ(PrivateOf(cx, obj)->count, 5);
    // The global is not a Gadget, so asking it for Gadget private data gives null.
    EXPECT_EQ(js_get_instance_private(cx, global, &gadgetClass, nullptr), nullptr);
    // Properties set from C go through the same hooks.
    jsval n = INT_TO_JSVAL(11);
    // A set from C also runs GadgetSet, so the struct's count becomes 11.
    ASSERT_TRUE(js_set_property(cx, obj, "count", &n));
    EXPECT_EQ(PrivateOf(cx, obj)->count, 11);
    uintN attrs = 0;
    JSBool found = JS_FALSE;
    ASSERT_TRUE(js_get_property_attributes(cx, obj, "name", &attrs, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(attrs, unsigned(JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT));
}

TEST_F(ClassTest, AttributesChangeAfterDefinition) {
    JSObject* obj = js_define_object(cx, global, "knob", &gadgetClass, nullptr, JSPROP_ENUMERATE);
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(js_set_private(cx, obj, new Gadget{0, "knob"}));
    ASSERT_TRUE(js_define_const_doubles(cx, obj, gadgetProps));
    EXPECT_EQ(Run("knob.callback = 'x'; knob.callback"), "x");
    JSBool found = JS_FALSE;
    // The new attributes drop PERMANENT and add READONLY, so the next assignment is ignored and
    // delete succeeds.
    ASSERT_TRUE(js_set_property_attributes(cx, obj, "callback", JSPROP_ENUMERATE | JSPROP_READONLY, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(Run("knob.callback = 'y'; knob.callback"), "x");
    EXPECT_EQ(Run("delete knob.callback"), "true");  // no longer permanent
}

// Objects that define the same properties alike, as every object of a tag does, keep their own values, and a
// change of one object's attributes leaves the others' as they were, whichever changes first.
TEST_F(ClassTest, PropertiesDefinedAlikeOnManyObjectsStayEachObjects) {
    const char* names[] = {"dial0", "dial1", "dial2"};
    for (const char* name : names) {
        JSObject* obj = js_define_object(cx, global, name, &gadgetClass, nullptr, JSPROP_ENUMERATE);
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(js_set_private(cx, obj, new Gadget{0, ""}));
        // Tiny id 2 is checked by GadgetSet, while 3 passes through both hooks, so label values
        // are stored on each object.
        for (int8 tiny : {int8(2), int8(3)}) {
            const char* property = tiny == 2 ? "callback" : "label";
            ASSERT_TRUE(js_define_property_with_tiny_id(cx, obj, property, tiny, JSVAL_VOID, nullptr, nullptr,
                                                        JSPROP_ENUMERATE | JSPROP_PERMANENT));
        }
    }
    // Traced: dial0.label a, dial1.label b, dial2.label undefined, dial0.callback f,
    // dial1.callback undefined.
    EXPECT_EQ(Run("dial0.label = 'a'; dial1.label = 'b'; dial0.callback = 'f'; "
                  "dial0.label + dial1.label + dial2.label + dial0.callback + dial1.callback"),
              "abundefinedfundefined");
    jsval v = JSVAL_VOID;
    ASSERT_TRUE(js_get_property(cx, global, "dial1", &v));
    JSBool found = JS_FALSE;
    // Only dial1's label turns read-only.
    ASSERT_TRUE(js_set_property_attributes(cx, JSVAL_TO_OBJECT(v), "label",
                                           JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT, &found));
    EXPECT_TRUE(found);
    // dial1 keeps b while dial0 and dial2 take c and e, which gives "cbe".
    EXPECT_EQ(Run("dial0.label = 'c'; dial1.label = 'd'; dial2.label = 'e'; dial0.label + dial1.label + dial2.label"),
              "cbe");
    for (const char* name : {"dial0", "dial2"}) {
        uintN attrs = 0;
        ASSERT_TRUE(js_get_property(cx, global, name, &v));
        ASSERT_TRUE(js_get_property_attributes(cx, JSVAL_TO_OBJECT(v), "label", &attrs, &found));
        EXPECT_EQ(attrs, unsigned(JSPROP_ENUMERATE | JSPROP_PERMANENT)) << name;
    }
    // y is dial0's callback, x is dial2's, and c is dial0's label from the earlier script.
    EXPECT_EQ(Run("dial2.callback = 'x'; dial0.callback = 'y'; dial0.callback + dial2.callback + dial0.label"), "yxc");
    // A later object defined alike starts empty and writable.
    JSObject* late = js_define_object(cx, global, "dial3", &gadgetClass, nullptr, JSPROP_ENUMERATE);
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(js_set_private(cx, late, new Gadget{0, ""}));
    ASSERT_TRUE(js_define_property_with_tiny_id(cx, late, "label", 3, JSVAL_VOID, nullptr, nullptr,
                                                JSPROP_ENUMERATE | JSPROP_PERMANENT));
    // dial3 starts undefined and takes z, while dial1 still shows b.
    EXPECT_EQ(Run("var before = String(dial3.label); dial3.label = 'z'; before + dial3.label + dial1.label"),
              "undefinedzb");
    EXPECT_TRUE(reports.empty());
}

// Property and function tables defined on many objects, as every object of a tag defines them, give each object
// what defining one entry at a time gives it: own, enumerable, permanent properties in table order with values of
// their own, functions of its own, and attributes that change for that object alone. A table rewritten in place
// and the tables of another global are defined anew, and collections in between leave later objects sound.
TEST_F(ClassTest, TablesDefinedOnManyObjectsGiveEachObjectItsOwnProperties) {
    // A mutable local array: its names are rewritten in place further down to check that the table
    // is read anew.
    JSPropertySpec table[] = {
        {"callback", 2, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
        {"label", 3, JSPROP_ENUMERATE | JSPROP_PERMANENT, nullptr, nullptr},
        {nullptr, 0, 0, nullptr, nullptr},
    };
    JSFunctionSpec functions[] = {{"add", GadgetAdd, 1, 0, 0}, {nullptr, nullptr, 0, 0, 0}};
    // An ASSERT inside this lambda returns from the lambda only, so the test goes on after a
    // failure there.
    auto make = [&](JSContext* c, JSObject* g, const char* name) {
        JSObject* obj = js_define_object(c, g, name, &gadgetClass, nullptr, JSPROP_ENUMERATE);
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(js_set_private(c, obj, new Gadget{0, ""}));
        ASSERT_TRUE(js_define_properties(c, obj, table));
        ASSERT_TRUE(js_define_functions(c, obj, functions));
    };
    make(cx, global, "dial0");
    make(cx, global, "dial1");
    // A collection between definitions must not disturb objects defined later from the same table.
    js_gc(cx);
    make(cx, global, "dial2");
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"dial0.label = 'a'; dial2.label = 'c'; dial0.callback = 'f'; "
         "[dial0.label, String(dial1.label), dial2.label, dial0.callback, String(dial2.callback)].join()",
         "a,undefined,c,f,undefined"},
        {"Object.keys(dial2).join() + ':' + dial2.hasOwnProperty('label') + ':' + (delete dial2.label) + ':' + "
         "dial2.label",
         "callback,label:true:false:c"},
        {"dial0.add !== dial1.add && dial1.hasOwnProperty('add') && dial1.add(5) + ',' + dial0.add(2)", "5,2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
    jsval v = JSVAL_VOID;
    JSBool found = JS_FALSE;
    ASSERT_TRUE(js_get_property(cx, global, "dial1", &v));
    ASSERT_TRUE(js_set_property_attributes(cx, JSVAL_TO_OBJECT(v), "label",
                                           JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT, &found));
    make(cx, global, "dial3");
    js_gc(cx);
    // dial1.label became read-only while still undefined, so it stays undefined; the others,
    // including dial3 made later, take their new values.
    EXPECT_EQ(Run("dial0.label = 'x'; dial1.label = 'y'; dial2.label = 'z'; dial3.label = 'w'; "
                  "[dial0.label, String(dial1.label), dial2.label, dial3.label].join()"),
              "x,undefined,z,w");
    table[1].name = "caption";
    functions[0].name = "plus";
    // dial4 is defined from the rewritten table, so it gets caption and plus and has no add.
    make(cx, global, "dial4");
    EXPECT_EQ(Run("Object.keys(dial4).join() + ':' + dial4.hasOwnProperty('plus') + dial4.hasOwnProperty('add')"),
              "callback,caption:truefalse");
    make(cx2, global2, "dial0");
    // In the second global dial0 is a new object: plus(3) on a count of 0 gives 3, and caption is
    // q.
    EXPECT_EQ(Run("dial0.caption = 'q'; dial0.plus(3) + dial0.caption", "other.js", cx2), "3q");
    // The first global's dial0 has no caption and keeps its label x.
    EXPECT_EQ(Run("typeof dial0.caption + dial0.label"), "undefinedx");
    EXPECT_TRUE(reports.empty());
}

TEST_F(ClassTest, EachWidgetContextHasItsOwnGlobal) {
    EXPECT_EQ(Run("var shared = new Gadget('one'); shared.count = 1; typeof shared"), "object");
    EXPECT_EQ(Run("typeof shared", "other.js", cx2), "undefined");
    EXPECT_EQ(Run("var shared = new Gadget('two'); shared.add(2)", "other.js", cx2), "2");
    EXPECT_EQ(Run("shared.name + shared.count"), "one1");
    EXPECT_EQ(Run("shared.name + shared.count", "other.js", cx2), "two2");
    // At the top level, this is the global that a Function body also sees.
    EXPECT_EQ(Run("this === Function('return this')()"), "true");
}

TEST_F(ClassTest, NativesSeeArgumentsOfEveryKind) {
    // Ten arguments reach the loop's plain argc branch; 2.5 arrives as a double, true as b1, and
    // function () {} as f.
    EXPECT_EQ(Run("inspect(7, -3, 2.5, 'txt', true, false, null, undefined, {}, function () {})"),
              "i7 i-3 d2.5 stxt b1 b0 n u o f");
    EXPECT_EQ(Run("inspect(1)"), "i1 u");
    EXPECT_EQ(Run("new Gadget('x').add('41')"), "41");
}

TEST_F(ClassTest, CFunctionsCallScriptFunctionsByNameAndByValue) {
    Run("function sum(a, b) { return a + b } var last; function onFire(o) { last = o.name; return true }");
    jsval args[2] = {INT_TO_JSVAL(2), DOUBLE_TO_JSVAL(0.5)};
    jsval rval = JSVAL_VOID;
    ASSERT_TRUE(js_call_function_name(cx, global, "sum", 2, args, &rval));
    // The sum of 2 and 0.5 comes back as a double, 2.5.
    EXPECT_EQ(JSVAL_TO_DOUBLE(rval), 2.5);

    jsval fval = JSVAL_VOID;
    ASSERT_TRUE(js_get_property(cx, global, "sum", &fval));
    args[1] = INT_TO_JSVAL(40);
    ASSERT_TRUE(js_call_function_value(cx, global, fval, 2, args, &rval));
    // With both arguments integers, 2 + 40 comes back as the integer 42.
    EXPECT_EQ(JSVAL_TO_INT(rval), 42);
    JSFunction* fun = js_value_to_function(cx, fval);
    ASSERT_NE(fun, nullptr);
    // The arity is the two declared parameters of sum.
    EXPECT_EQ(js_get_function_arity(fun), 2);
    ASSERT_TRUE(js_call_function(cx, global, fun, 2, args, &rval));
    EXPECT_EQ(JSVAL_TO_INT(rval), 42);

    // A native calling a handler by name from inside a script.
    EXPECT_EQ(Run("var g = new Gadget('bell'); g.callback = 'onFire'; g.fire() + ':' + last"), "true:bell");

    // Calling an undefined name fails and leaves exactly one error report that names it.
    EXPECT_FALSE(js_call_function_name(cx, global, "missing", 0, nullptr, &rval));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].message.find("missing"), std::string::npos);
}

TEST_F(ClassTest, AddedRootsKeepObjectsAliveUntilRemoved) {
    JSObject* obj = js_new_object(cx, &gadgetClass, nullptr, nullptr);
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(js_set_private(cx, obj, new Gadget{0, "rooted"}));
    JSString* str = js_new_string_copy_z(cx, "kept text");
    jsval val = STRING_TO_JSVAL(js_new_string_copy_z(cx, "kept value"));
    // The roots hold the addresses of these variables, so whatever they hold stays alive and must
    // be removed by the same address.
    ASSERT_TRUE(js_add_root(cx, &obj));
    ASSERT_TRUE(js_add_named_root(cx, &str, "test string"));
    ASSERT_TRUE(js_add_root(cx, &val));
    // The 20000 temporaries are unreachable once the function returns.
    Run("(function () { for (var i = 0; i < 20000; i++) new Gadget('temp' + i); })()");
    js_gc(cx);
    js_gc(cx);
    EXPECT_EQ(std::count(finalized.begin(), finalized.end(), "rooted"), 0);
    // A margin below 20000 lets a few temporaries stay uncollected without failing the test.
    EXPECT_GT(finalized.size(), 19000u);  // the unreachable ones went
    jsval n = INT_TO_JSVAL(9);
    ASSERT_TRUE(js_set_property(cx, obj, "count", &n));
    EXPECT_EQ(PrivateOf(cx, obj)->count, 9);
    EXPECT_STREQ(js_get_string_bytes(str), "kept text");
    EXPECT_EQ(Text(cx, val), "kept value");

    // After the roots are removed, obj is unreachable, so one collection finalizes "rooted".
    ASSERT_TRUE(js_remove_root(cx, &obj));
    ASSERT_TRUE(js_remove_root(cx, &str));
    ASSERT_TRUE(js_remove_root(cx, &val));
    js_gc(cx);
    EXPECT_EQ(std::count(finalized.begin(), finalized.end(), "rooted"), 1);
}

TEST_F(ClassTest, DestroyingAContextFinalizesItsObjects) {
    Run("var keep = new Gadget('widget2 object')", "other.js", cx2);
    js_destroy_context(cx2);
    cx2 = nullptr;
    // Destroying cx2 finalized the Gadget its script kept in a global.
    EXPECT_EQ(std::count(finalized.begin(), finalized.end(), "widget2 object"), 1);
    EXPECT_EQ(Run("new Gadget('still works').name"), "still works");
}

TEST_F(ClassTest, CompiledScriptsLiveUntilDestroyed) {
    // Each run adds 1 to counter, starting from 0 when it is not yet a number, so two runs leave
    // 2.
    const char text[] = "counter = (typeof counter == 'number' ? counter : 0) + 1";
    // sizeof text - 1 leaves out the terminator.
    JSScript* script = js_compile_script(cx, global, text, sizeof text - 1, "count.js", 1);
    ASSERT_NE(script, nullptr);
    // A collection between compiling and running must leave the compiled script usable.
    js_gc(cx);
    jsval rval = JSVAL_VOID;
    ASSERT_TRUE(js_execute_script(cx, global, script, &rval));
    ASSERT_TRUE(js_execute_script(cx, global, script, &rval));
    EXPECT_EQ(JSVAL_TO_INT(rval), 2);
    js_destroy_script(cx, script);
}

TEST_F(ClassTest, PropertyIterationAndArrays) {
    Run("var o = {a: 1, b: 2, c: 3}");
    jsval v = JSVAL_VOID;
    ASSERT_TRUE(js_get_property(cx, global, "o", &v));
    JSIdArray* ids = js_enumerate(cx, JSVAL_TO_OBJECT(v));
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->length, 3);
    js_destroy_id_array(cx, ids);
    ids = js_enumerate(cx, JSVAL_TO_OBJECT(v));
    ASSERT_NE(ids, nullptr);
    js_destroy_id_array(nullptr, ids);  // without a context the runtime stops tracing it all the same
    js_gc(cx);
    JSObject* iter = js_new_property_iterator(cx, JSVAL_TO_OBJECT(v));
    ASSERT_NE(iter, nullptr);
    std::string names;
    jsid id = JSID_VOID;
    // The iterator ends by giving JSID_VOID; the names come in definition order, "abc".
    while (js_next_property(cx, iter, &id) && id != JSID_VOID) {
        jsval name = JSVAL_VOID;
        ASSERT_TRUE(js_id_to_value(cx, id, &name));
        names += Text(cx, name);
    }
    EXPECT_EQ(names, "abc");

    jsval items[3] = {INT_TO_JSVAL(4), JSVAL_TRUE, JSVAL_NULL};
    JSObject* array = js_new_array_object(cx, 3, items);
    ASSERT_NE(array, nullptr);
    jsuint length = 0;
    EXPECT_TRUE(js_is_array_object(cx, array));
    ASSERT_TRUE(js_get_array_length(cx, array, &length));
    EXPECT_EQ(length, 3u);
    jsval five = INT_TO_JSVAL(5);
    // Setting index 5 on a three-element array makes the length 6.
    ASSERT_TRUE(js_set_element(cx, array, 5, &five));
    ASSERT_TRUE(js_get_array_length(cx, array, &length));
    EXPECT_EQ(length, 6u);
    jsval got = JSVAL_VOID;
    ASSERT_TRUE(js_get_element(cx, array, 0, &got));
    EXPECT_EQ(JSVAL_TO_INT(got), 4);
    jsval deleted = JSVAL_VOID;
    ASSERT_TRUE(js_delete_element2(cx, array, 0, &deleted));
    EXPECT_EQ(deleted, JSVAL_TRUE);
    JSBool has = JS_TRUE;
    // After the delete, index 0 is a hole.
    ASSERT_TRUE(js_has_element(cx, array, 0, &has));
    EXPECT_FALSE(has);
}

TEST_F(ClassTest, WideNamesUseTheirLengthOrTheTerminator) {
    // The buffer holds more than the name: only namelen characters count,
    // and (size_t)-1 means up to the terminator.
    const jschar buffer[] = {u'w', u'i', u'd', u'e', 0, u'x'};
    struct Case {
        size_t namelen;
        const char* narrow;
    } cases[] = {{2, "wi"}, {4, "wide"}, {size_t(-1), "wide"}};
    int value = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        // A fresh object each round keeps exactly one property to enumerate.
        JSObject* obj = js_new_object(cx, nullptr, nullptr, nullptr);
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(js_define_uc_property(cx, obj, buffer, c.namelen, INT_TO_JSVAL(value), nullptr, nullptr,
                                          JSPROP_ENUMERATE));
        jsval v = JSVAL_VOID;
        ASSERT_TRUE(js_get_property(cx, obj, c.narrow, &v));
        EXPECT_EQ(JSVAL_TO_INT(v), value);
        ASSERT_TRUE(js_get_uc_property(cx, obj, buffer, c.namelen, &v));
        EXPECT_EQ(JSVAL_TO_INT(v), value);
        JSBool found = JS_FALSE;
        ASSERT_TRUE(js_has_uc_property(cx, obj, buffer, c.namelen, &found));
        EXPECT_TRUE(found);
        JSIdArray* ids = js_enumerate(cx, obj);
        ASSERT_NE(ids, nullptr);
        EXPECT_EQ(ids->length, 1);
        js_destroy_id_array(cx, ids);
        // A new value each round shows every lookup found this round's property.
        value++;
    }
}

}  // namespace
