// The text field: the number formats, its text rules (line breaks, cuts on whole characters, password forms),
// key input through the platform's input method (held keys, CLEAR, RIGHT, the maximum length, telephone
// formatting, the handset keypad's answers), the idle commit on the real toolkit timer, input modes with their
// restriction and soft-key labels, and what a tap opens the handset keypad with. A fresh handset per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_table.h"
#include "component_ui.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "jeppl_system.h"
#include "korean_text.h"
#include "main_window.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "t_application.h"
#include "t_text_field.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"
#include "type_id.h"

using korean_text::cp949;

namespace {

std::string str(const TString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }
TString ts(const std::string& s) {
  TString out;
  out.setBytes(s.data(), static_cast<int>(s.size()));
  return out;
}

TEvent keyOf(int kind, int value, unsigned char native = 0) {
  TEvent e;
  e.setKeyEvent(static_cast<TEvent::KeyEventType>(kind), static_cast<JepKeyValue>(value), native);
  return e;
}

// The field's component events as "code:parameter".
class Log : public TNotificationHandler {
 public:
  std::vector<std::string> seen;
  bool note(TEvent* e) {
    seen.push_back(std::to_string(e->getComponentEventType()) + ":" + std::to_string(e->getComponentEventParam()));
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {
        {static_cast<H>(&Log::note), -1, 0, 32}, {static_cast<H>(&Log::note), -1, 0, 33},
        {static_cast<H>(&Log::note), -1, 0, 34}, {static_cast<H>(&Log::note), -1, 0, 35},
        {static_cast<H>(&Log::note), -1, 0, 36}, {static_cast<H>(&Log::note), -1, 0, 37},
        {static_cast<H>(&Log::note), -1, 0, 38}, {static_cast<H>(&Log::note), -1, 0, 39},
        {nullptr, 0, 0, 0}};
    return map;
  }
  int count(const std::string& what) const {
    int n = 0;
    for (const auto& s : seen) n += s == what;
    return n;
  }
};

// A delegate that publishes mode labels only, as the skin's would.
class LabelsUi : public TComponentUi {
 public:
  TString texts[7] = {"Symbols", "", "KO", "", "12", "ab", "AB"};
  bool publishProperties() override {
    for (int i = 0; i < 7; ++i) setProperty(14000 + i, 2, &texts[i]);
    return true;
  }
};

class Screen : public CJepGraphics {
 public:
  TRectangle getBounds(int) override { return TRectangle(0, 0, 240, 320); }
  TRectangle getClip() override { return TRectangle(0, 0, 240, 320); }
  void setClip(const TRectangle&) override {}
};

class Quiet : public TApplication {
 public:
  void terminate() override {}
};

class TextField : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    setMainWindowHandle(hs_test::plainWindow(u"field-main", u"main"));
    initTypeIDs();
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    app->addRef();
    TApplication::setTouchMode(false);
    stack = app->getWindowStack(0);
    window = new TWindow();
    window->setBounds(0, 0, 240, 320);
    window->getContentPane()->setBounds(0, 0, 240, 320);
    window->setNotificationHandler(&log);
    field = new TTextField();
    field->setBounds(10, 10, 200, 30);
    field->setFocusable(true);
    window->add(field);
    stack->push(window, nullptr);
    window->getContentPane()->setFocusedIndex(0);
    log.seen.clear();
  }
  void TearDown() override {
    window->setNotificationHandler(nullptr);
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
    setMainWindowHandle(nullptr);
  }
  bool send(int kind, int value, unsigned char native = 0) {
    TEvent e = keyOf(kind, value, native);
    return field->handleKeyEvent(&e);
  }
  // Press and release.
  void tap(int value) {
    send(TEvent::KEY_PRESSED, value);
    send(TEvent::KEY_RELEASED, value);
  }
  void typeDigits(const char* digits) {
    for (const char* d = digits; *d; ++d) tap(*d);
  }
  std::string text() { return str(field->getText()); }
  std::string shown() { return str(field->getTextModel()->text()); }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  TWindow* window = nullptr;
  TTextField* field = nullptr;
  Log log;
};

}  // namespace

// ---- number formats ----------------------------------------------------------------------------------------------

TEST(NumberFormats, HyphensByTheRulesOfTelephoneNumbers) {
  struct Case {
    const char* in;
    const char* phone;
  } cases[] = {
      {"01012345678", "010-1234-5678"},  // mobile: 3-4-4
      {"0212345678", "02-1234-5678"},    // Seoul, ten digits: 2-4-4
      {"021234567", "02-123-4567"},      // Seoul, nine digits: 2-3-4
      {"0311234567", "031-123-4567"},    // regional: 3-3-4
      {"0011234567890", "001-1234-567890"},  // international: 3-4-6
      {"12345678", "1234-5678"},
      {"1234567", "123-4567"},
      {"123", "123"},
      {"", ""},
      {"0031234567", "00312-345-67"},  // 003 takes five digits as its prefix
      {"00", "00"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(formatPhoneNumber(c.in)), c.phone) << c.in;
  EXPECT_EQ(str(stripHyphens("-0-10--12-")), "01012");
  EXPECT_EQ(str(stripHyphens("")), "");
  EXPECT_EQ(str(stripHyphens(formatPhoneNumber("01012345678"))), "01012345678");
  EXPECT_EQ(str(hyphenateAfterSix("1234567890")), "123456-7890");
  EXPECT_EQ(str(hyphenateAfterSix("123456")), "123456");
  // A text set from outside may hold double-byte characters where a cut falls: they move whole to the next piece.
  const char* kept[][2] = {
      {"12345\xB0\xA1" "7", "12345-\xB0\xA1" "7"},
      {"12345\xB0\xA1", "12345-\xB0\xA1"},
  };
  for (const auto& c : kept) EXPECT_EQ(str(hyphenateAfterSix(c[0])), c[1]) << c[0];
  EXPECT_EQ(str(formatPhoneNumber("01\xB0\xA1" "1234567")), "01-\xB0\xA1" "12-34567");
  EXPECT_EQ(str(formatPhoneNumber("010123\xB0\xA1" "5678")), "010-123-\xB0\xA1" "5678");
}

// ---- text rules --------------------------------------------------------------------------------------------------

TEST_F(TextField, TextRulesLineBreaksCutsAndCursor) {
  field->setMaxLength(40);
  field->setText("a\r\nb\nc\rd");
  EXPECT_EQ(text(), "a b c d");
  // Eleven two-byte characters: ten are kept at maximum 20 and at 21, never a lone lead byte.
  std::string eleven = cp949("가나다라마바사아자차카");
  ASSERT_EQ(eleven.size(), 22u);
  for (int max : {20, 21}) {
    field->setText("");
    field->setMaxLength(max);
    field->setText(ts(eleven));
    EXPECT_EQ(text(), eleven.substr(0, 20)) << max;
    EXPECT_EQ(field->getCursorPosition(), 20) << max;
  }
  // A model text over the limit: a double-byte character ending exactly at the limit goes as well.
  field->setMaxLength(20);
  field->getTextModel()->setText(ts(eleven), true);
  EXPECT_EQ(text(), eleven.substr(0, 18));
  // Same length keeps the caret; empty puts it at 0.
  field->setText("abcd");
  field->setCursorPosition(1);
  field->setText("wxyz");
  EXPECT_EQ(field->getCursorPosition(), 1);
  field->setText("");
  EXPECT_EQ(field->getCursorPosition(), 0);
  // A lower maximum cuts the text and puts the caret at its end; a higher one only changes the limit.
  field->setText("abcdefg");
  field->setCursorPosition(2);
  field->setMaxLength(5);
  EXPECT_EQ(text(), "abcde");
  EXPECT_EQ(field->getCursorPosition(), 5);
  field->setMaxLength(10);
  EXPECT_EQ(text(), "abcde");
  EXPECT_TRUE(log.seen.empty());  // setText fires nothing
  // Input type 2 takes only 14.
  field->setInputType(TTextField::TYPE_SIX_PREFIX);
  EXPECT_EQ(field->getMaxLength(), 14);
  field->setMaxLength(20);
  EXPECT_EQ(field->getMaxLength(), 14);
}

TEST_F(TextField, PasswordForms) {
  field->setPasswordMode(true, false);  // every mode allowed: refused
  EXPECT_FALSE(field->isPasswordMode());
  field->setInputRestriction(TTextField::RESTRICT_DIGITS);
  field->setPasswordMode(true, false);
  ASSERT_TRUE(field->isPasswordMode());
  EXPECT_FALSE(field->isDevicePassword());
  field->setPasswordChar('#');
  field->setText("1234");
  EXPECT_EQ(shown(), "####");
  EXPECT_EQ(text(), "1234");
  field->setPasswordMode(false, false);  // holds text: refused
  EXPECT_TRUE(field->isPasswordMode());
  EXPECT_FALSE(field->insertAtCursor("5"));
  EXPECT_FALSE(field->insertText("5", 0));
  EXPECT_FALSE(field->deleteText(0, 1));
  EXPECT_FALSE(field->setSelection(0, 2));
  EXPECT_FALSE(field->cut());
  EXPECT_FALSE(field->copy());
  EXPECT_FALSE(field->paste());
  EXPECT_EQ(text(), "1234");
  // A text of the same length keeps the caret only on a start of one of its own characters: the masks are one a
  // byte, and a caret left inside a double-byte character would split it with the next input.
  field->setText("12");
  field->setCursorPosition(1);
  field->setText("\xB0\xA1");
  EXPECT_EQ(field->getCursorPosition(), 0);
  // Device password: "SUCCESS" shows the handset's placeholder, anything else empties the field.
  field->setText("");
  field->setPasswordMode(true, true);
  ASSERT_TRUE(field->isDevicePassword());
  field->setText("SUCCESS");
  EXPECT_EQ(text(), "****");
  EXPECT_EQ(shown(), "####");
  field->setText("1234");
  EXPECT_EQ(text(), "");
  EXPECT_EQ(field->getCursorPosition(), 0);
}

// The masks are one a byte: keys that step, delete or overwrite go by the real text's characters, so a hidden
// double-byte character is never split or left half typed over.
TEST_F(TextField, PasswordKeysKeepDoubleByteCharactersWhole) {
  field->setInputRestriction(TTextField::RESTRICT_DIGITS);
  field->setPasswordMode(true, false);
  ASSERT_TRUE(field->isPasswordMode());
  field->setText("1\xB0\xA1" "2");
  ASSERT_EQ(shown(), "****");
  tap(JEP_KEY_LEFT);
  tap(JEP_KEY_LEFT);
  EXPECT_EQ(field->getCursorPosition(), 1);
  EXPECT_TRUE(field->moveCursor(1));
  EXPECT_EQ(field->getCursorPosition(), 3);
  tap(JEP_KEY_CLEAR);
  EXPECT_EQ(text(), "12");
  EXPECT_EQ(shown(), "**");
  EXPECT_EQ(field->getCursorPosition(), 1);
  // Overwriting: a held digit on the hidden character replaces all of it, in the real text too.
  field->setText("1\xB0\xA1" "2");
  field->setOverwriteMode(true);
  field->setCursorPosition(1);
  send(TEvent::KEY_PRESSED, '7');
  send(TEvent::KEY_REPEATED, '7');
  send(TEvent::KEY_RELEASED, '7');
  EXPECT_EQ(text(), "172");
  EXPECT_EQ(shown(), "***");
  EXPECT_EQ(field->getCursorPosition(), 2);
  // And the input method's committed answer over it.
  field->setText("1\xB0\xA1" "2");
  field->setCursorPosition(1);
  ASSERT_TRUE(field->applyInputResult("8", 1, "", 0));
  EXPECT_EQ(text(), "182");
  EXPECT_EQ(shown(), "***");
}

// A formatted field whose hyphens move under a composition ends the composition there: the next answer is placed
// after the text as it now stands, never over a hyphen or half a character.
TEST_F(TextField, ReformatEndsACompositionItMoves) {
  field->setInputType(TTextField::TYPE_SIX_PREFIX);
  field->setInputMode(TTextField::MODE_KOREAN);
  field->setText("1234");
  field->setCursorPosition(4);
  ASSERT_TRUE(field->applyInputResult("\xB0\xA1", 2, "\xB0\xA2\xB0\xA3", 4));
  EXPECT_EQ(text(), "1234\xB0\xA1-\xB0\xA2\xB0\xA3");
  EXPECT_TRUE(field->isCompositionCommitted());
  ASSERT_TRUE(field->applyInputResult("", 0, "\xB0\xA4", 2));
  EXPECT_EQ(text(), "1234\xB0\xA1-\xB0\xA2\xB0\xA3\xB0\xA4");
}

TEST_F(TextField, ClipboardAndEditing) {
  field->setText("hello");
  EXPECT_FALSE(field->cut());  // empty selection
  EXPECT_FALSE(field->paste());  // empty clipboard
  ASSERT_TRUE(field->setSelection(1, 3));
  EXPECT_TRUE(field->copy());
  EXPECT_TRUE(field->cut());
  EXPECT_EQ(text(), "hlo");
  EXPECT_EQ(field->getCursorPosition(), 1);
  field->setCursorPosition(3);
  EXPECT_TRUE(field->paste());
  EXPECT_EQ(text(), "hloel");
  EXPECT_EQ(field->getCursorPosition(), 5);
  EXPECT_FALSE(field->insertText("x", 9));  // past the end
  field->setMaxLength(6);
  EXPECT_FALSE(field->insertAtCursor("xy"));  // over the maximum
  EXPECT_TRUE(field->deleteText(0, 2));
  EXPECT_EQ(text(), "oel");
  EXPECT_EQ(field->getCursorPosition(), 0);
}

// ---- keys --------------------------------------------------------------------------------------------------------

TEST_F(TextField, KeysThroughThePlatformInputMethod) {
  // A release without its press does nothing.
  EXPECT_FALSE(send(TEvent::KEY_RELEASED, '7'));
  EXPECT_EQ(text(), "");
  // Held '5' types the digit once, the release types nothing more.
  send(TEvent::KEY_PRESSED, '5');
  EXPECT_TRUE(send(TEvent::KEY_REPEATED, '5'));
  EXPECT_TRUE(send(TEvent::KEY_RELEASED, '5'));
  EXPECT_EQ(text(), "5");
  EXPECT_EQ(log.seen, std::vector<std::string>({"35:0"}));
  // Held '5' without the digit mode: nothing, and the release goes through the input method as usual.
  field->setText("");
  field->setInputRestriction(TTextField::RESTRICT_LETTERS);
  send(TEvent::KEY_PRESSED, '5');
  EXPECT_FALSE(send(TEvent::KEY_REPEATED, '5'));
  EXPECT_EQ(text(), "");
  send(TEvent::KEY_RELEASED, '5');
  EXPECT_EQ(text(), "5");
  field->setInputRestriction(TTextField::RESTRICT_ALL);
  // Held CLEAR at 3 of six letters leaves the last three, caret at 0; at 0 nothing changes.
  field->setText("abcdef");
  field->setCursorPosition(3);
  send(TEvent::KEY_PRESSED, JEP_KEY_CLEAR);
  EXPECT_TRUE(send(TEvent::KEY_REPEATED, JEP_KEY_CLEAR));
  send(TEvent::KEY_RELEASED, JEP_KEY_CLEAR);
  EXPECT_EQ(text(), "def");
  EXPECT_EQ(field->getCursorPosition(), 0);
  send(TEvent::KEY_PRESSED, JEP_KEY_CLEAR);
  EXPECT_TRUE(send(TEvent::KEY_REPEATED, JEP_KEY_CLEAR));
  send(TEvent::KEY_RELEASED, JEP_KEY_CLEAR);
  EXPECT_EQ(text(), "def");
  // CLEAR on a non-empty field: the press is used, the release deletes before the caret.
  field->setCursorPosition(3);
  EXPECT_TRUE(send(TEvent::KEY_PRESSED, JEP_KEY_CLEAR));
  EXPECT_EQ(text(), "def");
  send(TEvent::KEY_RELEASED, JEP_KEY_CLEAR);
  EXPECT_EQ(text(), "de");
  // On an empty field the press fires event 32.
  field->setText("");
  log.seen.clear();
  send(TEvent::KEY_PRESSED, JEP_KEY_CLEAR);
  EXPECT_EQ(log.seen, std::vector<std::string>({"32:0"}));
  send(TEvent::KEY_RELEASED, JEP_KEY_CLEAR);
  // RIGHT at the end inserts a space; at the maximum it fires 33 instead.
  field->setMaxLength(4);
  field->setText("abc");
  tap(JEP_KEY_RIGHT);
  EXPECT_EQ(text(), "abc ");
  EXPECT_EQ(field->getCursorPosition(), 4);
  log.seen.clear();
  tap(JEP_KEY_RIGHT);
  EXPECT_EQ(text(), "abc ");
  EXPECT_EQ(field->getCursorPosition(), 4);
  EXPECT_EQ(log.seen, std::vector<std::string>({"33:0"}));
  // RIGHT at the end of a digits-only field becomes a press for the container.
  field->setInputRestriction(TTextField::RESTRICT_DIGITS);
  field->setText("12");
  send(TEvent::KEY_PRESSED, JEP_KEY_RIGHT);
  TEvent right = keyOf(TEvent::KEY_RELEASED, JEP_KEY_RIGHT, 7);
  EXPECT_FALSE(field->handleKeyEvent(&right));
  EXPECT_EQ(right.getKeyEventType(), TEvent::KEY_PRESSED);
  EXPECT_EQ(right.getNativeKeyCode(), 7);
  // UP and DOWN are never used by the field.
  EXPECT_FALSE(send(TEvent::KEY_PRESSED, JEP_KEY_UP));
  EXPECT_FALSE(send(TEvent::KEY_RELEASED, JEP_KEY_UP));
}

TEST_F(TextField, MaximumLengthAndTelephoneFormat) {
  field->setInputRestriction(TTextField::RESTRICT_DIGITS);
  field->setInputMode(TTextField::MODE_DIGITS);
  field->setMaxLength(4);
  log.seen.clear();
  typeDigits("12345");
  EXPECT_EQ(text(), "1234");
  EXPECT_EQ(log.count("33:0"), 1);
  EXPECT_EQ(log.count("35:0"), 4);
  field->setText("");
  field->setMaxLength(20);
  field->setInputType(TTextField::TYPE_PHONE);
  EXPECT_EQ(field->getInputMode(), TTextField::MODE_DIGITS);
  std::vector<std::string> steps;
  for (const char* d = "01012345678"; *d; ++d) {
    tap(*d);
    steps.push_back(text());
    EXPECT_EQ(field->getCursorPosition(), static_cast<int>(text().size()));
  }
  EXPECT_EQ(text(), "010-1234-5678");
  EXPECT_EQ(steps[3], "010-1");
  EXPECT_EQ(steps[6], "010-123-4");  // a middle of three until more than seven digits follow the prefix
  // The hyphens count against the maximum: thirteen characters fill a field of 13.
  field->setMaxLength(13);
  log.seen.clear();
  tap('9');
  EXPECT_EQ(text(), "010-1234-5678");
  EXPECT_EQ(log.seen, std::vector<std::string>({"33:0"}));
  // CLEAR on a formatted number reformats what is left.
  tap(JEP_KEY_CLEAR);
  EXPECT_EQ(text(), "010-123-4567");
}

TEST_F(TextField, HandsetKeypadAnswersAndReadOnly) {
  field->setMaxLength(6);
  // OK with a text longer than the maximum: cut to the maximum on a whole character.
  std::string korean = cp949("가나다라");
  JEPPL_setKeypadStr(("ab" + korean).c_str());
  EXPECT_TRUE(send(TEvent::KEY_PRESSED, JEP_KEY_KEYPAD_DONE, 1));
  EXPECT_EQ(text(), "ab" + korean.substr(0, 4));
  EXPECT_EQ(log.seen, std::vector<std::string>({"38:0", "35:0"}));
  field->setMaxLength(5);
  field->setText("");
  JEPPL_setKeypadStr(("ab" + korean).c_str());
  send(TEvent::KEY_PRESSED, JEP_KEY_KEYPAD_DONE, 1);
  EXPECT_EQ(text(), "ab" + korean.substr(0, 2));  // the lead byte at the limit is not kept alone
  // OK without a native code: events only, text unchanged.
  log.seen.clear();
  JEPPL_setKeypadStr("zz");
  send(TEvent::KEY_PRESSED, JEP_KEY_KEYPAD_DONE, 255);
  EXPECT_EQ(text(), "ab" + korean.substr(0, 2));
  EXPECT_EQ(log.seen, std::vector<std::string>({"38:0", "35:0"}));
  log.seen.clear();
  EXPECT_TRUE(send(TEvent::KEY_PRESSED, JEP_KEY_KEYPAD_CANCEL));
  EXPECT_EQ(log.seen, std::vector<std::string>({"39:0"}));
  // Read-only: every key is answered with 36 and false.
  field->setReadOnly(true);
  EXPECT_FALSE(field->isShowsModeOnSoftkey());
  log.seen.clear();
  EXPECT_FALSE(send(TEvent::KEY_PRESSED, '1'));
  EXPECT_FALSE(send(TEvent::KEY_RELEASED, '1'));
  EXPECT_EQ(log.seen, std::vector<std::string>({"36:0", "36:0"}));
  field->setShowsModeOnSoftkey(false);
  field->setReadOnly(false);
  EXPECT_TRUE(field->isShowsModeOnSoftkey());
}

// ---- composition and the idle commit -----------------------------------------------------------------------------

TEST_F(TextField, CompositionIsCommittedOnceAfterFourIdleTicks) {
  field->setInPlaceEditingAlways(true);
  field->setCursorBlink(true);
  field->setFocused(true);
  ASSERT_TRUE(field->isCursorBlinking());
  std::string ga = cp949("가"), gak = cp949("각");
  // An input method's answers: a composition begins, changes, then a character is finished and another begun.
  ASSERT_TRUE(field->applyInputResult("", 0, ga.c_str(), 2));
  EXPECT_FALSE(field->isCompositionCommitted());
  EXPECT_EQ(field->getCompositionLength(), 2);
  EXPECT_EQ(field->getCursorPosition(), 0);
  ASSERT_TRUE(field->applyInputResult("", 0, gak.c_str(), 2));
  EXPECT_EQ(text(), gak);
  ASSERT_TRUE(field->applyInputResult(gak.c_str(), 2, ga.c_str(), 2));
  EXPECT_EQ(text(), gak + ga);
  EXPECT_EQ(field->getCursorPosition(), 2);
  log.seen.clear();
  field->resetIdleTicks();
  TTimer* timer = field->getCursorTimer();
  timer->resetTimer();
  timer->setTimer(TTextField::kTickMs, field);
  ASSERT_TRUE(port_fixture::pumpUntil([&] { return log.count("34:0") > 0; }, 10000));
  EXPECT_TRUE(field->isCompositionCommitted());
  EXPECT_EQ(field->getCursorPosition(), 4);
  // Four more ticks without a composition fire nothing more.
  port_fixture::pump(TTextField::kTickMs * 4 + 200);
  EXPECT_EQ(log.count("34:0"), 1);
  EXPECT_EQ(text(), gak + ga);
}

// ---- modes -------------------------------------------------------------------------------------------------------

TEST_F(TextField, ModesRestrictionsAndSoftKeyLabels) {
  TObjectRef<LabelsUi> ui(new LabelsUi());
  field->setComponentUi(ui.get(), true);
  field->setFocused(true);
  struct Case {
    int restriction;
    int from;
    int set;  // -1 next
    int expected;
  } cases[] = {
      {4, 2, 0, 2}, {4, 2, -1, 2}, {24, 3, -1, 4}, {24, 4, -1, 3}, {31, 0, -1, 1}, {31, 2, -1, 3}, {31, 4, -1, 0},
      {1, 0, 3, 0}, {0, 3, 4, 3},  // mask 0 leaves the mode
  };
  for (const Case& c : cases) {
    field->setInputRestriction(31);
    field->setLastInputMode(c.from);
    field->setInputMode(c.from);
    field->setInputRestriction(c.restriction);
    field->setInputMode(c.set);
    EXPECT_EQ(field->getInputMode(), c.expected) << c.restriction << " " << c.from << " " << c.set;
  }
  // SOFT2 cycles in key mode and names the mode on the right soft key (the field focused again: the symbol dialog
  // of mode 1 took the focus while it was open).
  field->setInputRestriction(31);
  field->setInputMode(2);
  field->setFocused(true);
  const char* labels[] = {"ab", "AB", "KO"};
  for (const char* label : labels) {
    EXPECT_TRUE(send(TEvent::KEY_PRESSED, JEP_KEY_SOFT2));
    TString left, center, right;
    field->getSoftkeys(left, center, right);
    EXPECT_EQ(str(right), label);
  }
  // Touch mode: SOFT2 is not the field's, and a mode change leaves the soft keys but still fires 37.
  TApplication::setTouchMode(true);
  EXPECT_FALSE(send(TEvent::KEY_PRESSED, JEP_KEY_SOFT2));
  log.seen.clear();
  field->setInputMode(3);
  TString left, center, right;
  field->getSoftkeys(left, center, right);
  EXPECT_EQ(str(right), "KO");
  EXPECT_EQ(log.seen, std::vector<std::string>({"37:0"}));
  TApplication::setTouchMode(false);
  // Input type 1 keeps the digit mode.
  field->setInputType(TTextField::TYPE_PHONE);
  field->setInputMode(3);
  EXPECT_EQ(field->getInputMode(), 2);
  // Missing skin texts are empty.
  EXPECT_EQ(str(field->getSkinText(14003)), "");
  EXPECT_EQ(field->getSkinImage(14008), nullptr);
}

TEST_F(TextField, SymbolModeNeedsALastModeFirst) {
  TObjectRef<TTextField> fresh(new TTextField());
  fresh->setInputMode(TTextField::MODE_SYMBOL);  // no last mode yet: the digit mode, recorded
  EXPECT_EQ(fresh->getInputMode(), 2);
  EXPECT_EQ(fresh->getLastInputMode(), 2);
  fresh->setInputMode(TTextField::MODE_SYMBOL);  // no window: mode 1, no dialog, no event
  EXPECT_EQ(fresh->getInputMode(), 1);
  EXPECT_EQ(fresh->getSymbolDialog(), nullptr);
  fresh->setInputMode(-1);
  EXPECT_EQ(fresh->getInputMode(), 2);
  // Focus gain replaces mode 1 by the next mode.
  field->setInputMode(TTextField::MODE_SYMBOL);
  field->setInputMode(TTextField::MODE_SYMBOL);
  ASSERT_EQ(field->getInputMode(), 1);
  field->setFocused(true);
  EXPECT_EQ(field->getInputMode(), 2);
}

TEST_F(TextField, KeypadKindsAndModeFlags) {
  struct Case {
    int restriction;
    bool password, device;
    int kind;
    uint32_t allowed;
  } cases[] = {
      {31, false, false, 3, 0xF8000000u}, {4, false, false, 2, 0x40000000u}, {24, false, false, 3, 0x30000000u},
      {4, true, false, 5, 0x40000000u},   {4, true, true, 1, 0x40000000u},   {5, false, false, 3, 0xC0000000u},
  };
  for (const Case& c : cases) {
    TObjectRef<TTextField> f(new TTextField());
    f->setInputRestriction(c.restriction);
    f->setPasswordMode(c.password, c.device);
    EXPECT_EQ(f->getKeypadKind(), c.kind) << c.restriction;
    EXPECT_EQ(f->getKeypadAllowedModes(), c.allowed) << c.restriction;
  }
  field->setInputMode(3);
  EXPECT_EQ(field->getKeypadInitialMode(), 0x20000000u);
}

TEST_F(TextField, TouchesOpenTheKeypadOnlyOnAReleaseAfterAPress) {
  TApplication::setTouchMode(true);
  field->setFocused(true);
  JEPPL_setKeypadExecuted(0);
  TEvent down = touch(TEvent::TOUCH_DOWN, 5, 5), moved = touch(TEvent::TOUCH_MOVED, 6, 5),
         up = touch(TEvent::TOUCH_UP, 6, 5);
  EXPECT_FALSE(field->handleTouchEvent(&down));
  EXPECT_FALSE(field->handleTouchEvent(&moved));
  EXPECT_TRUE(field->handleTouchEvent(&up));
  EXPECT_EQ(JEPPL_getKeypadOwner(), field);
  JEPPL_setKeypadOwner(nullptr);
  // Read-only: nothing opens.
  field->setReadOnly(true);
  EXPECT_FALSE(field->handleTouchEvent(&down));
  EXPECT_FALSE(field->handleTouchEvent(&up));
  EXPECT_EQ(JEPPL_getKeypadOwner(), nullptr);
  // A tap places the caret; a drag of 5 pixels or more selects from the anchor.
  field->setReadOnly(false);
  field->setText("abcdefgh");
  field->setTouchDownPoint(CJepPoint(0, 5));
  field->setTouchPoint(CJepPoint(3, 5));
  field->placeCursorAtTouch();
  EXPECT_EQ(field->getSelectionAnchor(), field->getCursorPosition());
  EXPECT_EQ(field->getSelectionEnd(), field->getCursorPosition());
}

TEST(TextFieldClass, Registration) {
  ASSERT_EQ(initClassTable(), 1);
  const TClass* found = findClass("TTextField");
  ASSERT_EQ(found, TTextField::staticClass());
  TObjectRef<TObject> made(found->factory());
  EXPECT_EQ(made->getClass(), TTextField::staticClass());
  EXPECT_FALSE(static_cast<TTextField*>(made.get())->isKindOf(TTextField::staticClass()));
  EXPECT_TRUE(static_cast<TTextField*>(made.get())->isKindOf(TRootClass::staticClass()));
  finalizeClassTable();
}
