// Tests of the js_ layer's errors: the reporter's file and line, exceptions, stack overflow and out of memory.
#include "engine_fixture.h"

namespace {

// Reports a formatted error and fails, so inside scripts the engine raises "Error: bad value 7".
JSBool Fail(JSContext* cx, JSObject*, uintN, jsval*, jsval*) {
    js_report_error(cx, "bad value %d", 7);
    return JS_FALSE;
}

// Returns what js_report_warning returns, so the calling script carries on after the warning.
JSBool Warn(JSContext* cx, JSObject*, uintN, jsval*, jsval*) { return js_report_warning(cx, "careful %s", "now"); }

// Reports out of memory from a native, to compare with the report the engine makes itself.
JSBool Exhaust(JSContext* cx, JSObject*, uintN, jsval*, jsval*) {
    js_report_out_of_memory(cx);
    return JS_FALSE;
}

// Converts its one argument to a string and calls the global function of that name with no
// arguments. This lets a script recurse through a native.
JSBool Reenter(JSContext* cx, JSObject*, uintN argc, jsval* argv, jsval* rval) {
    char* name = nullptr;
    if (!js_convert_arguments(cx, argc, argv, "s", &name)) return JS_FALSE;
    return js_call_function_name(cx, js_get_global_object(cx), name, 0, nullptr, rval);
}

// The list ends with an all-null entry; only reenter declares an argument.
JSFunctionSpec natives[] = {
    {"fail", Fail, 0, 0, 0},
    {"warn", Warn, 0, 0, 0},
    {"exhaust", Exhaust, 0, 0, 0},
    {"reenter", Reenter, 1, 0, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// Defines the natives on the fixture's global object before each test.
class ErrorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(js_define_functions(cx, global, natives));
    }
};

// Each script fails. The reporter must get exactly one non-warning report with the file passed to
// Run, the line counted from 1, and a message containing the expected text.
TEST_F(ErrorTest, ReporterGetsFileLineAndMessage) {
    struct Case {
        const char* script;
        const char* file;
        unsigned line;
        const char* message;
    } cases[] = {
        {"var ok = 1;\nvar = ;", "widget/main.js", 2, "SyntaxError"},
        {"var a = 1;\n\nnoSuchFunction();", "main.js", 3, "ReferenceError: noSuchFunction is not defined"},
        {"\nfail()", "lib.js", 2, "Error: bad value 7"},
        {"throw 'plain'", "t.js", 1, "uncaught exception: plain"},
        {"var xml = <widget/>;", "e4x.js", 1, "SyntaxError"},  // no E4X
    };
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_EQ(Run(c.script, c.file), "<failed>");
        ASSERT_EQ(reports.size(), 1u) << c.script;
        EXPECT_EQ(reports[0].file, c.file);
        EXPECT_EQ(reports[0].line, c.line) << c.script;
        EXPECT_NE(reports[0].message.find(c.message), std::string::npos) << reports[0].message;
        EXPECT_FALSE(JSREPORT_IS_WARNING(reports[0].flags));
    }
    // Reported errors leave no exception pending on the context.
    EXPECT_FALSE(js_is_exception_pending(cx));
}

TEST_F(ErrorTest, CompileErrorsAreReportedByTheCompiler) {
    const char text[] = "function f() {\n  return 1 +;\n}";
    // The base line is 10 and the fault sits on the text's second line, so the report reads 11.
    EXPECT_EQ(js_compile_script(cx, global, text, sizeof text - 1, "broken.js", 10), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "broken.js");
    EXPECT_EQ(reports[0].line, 11u);
}

// Inside try, both native and engine errors are caught and nothing reaches the reporter.
TEST_F(ErrorTest, NativeErrorsAreCatchableExceptionsInsideScripts) {
    EXPECT_EQ(Run("try { fail() } catch (e) { e.message }"), "bad value 7");
    EXPECT_EQ(Run("try { null.x } catch (e) { e instanceof TypeError }"), "true");
    EXPECT_TRUE(reports.empty());
}

TEST_F(ErrorTest, WarningsAndErrorsOutsideScriptsGoToTheReporter) {
    EXPECT_EQ(Run("warn(); 'went on'", "w.js"), "went on");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "careful now");
    EXPECT_TRUE(JSREPORT_IS_WARNING(reports[0].flags));
    EXPECT_EQ(reports[0].file, "w.js");

    // Raised with no script running, the error goes straight to the reporter and leaves no
    // exception pending.
    js_report_error(cx, "no script %s", "here");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].message, "no script here");
    EXPECT_FALSE(JSREPORT_IS_WARNING(reports[1].flags));
    EXPECT_FALSE(js_is_exception_pending(cx));
}

TEST_F(ErrorTest, PendingExceptions) {
    js_set_pending_exception(cx, INT_TO_JSVAL(5));
    EXPECT_TRUE(js_is_exception_pending(cx));
    jsval v = JSVAL_VOID;
    ASSERT_TRUE(js_get_pending_exception(cx, &v));
    EXPECT_EQ(JSVAL_TO_INT(v), 5);
    js_clear_pending_exception(cx);
    EXPECT_FALSE(js_is_exception_pending(cx));

    js_set_pending_exception(cx, INT_TO_JSVAL(6));
    // Reporting a pending exception hands it to the reporter as "uncaught exception: 6".
    ASSERT_TRUE(js_report_pending_exception(cx));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "uncaught exception: 6");

    EXPECT_EQ(Run("var err; try { eval('\\n\\nx +') } catch (e) { err = e } typeof err"), "object");
    ASSERT_TRUE(js_get_property(cx, global, "err", &v));
    JSErrorReport* report = js_error_from_exception(cx, v);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->lineno, 3u);
    // A plain number carries no report.
    EXPECT_EQ(js_error_from_exception(cx, INT_TO_JSVAL(1)), nullptr);

    // A report built in C is thrown as an exception that keeps its file name.
    JSErrorReport made{};
    made.filename = "made.js";
    made.lineno = 4;
    ASSERT_TRUE(js_throw_reported_error(cx, "thrown from C", &made));
    ASSERT_TRUE(js_get_pending_exception(cx, &v));
    report = js_error_from_exception(cx, v);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->filename, "made.js");
    js_clear_pending_exception(cx);
}

// Both plain recursion and recursion through reenter must end in a single stack-overflow report.
// gcOnReport is reset each time and must read 1, and a simple script must still run afterwards.
TEST_F(ErrorTest, StackOverflowEndsInACollection) {
    const char* scripts[] = {
        "function f() { return f() + 1 } f()",
        "function down() { return reenter('down') } down()",  // through natives
    };
    for (const char* script : scripts) {
        reports.clear();
        gcOnReport = 0;
        EXPECT_EQ(Run(script), "<failed>");
        ASSERT_EQ(reports.size(), 1u) << script;
        EXPECT_EQ(reports[0].number, unsigned(JSMSG_STACK_OVERFLOW));
        EXPECT_EQ(gcOnReport, 1);
        EXPECT_EQ(Run("1 + 1"), "2");
    }
}

TEST_F(ErrorTest, OutOfMemoryEndsInACollection) {
    // An array grown without end ends in an out-of-memory report with gcOnReport at least 1.
    // Afterwards 1000 new objects can still be made.
    EXPECT_EQ(Run("(function () { var a = []; for (;;) a.push({n: a.length}); })()"), "<failed>");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().number, unsigned(JSMSG_OUT_OF_MEMORY));
    EXPECT_EQ(reports.back().message, "out of memory");
    EXPECT_GE(gcOnReport, 1);
    EXPECT_EQ(Run("var after = []; for (var i = 0; i < 1000; i++) after.push({}); after.length"), "1000");

    reports.clear();
    // The native's own out-of-memory report carries the same number.
    EXPECT_EQ(Run("exhaust()"), "<failed>");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, unsigned(JSMSG_OUT_OF_MEMORY));
}

}  // namespace
