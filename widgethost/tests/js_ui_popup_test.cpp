// The "popup" tag in the script test host, its box shown on a window stack of the test as the host shows it: the
// popup type words, the focused button, the progress values, the answers "onButtonSelected" hears (the buttons, the
// check box, the typed PIN, none), the auto-close time and the button font.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "component_ui.h"
#include "handset_testkit.h"
#include "jeppl_system.h"
#include "js_ui_component.h"
#include "main_window.h"
#include "dialog_script_host.h"
#include "t_application.h"
#include "t_check_box.h"
#include "t_event.h"
#include "t_file.h"
#include "t_font.h"
#include "t_message_box.h"
#include "t_text_field.h"
#include "t_window_stack.h"
#include "toolkit_start.h"
#include "ui_set.h"

namespace {

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<popup name=\"ask\" popupType=\"CONFIRM\" text=\"Sure?\" focusedButton=\"CANCEL\" buttonFont=\"x\""
    " onButtonSelected=\"answered\"/>"
    "<popup name=\"note\" autoCloseTime=\"2000\" onButtonSelected=\"answered\"/>"
    "<popup name=\"pin\" popupType=\"PASSWORD\" onButtonSelected=\"answered\"/>"
    "<popup name=\"tick\" popupType=\"CHECK_YESNO\" checkText=\"again\" onButtonSelected=\"answered\"/>"
    "<popup name=\"bar\" popupType=\"PROGRESS\"/></window>";

const char kScript[] =
    "var heard = [];"
    "function answered(o, answer, checked) { heard.push(o.name + ' ' + answer + (checked ? ' checked' : '')); }";

class PopupScript : public widget_test::DialogScriptHost {
 protected:
  void SetUp() override {
    DialogScriptHost::SetUp();
    ASSERT_EQ(start(kScript, kPage), 0);
  }
  TMessageBox* box(const char* name) { return dynamic_cast<TMessageBox*>(componentOf(name)); }
  std::string heard() { return eval("heard.join('|')"); }
};

}  // namespace

TEST_F(PopupScript, TypesButtonsAndProgress) {
  TMessageBox* ask = box("ask");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->getType(), 2);
  EXPECT_STREQ(ask->getText().c_str(), "Sure?");
  EXPECT_EQ(ask->getFocusedButton(), TMessageBox::PART_BUTTON2) << "focusedButton=\"CANCEL\"";
  check({
      // The element's buttonFont is not read: every popup starts in the Gothic face.
      {"ask.buttonFont", "\xB0\xED\xB5\xF1"},
      // A one-button box refuses the default focused button: the property stays unset.
      {"note.popupType + ' ' + note.focusedButton + ' ' + note.autoCloseTime", "MESSAGE undefined 2000"},
      {"bar.progressMinValue + ' ' + bar.progressMaxValue + ' ' + bar.progressValue", "0 100 0"},
      {"bar.progressValue = 150; bar.progressValue", "0"},
      {"bar.progressValue = 40; bar.progressValue", "40"},
      {"tick.popupType", "CHECK_YESNO"},
  });
  EXPECT_EQ(failure("note.progressValue"), "0 ");
  EXPECT_EQ(failure("note.progressValue = 3"), "0 ");
  EXPECT_EQ(failure("ask.popupType = 'OTHER'"), "4 invalid parameter");
  EXPECT_EQ(ask->getType(), 2);
  EXPECT_EQ(failure("ask.onButtonSelected = 5"), "4 callback should be function");
  EXPECT_EQ(failure("note.focusedButton = 'CANCEL'"), "0 ") << "one button: refused";
  EXPECT_EQ(failure("ask.buttonFont = 7"), "4 vp is not String");
  TMessageBox* tick = box("tick");
  EXPECT_STREQ(tick->getPartText(3).c_str(), "\xBF\xB9");
  EXPECT_STREQ(tick->getPartText(4).c_str(), "\xBE\xC6\xB4\xCF\xBF\xE4");
  EXPECT_STREQ(tick->getPartText(7).c_str(), "again");
  EXPECT_FALSE(tick->isSoftkeyShown());
  // Each type word rebuilds the box; WORKING's only button reads Cancel.
  check({{"note.popupType = 'WORKING'; note.popupType", "WORKING"}});
  EXPECT_EQ(box("note")->getType(), 6);
  EXPECT_STREQ(box("note")->getPartText(3).c_str(), "\xC3\xEB\xBC\xD2");
}

TEST_F(PopupScript, AnswersReachOnButtonSelected) {
  // CONFIRM with CANCEL focused: SELECT answers CANCEL.
  TMessageBox* ask = box("ask");
  check({{"ask.show()", "true"}});
  ASSERT_EQ(stack()->getTopWindow(), ask);
  check({{"ask.show()", "true"}});
  EXPECT_EQ(shown(), 2) << "each show asks the host";
  EXPECT_EQ(ask->getFocusedButton(), TMessageBox::PART_BUTTON2) << "shown with the second button focused";
  tap(stack()->getTopWindow(), JEP_KEY_SELECT);
  EXPECT_EQ(heard(), "ask CANCEL");
  // CHECK_YESNO: the first button with the box ticked answers OK and true.
  TMessageBox* tick = box("tick");
  check({{"tick.show()", "true"}});
  static_cast<TCheckBox*>(tick->getPart(TMessageBox::PART_CHECKBOX))->setChecked(true);
  tick->focusButton(TMessageBox::PART_BUTTON1);
  tap(tick, JEP_KEY_SELECT);
  EXPECT_EQ(heard(), "ask CANCEL|tick OK checked");
  // A MESSAGE closed by close answers NONE.
  check({{"note.show(); note.close()", "true"}});
  EXPECT_EQ(heard(), "ask CANCEL|tick OK checked|note NONE");
  EXPECT_EQ(failure("note.show(1)"), "4 Not Exist Argument");
}

TEST_F(PopupScript, PasswordAnswersTheDigitsOnceAndEmptiesTheField) {
  TMessageBox* pin = box("pin");
  check({{"pin.show()", "true"}});
  ASSERT_EQ(stack()->getTopWindow(), pin);
  auto* field = dynamic_cast<TTextField*>(pin->getPart(TMessageBox::PART_PIN));
  ASSERT_NE(field, nullptr);
  // Digits reach the field through the platform's input method, which needs the program's window.
  setMainWindowHandle(hs_test::plainWindow(u"popup-main", u"main"));
  field->requestFocus(0);
  for (const char* d = "4711"; *d; ++d) tap(pin, static_cast<JepKeyValue>(*d));
  EXPECT_NE(stack()->getTopWindow(), pin) << "four digits close the box";
  EXPECT_EQ(heard(), "pin 4711");
  EXPECT_STREQ(field->getText().c_str(), "") << "the PIN stays with the handler only";
  // Shown again, the field is empty and a close answers the empty PIN.
  check({{"pin.show(); pin.close()", "true"}});
  EXPECT_EQ(heard(), "pin 4711|pin undefined") << "the empty PIN";
  setMainWindowHandle(nullptr);
}

TEST_F(PopupScript, AutoCloseTimeClosesTheBoxAfterItsTime) {
  auto shownAt = std::chrono::steady_clock::now();
  check({{"note.show()", "true"}});
  ASSERT_EQ(stack()->getTopWindow(), box("note"));
  ASSERT_TRUE(widget_test::pumpUntil([&] { return heard() == "note NONE"; }, 20000));
  EXPECT_GE(std::chrono::steady_clock::now() - shownAt, std::chrono::milliseconds(1900));
  EXPECT_EQ(stack()->getTopWindow(), base_.get());
  // 0 keeps a box open.
  check({{"note.autoCloseTime = 0; note.autoCloseTime", "0"}});
  EXPECT_FALSE(box("note")->isAutoClose());
}

TEST_F(PopupScript, ButtonFontChangesTheFaceOnlyOfThisBox) {
  TMessageBox* ask = box("ask");
  TComponentUi* look = ask->getComponentUi();
  ASSERT_NE(look, nullptr);
  auto fontOf = [](TComponentUi* ui) -> TFont* {
    auto* buttons = dynamic_cast<TComponentUi*>(static_cast<IObject*>(ui->getProperty(50017)));
    return buttons ? dynamic_cast<TFont*>(static_cast<IObject*>(buttons->getProperty(10001))) : nullptr;
  };
  TFont* before = fontOf(look);
  ASSERT_NE(before, nullptr) << "the default skin's message box look";
  int size = before->getFontSizeEx(), style = before->getFontStyle();
  check({{"ask.buttonFont = 'Other'; ask.buttonFont", "Other"}});
  TFont* after = fontOf(ask->getComponentUi());
  ASSERT_NE(after, nullptr);
  EXPECT_STREQ(after->getFontName().c_str(), "Other");
  EXPECT_EQ(after->getFontSizeEx(), size);
  EXPECT_EQ(after->getFontStyle(), style);
  EXPECT_NE(fontOf(box("note")->getComponentUi()), after) << "the other boxes keep theirs";
  check({{"ask.buttonFont = null; ask.buttonFont", "null"}});
}
