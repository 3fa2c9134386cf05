// The "Animator" class in the script test host, with the widget's page shown in a window of a window stack: the
// parameters each effect and direction word hands the effect, the swap of the two targets, the refusals (no
// target, no second component, no window), and the start and finish handlers around a played effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation_effect.h"
#include "animator.h"
#include "js_ui_animator.h"
#include "js_ui_component.h"
#include "measuring_window.h"
#include "port_bootstrap.h"
#include "script_host.h"
#include "t_application.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {

using widget_test::ScriptHost;

class QuietApp : public TApplication {
 public:
  void terminate() override {}
};

// What start hands the effects, as "type@tag key=value" (a component parameter as "key=#tag").
std::vector<std::string> g_handed;
// Observer installed in SetUp. Each call appends one line per parameter handed to an effect. Kind
// 4 marks a component parameter, written with the partner's tag after "#"; every other kind is
// written with its integer. For example, effect 2 on tag 7 with parameter 3000 holding -1 gives
// "2@7 3000=-1".
void note(int type, TComponent* played, const TEffectParam* p) {
  std::string line = std::to_string(type) + "@" + std::to_string(played->getTag()) + " " + std::to_string(p->getId()) + "=";
  line += p->getKind() == 4 ? "#" + std::to_string(p->componentValue()->getTag()) : std::to_string(p->intValue());
  g_handed.push_back(line);
}

// The page holds two child windows, "one" above "two". The tests read their tags through tag() and
// place them in the Animator's targets.
const char kPage[] =
    "<widget><window name=\"page\"><window name=\"one\" x=\"0\" y=\"0\" width=\"100\" height=\"40\"/>"
    "<window name=\"two\" x=\"0\" y=\"50\" width=\"100\" height=\"40\"/></window></widget>";

class AnimatorScript : public ScriptHost {
 protected:
  // The measuring window and the main window must exist before any effect plays. g_handed is
  // cleared so each test starts with no recorded lines.
  void SetUp() override {
    ScriptHost::SetUp();
    ASSERT_TRUE(port_fixture::openMeasuringWindow("animator"));
    char name[] = "animator";
    char* argv[] = {name};
    ASSERT_EQ(createMainWindow(1, argv, 0, "AnimatorScript"), 1);
    widget_test::pumpFor(100);
    JsUiAnimator_setObserver(note);
    g_handed.clear();
  }
  // The observer is removed first, so an effect still finishing during teardown cannot write into
  // g_handed. The widget is stopped before the application is released.
  void TearDown() override {
    JsUiAnimator_setObserver(nullptr);
    stop();
    if (app_) {
      app_->setExitWhenEmpty(true);
      app_->release();
    }
    ScriptHost::TearDown();
  }
  // Starts the widget and shows its root in a window of the application's stack.
  void show(const std::string& script) {
    // shown_ only exists once start succeeds. The addRef here is balanced by the release in
    // TearDown. window_ keeps a plain pointer into the stack so allPlayed can reach its animator.
    ASSERT_EQ(start(script, kPage), 0);
    app_ = new QuietApp();
    app_->addRef();
    auto* window = new TWindow();
    window->setBounds(0, 0, 240, 320);
    window->getContentPane()->setBounds(0, 0, 240, 320);
    window->add(shown_.get());
    app_->getWindowStack(0)->push(window, nullptr);
    window_ = window;
  }
  // Runs the loop until every effect of the window has played out.
  bool allPlayed() {
    // Passes when the window's animator reports no running effects before pumpUntil's limit of
    // 20000 runs out.
    return widget_test::pumpUntil([&] { return window_->getAnimator()->getRunningCount() == 0; }, 20000);
  }
  // Clears the error record before evaluating, so the result reflects only this script. Returns
  // the error text when the script failed, otherwise the script's value.
  std::string failure(const std::string& script) {
    g_widgetError = WidgetError{};
    std::string value = eval(script);
    return value == "<failed>" ? error() : value;
  }
  // Reads the global of that name and its JsuiRecord. Returns -1 when there is no record or the
  // record holds no component.
  int tag(const char* name) {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name, &v);
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r && r->obj ? r->obj->getTag() : -1;
  }
  QuietApp* app_ = nullptr;
  TWindow* window_ = nullptr;
};

}  // namespace

// The expected lines use "@1", "@2" and "#1" as placeholders for the tags of one and two. They are
// replaced before comparing. The first integer shown for each effect is its frame count: ZOOM with
// frameCount 3 hands "0=3".
TEST_F(AnimatorScript, ParametersOfEachEffectAndDirection) {
  show("var a = new Animator(); var done = true;");
  EXPECT_EQ(g_widgetError.code, 0) << "a new Animator records no error: " << error();
  const std::string one = std::to_string(tag("one")), two = std::to_string(tag("two"));
  struct Case {
    const char* setup;
    std::vector<std::string> handed;  // with "1" for one's tag and "2" for two's
  } cases[] = {
      {"a.type = null; a.direction = null;", {"6@1 0=5"}},
      {"a.type = 'SPIN';", {"6@1 0=5"}},
      {"a.type = 'ZOOM'; a.frameCount = 3;", {"0@1 0=3"}},
      {"a.type = 'MOVE'; a.frameCount = 5;", {"2@1 0=5", "2@1 3000=-1", "2@1 3001=0"}},
      {"a.type = 'MOVE'; a.direction = 'LEFTUP';", {"2@1 0=5", "2@1 3000=1", "2@1 3001=1"}},
      {"a.type = 'WIPE'; a.direction = 'DOWN';", {"3@1 0=5", "3@1 3000=0", "3@1 3001=-1"}},
      {"a.type = 'MOVE'; a.direction = 'AROUND';", {"2@1 0=5"}},
      {"a.type = 'STRETCH'; a.direction = null;", {"5@1 0=5", "5@1 5001=0"}},
      {"a.type = 'STRETCH'; a.direction = 'REDUCE';", {"5@1 0=5", "5@1 5001=1"}},
      // The second component plays, the first is its partner.
      {"a.type = 'FLIP'; a.direction = 'UP'; a.target2 = two;", {"1@2 0=5", "1@2 2000=#1", "1@2 2002=1"}},
      {"a.type = 'SLIDE'; a.direction = null;", {"4@2 0=5", "4@2 4000=#1", "4@2 3000=-1"}},
      {"a.type = 'CUBE'; a.direction = 'RIGHT';", {"7@2 0=5", "7@2 6000=#1", "7@2 6001=-1"}},
      {"a.type = 'FADE'; a.frameCount = 0;", {"6@2 0=0"}},
  };
  // The same Animator serves every case, so each case's settings carry into the next. The
  // frameCount of 5 set for MOVE stays in force until FADE sets 0, and target2 stays two once FLIP
  // sets it.
  EXPECT_EQ(eval("a.target = one; a.target === one"), "true");
  for (const Case& c : cases) {
    g_handed.clear();
    EXPECT_EQ(failure(std::string(c.setup) + " a.start()"), "true") << c.setup;
    std::vector<std::string> expected;
    for (std::string s : c.handed) {
      for (size_t at; (at = s.find("@1")) != std::string::npos;) s.replace(at, 2, "@" + one);
      for (size_t at; (at = s.find("@2")) != std::string::npos;) s.replace(at, 2, "@" + two);
      for (size_t at; (at = s.find("#1")) != std::string::npos;) s.replace(at, 2, "#" + one);
      expected.push_back(s);
    }
    EXPECT_EQ(g_handed, expected) << c.setup;
  }
  EXPECT_TRUE(allPlayed());
}

// A setter that refuses its value still returns the value assigned. So the table compares only
// values for those cases, and the lines after the loop read the error each one records.
TEST_F(AnimatorScript, RefusalsAndValueChecks) {
  show("var a = new Animator(); var done = true;");
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"a.start()", "0 target is not defined"},
      {"a.start(1)", "4 No Argument Necessary"},
      {"a.target = {}; a.start()", "2 xlwc_comp is null"},
      {"a.target = one; a.type = 'SLIDE'; a.start()", "2 target2 is null"},
      {"a.type = 5; a.type", "5"},
      {"a.frameCount = 0; a.frameCount", "0"},
      {"a.target = null; a.target", "null"},
      {"new Animator(1)", "0 "},
  };
  // Each case starts from a cleared error record through failure(), so one case's error cannot
  // appear in the next.
  for (const Case& c : cases) EXPECT_EQ(failure(c.script), c.expected) << c.script;
  EXPECT_EQ(failure("a.type = 5"), "5");
  EXPECT_EQ(error(), "4 invalid parameter");
  EXPECT_EQ(failure("a.frameCount = 0"), "0");
  EXPECT_EQ(error(), "4 frame count is zero or less.");
  EXPECT_EQ(failure("a.target = null"), "null");
  EXPECT_EQ(error(), "2 target component is null");
  // A component in no window: made by script and never added.
  WidgetContext* context = instance_->context;
  // Builds a window component straight from its class constructor and publishes it as the global
  // "loose". It belongs to no window, so start finds no owner window.
  JSObject* loose = widget_find_component_class("window")(context->jsContext, context->globalObject, 0, nullptr);
  ASSERT_NE(loose, nullptr);
  jsval v = OBJECT_TO_JSVAL(loose);
  js_set_property(context->jsContext, context->globalObject, "loose", &v);
  EXPECT_EQ(failure("a.type = 'FADE'; a.target = loose; a.target2 = null; a.start()"),
            "2 owner window of target component is null");
}

TEST_F(AnimatorScript, HandlersAroundAPlayedFade) {
  show("var heard = []; function began() { heard.push('onStart'); } function ended() { heard.push('onFinish'); }"
       "var a = new Animator(); a.type = 'FADE'; a.target = one; a.onStart = 'began'; a.onFinish = 'ended';"
       "var quiet = new Animator(); quiet.target = two; quiet.onStart = 'null'; var done = true;");
  // onStart runs inside start. onFinish only arrives once the loop is pumped, which the next line
  // waits for.
  EXPECT_EQ(eval("a.start() + ' ' + heard.join()"), "true onStart") << "onStart runs before start returns";
  ASSERT_TRUE(widget_test::pumpUntil([&] { return eval("heard.join()") == "onStart,onFinish"; }, 20000));
  // quiet names 'null' as its onStart, and this checks that a full play of its effect records no
  // error.
  g_widgetError = WidgetError{};
  EXPECT_EQ(eval("quiet.start()"), "true");
  EXPECT_TRUE(allPlayed());
  EXPECT_EQ(g_widgetError.code, 0);
  // A handler naming no function is recorded.
  EXPECT_EQ(eval("a.onFinish = 'gone'; a.start()"), "true");
  ASSERT_TRUE(widget_test::pumpUntil([] { return g_widgetError.code != 0; }, 20000));
  EXPECT_EQ(error(), "7 function name is none");
  EXPECT_TRUE(allPlayed());
}

TEST_F(AnimatorScript, AnEffectOutlivingTheWidgetCallsNoHandler) {
  show("var heard = []; function ended() { heard.push('onFinish'); }"
       "var a = new Animator(); a.type = 'FADE'; a.frameCount = 50; a.target = one; a.onFinish = 'ended';"
       "var done = true;");
  EXPECT_EQ(eval("a.start()"), "true");
  // The widget stops while the effect still runs: its end calls into no ended script context.
  stop();
  EXPECT_TRUE(allPlayed());
}
