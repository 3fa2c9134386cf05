// The "progressbar" and "slider" tags in the script test host: defaults of markup and script, the toolkit's range
// rules read back through the properties, values of another kind, the bar natives' answers and messages, the
// image properties on the skin properties (the slider's two that only log), and "onValueChanged" from a set and
// from a drag of the thumb.
#include <gtest/gtest.h>

#include <string>

#include "component_ui.h"
#include "handset_testkit.h"
#include "js_ui_component.h"
#include "script_host.h"
#include "t_container.h"
#include "t_event.h"
#include "t_slider.h"
#include "toolkit_start.h"
#include "ui_set.h"
#include "wp_runtime.h"

namespace {

using widget_test::ScriptHost;

class ValueBarScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    ASSERT_EQ(initToolkitModules(), 1);
    if (!TPlugUiManager::getCurrentUiSet()) ASSERT_EQ(initUiSet(), 1);
    ASSERT_TRUE(hs_test::install(std::string(UI_IMAGE_DIR) + "/pic.png", "\\My Storage\\script\\pic.png"));
  }
  // The global name of an object the tag's script constructor made without a name.
  std::string make(const char* tag) {
    WidgetContext* context = instance_->context;
    WidgetComponentConstructor ctor = widget_find_component_class(tag);
    EXPECT_NE(ctor, nullptr) << tag;
    JSObject* o = ctor ? ctor(context->jsContext, context->globalObject, 0, nullptr) : nullptr;
    EXPECT_NE(o, nullptr) << tag;
    jsval name = JSVAL_VOID;
    if (o) js_get_property(context->jsContext, o, "name", &name);
    JSString* s = JSVAL_IS_STRING(name) ? JSVAL_TO_STRING(name) : nullptr;
    return s ? js_get_string_bytes(s) : "";
  }
  // Whether the component's look holds the skin's own value of the property.
  static bool skinDefault(TComponent* c, int id) {
    return c->getComponentUi()->getProperty(id) == TPlugUiManager::getUi(c->getClass())->getProperty(id);
  }
  static void touch(TComponent* c, int type, int x, int y) {
    TEvent e;
    e.setTouchEvent(type, CJepPoint(x, y));
    c->handleTouchEvent(&e);
  }
};

// The thumb is the 200-pixel picture on a 600-pixel slider: its centre runs from x 100 (the minimum) to 500. The
// skin places the thumb at the end of the fill inside the bar, so the slider takes the picture for both of them.
const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"640\" height=\"480\">"
    "<progressbar name=\"plain\" x=\"10\" y=\"10\" width=\"200\" height=\"20\"/>"
    "<progressbar name=\"ranged\" minValue=\"10\" maxValue=\"50\" value=\"30\" disableBgImage=\"pic.png\"/>"
    "<progressbar name=\"low\" minValue=\"150\" maxValue=\"200\" value=\"5\"/>"
    "<slider name=\"sl\" x=\"0\" y=\"0\" width=\"600\" height=\"40\" value=\"20\" bgImage=\"pic.png\" barImage=\"pic.png\""
    " thumbImage=\"pic.png\" onValueChanged=\"changed\"/>"
    "</window>";

const char kScript[] =
    "var seen = [];"
    "function changed(o, v) { seen.push(o.name + ' ' + v + ' ' + o.value); }";

}  // namespace

TEST_F(ValueBarScript, RangeValueAndNatives) {
  ASSERT_EQ(start(kScript, kPage), 0);
  std::string bar = make("progressbar");
  std::string slider = make("slider");
  EXPECT_EQ(bar.rfind("progressbar_", 0), 0u) << bar;
  EXPECT_EQ(slider.rfind("slider_", 0), 0u) << slider;
  check({
      // Without range attributes, and made by script: 0 to 100 at 0, shown, focusable and enabled.
      {"[plain.minValue, plain.maxValue, plain.value, plain.visible, plain.enable].join()", "0,100,0,true,true"},
      {"[" + slider + ".minValue, " + slider + ".maxValue, " + slider + ".value, " + slider + ".focusable].join()",
       "0,100,0,true"},
      {"[ranged.minValue, ranged.maxValue, ranged.value].join()", "10,50,30"},
      // The minimum is taken first, unchecked on a new bar; the value outside the range then is refused.
      {"[low.minValue, low.maxValue, low.value].join()", "150,200,150"},
      // A maximum at or below the minimum is refused, and so is a value outside the range: the bar's own values
      // read back.
      {"plain.minValue = 10; plain.maxValue = 5; plain.maxValue", "100"},
      {"plain.value", "10"},
      {"plain.value = 150; plain.value", "10"},
      {"plain.maxValue = 40; plain.value = 40; plain.maxValue = 20; plain.value", "20"},
      // Values of another kind are taken without effect.
      {"plain.x = 'abc'; plain.x", "10"},
      {"plain.visible = 'no'; plain.visible", "true"},
      {"plain.visible = 0; plain.visible", "false"},
      {"plain.value = '15'; plain.value", "20"},
      {"plain.onFocused = 3", "<failed> 4 progressbar callback should be function"},
      {"sl.onValueChanged = {}", "<failed> 4 slider callback should be function"},
      // The natives of the bars.
      {"typeof " + bar + ".getParent()", "undefined"},
      {"sl.getParent() === page", "true"},
      {"sl.setFocus(1)", "<failed> 4 setFocus() must have no arguments"},
      {"sl.refresh(1)", "<failed> 4 Not Exist Argument"},
      {"sl.getParent(1)", "<failed> 4 getParent() must have no arguments"},
      {"sl.setBounds(1, 2, 3)", "<failed> 4 setBounds() must have 4 arguments"},
      {"sl.setBounds(1, 2, 3, undefined)", "<failed> 4 setBounds() must have 4 arguments"},
      {"plain.setBounds(5, 6, 70, 8); [plain.x, plain.y, plain.width, plain.height].join()", "5,6,70,8"},
      {"sl.refresh(); sl.setFocus()", "undefined"},
  });
  auto* page = dynamic_cast<TContainer*>(componentOf("page"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getFocusedComponent(), componentOf("sl"));
}

TEST_F(ValueBarScript, ImagesOnTheSkin) {
  ASSERT_EQ(start(kScript, kPage), 0);
  TComponent* ranged = componentOf("ranged");
  TComponent* sl = componentOf("sl");
  ASSERT_NE(ranged, nullptr);
  ASSERT_NE(sl, nullptr);
  // The missing "disableBarImage" comes after "disableBgImage" and gives the skin's disabled background back.
  EXPECT_TRUE(skinDefault(ranged, 53003));
  check({{"ranged.disableBarImage = 'pic.png'; ranged.disableBarImage", "pic.png"}});
  EXPECT_FALSE(skinDefault(ranged, 53003));
  check({{"ranged.disableBarImage = null; ranged.disableBarImage", "null"}});
  EXPECT_TRUE(skinDefault(ranged, 53003));
  check({{"ranged.bgImage = 'pic.png'; ranged.bgImage = ''; ranged.bgImage", ""}});
  EXPECT_TRUE(skinDefault(ranged, 53001));
  EXPECT_FALSE(skinDefault(sl, TSlider::THUMB_PROPERTY));

  // A picture that does not load, undefined among them, is logged and the set taken; the slider's disabled bar
  // and thumb are only logged.
  unsigned char debug = wp_get_debug_output();
  wp_set_debug_output(1);
  testing::internal::CaptureStdout();
  check({
      {"ranged.barImage = undefined; typeof ranged.barImage", "undefined"},
      {"sl.disableBarImage = 'pic.png'; sl.disableThumbImage = 'pic.png'; sl.disableThumbImage", "pic.png"},
  });
  std::string log = testing::internal::GetCapturedStdout();
  wp_set_debug_output(debug);
  EXPECT_NE(log.find("image(undefined) load fail\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DISABLE_BAR_IMAGE not yet\nDISABLE_THUMB_IMAGE not yet\n"), std::string::npos) << log;
  EXPECT_TRUE(skinDefault(ranged, 53002));
  EXPECT_TRUE(skinDefault(sl, 53003));
}

TEST_F(ValueBarScript, ValueChangedFromSetAndDrag) {
  ASSERT_EQ(start(kScript, kPage), 0);
  TComponent* sl = componentOf("sl");
  ASSERT_NE(sl, nullptr);
  check({
      // The markup's value came before the handler.
      {"seen.length", "0"},
      // A change calls the handler before the set returns; the same value, or one outside the range, does not.
      {"sl.value = 30; seen.join(';')", "sl 30 30"},
      {"sl.value = 30; sl.value = 101; sl.value = 'x'; seen.length", "1"},
      // A new minimum moves the value with it but raises nothing.
      {"sl.minValue = 40; seen.join(';') + ' ' + sl.value", "sl 30 30 40"},
      {"sl.minValue = 0; seen = []; seen.length", "0"},
  });
  // Once the thumb has been drawn where the value puts it, pressed on the bar it jumps under the finger;
  // dragged, the value follows it.
  static_cast<TSlider*>(sl)->setValueDriven(false);
  touch(sl, TEvent::TOUCH_DOWN, 300, 20);
  touch(sl, TEvent::TOUCH_MOVED, 380, 20);
  touch(sl, TEvent::TOUCH_MOVED, 460, 20);
  touch(sl, TEvent::TOUCH_MOVED, 500, 20);
  touch(sl, TEvent::TOUCH_UP, 500, 20);
  check({{"seen.join(';')", "sl 50 50;sl 70 70;sl 90 90;sl 100 100"}, {"sl.value", "100"}});
}
