// The "timer" tag in the script test host: periods read from markup and refused by the setter, ticks calling the
// named global function with the timer, stop and restart, a handler naming no function stopping the ticks, and
// unnamed timers made by script ticking side by side under names of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_ui_component.h"
#include "script_host.h"

namespace {

using widget_test::ScriptHost;

class TimerScript : public ScriptHost {
 protected:
  // Makes a timer from script, named or not; its name, or "" when none was made.
  std::string makeTimer(const char* name = nullptr) {
    WidgetContext* context = instance_->context;
    JSContext* cx = context->jsContext;
    WidgetComponentConstructor make = widget_find_component_class("timer");
    if (!make) return "";
    jsval args[1] = {name ? STRING_TO_JSVAL(js_new_string_copy_z(cx, name)) : JSVAL_NULL};
    JSObject* made = make(cx, context->globalObject, name ? 1 : 0, args);
    if (!made) return "";
    jsval v = JSVAL_VOID;
    js_get_property(cx, made, "name", &v);
    JSString* s = js_value_to_string(cx, v);
    return s ? std::string(js_get_string_bytes(s), js_get_string_length(s)) : "";
  }
  bool until(const std::string& condition, int ms = 20000) {
    return widget_test::pumpUntil([&] { return eval(condition) == "true"; }, ms);
  }
};

const char kTimers[] =
    "<widget><window name=\"page\">"
    "<timer name=\"plain\"/><timer name=\"zero\" interval=\"0\"/><timer name=\"word\" interval=\"soon\"/>"
    "<timer name=\"negative\" interval=\"-5\"/><timer name=\"fast\" interval=\"20\" onTickFired=\"tick\"/>"
    "<timer name=\"lost\" interval=\"20\" onTickFired=\"noSuchFunction\"/>"
    "<timer name=\"quiet\" interval=\"20\" onTickFired=\"null\"/>"
    "<window name=\"after\"/></window></widget>";

const char kScript[] =
    "var ticks = 0, seen = null;"
    "function tick(t) { ticks++; seen = t.name; if (ticks == 3) t.stop(); }"
    "var done = true;";

}  // namespace

TEST_F(TimerScript, PeriodsFromMarkupAndRefusedValues) {
  ASSERT_EQ(start(kScript, kTimers), 0);
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      // A missing or refused period is 1000 ms; -5 is read through its low 16 bits.
      {"plain.interval", "1000"},
      {"zero.interval", "1000"},
      {"word.interval", "1000"},
      {"negative.interval", "65531"},
      {"typeof plain.onTickFired", "undefined"},
      {"fast.onTickFired", "tick"},
      // The window goes on building its children after the timers, and adds none of them.
      {"typeof after", "object"},
      {"page.getChildCount()", "1"},
      {"plain.name = 'other'; plain.name", "plain"},
      // Refused periods keep the old one.
      {"fast.interval = 0", "<failed> 4 interval must be unsigned integer"},
      {"fast.interval = -5", "<failed> 4 interval must be unsigned integer"},
      {"fast.interval = '30'", "<failed> 4 interval must be unsigned integer"},
      {"fast.interval = 1.5", "<failed> 4 interval must be unsigned integer"},
      {"fast.interval", "20"},
      {"fast.onTickFired = 5", "<failed> 4 function name needs"},
      {"fast.onTickFired", "tick"},
      {"plain.interval = 250; plain.interval", "250"},
      // Stopping a timer never started is harmless; the natives take no argument.
      {"plain.stop()", "true"},
      {"plain.start(10)", "<failed> 4 Not Exist Argument"},
      {"plain.stop(1)", "<failed> 4 Not Exist Argument"},
  };
  for (const Case& c : cases) {
    g_widgetError = WidgetError{};
    std::string value = eval(c.script);
    if (value == "<failed>") value += " " + error();
    EXPECT_EQ(value, c.expected) << c.script;
  }
}

TEST_F(TimerScript, TicksCallTheHandlerUntilStopped) {
  ASSERT_EQ(start(kScript, kTimers), 0);
  // Nothing starts by itself.
  widget_test::pumpFor(100);
  EXPECT_EQ(eval("ticks"), "0");
  EXPECT_EQ(eval("fast.start()"), "true");
  ASSERT_TRUE(until("ticks == 3"));
  EXPECT_EQ(eval("seen"), "fast");
  // The handler stopped it on its third tick.
  widget_test::pumpFor(150);
  EXPECT_EQ(eval("ticks"), "3");
  // Started again, it ticks on; stopped from outside, it ticks no more.
  EXPECT_EQ(eval("fast.start()"), "true");
  ASSERT_TRUE(until("ticks >= 5"));
  EXPECT_EQ(eval("fast.stop()"), "true");
  std::string stopped = eval("ticks");
  widget_test::pumpFor(150);
  EXPECT_EQ(eval("ticks"), stopped);

  // "null" ticks silently and keeps ticking.
  g_widgetError = WidgetError{};
  EXPECT_EQ(eval("quiet.start()"), "true");
  widget_test::pumpFor(100);
  EXPECT_EQ(eval("quiet.stop()"), "true");
  EXPECT_EQ(g_widgetError.code, 0);
}

TEST_F(TimerScript, AHandlerNamingNoFunctionStopsTheTimer) {
  ASSERT_EQ(start(kScript + std::string("var lostTicks = 0;"), kTimers), 0);
  g_widgetError = WidgetError{};
  EXPECT_EQ(eval("lost.start()"), "true");
  ASSERT_TRUE(widget_test::pumpUntil([] { return g_widgetError.code != 0; }, 20000));
  EXPECT_EQ(error(), "7 function name is none");
  // Not re-armed: once the function exists the timer still waits for a start.
  EXPECT_EQ(eval("function noSuchFunction(t) { lostTicks++; } lostTicks"), "0");
  widget_test::pumpFor(150);
  EXPECT_EQ(eval("lostTicks"), "0");
  EXPECT_EQ(eval("lost.start()"), "true");
  ASSERT_TRUE(until("lostTicks >= 2"));
}

TEST_F(TimerScript, UnnamedTimersFromScriptTickSideBySide) {
  ASSERT_EQ(start("var a = 0, b = 0; function countA() { a++; } function countB() { b++; } var done = true;"), 0);
  std::string first = makeTimer(), second = makeTimer();
  EXPECT_EQ(first, "timer_0");
  EXPECT_EQ(second, "timer_1") << "a second unnamed timer must not replace the first";
  EXPECT_EQ(makeTimer("named"), "named");
  EXPECT_EQ(eval("timer_0.interval + ' ' + typeof timer_0.onTickFired"), "1000 undefined");
  EXPECT_EQ(eval("timer_0.interval = 20; timer_0.onTickFired = 'countA'; timer_0.start()"), "true");
  EXPECT_EQ(eval("timer_1.interval = 30; timer_1.onTickFired = 'countB'; timer_1.start()"), "true");
  // Both keep ticking, also after a collection: each is held by its own global.
  eval("(function () { for (var i = 0; i < 2000; i++) { var junk = {n: i}; } })()");
  js_gc(instance_->context->jsContext);
  ASSERT_TRUE(until("a >= 3 && b >= 3"));
  EXPECT_EQ(eval("timer_0.stop() && timer_1.stop()"), "true");
}
