// Tests of the js_ layer's watchdog: script calls that do not come back, or that the person ends, are stopped where
// they run and their context runs nothing more; a heap grown past its size by what its strings own ends the call
// with out of memory.
#include <atomic>
#include <string>
#include <thread>

#include "engine_fixture.h"

namespace {

// The person's key as the watchdog asks for it: a press waits until it is asked for, once.
struct Presses {
    std::atomic<int> asks{0};
    std::atomic<bool> pending{false};
};
Presses g_presses;

JSBool AskPresses(void*) {
    g_presses.asks++;
    return g_presses.pending.exchange(false) ? JS_TRUE : JS_FALSE;
}

// asks(): how often the watchdog has asked. press(): the key pressed once the watchdog has asked twice since the
// count was cleared, so after it took in the running call (an ask for the call before may still have been under
// way), as a person's press during the call.
JSBool Asks(JSContext*, JSObject*, uintN, jsval*, jsval* rval) {
    *rval = INT_TO_JSVAL(g_presses.asks.load());
    return JS_TRUE;
}

JSBool Press(JSContext*, JSObject*, uintN, jsval*, jsval* rval) {
    while (g_presses.asks.load() < 2) std::this_thread::yield();
    g_presses.pending = true;
    *rval = JSVAL_VOID;
    return JS_TRUE;
}

// swallow(name): calls the global function and answers true whatever became of it, as a careless native would.
JSBool Swallow(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    char* name = nullptr;
    if (!js_convert_arguments(cx, argc, argv, "s", &name)) return JS_FALSE;
    jsval ignored = JSVAL_VOID;
    js_call_function_name(cx, js_get_global_object(cx), name, 0, nullptr, &ignored);
    *rval = JSVAL_TRUE;
    return JS_TRUE;
}

JSFunctionSpec watchdogNatives[] = {
    {"asks", Asks, 0, 0, 0},
    {"press", Press, 0, 0, 0},
    {"swallow", Swallow, 1, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

class WatchdogTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_presses.asks = 0;
        g_presses.pending = false;
    }
    // A fresh widget context with the natives above; the fixture's cx2 stays to show others are not touched.
    JSContext* Widget() {
        JSObject* g = nullptr;
        JSContext* c = NewWidgetContext(&g);
        EXPECT_TRUE(js_define_functions(c, g, watchdogNatives));
        made.push_back(c);
        return c;
    }
    void TearDown() override {
        for (JSContext* c : made) js_destroy_context(c);
        EngineTest::TearDown();
    }
    std::vector<JSContext*> made;
};

TEST_F(WatchdogTest, CallsThatDoNotComeBackAreStoppedAndTheirContextEnds) {
    js_layer_set_watchdog(rt, 300, nullptr, nullptr);
    struct Case {
        const char* setup;   // run first, returns
        const char* script;  // run as the main script (null: the function "spin" is called by name)
    } cases[] = {
        {"", "while (true) {}"},
        {"", "for (;;) { try { while (true) {} } catch (e) {} }"},
        {"function spin() { for (;;) {} }", "spin()"},
        {"function spin() { var n = 0; while (true) n++; }", nullptr},
        {"function spin() { while (true) {} }", "for (;;) swallow('spin')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : c.setup);
        JSContext* w = Widget();
        reports.clear();
        EXPECT_EQ(Run(std::string(c.setup) + "; 'set'", "main.js", w), "set");
        if (c.script) {
            EXPECT_EQ(Run(c.script, "main.js", w), "<failed>");
        } else {
            jsval rval = JSVAL_VOID;
            EXPECT_FALSE(js_call_function_name(w, js_get_global_object(w), "spin", 0, nullptr, &rval));
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].number, kMsgScriptTooLong);
        EXPECT_NE(reports[0].message.find("300 ms"), std::string::npos) << reports[0].message;
        EXPECT_FALSE(js_is_exception_pending(w));
        // The stopped widget runs nothing more, silently; the others go on.
        EXPECT_TRUE(js_layer_is_stopped(w));
        EXPECT_EQ(Run("1 + 1", "main.js", w), "<failed>");
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_FALSE(js_layer_is_stopped(cx2));
        EXPECT_EQ(Run("2 + 2", "main.js", cx2), "4");
    }
}

TEST_F(WatchdogTest, CallsThatComeBackInTimeAreLeftAlone) {
    js_layer_set_watchdog(rt, 1000, nullptr, nullptr);
    JSContext* w = Widget();
    // Many short calls, together longer than the bound.
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(Run("var t = Date.now(); while (Date.now() - t < 30) {} 'ok'", "main.js", w), "ok");
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(js_layer_is_stopped(w));
}

TEST_F(WatchdogTest, APressDuringTheCallStopsItAndOneFromBeforeDoesNot) {
    // The bound only keeps a missed press from hanging the test.
    js_layer_set_watchdog(rt, 60000, AskPresses, nullptr);
    JSContext* w = Widget();
    // Pressed before the call began (the key that made the call, say): the call goes on past several asks.
    g_presses.pending = true;
    EXPECT_EQ(Run("while (asks() < 4) {} 'went on'", "main.js", w), "went on");
    EXPECT_TRUE(reports.empty());

    const char* scripts[] = {
        "press(); while (true) {}",
        "press(); for (;;) { try { while (true) {} } catch (e) {} }",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        JSContext* v = Widget();
        reports.clear();
        g_presses.asks = 0;
        EXPECT_EQ(Run(script, "main.js", v), "<failed>");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].number, kMsgScriptEnded);
        EXPECT_TRUE(js_layer_is_stopped(v));
    }
    EXPECT_EQ(Run("'still here'", "main.js", w), "still here");
}

TEST_F(WatchdogTest, StringsGrownPastTheHeapEndTheCallWithOutOfMemory) {
    js_layer_set_watchdog(rt, 0, nullptr, nullptr);
    // 3000 strings of 100,000 characters each made anew: 300 MB where nothing bounds what strings own.
    const char* big = "var big = new Array(100001).join('x'); var a = [];";
    struct Case {
        const char* loop;
    } cases[] = {
        {"for (var i = 0; i < 3000; i++) a.push((big + i).toUpperCase()); 'all kept'"},
        {"for (var i = 0; i < 3000; i++) { try { a.push(big.toUpperCase() + i) } catch (e) {} } 'all kept'"},
        {"var o = {}; for (var i = 0; i < 3000; i++) o['k' + i] = (i + big).toLowerCase(); 'all kept'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        JSContext* w = Widget();
        reports.clear();
        EXPECT_EQ(Run(std::string(big) + c.loop, "main.js", w), "<failed>");
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().number, unsigned(JSMSG_OUT_OF_MEMORY));
        EXPECT_EQ(reports.back().message, "out of memory");
        // Stopped near the heap size (16 MiB), far from the 300 MB asked for; the context runs again once what
        // it holds is let go.
        JSObject* g = js_get_global_object(w);
        jsval rval = JSVAL_VOID;
        ASSERT_TRUE(js_get_property(w, g, "i", &rval));
        EXPECT_LT(JSVAL_TO_INT(rval), 640);
        EXPECT_FALSE(js_layer_is_stopped(w));
        for (const char* name : {"a", "o", "big"}) {
            jsval none = JSVAL_NULL;
            js_set_property(w, g, name, &none);
        }
        js_gc(w);
        EXPECT_EQ(Run("var n = 0; for (var k = 0; k < 100000; k++) n++; n", "main.js", w), "100000");
    }
    // A widget well within the heap keeps its strings.
    JSContext* w = Widget();
    reports.clear();
    EXPECT_EQ(Run(std::string(big) + "for (var i = 0; i < 40; i++) a.push((big + i).toUpperCase()); a.length",
                  "main.js", w),
              "40");
    EXPECT_TRUE(reports.empty());
}

}  // namespace
