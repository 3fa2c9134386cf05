// Test fixture: a runtime with two widget contexts written only against the 1.7-shaped js_ layer.
#ifndef WIDGETHOST_TESTS_ENGINE_FIXTURE_H
#define WIDGETHOST_TESTS_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_api.h"

struct Report {
    std::string message;
    std::string file;
    unsigned line;
    unsigned flags;
    unsigned number;
};

// Widget contexts as the widget runtime makes them: a global of class
// "global" with the standard classes, an error reporter on each.
class EngineTest : public ::testing::Test {
protected:
    static JSClass globalClass;
    static std::vector<Report> reports;
    static int gcOnReport;  // collections the reporter ran for overflow and out-of-memory reports

    JSRuntime* rt = nullptr;
    JSContext* cx = nullptr;
    JSContext* cx2 = nullptr;
    JSObject* global = nullptr;
    JSObject* global2 = nullptr;

    // The handset's (and the engine's) time zone for the test, set before the runtime starts.
    virtual const char* Zone() const { return "UTC"; }
    void SetUp() override;
    void TearDown() override;

    JSContext* NewWidgetContext(JSObject** globalOut);
    // Runs a script on the first context; its result as text, or "<failed>".
    std::string Run(const std::string& source, const char* file = "main.js", JSContext* on = nullptr);
    // A value's bytes as the bindings read them.
    static std::string Text(JSContext* cx, jsval v);

    static void Reporter(JSContext* cx, const char* message, JSErrorReport* report);
};

#endif
