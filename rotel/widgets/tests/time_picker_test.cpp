// The time picker: its setters and the default state, the field steps and their normalising, the focus walk, the
// held arrows of keys and touches, drags applied by the step timer on the real toolkit timer, and the buttons
// ending it by touch and by SELECT, on a window stack of a fresh handset.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "component_ui.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "t_application.h"
#include "t_time_picker.h"
#include "t_window_stack.h"
#include "toolkit_events.h"

namespace {

// Stands in for the screen as a fixed 240 by 320 area, with a clip of the same size that ignores
// every change; SetUp installs it before any window is made.
class Screen : public CJepGraphics {
 public:
  TRectangle getBounds(int) override { return TRectangle(0, 0, 240, 320); }
  TRectangle getClip() override { return TRectangle(0, 0, 240, 320); }
  void setClip(const TRectangle&) override {}
};

// An application whose terminate does nothing, so releasing it in TearDown ends no process.
class Quiet : public TApplication {
 public:
  void terminate() override {}
};

// Records the component event type of each notification the picker raises. It returns false so no
// notification counts as handled.
class Log : public TNotificationHandler {
 public:
  std::vector<int> codes;
  // Codes pile up until a test clears them, so a test that counts codes clears them first.
  bool handleEvent(TEvent* e) override {
    codes.push_back(e->getComponentEventType());
    return false;
  }
  bool saw(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
};

// Answers the part the test names, as the skin's hit test would.
class PartUi : public TComponentUi {
 public:
  // containsPoint answers this for every point, so touchOn sets it just before each touch; a touch
  // on no part uses PART_NONE.
  int part = TTimePicker::PART_NONE;
  int containsPoint(TComponent*, const CJepPoint&) override { return part; }
  bool layout(TComponent*) override {
    ++layouts;
    return true;
  }
  // Counts layout calls by the picker; EachOpeningIsLaidOutByTheSkin expects one more for each
  // opening.
  int layouts = 0;
};

// The picker's clock in milliseconds, moved only by the tests (for example g_now += 150). It is
// never reset between cases, so the drag timing depends only on differences.
int64_t g_now = 0;
int64_t testClock() { return g_now; }

// A picker whose step timer cannot be made.
class NoTimerPicker : public TTimePicker {
 protected:
  // With no step timer the picker cannot apply a drag, which DragWithoutATimerChangesNothing
  // checks.
  TTimer* makeStepTimer() override { return nullptr; }
};

class TimePicker : public ::testing::Test {
 protected:
  // Order matters: the core and graphics come before the application, and the base window is
  // pushed first so the picker opens above it and shown() can tell the two apart. The clock is set
  // before the first picker is made.
  void SetUp() override {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    app->addRef();
    stack = app->getWindowStack(0);
    ASSERT_NE(stack, nullptr);
    base = new TWindow();
    stack->push(base.get(), nullptr);
    TTimePicker::setClock(testClock);
    g_now = 1000;
    ui = new PartUi();
    use(new TTimePicker());
  }
  // The handler is detached before the picker is dropped. log is declared after picker, so it is
  // destroyed first, and the picker must not keep a pointer to it.
  void TearDown() override {
    TTimePicker::setClock(nullptr);
    if (!picker.isNull()) picker->setNotificationHandler(nullptr);
    picker = nullptr;
    base = nullptr;
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
  }
  // Detaches the log from the picker being replaced. The new picker then gets the shared PartUi
  // and the log.
  void use(TTimePicker* made) {
    if (!picker.isNull()) picker->setNotificationHandler(nullptr);
    picker = made;
    picker->setComponentUi(ui.get(), true);
    picker->setNotificationHandler(&log);
  }
  // The picker at a 24-hour time with the given field focused (through RIGHT).
  void at(int hour, int minute, int field) {
    // setHour takes a 24-hour value, for example 21 becomes dial 9 PM. The focus loop that follows
    // ends because RIGHT wraps from field 4 to 0. Focus is kept between calls, so a later call may
    // press fewer times.
    picker->setHour(hour);
    picker->setMinute(minute);
    while (picker->getFocusedField() != field) press(JEP_KEY_RIGHT);
  }
  // Returns whether the picker handled the key, which the tests assert.
  bool press(JepKeyValue k) {
    TEvent e = key(TEvent::KEY_PRESSED, k);
    return picker->handleKeyEvent(&e);
  }
  bool release(JepKeyValue k) {
    TEvent e = key(TEvent::KEY_RELEASED, k);
    return picker->handleKeyEvent(&e);
  }
  // The default point 50, 50 matters only where the test names no coordinates; the part comes from
  // PartUi, not from the point.
  bool touchOn(int part, int kind, int x = 50, int y = 50) {
    ui->part = part;
    TEvent e = touch(kind, x, y);
    return picker->handleTouchEvent(&e);
  }
  // The time as the dial shows it: 24-hour from the dial hour and the half of the day.
  int hour24() const { return picker->getHour() % 12 + (picker->getAmPm() ? 12 : 0); }
  // The picker is shown only while it is the stack's top window; closing it leaves the base window
  // on top.
  bool shown() { return stack->getTopWindow() == picker.get(); }
  // False if done never holds within the pump's limit, so a step that never comes fails the test
  // instead of hanging.
  bool pumpUntil(const std::function<bool()>& done) { return port_fixture::pumpUntil(done, 20000); }

  // A raw pointer held by the explicit addRef in SetUp and the release in TearDown.
  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  TObjectRef<TWindow> base;
  TObjectRef<PartUi> ui;
  TObjectRef<TTimePicker> picker;
  Log log;
};

}  // namespace

TEST_F(TimePicker, DefaultsAndSetters) {
  // Expected button captions as raw bytes, compared with strcmp.
  const char* ok = "\xC8\xAE\xC0\xCE";
  const char* cancel = "\xC3\xEB\xBC\xD2";
  EXPECT_EQ(picker->getHour(), 12) << "a new picker shows AM 12:00";
  EXPECT_EQ(picker->getAmPm(), 0);
  EXPECT_EQ(picker->getMinute(), 0);
  EXPECT_EQ(picker->getFocusedField(), 0);
  EXPECT_STREQ(picker->getOkButton()->getText().c_str(), ok);
  EXPECT_STREQ(picker->getCancelButton()->getText().c_str(), cancel);
  // The content pane holds just the two buttons, OK first.
  TContainer* pane = picker->getContentPane();
  ASSERT_EQ(pane->getComponentCount(), 2);
  EXPECT_EQ(pane->getComponent(0), picker->getOkButton());
  EXPECT_EQ(pane->getComponent(1), picker->getCancelButton());
  EXPECT_TRUE(picker->getOkButton()->isFocusable());
  EXPECT_TRUE(picker->isKindOf(TDialog::staticClass()));

  // Each case runs on a fresh picker with no PartUi or log. The comma operator chains the setters;
  // an ignored value leaves the earlier 9 or 59 in place.
  struct Case {
    const char* what;
    std::function<void(TTimePicker*)> act;
    int dialHour, amPm, minute;
  } cases[] = {
      {"hour 0", [](TTimePicker* p) { p->setHour(0); }, 0, 0, 0},
      {"hour 12", [](TTimePicker* p) { p->setHour(12); }, 12, 1, 0},
      {"hour 21", [](TTimePicker* p) { p->setHour(21); }, 9, 1, 0},
      {"hour 24 ignored", [](TTimePicker* p) { p->setHour(9), p->setHour(24); }, 9, 0, 0},
      {"hour -1 ignored", [](TTimePicker* p) { p->setHour(9), p->setHour(-1); }, 9, 0, 0},
      {"PM at 09:30", [](TTimePicker* p) { p->setHour(9), p->setMinute(30), p->setAmPm(1); }, 9, 1, 30},
      {"AM at 21:30", [](TTimePicker* p) { p->setHour(21), p->setMinute(30), p->setAmPm(0); }, 9, 0, 30},
      {"AM/PM 2 ignored", [](TTimePicker* p) { p->setHour(9), p->setAmPm(2); }, 9, 0, 0},
      {"minute 60 ignored", [](TTimePicker* p) { p->setMinute(59), p->setMinute(60); }, 12, 0, 59},
  };
  for (const Case& c : cases) {
    // A new picker per case, so no case sees another's hour or half of the day.
    TObjectRef<TTimePicker> p(new TTimePicker());
    c.act(p.get());
    EXPECT_EQ(p->getHour(), c.dialHour) << c.what;
    EXPECT_EQ(p->getAmPm(), c.amPm) << c.what;
    EXPECT_EQ(p->getMinute(), c.minute) << c.what;
  }
}

TEST_F(TimePicker, FieldStepsNormalise) {
  struct Case {
    int hour, minute, field;
    bool up;
    int hourAfter, minuteAfter;
  } cases[] = {
      {23, 55, 3, true, 0, 5},   {0, 0, 4, false, 23, 59}, {11, 59, 4, true, 12, 0}, {0, 5, 3, false, 23, 55},
      {3, 0, 1, true, 3, 0},     {2, 0, 1, true, 12, 0},   {14, 0, 1, true, 0, 0},   {0, 0, 1, false, 14, 0},
      {10, 0, 1, false, 9, 0},   {12, 0, 1, false, 2, 0},  {23, 0, 1, false, 13, 0}, {9, 30, 0, true, 21, 30},
      {21, 30, 0, true, 9, 30},  {21, 30, 0, false, 9, 30}, {23, 0, 2, true, 0, 0},  {0, 0, 2, false, 23, 0},
  };
  // For example 23:55 with field 3 stepped up gives 00:05: the step carries into the hour and
  // wraps past midnight. 11:59 with field 4 up gives 12:00 and turns AM into PM.
  for (const Case& c : cases) {
    at(c.hour, c.minute, c.field);
    EXPECT_TRUE(press(c.up ? JEP_KEY_UP : JEP_KEY_DOWN));
    EXPECT_TRUE(release(c.up ? JEP_KEY_UP : JEP_KEY_DOWN));
    EXPECT_EQ(hour24(), c.hourAfter) << c.hour << ":" << c.minute << " field " << c.field << (c.up ? " up" : " down");
    EXPECT_EQ(picker->getMinute(), c.minuteAfter) << c.hour << ":" << c.minute << " field " << c.field;
    // The half of the day is checked from the expected 24-hour value.
    EXPECT_EQ(picker->getAmPm(), c.hourAfter >= 12 ? 1 : 0) << "the half of the day follows the hour";
  }
}

TEST_F(TimePicker, FocusWrapsAndHeldKeysMarkTheArrow) {
  // LEFT from field 0 wraps to field 4.
  EXPECT_TRUE(press(JEP_KEY_LEFT));
  EXPECT_EQ(picker->getFocusedField(), 4);
  EXPECT_TRUE(press(JEP_KEY_RIGHT));
  EXPECT_EQ(picker->getFocusedField(), 0);

  at(9, 0, 4);
  // A key steps on the press and marks its arrow until the release; repeats neither clear the mark
  // nor are asserted to step.
  EXPECT_TRUE(press(JEP_KEY_UP));
  EXPECT_TRUE(picker->isUpMarked());
  EXPECT_FALSE(picker->isDownMarked());
  EXPECT_EQ(picker->getMinute(), 1) << "the press steps";
  TEvent repeat = key(TEvent::KEY_REPEATED, JEP_KEY_UP);
  picker->handleKeyEvent(&repeat);
  EXPECT_TRUE(picker->isUpMarked()) << "held: still drawn held";
  EXPECT_TRUE(release(JEP_KEY_UP));
  EXPECT_FALSE(picker->isUpMarked());
  EXPECT_EQ(picker->getMinute(), 1) << "the release does not step";
  EXPECT_TRUE(press(JEP_KEY_DOWN));
  EXPECT_TRUE(picker->isDownMarked());
  EXPECT_TRUE(release(JEP_KEY_DOWN));
  EXPECT_FALSE(picker->isDownMarked());
  EXPECT_EQ(picker->getMinute(), 0);
}

TEST_F(TimePicker, TouchesOnArrowsAndFields) {
  // Touches differ from keys: the arrow is marked on touch-down but the step comes on touch-up,
  // even when the release lands on no part.
  at(9, 0, 4);
  // The up arrow: marked on touch-down, stepped on the release.
  EXPECT_TRUE(touchOn(TTimePicker::PART_UP, TEvent::TOUCH_DOWN));
  EXPECT_TRUE(picker->isUpMarked());
  EXPECT_EQ(picker->getMinute(), 0);
  EXPECT_TRUE(touchOn(TTimePicker::PART_NONE, TEvent::TOUCH_UP));
  EXPECT_FALSE(picker->isUpMarked());
  EXPECT_EQ(picker->getMinute(), 1);
  EXPECT_TRUE(touchOn(TTimePicker::PART_DOWN, TEvent::TOUCH_DOWN));
  EXPECT_TRUE(touchOn(TTimePicker::PART_DOWN, TEvent::TOUCH_UP));
  EXPECT_EQ(picker->getMinute(), 0);
  // A field part focuses that field; no part is not handled.
  EXPECT_TRUE(touchOn(TTimePicker::PART_FIELD0 + 2, TEvent::TOUCH_DOWN));
  EXPECT_EQ(picker->getFocusedField(), 2);
  EXPECT_FALSE(touchOn(TTimePicker::PART_FIELD0 + 2, TEvent::TOUCH_UP));
  EXPECT_FALSE(touchOn(TTimePicker::PART_NONE, TEvent::TOUCH_DOWN));
  picker->setVisible(false);
  // A hidden picker neither handles the touch nor marks the arrow.
  EXPECT_FALSE(touchOn(TTimePicker::PART_UP, TEvent::TOUCH_DOWN)) << "a hidden picker handles no touch";
  EXPECT_FALSE(picker->isUpMarked());
}

TEST_F(TimePicker, DragOnTheFocusedFieldStepsOnceByTheTimer) {
  struct Case {
    int moveTo, releaseAt;
    int minuteAfter;
  } cases[] = {
      // Resampled at 110 after 150 ms: a release 40 pixels below the sample steps down once.
      {110, 150, 59},
      // Released higher than the sample: up once.
      {110, 60, 1},
      // A tap: the same height as the sample steps up.
      {100, 100, 1},
  };
  for (const Case& c : cases) {
    at(0, 0, 4);
    // The touch-down at y 100 is the first sample. The move 150 ms later resamples the height, and
    // the release is compared with the latest sample.
    EXPECT_TRUE(touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_DOWN, 100, 100));
    g_now += 150;
    touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_MOVED, 100, c.moveTo);
    EXPECT_TRUE(touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_UP, 100, c.releaseAt));
    // Steps come only when the real toolkit timer fires, so pumpUntil waits for the change. From
    // 00:00 a step down on field 4 gives minute 59.
    EXPECT_EQ(picker->getMinute(), 0) << "the step waits for the timer";
    ASSERT_TRUE(pumpUntil([&] { return picker->getMinute() != 0; })) << c.releaseAt;
    EXPECT_EQ(picker->getMinute(), c.minuteAfter) << c.releaseAt;
  }
  // A move within 100 ms of the sample keeps the old sample: from 100 to a release at 140 is 40 below it.
  at(10, 0, 2);
  touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_DOWN, 100, 100);
  // Only 50 ms pass, so the move keeps the sample at 100. The release at 140 is below it, and
  // field 2 steps 10:00 down to 9:00.
  g_now += 50;
  touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_MOVED, 100, 130);
  touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_UP, 100, 140);
  ASSERT_TRUE(pumpUntil([&] { return hour24() != 10; }));
  EXPECT_EQ(hour24(), 9);
}

TEST_F(TimePicker, DragWithoutATimerChangesNothing) {
  use(new NoTimerPicker());
  at(8, 20, 3);
  // With no timer both touches are still handled, but the time and the focus stay as they were.
  EXPECT_TRUE(touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_DOWN, 100, 100));
  EXPECT_TRUE(touchOn(TTimePicker::PART_FOCUSED, TEvent::TOUCH_UP, 100, 140));
  EXPECT_EQ(hour24(), 8);
  EXPECT_EQ(picker->getMinute(), 20);
  EXPECT_EQ(picker->getFocusedField(), 3);
  // Its keys and arrows step as ever.
  EXPECT_TRUE(press(JEP_KEY_UP));
  EXPECT_EQ(picker->getMinute(), 30);
}

TEST_F(TimePicker, ButtonsEndItByTouchAndBySelect) {
  struct Case {
    int part;
    int code;
  } cases[] = {{TTimePicker::PART_OK, TTimePicker::EV_OK}, {TTimePicker::PART_CANCEL, TTimePicker::EV_CANCEL}};
  for (const Case& c : cases) {
    TButton* button = c.part == TTimePicker::PART_OK ? picker->getOkButton() : picker->getCancelButton();
    // A touch pressed and released on the button.
    picker->open(stack, false);
    ASSERT_TRUE(shown());
    log.codes.clear();
    EXPECT_TRUE(touchOn(c.part, TEvent::TOUCH_DOWN));
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(touchOn(c.part, TEvent::TOUCH_UP));
    EXPECT_TRUE(log.saw(c.code)) << c.part;
    EXPECT_FALSE(shown());
    // The picker lets go of the pressed button when it closes, so the second opening starts fresh.
    EXPECT_FALSE(button->isPressed()) << "shown again, the picker starts with its buttons up";
    // SELECT while the button has the focus ends it the same way.
    picker->open(stack, false);
    ASSERT_TRUE(shown());
    log.codes.clear();
    button->requestFocus(0);
    ASSERT_EQ(picker->getContentPane()->getFocusedComponent(), button);
    // SELECT goes to the picker, and the focused button's code must come first and be the only OK
    // or CANCEL raised.
    EXPECT_TRUE(press(JEP_KEY_SELECT));
    ASSERT_FALSE(log.codes.empty());
    EXPECT_EQ(log.codes.front(), c.code) << "raised before the picker leaves its stack";
    EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), TTimePicker::EV_OK) +
                  std::count(log.codes.begin(), log.codes.end(), TTimePicker::EV_CANCEL),
              1);
    EXPECT_FALSE(shown());
  }
}

TEST_F(TimePicker, ReleaseOnOkAfterPressingCancelRaisesNothing) {
  picker->open(stack, false);
  EXPECT_TRUE(touchOn(TTimePicker::PART_CANCEL, TEvent::TOUCH_DOWN));
  EXPECT_TRUE(picker->getCancelButton()->isPressed());
  // A release on a button other than the pressed one raises nothing and keeps the picker open, but
  // the press is still let go.
  EXPECT_TRUE(touchOn(TTimePicker::PART_OK, TEvent::TOUCH_UP));
  EXPECT_FALSE(picker->getCancelButton()->isPressed());
  EXPECT_FALSE(log.saw(TTimePicker::EV_OK));
  EXPECT_FALSE(log.saw(TTimePicker::EV_CANCEL));
  EXPECT_TRUE(shown());
  // Sliding off the buttons lets go of a pressed one.
  EXPECT_TRUE(touchOn(TTimePicker::PART_OK, TEvent::TOUCH_DOWN));
  // A move onto no part releases the pressed button and is not handled; the later release on OK
  // then finds nothing pressed.
  EXPECT_FALSE(touchOn(TTimePicker::PART_NONE, TEvent::TOUCH_MOVED));
  EXPECT_FALSE(picker->getOkButton()->isPressed());
  EXPECT_FALSE(touchOn(TTimePicker::PART_OK, TEvent::TOUCH_UP));
  EXPECT_TRUE(shown());
}

TEST_F(TimePicker, EachOpeningIsLaidOutByTheSkin) {
  // Each opening marks the picker for layout. Painting the stack runs PartUi::layout once, and
  // close between openings makes the second opening need layout again.
  for (int opening = 1; opening <= 2; ++opening) {
    picker->open(stack, false);
    EXPECT_TRUE(picker->isLayoutNeeded());
    stack->paint(stack->getScreenBounds(), false);
    EXPECT_EQ(ui->layouts, opening);
    picker->close();
  }
}
