// The "textfield" and "textfieldEx" tags in the script test host, as tables of scripts with the error record read
// back: the password character's effect on the allowed modes and the mode, the mode words, the defaults of the
// maximum length, the values each setting takes and refuses (integral numbers only where numbers are asked, the
// lenient flags of "textfield"), the backgrounds the XML constructor keeps, and which component events reach
// "onTextChanged" and "onSubmit".
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "js_ui_component.h"
#include "script_host.h"
#include "t_background.h"
#include "t_search_field.h"
#include "t_text_area.h"
#include "toolkit_start.h"
#include "ui_set.h"

namespace {

using widget_test::ScriptHost;

class TextEntryScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    // The handset's skin set, as the host program registers it at start.
    ASSERT_EQ(initToolkitModules(), 1);
    if (!TPlugUiManager::getCurrentUiSet()) ASSERT_EQ(initUiSet(), 1);
    ASSERT_EQ(start(kScript, kPage), 0);
  }
  TComponent* componentOf(const char* name) {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name, &v);
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r ? r->obj : nullptr;
  }
  // A free object of the tag made by its script constructor under the name; false when none was made.
  bool make(const char* tag, const char* name) {
    WidgetContext* context = instance_->context;
    WidgetComponentConstructor ctor = widget_find_component_class(tag);
    jsval arg = STRING_TO_JSVAL(js_new_string_copy_z(context->jsContext, name));
    return ctor && ctor(context->jsContext, context->globalObject, 1, &arg);
  }

  static constexpr const char* kPage =
      "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
      "<textfield name=\"area\" x=\"0\" y=\"0\" width=\"200\" height=\"80\" text=\"hello\""
      " onTextChanged=\"changed\" onClick=\"clicked\"/>"
      "<textfieldEx name=\"search\" x=\"0\" y=\"100\" width=\"200\" height=\"30\" useType=\"SUBMIT\""
      " inputMode=\"XYZ\" onSubmit=\"submitted\" onTextChanged=\"changed\"/>"
      "<textfield name=\"tinted\" bgAlpha=\"128\"/>"
      "<textfield name=\"plain\"/>"
      "<textfieldEx name=\"red\" bgColor=\"#FF0000\"/>"
      "</window>";
  static constexpr const char* kScript =
      "var seen = [];"
      "function changed(o) { seen.push(o.name + ' changed'); return true; }"
      "function clicked(o) { seen.push(o.name + ' clicked'); return true; }"
      "function submitted(o) { seen.push(o.name + ' submitted'); return true; }";
};

}  // namespace

TEST_F(TextEntryScript, DefaultsModesAndPasswordCharacter) {
  ASSERT_TRUE(make("textfield", "madeArea"));
  ASSERT_TRUE(make("textfieldEx", "madeField"));
  check({
      {"madeArea.maxLength + ' ' + madeField.maxLength + ' ' + madeArea.inputMode + ' ' + madeField.useType",
       "255 16 KOR DEFAULT"},
      // The maximum lengths by default; a "textfieldEx" reads its stored value.
      {"area.maxLength + ' ' + search.maxLength", "255 16"},
      // An attribute naming no mode counts as absent: "KOR" is assigned.
      {"search.inputMode", "KOR"},
      {"search.inputMode = 'ENG'; search.inputMode", "ENG"},
      {"search.inputMode = 'nothing'", "<failed> 7 invalid input mode"},
      {"area.inputRestriction = 'none'", "<failed> 7 invalid input mode"},
      {"area.text + ' ' + typeof plain.text", "hello undefined"},
      {"area.text = null; typeof area.text", "undefined"},
      {"area.text = 5", "<failed> 4 vp is not string"},
      {"area.multiline = false; area.multiline", "true"},
      {"search.useType = 'NOSUBMITX'; search.useType", "NOSUBMITX"},
  });
  auto* search = dynamic_cast<TSearchField*>(componentOf("search"));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->getUseType(), 1);  // "SUBMIT" inside a longer word
  check({{"search.useType = 'DEFAULT'; search.useType", "DEFAULT"}});
  EXPECT_EQ(search->getUseType(), 0);
  // A password character in mode "KOR" with every mode allowed: modes 2-4 allowed, numbers chosen.
  auto* area = dynamic_cast<TTextArea*>(componentOf("area"));
  ASSERT_NE(area, nullptr);
  check({{"area.inputMode = 'KOR'; area.inputRestriction = 'ALL'; area.passwordChar = '#xyz'; area.passwordChar",
          "#xyz"}});
  EXPECT_EQ(area->getInputRestriction(), 0x1C);
  EXPECT_EQ(area->getInputMode(), TTextField::MODE_DIGITS);
  EXPECT_TRUE(area->isPasswordMode());
  EXPECT_EQ(area->getPasswordChar(), '#');
  // Typed text stays readable to the script; the empty character ends password mode.
  check({{"area.text = '4321'; area.text", "4321"}, {"area.text = ''; area.passwordChar = null; area.passwordChar", ""}});
  EXPECT_FALSE(area->isPasswordMode());
  // Mode words: "eng" lower, "ENG" upper, "NUM" digits.
  check({{"area.inputMode = 'eng'", "eng"}});
  EXPECT_EQ(area->getInputMode(), TTextField::MODE_LOWER);
  check({{"area.inputMode = 'NUM'", "NUM"}});
  EXPECT_EQ(area->getInputMode(), TTextField::MODE_DIGITS);
}

TEST_F(TextEntryScript, ValuesTakenAndRefused) {
  check({
      // Numbers must be integral for both tags.
      {"area.x = 2.5", "<failed> 4 invalid parameter"},
      {"area.width = '20'", "<failed> 4 invalid parameter"},
      {"area.fontSize = 1.5", "<failed> 4 vp is not String"},
      {"area.lineGap = 'wide'", "<failed> 4 invalid parameter"},
      {"area.maxLength = 2.5", "<failed> 4 invalid parameter"},
      {"area.maxLength = -1", "<failed> 7 invalid max length"},
      {"area.setBounds(0, 0, 10.5, 20)", "<failed> 4 invalid parameter"},
      {"area.setBounds(0, 0)", "<failed> 4 Not Exist Argument"},
      {"search.x = 1.5", "<failed> 4 invalid parameter"},
      {"search.maxLength = 0", "<failed> 7 invalid max length"},
      {"search.maxLength", "16"},
      {"search.setBounds(0, 0, 'a', 20)", "<failed> 4 setBounds() must have 4 arguments"},
      {"area.x = 3; area.lineGap = 2; area.x + ' ' + area.lineGap", "3 2"},
      {"area.maxLength = 3; area.text = 'abcdef'; area.text + ' ' + area.maxLength", "abc 3"},
      // "textfield" flags: false, null and 0 are false; 1 to 3 and any other value true.
      {"area.visible = 1; area.visible", "true"},
      {"area.visible = 3; area.visible", "true"},
      {"area.visible = 0; area.visible", "false"},
      {"area.visible = null; area.visible", "false"},
      {"area.visible = 'x'; area.visible", "true"},
      {"area.readonly = 2; area.readonly", "true"},
      {"area.readonly = false; area.readonly", "false"},
      // "textfieldEx" flags are booleans.
      {"search.readonly = 'yes'", "<failed> 4 invalid parameter"},
      {"search.visible = 2", "<failed> 4 invalid parameter"},
      {"area.onClick = 5", "<failed> 4 Text callback should be function"},
      {"search.onSubmit = 5", "<failed> 4 callback should be function"},
      {"area.fontColor = 'red'", "<failed> 4 invalid parameter"},
      {"area.bgImage = null; area.bgImage", ""},
      {"area.getLineCount()", "1"},
      {"area.getParent() === page", "true"},
  });
}

TEST_F(TextEntryScript, BackgroundsTheXmlConstructorKeeps) {
  // Only "bgAlpha": white at that alpha. No background attribute: the skin's look (no background of its own).
  TBackground* tinted = componentOf("tinted")->getBackground(TComponent::BG_NORMAL);
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(tinted->getAlpha(), 128);
  EXPECT_EQ(tinted->getColor().getValue() & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(componentOf("plain")->getBackground(TComponent::BG_NORMAL), nullptr);
  // A "textfieldEx" applies its null image last: the skin's look wins over its red colour.
  EXPECT_EQ(componentOf("red")->getBackground(TComponent::BG_NORMAL), nullptr);
}

TEST_F(TextEntryScript, ComponentEventsReachTheirHandlers) {
  TComponent* area = componentOf("area");
  TComponent* search = componentOf("search");
  ASSERT_NE(area, nullptr);
  ASSERT_NE(search, nullptr);
  // The idle commit (34) reaches no "textfield" handler; a text change (35) does.
  EXPECT_FALSE(area->fireEvent(TTextField::EV_IDLE_COMMIT, 0));
  EXPECT_EQ(eval("seen.join('|')"), "");
  EXPECT_TRUE(area->fireEvent(TTextField::EV_TEXT_CHANGED, 0));
  EXPECT_TRUE(area->fireEvent(JEP_EV_ACTION, 0));
  // "textfieldEx": both text events and the submit.
  EXPECT_TRUE(search->fireEvent(TTextField::EV_IDLE_COMMIT, 0));
  EXPECT_TRUE(search->fireEvent(TSearchField::EV_SUBMIT, 0));
  // The submit of a "textfield" is no event of its tag.
  EXPECT_FALSE(area->fireEvent(TSearchField::EV_SUBMIT, 0));
  EXPECT_EQ(eval("seen.join('|')"), "area changed|area clicked|search changed|search submitted");
  // SELECT pressed and released on the submitting field calls "onSubmit" once.
  TEvent press, release;
  press.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
  release.setKeyEvent(TEvent::KEY_RELEASED, JEP_KEY_SELECT, 0);
  search->handleKeyEvent(&press);
  search->handleKeyEvent(&release);
  EXPECT_EQ(eval("seen.filter(function (s) { return s == 'search submitted'; }).length"), "2");
}
