// Frames, dialogs and sliders: titles and the title bar, the dialog's settings, its opening and closing on a
// window stack and its auto-close timer on the real toolkit timer, and the slider's thumb, touches and events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boxed_values.h"
#include "component_ui.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "sized_image.h"
#include "t_application.h"
#include "t_frame.h"
#include "t_image.h"
#include "t_label.h"
#include "t_slider.h"
#include "t_window_stack.h"
#include "toolkit_events.h"
#include "type_id.h"

namespace {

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

// Component events as "code" in the order they came.
class Log : public TNotificationHandler {
 public:
  std::vector<int> codes;
  bool handleEvent(TEvent* e) override {
    codes.push_back(e->getComponentEventType());
    return false;
  }
};

// A dialog that notes when the stack lets go of it and when its timer fires.
class NotingDialog : public TDialog {
 public:
  int removed = 0;
  int fired = 0;
  void onTimer(void* parameter) override {
    ++fired;
    TDialog::onTimer(parameter);
  }
  bool onRemoved() override {
    ++removed;
    return TDialog::onRemoved();
  }
};

class OnStack : public ::testing::Test {
 protected:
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
  }
  void TearDown() override {
    base = nullptr;
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
  }
  bool pumpUntil(const std::function<bool()>& done, int ms = 20000) { return port_fixture::pumpUntil(done, ms); }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  TObjectRef<TWindow> base;
};

using Sized = SizedImage;

// A delegate that publishes a thumb image of a given width and a bar inset, and answers a fixed zone.
class ThumbUi : public TComponentUi {
 public:
  TObjectRef<TImage> thumb;
  TMargin inset;
  int zone = TSlider::ZONE_THUMB;
  int containsPoint(TComponent*, const CJepPoint&) override { return zone; }
  bool publishProperties() override {
    setProperty(53000, 5, &inset);
    return thumb.isNull() || setProperty(TSlider::THUMB_PROPERTY, 10, &thumb);
  }
};

// The value types the delegates publish their properties with.
class Types : public ::testing::Environment {
 public:
  void SetUp() override { initTypeIDs(); }
};
::testing::Environment* const kTypes = ::testing::AddGlobalTestEnvironment(new Types());

}  // namespace

TEST(Frame, TitleTitleImageAndTitleBar) {
  TObjectRef<TFrame> frame(new TFrame(TString("Inbox")));
  EXPECT_STREQ(frame->getTitle().c_str(), "Inbox");
  TContainer* bar = frame->getTitleBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getParent(), frame.get()) << "the bar is the frame's own child, not the content pane's";
  EXPECT_FALSE(bar->isFocusable());
  EXPECT_FALSE(bar->isEnabled());
  TImageLabel* label = frame->getTitleLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getParent(), bar);
  EXPECT_EQ(label->getTextPosition(), 416);
  EXPECT_EQ(label->getAlignment(), 18);
  EXPECT_FALSE(label->isFocusable());

  // resetTitleBar: new bar and label in place of the old ones (never the old), the title replaced.
  int children = frame->TContainer::getComponentCount();
  frame->resetTitleBar(TString("Sent"));
  EXPECT_NE(frame->getTitleLabel(), nullptr);
  EXPECT_EQ(frame->getTitleLabel()->getParent(), frame->getTitleBar());
  EXPECT_EQ(frame->TContainer::getComponentCount(), children) << "the old bar left the frame";
  EXPECT_STREQ(frame->getTitle().c_str(), "Sent");

  // The title is the "frame.text" property: a removed property reads as empty.
  frame->put(TString("frame.text"), TObjectRef<IObject>());
  EXPECT_STREQ(frame->getTitle().c_str(), "");
  EXPECT_EQ(frame->getTitleImage(), nullptr);
  TObjectRef<TImage> image(new TImage());
  frame->setTitleImage(image.get());
  EXPECT_EQ(frame->getTitleImage(), image.get());
  frame->setTitleImage(nullptr);
  EXPECT_EQ(frame->getTitleImage(), nullptr);
  EXPECT_TRUE(frame->isKindOf(TWindow::staticClass()));
  EXPECT_FALSE(frame->isKindOf(TFrame::staticClass()));
}

TEST(Dialog, DefaultsAndSettings) {
  TObjectRef<TDialog> dialog(new TDialog(TString("Ask")));
  EXPECT_TRUE(dialog->isDimming());
  EXPECT_TRUE(dialog->isCentered());
  EXPECT_FALSE(dialog->isAutoClose());
  EXPECT_FALSE(dialog->isAutoSize());
  EXPECT_FALSE(dialog->isCloseOnOutsideTouch());
  EXPECT_EQ(dialog->getAutoCloseTime(), 1500);
  EXPECT_EQ(dialog->getIconType(), -2);
  EXPECT_STREQ(dialog->getTitle().c_str(), "Ask");
  EXPECT_TRUE(dialog->isKindOf(TFrame::staticClass()));

  // Times of 0 and below keep the previous one.
  struct Time {
    int set, expected;
  } times[] = {{800, 800}, {0, 800}, {-5, 800}, {1, 1}};
  for (const Time& t : times) {
    dialog->setAutoCloseTime(t.set);
    EXPECT_EQ(dialog->getAutoCloseTime(), t.expected) << t.set;
  }
  // Sizing to content turns centring on; turning it off leaves centring as it was.
  dialog->setCentered(false);
  dialog->setAutoSize(true);
  EXPECT_TRUE(dialog->isCentered());
  dialog->setAutoSize(false);
  EXPECT_TRUE(dialog->isCentered());
  EXPECT_FALSE(dialog->isAutoSize());
  dialog->setCentered(false);
  dialog->setAutoSize(false);
  EXPECT_FALSE(dialog->isCentered());
  dialog->setDimming(false);
  EXPECT_FALSE(dialog->isDimming());
  dialog->setIconType(7);
  EXPECT_EQ(dialog->getIconType(), 7);
}

TEST_F(OnStack, DialogOpensAndClosesOnlyFromTheTop) {
  TObjectRef<NotingDialog> dialog(new NotingDialog());
  dialog->open(stack, true);
  EXPECT_EQ(stack->getTopWindow(), dialog.get());
  // Another window above: close only stops the timer, the dialog stays.
  TObjectRef<TWindow> above(new TWindow());
  stack->push(above.get(), nullptr);
  dialog->close();
  EXPECT_EQ(stack->size(), 3);
  EXPECT_EQ(dialog->removed, 0);
  stack->pop(nullptr, true);
  dialog->close();
  EXPECT_EQ(stack->size(), 1);
  EXPECT_EQ(dialog->removed, 1);
  // Closed again off the stack: nothing happens.
  dialog->close();
  EXPECT_EQ(stack->size(), 1);
}

TEST_F(OnStack, AutoClosingDialogClosesItselfOnce) {
  TObjectRef<NotingDialog> dialog(new NotingDialog());
  dialog->setAutoClose(true);
  dialog->setAutoCloseTime(50);
  dialog->open(stack, false);
  ASSERT_TRUE(pumpUntil([&] { return dialog->removed == 1; }));
  EXPECT_EQ(stack->getTopWindow(), base.get());
  // Shown again, it closes again after its time.
  dialog->open(stack, false);
  ASSERT_TRUE(pumpUntil([&] { return dialog->removed == 2; }));
  EXPECT_EQ(stack->size(), 1);
}

TEST_F(OnStack, AutoCloseTimerStopsWhenTheDialogLeavesEarly) {
  // A dialog popped before its time closes nothing later: the window pushed after it stays.
  TObjectRef<NotingDialog> dialog(new NotingDialog());
  dialog->setAutoClose(true);
  dialog->setAutoCloseTime(100);
  dialog->open(stack, false);
  stack->pop(nullptr, true);
  EXPECT_EQ(dialog->removed, 1);
  TObjectRef<NotingDialog> witness(new NotingDialog());
  witness->setAutoClose(true);
  witness->setAutoCloseTime(600);
  TObjectRef<TWindow> other(new TWindow());
  stack->push(other.get(), nullptr);
  witness->open(stack, false);  // closes itself well after the first dialog's time
  ASSERT_TRUE(pumpUntil([&] { return witness->removed == 1; }));
  EXPECT_EQ(dialog->removed, 1);
  EXPECT_EQ(dialog->fired, 0) << "the timer stopped when the dialog left";
  EXPECT_EQ(stack->getTopWindow(), other.get());
}

TEST(Slider, TouchPositionsGiveValuesAcrossTheBar) {
  // 200 wide, 20-wide thumb, range 0..100: the thumb centre runs from 10 to 190.
  struct Case {
    int left, right, x, value;
  } cases[] = {{0, 0, 110, 55}, {0, 0, 5, 0}, {0, 0, 195, 100}, {0, 0, 10, 0}, {0, 0, 190, 100},
               // Insets of 10 and 30: the bar runs from 10 to 170, the thumb centre from 20 to 160.
               {10, 30, 90, 50}, {10, 30, 20, 0}, {10, 30, 160, 100}, {10, 30, 185, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.right << " x " << c.x);
    TObjectRef<TSlider> slider(new TSlider());
    slider->setBounds(0, 0, 200, 30);
    TObjectRef<ThumbUi> ui(new ThumbUi());
    ui->thumb = new Sized(20, 20);
    ui->inset = TMargin(c.left, 0, c.right, 0);
    slider->setComponentUi(ui.get(), true);
    slider->setValue(c.value == 0 ? 100 : 0);
    slider->setValueDriven(false);
    slider->setThumbPosition(c.x);
    EXPECT_EQ(slider->getValue(), c.value);
    EXPECT_FALSE(slider->isValueDriven()) << "the thumb follows the finger, not the quantised value";
    EXPECT_EQ(slider->getThumbPosition(), c.x - c.left);
  }
}

TEST(Slider, NeverDividesByZero) {
  // A bar no wider than its thumb, an empty range, and a skin without a thumb image.
  TObjectRef<TSlider> slider(new TSlider());
  TObjectRef<ThumbUi> ui(new ThumbUi());
  ui->thumb = new Sized(20, 20);
  slider->setComponentUi(ui.get(), true);
  slider->setBounds(0, 0, 20, 20);
  slider->setThumbPosition(15);
  EXPECT_EQ(slider->getValue(), 100);
  slider->setThumbPosition(3);
  EXPECT_EQ(slider->getValue(), 0);
  slider->setBounds(0, 0, 10, 20);
  slider->setThumbPosition(9);
  EXPECT_EQ(slider->getValue(), 100);

  TObjectRef<TSlider> flat(new TSlider(5, 5, 5));  // not a range: 100 and 0
  EXPECT_EQ(flat->getMaximum(), 100);
  flat->setMaximum(0);  // the first bound is taken unchecked: maximum equals minimum
  flat->setComponentUi(ui.get(), true);
  flat->setBounds(0, 0, 200, 20);
  flat->setThumbPosition(150);
  EXPECT_EQ(flat->getValue(), 0);

  TObjectRef<TSlider> bare(new TSlider());
  TObjectRef<ThumbUi> noThumb(new ThumbUi());
  bare->setComponentUi(noThumb.get(), true);
  bare->setBounds(0, 0, 200, 20);
  bare->setThumbPosition(150);
  EXPECT_EQ(bare->getValue(), 0);
  EXPECT_EQ(bare->getThumbPosition(), 150);
}

TEST(Slider, ValueDrivenFlagAndEvents) {
  TObjectRef<TSlider> slider(new TSlider(100, 0, 10));
  EXPECT_FALSE(slider->isValueDriven());
  EXPECT_FALSE(slider->setValue(200));
  EXPECT_TRUE(slider->isValueDriven()) << "set whether or not the value was taken";
  slider->setValueDriven(false);
  // While value-driven the position is only recorded, the value stays.
  slider->setValueDriven(true);
  slider->setThumbPosition(150);
  EXPECT_EQ(slider->getThumbPosition(), 150);
  EXPECT_EQ(slider->getValue(), 10);
  EXPECT_TRUE(slider->isKindOf(TProgressBar::staticClass()));
}

TEST_F(OnStack, SliderTouchesByZone) {
  TObjectRef<TWindow> window(new TWindow());
  Log log;
  window->setNotificationHandler(&log);
  window->setBounds(0, 0, 240, 320);
  window->getContentPane()->setBounds(0, 0, 240, 320);
  auto* slider = new TSlider();
  slider->setBounds(20, 40, 200, 30);
  slider->setFocusable(true);
  TObjectRef<ThumbUi> ui(new ThumbUi());
  ui->thumb = new Sized(20, 20);
  slider->setComponentUi(ui.get(), true);
  window->add(slider);
  stack->push(window.get(), nullptr);
  auto send = [&](int kind, int x, int y) {
    TEvent e = touch(kind, x, y);
    return slider->handleTouchEvent(&e);
  };
  // DOWN on the bar: pressed (9), the thumb jumps there, the value follows (32).
  ui->zone = TSlider::ZONE_BAR;
  log.codes.clear();
  EXPECT_TRUE(send(TEvent::TOUCH_DOWN, 110, 10));
  EXPECT_EQ(slider->getValue(), 55);
  EXPECT_TRUE(slider->isFocused());
  EXPECT_EQ(stack->getTouchCapture(), slider);
  // MOVE on the bar off the thumb does not drag; MOVE on the thumb does.
  EXPECT_TRUE(send(TEvent::TOUCH_MOVED, 150, 10));
  EXPECT_EQ(slider->getValue(), 55);
  ui->zone = TSlider::ZONE_THUMB;
  EXPECT_TRUE(send(TEvent::TOUCH_MOVED, 150, 10));
  EXPECT_EQ(slider->getValue(), 77);
  // UP: released (10), the capture ends.
  EXPECT_TRUE(send(TEvent::TOUCH_UP, 150, 10));
  EXPECT_EQ(stack->getTouchCapture(), nullptr);
  // A MOVE outside: released (10), not taken.
  ui->zone = TSlider::ZONE_OUTSIDE;
  EXPECT_FALSE(send(TEvent::TOUCH_MOVED, 500, 10));
  std::vector<int> expected = {9, 32, 32, 10, 10};
  std::vector<int> seen;
  for (int code : log.codes)
    if (code == 9 || code == 10 || code == 32) seen.push_back(code);
  EXPECT_EQ(seen, expected);
  // Losing the focus ends a drag.
  ui->zone = TSlider::ZONE_THUMB;
  EXPECT_TRUE(send(TEvent::TOUCH_DOWN, 100, 10));
  EXPECT_EQ(stack->getTouchCapture(), slider);
  slider->setFocused(false);
  EXPECT_EQ(stack->getTouchCapture(), nullptr);
  stack->pop(nullptr, true);
}
