// Test fixture: runtime, widget contexts and the recording error reporter.
#include "engine_fixture.h"

#include <cstdlib>

// Every widget context's global is made of this class, with the engine's stub hooks.
JSClass EngineTest::globalClass = {
    "global", 0x41F05, js_property_stub, js_property_stub, js_property_stub, js_property_stub, js_enumerate_stub,
    js_resolve_stub, js_convert_stub, js_finalize_stub, JSCLASS_NO_OPTIONAL_MEMBERS};
// Shared by both contexts and cleared in each SetUp, so it holds only the current test's reports.
std::vector<Report> EngineTest::reports;
int EngineTest::gcOnReport = 0;

void EngineTest::Reporter(JSContext* cx, const char* message, JSErrorReport* report) {
    // A null message or report is recorded as empty text and zeros rather than skipped.
    reports.push_back(Report{message ? message : "", report && report->filename ? report->filename : "",
                             report ? report->lineno : 0, report ? report->flags : 0,
                             report ? report->errorNumber : 0});
    // As the widget runtime does: overflow and out of memory end in a collection.
    if (report && (report->errorNumber == JSMSG_STACK_OVERFLOW || report->errorNumber == JSMSG_OUT_OF_MEMORY)) {
        // Runs on the context that reported, and gcOnReport counts each time this happens so tests
        // can check it.
        js_gc(cx);
        gcOnReport++;
    }
}

JSContext* EngineTest::NewWidgetContext(JSObject** globalOut) {
    JSContext* c = js_new_context(rt, 8192);
    EXPECT_NE(c, nullptr);
    js_set_error_reporter(c, Reporter);
    // The object has no prototype or parent. js_init_standard_classes then makes it this context's
    // global, which SetUp checks.
    JSObject* g = js_new_object(c, &globalClass, nullptr, nullptr);
    EXPECT_NE(g, nullptr);
    EXPECT_TRUE(js_init_standard_classes(c, g));
    *globalOut = g;
    return c;
}

void EngineTest::SetUp() {
    // Set before the runtime exists, so the engine's date code uses Zone(); a subclass changes the
    // zone by overriding Zone().
    setenv("TZ", Zone(), 1);
    reports.clear();
    gcOnReport = 0;
    rt = js_new_runtime(262144);
    ASSERT_NE(rt, nullptr);
    cx = NewWidgetContext(&global);
    cx2 = NewWidgetContext(&global2);
    ASSERT_EQ(js_get_global_object(cx), global);
    ASSERT_EQ(js_get_global_object(cx2), global2);
}

void EngineTest::TearDown() {
    // Each pointer is checked because a failed ASSERT in SetUp can leave a later one null.
    // Contexts go before the runtime that owns them.
    if (cx) js_destroy_context(cx);
    if (cx2) js_destroy_context(cx2);
    if (rt) js_destroy_runtime(rt);
}

std::string EngineTest::Text(JSContext* c, jsval v) {
    JSString* str = js_value_to_string(c, v);
    // A value that cannot be converted to a string gives this marker rather than an empty string.
    if (!str) return "<no string>";
    return std::string(js_get_string_bytes(str), js_get_string_length(str));
}

std::string EngineTest::Run(const std::string& source, const char* file, JSContext* on) {
    JSContext* c = on ? on : cx;
    jsval rval = JSVAL_VOID;
    if (!js_evaluate_script(c, js_get_global_object(c), source.data(), uintN(source.size()), file, 1, &rval)) {
        return "<failed>";
    }
    return Text(c, rval);
}
