// Frames, dialogs, menus and sliders: titles and the title bar, the dialog's settings, its opening and closing on a
// window stack and its auto-close timer on the real toolkit timer, and the slider's thumb, touches and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "boxed_values.h"
#include "class_table.h"
#include "component_ui.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "main_window.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "sized_image.h"
#include "t_application.h"
#include "t_frame.h"
#include "t_image.h"
#include "t_label.h"
#include "t_list.h"
#include "t_menu.h"
#include "t_message_box.h"
#include "t_check_box.h"
#include "t_slider.h"
#include "t_standard_dialog.h"
#include "t_text_field.h"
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

// ---- menus -------------------------------------------------------------------------------------------------------

namespace {

// Component events as "code:parameter" with their source.
class MenuLog : public TNotificationHandler {
 public:
  std::vector<std::string> seen;
  std::vector<TComponent*> sources;
  bool handleEvent(TEvent* e) override {
    seen.push_back(std::to_string(e->getComponentEventType()) + ":" + std::to_string(e->getComponentEventParam()));
    sources.push_back(e->getComponent());
    return false;
  }
};

// A menu of text rows "a", "b", ... with ids 10, 11, ...
TMenu* menuOf(int rows) {
  auto* menu = new TMenu();
  for (int i = 0; i < rows; ++i) menu->addItem(TString(std::string(1, static_cast<char>('a' + i)).c_str()), 10 + i, true);
  return menu;
}

TEvent press(JepKeyValue value) { return key(TEvent::KEY_PRESSED, value); }

}  // namespace

TEST(Menu, ItemsAndSubMenuBookkeeping) {
  TObjectRef<TMenu> menu(new TMenu());
  EXPECT_EQ(menu->getLevel(), 1);
  EXPECT_TRUE(menu->isSizeLimited());
  EXPECT_TRUE(menu->isLeftKeyClosing());
  EXPECT_TRUE(menu->isCloseOnOutsideTouch());
  EXPECT_TRUE(menu->isKindOf(TDialog::staticClass()));
  ASSERT_NE(menu->getList(), nullptr);
  EXPECT_EQ(menu->getContentPane()->getComponentCount(), 1);
  EXPECT_EQ(menu->getContentPane()->getComponent(0), menu->getList());
  // The container operations are refused: rows come only through the item operations.
  TObjectRef<TLabel> stray(new TLabel());
  EXPECT_EQ(menu->add(stray.get()), -1);
  EXPECT_FALSE(menu->insert(0, stray.get()));
  EXPECT_FALSE(menu->removeAll());

  // Insert: at 0 into an empty menu appends; at the count of a non-empty menu it is refused.
  EXPECT_TRUE(menu->insertItem(0, TString("first"), 7, true));
  EXPECT_FALSE(menu->insertItem(1, TString("past"), 8, true));
  EXPECT_TRUE(menu->insertItem(0, TString("zero"), 6, true));
  EXPECT_FALSE(menu->addItem(static_cast<TComponent*>(nullptr), 9, true));
  EXPECT_EQ(menu->getItemCount(), 2);
  EXPECT_EQ(menu->getItemId(0), 6);
  EXPECT_EQ(menu->getItemId(1), 7);
  EXPECT_EQ(menu->getItemId(2), -1);
  EXPECT_STREQ(menu->getItemText(1).c_str(), "first");
  EXPECT_EQ(menu->getList()->getItemId(0), 0) << "the list's own row id is always 0";

  // Alignment: any value but 1 stores 0; a root stores it as the root alignment too.
  struct Align {
    int set, expected;
  } aligns[] = {{1, 1}, {5, 0}, {1, 1}, {-1, 0}, {0, 0}, {1, 1}};
  for (const Align& a : aligns) {
    menu->setAlignment(a.set);
    EXPECT_EQ(menu->getAlignment(), a.expected) << a.set;
  }

  // Sub-menus: the opposite alignment, the root's alignment and the next level, created once.
  TMenu* sub = menu->getOrCreateSubMenu(1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(menu->getOrCreateSubMenu(1), sub);
  EXPECT_EQ(menu->getSubMenu(1), sub);
  EXPECT_EQ(menu->getSubMenu(0), nullptr);
  EXPECT_EQ(menu->getOrCreateSubMenu(2), nullptr);
  EXPECT_EQ(menu->getSubMenuCount(), 1);
  EXPECT_EQ(sub->getParentMenu(), menu.get());
  sub->addItem(TString("x"), 70, true);
  TMenu* subsub = sub->getOrCreateSubMenu(0);
  ASSERT_NE(subsub, nullptr);
  struct Level {
    TMenu* m;
    int level, alignment;
  } levels[] = {{menu.get(), 1, 1}, {sub, 2, 0}, {subsub, 3, 1}};
  for (const Level& l : levels) {
    EXPECT_EQ(l.m->getLevel(), l.level);
    EXPECT_EQ(l.m->getAlignment(), l.alignment) << l.level;
  }
  // The size limit reaches every sub-menu; setting a sub-menu's alignment leaves its root alignment alone.
  menu->setSizeLimited(false);
  EXPECT_FALSE(subsub->isSizeLimited());
  sub->setAlignment(1);
  EXPECT_EQ(sub->getAlignment(), 1);

  // The caller: none anywhere answers null; the root's handler is found from the deepest menu.
  EXPECT_EQ(subsub->getCaller(), nullptr);
  MenuLog log;
  menu->setNotificationHandler(&log);
  EXPECT_EQ(subsub->getCaller(), &log);

  // Rows added to the list directly have no sub-menu element.
  menu->getList()->addItem(TString("direct"), 0, 99, true);
  EXPECT_EQ(menu->getOrCreateSubMenu(2), nullptr);

  // Clearing: an empty sub-menu leaves the parent's count alone; one with rows lowers it.
  TObjectRef<TMenu> other(menuOf(2));
  TMenu* empty = other->getOrCreateSubMenu(0);
  TMenu* full = other->getOrCreateSubMenu(1);
  full->addItem(TString("y"), 80, true);
  EXPECT_EQ(other->getSubMenuCount(), 2);
  EXPECT_TRUE(empty->removeAllItems());
  EXPECT_EQ(other->getSubMenuCount(), 2);
  EXPECT_TRUE(full->removeAllItems());
  EXPECT_EQ(other->getSubMenuCount(), 1);
  EXPECT_TRUE(other->removeAllItems());
  EXPECT_EQ(other->getSubMenuCount(), 0);
  EXPECT_EQ(other->getItemCount(), 0);
  menu->setNotificationHandler(nullptr);
}

TEST_F(OnStack, EmptyMenuIsNeverShown) {
  TObjectRef<TMenu> menu(new TMenu());
  EXPECT_TRUE(menu->isDimming());
  menu->open(stack, false);
  EXPECT_EQ(stack->size(), 1);
  EXPECT_FALSE(menu->isDimming());
  EXPECT_FALSE(menu->isOpenMenu());
}

TEST_F(OnStack, MenuSoftKeysAndClosingKeys) {
  // By the root alignment: where "Close" goes, and which soft key closes the chain and which reaches the list.
  struct Case {
    int alignment;
    const char *left, *right;
    JepKeyValue closes, passes;
  } cases[] = {{0, "Close", "", JEP_KEY_SOFT1, JEP_KEY_SOFT2}, {1, "", "Close", JEP_KEY_SOFT2, JEP_KEY_SOFT1}};
  for (const Case& c : cases) {
    TObjectRef<TMenu> menu(menuOf(3));
    menu->setAlignment(c.alignment);
    TMenu* sub = menu->getOrCreateSubMenu(0);
    sub->addItem(TString("s"), 40, true);
    menu->open(stack, false);
    ASSERT_EQ(stack->getTopWindow(), menu.get());
    TString left, center, right;
    menu->getSoftkeys(left, center, right);
    EXPECT_STREQ(left.c_str(), c.left);
    EXPECT_STREQ(center.c_str(), "OK");
    EXPECT_STREQ(right.c_str(), c.right);
    EXPECT_TRUE(menu->getAutoCloseTime() > 0);
    TEvent open = press(JEP_KEY_RIGHT);
    EXPECT_TRUE(menu->handleKeyEvent(&open));
    ASSERT_EQ(stack->getTopWindow(), sub);
    // The sub-menu shows its parent's soft keys.
    TString sl, sc, sr;
    sub->getSoftkeys(sl, sc, sr);
    EXPECT_STREQ(sl.c_str(), c.left);
    EXPECT_STREQ(sr.c_str(), c.right);
    TEvent other = press(c.passes);
    sub->handleKeyEvent(&other);
    EXPECT_EQ(stack->size(), 3) << "the other soft key goes to the list";
    TEvent close = press(c.closes);
    EXPECT_TRUE(sub->handleKeyEvent(&close));
    EXPECT_EQ(stack->size(), 1) << c.alignment;
    EXPECT_FALSE(menu->isOpenMenu());
    EXPECT_FALSE(sub->isOpenMenu());
  }

  // LEFT: a root whose LEFT-closes-root bit is clear keeps it; a sub-menu always closes.
  TObjectRef<TMenu> menu(menuOf(2));
  TMenu* sub = menu->getOrCreateSubMenu(0);
  sub->addItem(TString("s"), 40, true);
  menu->setLeftKeyClosing(false);
  menu->open(stack, false);
  TEvent right = press(JEP_KEY_RIGHT);
  ASSERT_TRUE(menu->handleKeyEvent(&right));
  TEvent left = press(JEP_KEY_LEFT);
  EXPECT_TRUE(sub->handleKeyEvent(&left));
  EXPECT_EQ(stack->getTopWindow(), menu.get());
  left = press(JEP_KEY_LEFT);
  EXPECT_FALSE(menu->handleKeyEvent(&left));
  EXPECT_EQ(stack->getTopWindow(), menu.get());
  TEvent clear = press(JEP_KEY_CLEAR);
  EXPECT_TRUE(menu->handleKeyEvent(&clear));
  EXPECT_EQ(stack->size(), 1);
  // A closed menu takes no keys.
  TEvent select = press(JEP_KEY_SELECT);
  EXPECT_FALSE(menu->handleKeyEvent(&select));
}

TEST_F(OnStack, SelectOnADeepLeafPopsTheChainAndTellsTheRootsCaller) {
  MenuLog log;
  TMenu* root = menuOf(2);
  root->setNotificationHandler(&log);
  TObjectRef<TMenu> watch(root);
  TMenu* sub = root->getOrCreateSubMenu(1);
  sub->addItem(TString("s0"), 50, true);
  TMenu* leafMenu = sub->getOrCreateSubMenu(0);
  leafMenu->addItem(TString("t0"), 60, true);
  leafMenu->addItem(TString("t1"), 61, true);
  root->open(stack, false);
  watch = nullptr;  // the stack and the tree hold the menus from here on
  root->setFocusedItemIndex(1);
  TEvent select = press(JEP_KEY_SELECT);
  ASSERT_TRUE(root->handleKeyEvent(&select));
  ASSERT_EQ(stack->getTopWindow(), sub);
  EXPECT_TRUE(root->get(TString("menu.refresh")) != nullptr);
  select = press(JEP_KEY_SELECT);
  ASSERT_TRUE(sub->handleKeyEvent(&select));
  ASSERT_EQ(stack->getTopWindow(), leafMenu);
  EXPECT_EQ(stack->size(), 4);
  leafMenu->setFocusedItemIndex(1);
  log.seen.clear();
  log.sources.clear();
  select = press(JEP_KEY_SELECT);
  ASSERT_TRUE(leafMenu->handleKeyEvent(&select));
  EXPECT_EQ(stack->size(), 1) << "three windows popped";
  EXPECT_EQ(stack->getTopWindow(), base.get());
  // The windows' own closing and focus events come first; the choice is the last word, and the only one.
  ASSERT_FALSE(log.seen.empty());
  EXPECT_EQ(log.seen.back(), "160:1");
  EXPECT_EQ(log.sources.back(), leafMenu);
  EXPECT_EQ(std::count(log.seen.begin(), log.seen.end(), "160:1"), 1);
}

TEST_F(OnStack, TapOnALeafSendsTheActionOfItsContent) {
  MenuLog log;
  TObjectRef<TMenu> root(menuOf(3));
  root->setNotificationHandler(&log);
  TMenu* sub = root->getOrCreateSubMenu(0);
  sub->addItem(TString("s0"), 50, true);
  root->setBounds(0, 0, 240, 120);
  root->getContentPane()->setBounds(0, 0, 240, 120);
  TList* list = root->getList();
  list->setBounds(0, 0, 240, 120);
  for (int i = 0; i < 3; ++i) {
    auto* row = static_cast<TContainer*>(list->getComponent(i));
    row->setBounds(0, i * 30, 240, 30);
    row->getComponent(0)->setBounds(0, 0, 0, 30);
    row->getComponent(1)->setBounds(0, 0, 240, 30);
  }
  root->open(stack, false);
  ASSERT_EQ(stack->getTopWindow(), root.get());
  log.seen.clear();
  log.sources.clear();
  // A tap on the row with a sub-menu opens it.
  TEvent down = touch(TEvent::TOUCH_DOWN, 20, 15);
  TEvent up = touch(TEvent::TOUCH_UP, 20, 15);
  app->dispatchEvent(&down);
  app->dispatchEvent(&up);
  ASSERT_EQ(stack->getTopWindow(), sub);
  stack->pop(nullptr, true);
  ASSERT_EQ(stack->getTopWindow(), root.get());
  log.seen.clear();
  log.sources.clear();
  // A tap on a leaf closes the chain and sends the action with the row's content as source, not 160.
  down = touch(TEvent::TOUCH_DOWN, 20, 75);
  up = touch(TEvent::TOUCH_UP, 20, 75);
  app->dispatchEvent(&down);
  app->dispatchEvent(&up);
  EXPECT_EQ(stack->size(), 1);
  ASSERT_FALSE(log.seen.empty());
  EXPECT_EQ(log.seen.back(), "1:0");
  EXPECT_EQ(log.sources.back(), list->getItemContent(2));
  EXPECT_EQ(std::count(log.seen.begin(), log.seen.end(), "160:2"), 0);
  EXPECT_EQ(log.sources.back()->getTag(), 12);
}

TEST_F(OnStack, NumberKeysChooseAndArrowsReportFocusMoves) {
  MenuLog log;
  TObjectRef<TMenu> menu(menuOf(3));
  menu->setNotificationHandler(&log);
  menu->open(stack, false);
  ASSERT_EQ(stack->getTopWindow(), menu.get());
  // Rows that fit go straight to the list: no focus-move event of the menu's own.
  log.seen.clear();
  TEvent down = press(JEP_KEY_DOWN);
  menu->handleKeyEvent(&down);
  EXPECT_EQ(std::count(log.seen.begin(), log.seen.end(), "161:0"), 0);
  // A list that scrolls: the menu reports the focus move.
  TList* list = menu->getList();
  list->setBounds(0, 0, 240, 60);
  for (int i = 0; i < 3; ++i) {
    auto* row = static_cast<TContainer*>(list->getComponent(i));
    row->setBounds(0, i * 30, 240, 30);
    row->getComponent(1)->setBounds(0, 0, 240, 30);
  }
  list->setScrollable(true);
  menu->setFocusedItemIndex(0);
  log.seen.clear();
  down = press(JEP_KEY_DOWN);
  EXPECT_TRUE(menu->handleKeyEvent(&down));
  EXPECT_EQ(menu->getFocusedItemIndex(), 1);
  EXPECT_EQ(std::count(log.seen.begin(), log.seen.end(), "161:0"), 1);

  // A digit chooses its row as SELECT would: the menu closes and the caller hears 160 with the row.
  log.seen.clear();
  TEvent three = press(static_cast<JepKeyValue>(JEP_KEY_NUM0 + 3));
  EXPECT_TRUE(menu->handleKeyEvent(&three));
  EXPECT_EQ(stack->size(), 1);
  ASSERT_FALSE(log.seen.empty());
  EXPECT_EQ(log.seen.back(), "160:2");
}

// ---- standard input dialogs --------------------------------------------------------------------------------------

namespace {

// Items "s0", "s1", ... as the dialog's strings.
void giveItems(TStandardDialog* dialog, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("s" + std::to_string(i));
  std::vector<const char*> strings;
  for (const std::string& t : texts) strings.push_back(t.c_str());
  dialog->setItems(strings.data(), count);
}

bool press(TComponent* target, JepKeyValue value, int kind = TEvent::KEY_PRESSED) {
  TEvent e = key(kind, value);
  return target->handleKeyEvent(&e);
}

int buttonCount(TStandardDialog* dialog) {
  auto* grid = dynamic_cast<TContainer*>(dialog->getContentPane()->findComponentByTag(TStandardDialog::TAG_GRID));
  return grid ? grid->getComponentCount() : -1;
}

}  // namespace

TEST_F(OnStack, StandardDialogTypesPagesAndPageKeys) {
  // Buttons per type; a dialog made with type 0 keeps the empty grid its record started with.
  struct Shape {
    int type, buttons;
  } shapes[] = {{0, 0}, {1, 8}, {2, 12}};
  for (const Shape& c : shapes) {
    TObjectRef<TStandardDialog> dialog(new TStandardDialog(TString("Sym"), c.type));
    EXPECT_EQ(dialog->getType(), c.type);
    EXPECT_EQ(buttonCount(dialog.get()), c.buttons) << "type " << c.type;
  }
  TObjectRef<TStandardDialog> plain(new TStandardDialog());
  EXPECT_EQ(plain->getType(), 2);
  EXPECT_EQ(plain->getPage(), 1);
  plain->setType(1);
  EXPECT_EQ(buttonCount(plain.get()), 8);
  EXPECT_FALSE(plain->isAutoSize());
  plain->setAutoSize(true);
  EXPECT_FALSE(plain->isAutoSize()) << "never sized from its content";
  EXPECT_TRUE(plain->isCentered());
  EXPECT_TRUE(plain->isSoftkeyShown());
  EXPECT_TRUE(plain->isPageLabelVisible());
  plain->setPageLabelVisible(false);
  EXPECT_FALSE(plain->isPageLabelVisible());
  // The editor: first in the content pane, 100 bytes, no soft-key mode text, no blink.
  TTextField* editor = plain->getEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(plain->getContentPane()->getComponent(0), editor);
  EXPECT_EQ(editor->getMaxLength(), 100);
  EXPECT_FALSE(editor->isShowsModeOnSoftkey());

  // Page counts: items over buttons a page, at least one page for types 1 and 2, none for type 0.
  struct Count {
    int type, items, pages;
  } counts[] = {{2, 30, 3}, {2, 12, 1}, {2, 13, 2}, {2, 0, 1}, {1, 0, 1}, {1, 9, 2}, {0, 0, 0}, {0, 30, 0}};
  for (const Count& c : counts) {
    TObjectRef<TStandardDialog> dialog(new TStandardDialog(TString(""), c.type));
    giveItems(dialog.get(), c.items);
    EXPECT_EQ(dialog->getPageCount(), c.pages) << "type " << c.type << ", " << c.items << " items";
  }

  // 30 items in 3 pages: the page keys wrap both ways, setPage too.
  TObjectRef<TStandardDialog> dialog(new TStandardDialog(TString(""), 2));
  giveItems(dialog.get(), 30);
  EXPECT_TRUE(press(dialog.get(), JEP_KEY_UP));
  EXPECT_EQ(dialog->getPage(), 3);
  EXPECT_TRUE(press(dialog.get(), JEP_KEY_DOWN));
  EXPECT_EQ(dialog->getPage(), 1);
  EXPECT_TRUE(press(dialog.get(), JEP_KEY_DOWN));
  EXPECT_EQ(dialog->getPage(), 2);
  dialog->setPage(0);
  EXPECT_EQ(dialog->getPage(), 3);
  dialog->setPage(4);
  EXPECT_EQ(dialog->getPage(), 1);
  // Releases and other keys are not the dialog's.
  EXPECT_FALSE(press(dialog.get(), JEP_KEY_DOWN, TEvent::KEY_RELEASED));
  EXPECT_FALSE(press(dialog.get(), JEP_KEY_SOFT1));
  EXPECT_FALSE(press(dialog.get(), JEP_KEY_TALK));
  EXPECT_EQ(dialog->getPage(), 1);
  // A type-0 dialog has no pages: UP leaves it on page 0.
  TObjectRef<TStandardDialog> none(new TStandardDialog(TString(""), 0));
  EXPECT_TRUE(press(none.get(), JEP_KEY_UP));
  EXPECT_EQ(none->getPage(), 0);
}

TEST_F(OnStack, StandardDialogGridKeysInsertTheItemOfTheirPagePosition) {
  // With 8 buttons a page, '9', '*', '0' and '#' reach into the next page's items.
  struct Case {
    int type, page;
    JepKeyValue key;
    const char* inserted;
  } cases[] = {
      {2, 2, static_cast<JepKeyValue>('0'), "s22"}, {2, 2, JEP_KEY_POUND, "s23"}, {2, 2, JEP_KEY_STAR, "s21"},
      {2, 1, static_cast<JepKeyValue>('1'), "s0"},  {1, 1, static_cast<JepKeyValue>('9'), "s8"},
      {1, 1, JEP_KEY_POUND, "s11"},                 {1, 4, static_cast<JepKeyValue>('6'), "s29"},
      {2, 3, static_cast<JepKeyValue>('6'), "s29"}, {2, 3, static_cast<JepKeyValue>('7'), ""},
  };
  for (const Case& c : cases) {
    TObjectRef<TStandardDialog> dialog(new TStandardDialog(TString(""), c.type));
    giveItems(dialog.get(), 30);
    dialog->setPage(c.page);
    ASSERT_EQ(dialog->getPage(), c.page);
    EXPECT_TRUE(press(dialog.get(), c.key));
    EXPECT_STREQ(dialog->getEditorText().c_str(), c.inserted) << "type " << c.type << " page " << c.page << " key "
                                                               << static_cast<int>(c.key);
  }
  // Items go in at the caret.
  TObjectRef<TStandardDialog> dialog(new TStandardDialog(TString(""), 2));
  giveItems(dialog.get(), 3);
  dialog->setText(TString("ab"));
  dialog->getEditor()->setCursorPosition(1);
  press(dialog.get(), static_cast<JepKeyValue>('3'));
  EXPECT_STREQ(dialog->getEditorText().c_str(), "as2b");
  EXPECT_EQ(dialog->getEditorCursorPosition(), 3);
}

TEST_F(OnStack, StandardDialogTapsOnGridButtons) {
  TObjectRef<TStandardDialog> dialog(new TStandardDialog(TString(""), 2));
  dialog->setBounds(0, 0, 240, 200);
  TContainer* pane = dialog->getContentPane();
  pane->setBounds(0, 30, 240, 170);
  auto* grid = dynamic_cast<TContainer*>(pane->findComponentByTag(TStandardDialog::TAG_GRID));
  ASSERT_NE(grid, nullptr);
  grid->setBounds(4, 6, 232, 120);
  for (int i = 0; i < 12; ++i) {
    auto* button = static_cast<TLabel*>(grid->getComponent(i));
    button->setBounds((i % 3) * 70, (i / 3) * 30, 60, 25);
    button->setText(TString(("b" + std::to_string(i)).c_str()));
  }
  grid->getComponent(4)->setVisible(false);
  auto tap = [&](int kind, int x, int y) {
    TEvent e = touch(kind, x, y);
    return dialog->handleTouchEvent(&e);
  };
  // Button 5: column 2, row 1 of the grid, at (4 + 140, 30 + 6 + 30) in the dialog.
  EXPECT_TRUE(tap(TEvent::TOUCH_UP, 4 + 140 + 10, 30 + 6 + 30 + 10));
  EXPECT_STREQ(dialog->getEditorText().c_str(), "b5");
  // A press inserts nothing; nor does a release on a hidden button, in a gap or outside the grid.
  tap(TEvent::TOUCH_DOWN, 4 + 10, 30 + 6 + 10);
  tap(TEvent::TOUCH_UP, 4 + 70 + 10, 30 + 6 + 30 + 10);
  tap(TEvent::TOUCH_UP, 4 + 62, 30 + 6 + 10);
  tap(TEvent::TOUCH_UP, 10, 10);
  EXPECT_STREQ(dialog->getEditorText().c_str(), "b5");
  EXPECT_TRUE(tap(TEvent::TOUCH_UP, 4 + 1, 30 + 6 + 1));
  EXPECT_STREQ(dialog->getEditorText().c_str(), "b5b0");
}

// A text field in a window below, as the dialog's caller: the field opens it, gives it its text and settings, and
// takes the edited text and caret back whenever the dialog leaves the stack.
class SymbolDialog : public OnStack {
 protected:
  void SetUp() override {
    OnStack::SetUp();
    // The field knows the dialog it closes by its class's name.
    initClassTable();
    field = new TTextField();
    field->setMaxLength(30);
    field->setText(TString("ab"));
    field->setCursorPosition(1);
    base->add(field.get());
    field->setInputMode(TTextField::MODE_KOREAN);
  }
  void TearDown() override {
    field = nullptr;
    OnStack::TearDown();
    finalizeClassTable();
  }
  // Mode 1 opens the dialog on the field's stack.
  TStandardDialog* open() {
    field->setInputMode(TTextField::MODE_SYMBOL);
    auto* dialog = dynamic_cast<TStandardDialog*>(stack->getTopWindow());
    if (dialog) giveItems(dialog, 30);
    return dialog;
  }
  TObjectRef<TTextField> field;
};

TEST_F(SymbolDialog, OpensWithTheFieldsTextAndGivesTheEditedTextBack) {
  field->setOverwriteMode(true);
  TStandardDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(field->getSymbolDialog(), dialog);
  EXPECT_EQ(dialog->getCaller(), field.get());
  EXPECT_EQ(dialog->getType(), 2);
  EXPECT_STREQ(dialog->getEditorText().c_str(), "ab");
  EXPECT_EQ(dialog->getEditorCursorPosition(), 1) << "the caret where the field had it";
  EXPECT_EQ(dialog->getEditor()->getMaxLength(), 30);
  EXPECT_TRUE(dialog->getEditor()->isOverwriteMode());
  field->setOverwriteMode(false);
  dialog->getEditor()->setOverwriteMode(false);

  EXPECT_TRUE(press(dialog, static_cast<JepKeyValue>('2')));
  EXPECT_STREQ(dialog->getEditorText().c_str(), "as1b");
  EXPECT_STREQ(field->getText().c_str(), "ab") << "the field changes only when the dialog leaves";
  EXPECT_TRUE(press(dialog, JEP_KEY_SELECT));
  EXPECT_NE(stack->getTopWindow(), dialog);
  EXPECT_STREQ(field->getText().c_str(), "as1b");
  EXPECT_EQ(field->getCursorPosition(), 3);
}

TEST_F(SymbolDialog, TextTypedSurvivesAPopupClosingOverTheDialog) {
  TStandardDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  TObjectRef<TStandardDialog> held(dialog);
  press(dialog, static_cast<JepKeyValue>('1'));
  ASSERT_STREQ(dialog->getEditorText().c_str(), "as0b");
  TObjectRef<TWindow> popup(new TWindow());
  stack->push(popup.get(), nullptr);
  EXPECT_FALSE(dialog->isFocused());
  stack->pop(nullptr, true);
  ASSERT_EQ(stack->getTopWindow(), dialog);
  EXPECT_TRUE(dialog->isFocused()) << "the dialog gained the focus again";
  EXPECT_STREQ(dialog->getEditorText().c_str(), "as0b");
  EXPECT_STREQ(field->getText().c_str(), "ab");
}

TEST_F(SymbolDialog, ClearDeletesInTheEditorAndClosesWhenEmpty) {
  TStandardDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  TObjectRef<TStandardDialog> held(dialog);
  Log log;
  dialog->setNotificationHandler(&log);
  dialog->getEditor()->setCursorPosition(2);
  EXPECT_TRUE(press(dialog, JEP_KEY_CLEAR));
  EXPECT_STREQ(dialog->getEditorText().c_str(), "a");
  // A held CLEAR reaches the editor as a press, a repeat and a release.
  press(dialog, JEP_KEY_CLEAR, TEvent::KEY_REPEATED);
  EXPECT_STREQ(dialog->getEditorText().c_str(), "");
  EXPECT_EQ(stack->getTopWindow(), dialog);
  EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), 33), 0);
  // CLEAR on the empty editor: event 33, the dialog leaves and hands the empty text back.
  press(dialog, JEP_KEY_CLEAR);
  EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), 33), 1);
  EXPECT_NE(stack->getTopWindow(), dialog);
  EXPECT_STREQ(field->getText().c_str(), "");
  dialog->setNotificationHandler(nullptr);
}

TEST_F(SymbolDialog, Soft2AsksTheFieldForTheNextModeOrItsRememberedOne) {
  // Before any key: the next mode after the symbols (2); after one: the mode the field left for them (0).
  struct Case {
    bool typed;
    int mode;
  } cases[] = {{false, TTextField::MODE_DIGITS}, {true, TTextField::MODE_KOREAN}};
  for (const Case& c : cases) {
    field->setInputMode(TTextField::MODE_KOREAN);
    TStandardDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    if (c.typed) press(dialog, static_cast<JepKeyValue>('5'));
    EXPECT_TRUE(press(dialog, JEP_KEY_SOFT2));
    EXPECT_EQ(field->getInputMode(), c.mode) << "typed " << c.typed;
    EXPECT_EQ(stack->getTopWindow(), base.get()) << "leaving the symbol mode closes the dialog";
    EXPECT_STREQ(field->getText().c_str(), c.typed ? "as4b" : "ab");
    field->setText(TString("ab"));
    field->setCursorPosition(1);
  }
  // Without a caller SOFT2 is taken and does nothing.
  TObjectRef<TStandardDialog> alone(new TStandardDialog());
  EXPECT_TRUE(press(alone.get(), JEP_KEY_SOFT2));
}

// ---- message boxes -----------------------------------------------------------------------------------------------

namespace {
std::string text(const TString& t) { return t.c_str() ? t.c_str() : ""; }

// A message box on the stack with its buttons laid out by hand (no skin): in the content pane at (0, 0), button 1 at
// (10, 100, 60, 30), button 2 at (100, 100, 60, 30), the check box at (10, 140, 100, 30).
class Box : public OnStack {
 protected:
  void show(int type) {
    box = new TMessageBox(type);
    box->setBounds(0, 0, 200, 200);
    box->getContentPane()->setBounds(0, 0, 200, 200);
    int places[][4] = {{10, 100, 60, 30}, {100, 100, 60, 30}, {10, 140, 100, 30}};
    int parts[] = {TMessageBox::PART_BUTTON1, TMessageBox::PART_BUTTON2, TMessageBox::PART_CHECKBOX};
    for (int i = 0; i < 3; ++i)
      if (TComponent* c = box->getPart(parts[i])) c->setBounds(places[i][0], places[i][1], places[i][2], places[i][3]);
    box->setNotificationHandler(&log);
    box->open(stack, false);
    log.codes.clear();
  }
  void TearDown() override {
    if (!box.isNull()) box->setNotificationHandler(nullptr);
    box = nullptr;
    TApplication::setTouchMode(true);
    OnStack::TearDown();
  }
  bool press(JepKeyValue k) {
    TEvent e = key(TEvent::KEY_PRESSED, k);
    return box->handleKeyEvent(&e);
  }
  void tap(JepKeyValue k) {
    press(k);
    TEvent e = key(TEvent::KEY_RELEASED, k);
    box->handleKeyEvent(&e);
  }
  void typeDigits(const char* digits) {
    for (const char* d = digits; *d; ++d) tap(static_cast<JepKeyValue>(*d));
  }
  bool touchAt(int kind, int x, int y) {
    TEvent e = touch(kind, x, y);
    return box->handleTouchEvent(&e);
  }
  bool open() { return stack->getTopWindow() == box.get(); }
  // The event 160 reports, -1 when none came.
  int closedWith() {
    auto at = std::find(log.codes.begin(), log.codes.end(), TMessageBox::EV_CLOSED);
    return at == log.codes.end() ? -1 : box->getResult();
  }

  TObjectRef<TMessageBox> box;
  Log log;
};
}  // namespace

TEST_F(Box, TypesBuildTheirPartsAndButtons) {
  const char* ok = "\xC8\xAE\xC0\xCE";
  const char* cancel = "\xC3\xEB\xBC\xD2";
  struct Case {
    int type;
    int buttons;
    const char* first;
    const char* second;
    bool check;
    bool pin;
  } cases[] = {
      {0, 0, "", "", false, false},
      {1, 1, ok, "", false, false},
      {2, 2, ok, cancel, false, false},
      {3, 2, "\xBF\xB9", "\xBE\xC6\xB4\xCF\xBF\xE4", false, false},
      {4, 2, "\xBB\xE8\xC1\xA6", cancel, false, false},
      {5, 1, cancel, "", false, false},
      {6, 1, cancel, "", false, false},
      {7, 1, ok, "", true, false},
      {8, 2, ok, cancel, true, false},
      {9, 0, "", "", false, true},
      {10, 1, cancel, "", false, true},
      {11, 2, ok, cancel, false, true},
  };
  TObjectRef<TMessageBox> made(new TMessageBox());
  for (const Case& c : cases) {
    made->setType(c.type);
    SCOPED_TRACE(c.type);
    EXPECT_EQ(made->getType(), c.type);
    EXPECT_EQ(made->getButtonCount(), c.buttons);
    EXPECT_EQ(text(made->getPartText(3)), c.first);
    EXPECT_EQ(text(made->getPartText(4)), c.second);
    EXPECT_EQ(made->getPart(7) != nullptr, c.check);
    EXPECT_EQ(made->getPart(8) != nullptr, c.pin);
    EXPECT_NE(made->getPart(1), nullptr);
    EXPECT_NE(made->getPart(5), nullptr);
    EXPECT_NE(made->getPart(6), nullptr);
    EXPECT_EQ(made->getPart(2), nullptr) << "no second text until one is set";
  }
  // Out of range: nothing changes.
  made->setType(3);
  for (int bad : {12, -1}) {
    made->setType(bad);
    EXPECT_EQ(made->getType(), 3);
    EXPECT_NE(made->getPart(4), nullptr);
  }
  // A part left over from an earlier type is no part.
  made->setType(2);
  made->setType(1);
  EXPECT_EQ(made->getPart(4), nullptr);
  EXPECT_FALSE(made->setPartText(4, TString("x")));
  EXPECT_TRUE(made->setPartText(5, TString("x")));
  EXPECT_EQ(text(made->getPartText(5)), "");
  // The second text stays across types, added after the animation; the check box text and state.
  made->setSubText(TString("sub"));
  made->setType(8);
  TContainer* pane = made->getContentPane();
  EXPECT_EQ(pane->getComponentIndex(made->getPart(2)), pane->getComponentIndex(made->getPart(6)) + 1);
  EXPECT_EQ(text(made->getSubText()), "sub");
  EXPECT_TRUE(made->setCheckText("again"));
  EXPECT_EQ(text(made->getPartText(7)), "again");
  EXPECT_FALSE(made->isChecked());
  made->setType(1);
  EXPECT_FALSE(made->setCheckText("x"));
  EXPECT_EQ(made->getTextAlignment(), 18);
  made->setText(TString("message"));
  EXPECT_EQ(text(made->getText()), "message");
  // The three-argument form: title, then type, then message.
  TObjectRef<TMessageBox> titled(new TMessageBox(3, TString("asked"), TString("title")));
  EXPECT_EQ(titled->getType(), 3);
  EXPECT_EQ(text(titled->getText()), "asked");
  EXPECT_EQ(text(titled->getTitle()), "title");
  EXPECT_TRUE(titled->isCentered());
  EXPECT_FALSE(titled->isAutoSize());
  EXPECT_FALSE(titled->isAutoClose());
}

TEST_F(Box, KeysChooseAndClose) {
  TApplication::setTouchMode(false);
  // Type 3: SELECT on the second button answers No; CLEAR closes with no answer.
  show(3);
  EXPECT_EQ(log.codes, std::vector<int>());
  ASSERT_TRUE(box->focusButton(4));
  EXPECT_EQ(box->getFocusedButton(), 4);
  EXPECT_TRUE(press(JEP_KEY_SELECT));
  EXPECT_FALSE(open());
  EXPECT_EQ(closedWith(), TMessageBox::RESULT_NO);
  show(3);
  EXPECT_EQ(box->getResult(), TMessageBox::RESULT_NONE) << "showing again forgets the last answer";
  EXPECT_TRUE(press(JEP_KEY_CLEAR));
  EXPECT_EQ(closedWith(), TMessageBox::RESULT_NONE);
  // Types 7 and 8: DOWN from the first button reaches the check box, UP comes back; SELECT on the check box
  // leaves the box open.
  for (int type : {7, 8}) {
    SCOPED_TRACE(type);
    show(type);
    ASSERT_TRUE(box->focusButton(3));
    EXPECT_TRUE(press(JEP_KEY_DOWN));
    EXPECT_EQ(box->getContentPane()->getFocusedComponent(), box->getPart(7));
    EXPECT_EQ(box->getFocusedButton(), -1);
    press(JEP_KEY_SELECT);
    EXPECT_TRUE(open());
    EXPECT_TRUE(press(JEP_KEY_UP));
    EXPECT_EQ(box->getFocusedButton(), 3);
    press(JEP_KEY_SELECT);
    EXPECT_EQ(closedWith(), TMessageBox::RESULT_OK);
  }
  // The last window of a stack that keeps it: the box does not close by key.
  show(1);
  stack->setLastWindowClosable(false);
  stack->removeAllWindows();
  stack->push(box.get(), nullptr);
  log.codes.clear();
  EXPECT_FALSE(press(JEP_KEY_CLEAR));
  EXPECT_TRUE(open());
  stack->setLastWindowClosable(true);
}

TEST_F(Box, PinFieldTakesFourDigitsAndCloses) {
  TApplication::setTouchMode(false);
  // Digits reach the field through the platform's input method, which needs the program's window.
  setMainWindowHandle(hs_test::plainWindow(u"box-main", u"main"));
  show(11);
  TTextField* pin = static_cast<TTextField*>(box->getPart(8));
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->getMaxLength(), 4);
  pin->requestFocus(0);
  typeDigits("12");
  EXPECT_EQ(text(pin->getText()), "12");
  // CLEAR with digits in the field deletes one and leaves the box open.
  tap(JEP_KEY_CLEAR);
  EXPECT_EQ(text(pin->getText()), "1");
  EXPECT_TRUE(open());
  typeDigits("234");
  EXPECT_FALSE(open());
  EXPECT_EQ(closedWith(), TMessageBox::RESULT_NONE);
  EXPECT_EQ(text(pin->getText()), "1234");
  // A field left over from an earlier build of the box closes nothing.
  show(11);
  TObjectRef<TTextField> old(static_cast<TTextField*>(box->getPart(8)));
  box->setType(11);
  EXPECT_NE(box->getPart(8), old.get());
  for (const char* d = "1234"; *d; ++d) {
    TEvent e = key(TEvent::KEY_PRESSED, static_cast<JepKeyValue>(*d));
    old->handleKeyEvent(&e);
    e = key(TEvent::KEY_RELEASED, static_cast<JepKeyValue>(*d));
    old->handleKeyEvent(&e);
  }
  EXPECT_TRUE(open());
  // Without the close-when-complete flag the full field stays open.
  show(9);
  box->setCloseOnComplete(false);
  box->getPart(8)->requestFocus(0);
  typeDigits("1234");
  EXPECT_TRUE(open());
  setMainWindowHandle(nullptr);
}

TEST_F(Box, TouchesPressReleaseAndTheCheckBox) {
  TApplication::setTouchMode(true);
  show(2);
  // Pressed on the first button, released off it: event 10, still open, the button no longer pressed.
  EXPECT_TRUE(touchAt(TEvent::TOUCH_DOWN, 20, 110));
  EXPECT_TRUE(box->getPart(3)->isPressed());
  EXPECT_FALSE(touchAt(TEvent::TOUCH_UP, 20, 180));
  EXPECT_TRUE(open());
  EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), JEP_EV_RELEASED), log.codes.end());
  EXPECT_FALSE(box->getPart(3)->isPressed());
  // A press that hits no button: event 9.
  log.codes.clear();
  touchAt(TEvent::TOUCH_DOWN, 180, 10);
  EXPECT_EQ(log.codes.front(), JEP_EV_PRESSED);
  // A release without a press is not handled.
  EXPECT_FALSE(touchAt(TEvent::TOUCH_UP, 20, 110));
  // Pressed and released on the second button: Cancel.
  EXPECT_TRUE(touchAt(TEvent::TOUCH_DOWN, 110, 110));
  EXPECT_TRUE(touchAt(TEvent::TOUCH_UP, 110, 110));
  EXPECT_EQ(closedWith(), TMessageBox::RESULT_CANCEL);
  // The check box takes its own touches; shown again, it starts unchecked.
  show(8);
  auto* check = static_cast<TCheckBox*>(box->getPart(7));
  check->setChecked(true);
  EXPECT_TRUE(box->isChecked());
  stack->pop(nullptr, true);
  box->open(stack, false);
  EXPECT_FALSE(box->isChecked());
  touchAt(TEvent::TOUCH_DOWN, 20, 150);
  touchAt(TEvent::TOUCH_UP, 20, 150);
  EXPECT_TRUE(open());
  EXPECT_TRUE(box->isChecked());
}

TEST_F(Box, AnimationFlipsItsFramesWhileATypeSixBoxIsOpen) {
  show(6);
  auto* animation = static_cast<TMessageBoxAnimation*>(box->getPart(6));
  ASSERT_NE(animation, nullptr);
  EXPECT_FALSE(animation->addImage(nullptr));
  TObjectRef<TImage> picture(new Sized(4, 4));
  EXPECT_TRUE(animation->addImage(picture.get()));
  EXPECT_TRUE(animation->addImage(picture.get()));
  EXPECT_FALSE(animation->getComponent(0)->isVisible());
  // Opened without effect: event 161 at once, and the frames turn.
  EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), TMessageBox::EV_OPENED), 0) << "cleared by show";
  stack->pop(nullptr, true);
  log.codes.clear();
  box->open(stack, false);
  EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), TMessageBox::EV_OPENED), 1);
  EXPECT_EQ(log.codes.back(), TMessageBox::EV_OPENED);
  ASSERT_TRUE(animation->isRunning());
  ASSERT_TRUE(pumpUntil([&] { return animation->getFrameIndex() == 1; }));
  stack->pop(nullptr, true);
  EXPECT_FALSE(animation->isRunning());
  // An empty animation stops at its first tick.
  TObjectRef<TMessageBoxAnimation> empty(new TMessageBoxAnimation());
  empty->start();
  ASSERT_TRUE(pumpUntil([&] { return !empty->isRunning(); }));
}
