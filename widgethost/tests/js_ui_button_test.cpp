// The "button", "checkbox" and "radiobutton" tags in the script test host, as tables of scripts with the error
// record read back: default names, fonts and the button's shadow flag, alignment words, box images, the strict
// checks of the button and check box beside the radio button's lenient ones (whole integers for its geometry, and
// 1 counting as true), texts and text positions, handler names, and "onCheckedChanged" from script, key and touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_ui.h"
#include "handset_testkit.h"
#include "js_ui_component.h"
#include "js_ui_util.h"
#include "script_host.h"
#include "t_application.h"
#include "t_check_box.h"
#include "t_event.h"
#include "t_font.h"
#include "t_label.h"
#include "toolkit_start.h"
#include "ui_set.h"

namespace {

using widget_test::ScriptHost;

class ButtonScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    ASSERT_EQ(initToolkitModules(), 1);
    if (!TPlugUiManager::getCurrentUiSet()) ASSERT_EQ(initUiSet(), 1);
    ASSERT_TRUE(hs_test::install(std::string(UI_IMAGE_DIR) + "/pic.png", "\\My Storage\\script\\pic.png"));
    // The skin's label font on the three looks, as the host's skin file gives it.
    skinFont = new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
    for (const TClass* c : {TButton::staticClass(), TCheckBox::staticClass(), TRadioButton::staticClass()})
      ASSERT_TRUE(TPlugUiManager::getUi(c)->assignProperty(10001, skinFont.get()));
  }
  TComponent* componentOf(const std::string& name) {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name.c_str(), &v);
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r ? r->obj : nullptr;
  }
  TFont* fontOf(TComponent* c) {
    return dynamic_cast<TFont*>(static_cast<IObject*>(c->getComponentUi()->getProperty(10001)));
  }
  // The name a script-made object of the tag gets without one, and its component's id.
  std::pair<std::string, int> unnamed(const char* tag) {
    WidgetContext* context = instance_->context;
    JSContext* cx = context->jsContext;
    WidgetComponentConstructor ctor = widget_find_component_class(tag);
    EXPECT_NE(ctor, nullptr) << tag;
    JSObject* o = ctor ? ctor(cx, context->globalObject, 0, nullptr) : nullptr;
    if (!o) return {"", 0};
    jsval v = JSVAL_VOID;
    js_get_property(cx, o, "name", &v);
    JSString* s = js_value_to_string(cx, v);
    auto* r = static_cast<JsuiRecord*>(js_get_private(cx, o));
    return {s ? js_get_string_bytes(s) : "", r && r->obj ? r->obj->getTag() : 0};
  }
  static void tap(TComponent* c) {
    for (int type : {TEvent::TOUCH_DOWN, TEvent::TOUCH_UP}) {
      TEvent e;
      e.setTouchEvent(type, CJepPoint(5, 5));
      c->handleTouchEvent(&e);
    }
  }
  TObjectRef<TFont> skinFont;
};

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<button name=\"b\" x=\"10\" y=\"10\" width=\"100\" height=\"30\" text=\"OK\" onClick=\"onClick\"/>"
    "<checkbox name=\"c\" x=\"10\" y=\"50\" width=\"200\" height=\"30\" text=\"Box\" onCheckedChanged=\"onChanged\"/>"
    "<radiobutton name=\"r1\" x=\"10\" y=\"90\" width=\"200\" height=\"30\" onCheckedChanged=\"onChanged\"/>"
    "<radiobutton name=\"r2\" x=\"10\" y=\"130\" width=\"200\" height=\"30\" checked=\"true\""
    " onCheckedChanged=\"onChanged\"/>"
    "<radiobutton name=\"r3\" x=\"-1\" y=\"170\" width=\"200\" height=\"30\" onCheckedChanged=\"onChanged\"/>"
    "</window>";

const char kScript[] =
    "var seen = [];"
    "function onChanged(o, on) { seen.push(o.name + ' ' + on); }"
    "function onClick(o) { seen.push('click ' + o.name); return true; }"
    "function take() { var s = seen.join(';'); seen = []; return s; }";

}  // namespace

TEST_F(ButtonScript, DefaultsNamesFontsAndAlignment) {
  ASSERT_EQ(start(kScript, kPage), 0);
  // Script-made objects without a name: the radio button's prefix is not its tag name.
  for (const char* tag : {"button", "checkbox", "radiobutton"}) {
    auto [name, id] = unnamed(tag);
    std::string prefix = std::string(tag) == "radiobutton" ? "radio" : tag;
    EXPECT_EQ(name, prefix + "_" + std::to_string(id)) << tag;
  }
  auto* button = dynamic_cast<TButton*>(componentOf("b"));
  auto* box = dynamic_cast<TCheckBox*>(componentOf("c"));
  auto* r3 = dynamic_cast<TRadioButton*>(componentOf("r3"));
  ASSERT_TRUE(button && box && r3);
  // The button: "고딕" in CP949, 28 pixels, BOLD and SHADOW with the skin's shadow flag, centred both ways.
  ASSERT_NE(fontOf(button), nullptr);
  EXPECT_STREQ(fontOf(button)->getFontName().c_str(), "\xB0\xED\xB5\xF1");
  EXPECT_EQ(fontOf(button)->getFontSizeEx(), 28);
  EXPECT_EQ(fontOf(button)->getFontStyle(), 33);
  EXPECT_TRUE(*static_cast<bool*>(button->getComponentUi()->getProperty(26000)));
  EXPECT_EQ(button->getAlignment(), 18);
  // The toggles: "DEFAULT", 24 pixels, plain, left and middle, the text right of the box.
  ASSERT_NE(fontOf(box), nullptr);
  EXPECT_EQ(fontOf(box)->getFontName(), skinFont->getFontName());
  EXPECT_EQ(fontOf(box)->getFontSizeEx(), 24);
  EXPECT_EQ(box->getAlignment(), 17);
  EXPECT_EQ(box->getTextPosition(), 416);
  // A markup attribute still goes through the runtime's 16-bit reading.
  EXPECT_EQ(r3->getBounds().getX(), 65535);

  check({
      {"b.fontStyle = 'BOLD'; b.fontStyle", "BOLD"},
      {"c.hAlign = 'xxLEFTxx'; c.vAlign = 'BOTTOM'; c.hAlign", "xxLEFTxx"},
      {"r1.hAlign = 'xxRIGHTxx'; r1.hAlign", "xxRIGHTxx"},
      {"r1.hAlign = null; r1.hAlign", "LEFT"},
      {"r1.vAlign = 'BOTTOM'; r1.vAlign", "BOTTOM"},
      {"b.hAlign = null; '[' + b.hAlign + ']'", "[]"},
      {"c.font = null; c.fontSize", "24"},
      {"r1.font = 3", "<failed> 4 vp is not String"},
      {"b.font = 3", "<failed> 4 vp is not String"},
  });
  EXPECT_FALSE(*static_cast<bool*>(button->getComponentUi()->getProperty(26000)));
  EXPECT_EQ(fontOf(button)->getFontStyle(), 1);
  EXPECT_EQ(box->getAlignment(), 33);
  auto* r1 = dynamic_cast<TRadioButton*>(componentOf("r1"));
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->getAlignment(), 33);
  EXPECT_EQ(button->getAlignment() & 7, 0);
  // The face back to the skin's, keeping the size.
  EXPECT_EQ(fontOf(box)->getFontName(), skinFont->getFontName());
  EXPECT_EQ(fontOf(box)->getFontSizeEx(), 24);
}

TEST_F(ButtonScript, StrictAndLenientValuesTextsAndImages) {
  ASSERT_EQ(start(kScript, kPage), 0);
  TImage* pic = jsui_loadImage(instance_->context, "pic.png");
  ASSERT_NE(pic, nullptr);
  check({
      // Whole integers on the button and check box; the radio button keeps the low 16 bits, unsigned.
      {"b.x = -1; c.x = -1; r1.x = -1; [b.x, c.x, r1.x].join()", "-1,-1,65535"},
      {"r1.y = 65536 + 7; r1.width = -2; [r1.y, r1.width].join()", "7,65534"},
      {"c.x = '12'", "<failed> 4 invalid parameter"},
      {"r1.x = '12'; r1.x", "65535"},
      // 1 is no boolean for the check box; for the radio button it counts as true, 0 as false.
      {"c.checked = 1", "<failed> 4 invalid parameter"},
      {"c.checked", "false"},
      {"c.visible = 1", "<failed> 4 invalid parameter"},
      {"b.checked = 1; b.checked", "1"},
      {"r1.checked = 1; [r1.checked, r2.checked].join()", "true,false"},
      {"take()", "r1 true"},
      {"r1.visible = 0; r1.visible", "false"},
      {"r1.visible = 2; r1.visible", "true"},
      // Texts: strings only on the button and check box; any value on the radio button.
      {"b.text = 5", "<failed> 4 vp is not string"},
      {"c.text = 5", "<failed> 4 vp is not string"},
      {"r1.text = 5; r1.text", "5"},
      {"b.text = null; c.text = null; r1.text = null; '[' + b.text + '][' + c.text + '][' + r1.text + ']'",
       "[][][null]"},
      // Text positions.
      {"c.textPosition = 'TOP'", "<failed> 4 invalid parameter"},
      {"r1.textPosition = 'TOP'; r1.textPosition", "TOP"},
      {"c.textPosition = 'LEFT'; c.textPosition", "LEFT"},
      // Handlers are function names.
      {"b.onClick = function () {}", "<failed> 4 button callback should be function"},
      {"c.onCheckedChanged = 3", "<failed> 4 button callback should be function"},
      // Box images: a file of the widget, a missing one (accepted, nothing changes), the skin's back.
      {"c.image = 'pic.png'; r2.focusedImage = 'pic.png'; c.image", "pic.png"},
      {"c.focusedImage = 'none.png'; c.focusedImage", "none.png"},
      {"b.bgImage = 'none.png'; b.bgImage", "none.png"},
      {"b.setFocus(1)", "<failed> 4 Not Exist Argument"},
      {"c.setFocus(1)", "<failed> 4 setFocus() must have no arguments"},
      {"r1.getParent(1)", "<failed> 4 Not Exist Argument"},
      {"b.getParent(1)", "<failed> 4 getParent() must have no arguments"},
      {"r1.getParent() === page", "true"},
  });
  auto* box = dynamic_cast<TCheckBox*>(componentOf("c"));
  auto* r1 = dynamic_cast<TRadioButton*>(componentOf("r1"));
  auto* r2 = dynamic_cast<TRadioButton*>(componentOf("r2"));
  ASSERT_TRUE(box && r1 && r2);
  EXPECT_STREQ(r1->getText().c_str(), "");
  EXPECT_EQ(box->getTextPosition(), 116);
  EXPECT_EQ(static_cast<IObject*>(box->getComponentUi()->getProperty(27000)), static_cast<IObject*>(pic));
  EXPECT_EQ(box->getComponentUi()->getProperty(27001), nullptr);
  EXPECT_EQ(static_cast<IObject*>(r2->getComponentUi()->getProperty(28001)), static_cast<IObject*>(pic));
  check({{"c.image = ''; c.image", ""}});
  EXPECT_EQ(box->getComponentUi()->getProperty(27000), nullptr) << "the skin's default: none here";
}

TEST_F(ButtonScript, CheckedChangesReachTheHandler) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* box = dynamic_cast<TCheckBox*>(componentOf("c"));
  auto* r1 = dynamic_cast<TRadioButton*>(componentOf("r1"));
  auto* r3 = dynamic_cast<TRadioButton*>(componentOf("r3"));
  ASSERT_TRUE(box && r1 && r3);
  check({
      // From script: the check box calls nothing; selecting a radio button calls its handler alone, once.
      {"c.checked = true; c.checked", "true"},
      {"r3.checked = true; take()", "r3 true"},
      {"[r1.checked, r2.checked, r3.checked].join()", "false,false,true"},
      {"r3.checked = true; take()", ""},
      {"r3.checked = false; take() + r3.checked", "false"},
  });
  // By key: SELECT toggles the focused check box (mode 1, the tag's reader-less default) both ways.
  TApplication::setTouchMode(false);
  box->setFocused(true);
  for (int i = 0; i < 2; ++i) {
    TEvent select;
    select.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
    box->handleKeyEvent(&select);
  }
  check({{"take()", "c false;c true"}});
  // By touch: the radio button tapped is selected, its handler told; a tapped selected one tells nothing.
  tap(r1);
  tap(r1);
  check({{"take() + ' ' + r1.checked", "r1 true true"}});
  // A handler answering true takes the button's action.
  tap(componentOf("b"));
  componentOf("b")->setFocused(true);
  tap(componentOf("b"));
  check({{"take()", "click b"}});
  TApplication::setTouchMode(true);
}
