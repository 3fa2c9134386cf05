// Scroll bars and scroll panes: the bar's parts and drags, the pane's offset, visible range, focus follow and key
// navigation, and its touches and kinetic scrolling on the real toolkit timer through the platform loop, with the
// clock the kinetic steps measure with under the test's control; the sliding tab, whose strip is such a pane.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "component_ui.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "t_application.h"
#include "t_background.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_sliding_tab.h"
#include "t_timer.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"
#include "type_id.h"

namespace {

TEvent key(JepKeyValue value, int kind = TEvent::KEY_PRESSED) { return key(kind, value); }

// The clock of the kinetic steps: every reading moves it on by `step` milliseconds, so each 20 ms step of the
// real timer measures exactly the time the test says.
int64_t g_now = 1000;
int64_t g_step = 20;
int64_t testClock() {
  g_now += g_step;
  return g_now;
}

// A delegate that names one part for every point, and publishes a track background whose image margins shorten
// the bar's track.
class PartUi : public TComponentUi {
 public:
  int part = 0;
  TObjectRef<TBackground> track;
  int containsPoint(TComponent*, const CJepPoint&) override { return part; }
  bool publishProperties() override { return track.isNull() || setProperty(TScrollBar::TRACK_PROPERTY, 8, &track); }
};

// A pane that notes its moves and kinetic steps.
class NotingPane : public TScrollPane {
 public:
  std::vector<int> moves;
  int ticks = 0;
  void scrollBy(int delta) override {
    moves.push_back(delta);
    TScrollPane::scrollBy(delta);
  }
  void onTimer(void* parameter) override {
    ++ticks;
    TScrollPane::onTimer(parameter);
  }
  int offset() const { return getScrollPosition().y; }
};

// A class record named as the lists' is, for the operations that leave lists alone.
class ListLike : public TScrollPane {
 public:
  const TClass* getClass() const override {
    static const TClass record = {"TList", nullptr};
    return &record;
  }
};

// The component events of the panes and their children, as "code:tag".
class Log : public TNotificationHandler {
 public:
  std::vector<std::string> seen;
  bool note(TEvent* e) {
    seen.push_back(std::to_string(e->getComponentEventType()) + ":" + std::to_string(e->getComponent()->getTag()));
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Log::note), -1, 0, 32},
                                         {static_cast<H>(&Log::note), -1, 0, 33},
                                         {static_cast<H>(&Log::note), -1, 0, 64},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
  int count(const std::string& what) const {
    int n = 0;
    for (const auto& s : seen) n += s == what;
    return n;
  }
};

// A screen of 320 x 480 for the speed limits.
class Screen : public CJepGraphics {
 public:
  TRectangle getBounds(int) override { return TRectangle(0, 0, 320, 480); }
  TRectangle getClip() override { return TRectangle(0, 0, 320, 480); }
  void setClip(const TRectangle&) override {}
};

class Quiet : public TApplication {
 public:
  void terminate() override {}
};

TContainer* row(int tag, int y, int height = 30, int width = 100) {
  auto* c = new TContainer();
  c->setTag(tag);
  c->setBounds(0, y, width, height);
  c->setFocusable(true);
  c->setTouchFallback(true);
  return c;
}

// The bar values the skin's layout would give a pane of rows.
void configure(TScrollPane* pane, int total, int page, int step) {
  pane->setScrollable(true);
  TScrollBar* bar = pane->getScrollBar();
  bar->setMaximum(total);
  bar->setExtent(page);
  bar->setStep(step);
}

// Each test on a fresh handset, with an application whose stack takes the events, and the test clock.
class Scroll : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    app->addRef();
    stack = app->getWindowStack(0);
    TScrollPane::setClock(testClock);
    g_step = 20;
  }
  void TearDown() override {
    TScrollPane::setClock(nullptr);
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
  }

  bool send(TEvent e) { return app->dispatchEvent(&e); }

  // A pane at (x, y) in a window of the screen's size, holding `rows` rows of 30 pixels.
  NotingPane* paneWith(int rows, int x = 10, int y = 20, int height = 300) {
    auto* pane = new NotingPane();
    pane->setTag(100);
    pane->setFocusable(true);
    pane->setBounds(x, y, 100, height);
    for (int i = 0; i < rows; ++i) pane->add(row(i, i * 30));
    return pane;
  }
  TWindow* show(std::initializer_list<TComponent*> children) {
    auto* window = new TWindow();
    window->setBounds(0, 0, 320, 480);
    window->getContentPane()->setBounds(0, 0, 320, 480);
    for (TComponent* c : children) window->add(c);
    window->setNotificationHandler(&log);
    stack->push(window, nullptr);
    return window;
  }

  // Runs the platform loop until the condition holds; false when it did not within the deadline.
  bool pumpUntil(const std::function<bool()>& done, int ms = 20000) { return port_fixture::pumpUntil(done, ms); }
  // Runs the loop for a while and answers whether any kinetic step came meanwhile.
  bool ticksDuring(NotingPane* pane, int ms) {
    int before = pane->ticks;
    port_fixture::pump(ms);
    return pane->ticks != before;
  }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  Log log;
};

}  // namespace

// ---- hit tests and child origins ---------------------------------------------------------------------------------

TEST(HitTest, AnswersTheDelegatesCodeOrOneInside) {
  TObjectRef<TScrollBar> bar(new TScrollBar());
  bar->setBounds(0, 0, 10, 100);
  TEvent at = touch(0, 5, 50), off = touch(0, 50, 50);
  TObjectRef<PartUi> ui(new PartUi());
  ui->part = 5;
  EXPECT_EQ(ui->TComponentUi::containsPoint(bar.get(), CJepPoint(5, 50)), 1);
  EXPECT_EQ(ui->TComponentUi::containsPoint(bar.get(), CJepPoint(50, 50)), 0);
  bar->setComponentUi(ui.get(), true);
  EXPECT_EQ(bar->hitTest(&at), 5);
  EXPECT_EQ(bar->hitTest(&off), 5);
}

TEST_F(Scroll, ChildrenOfAScrolledPaneAreShownTouchedAndRepaintedWhereTheyAre) {
  NotingPane* pane = paneWith(10, 10, 20, 100);
  show({pane});
  pane->setScrollPosition(CJepPoint(0, 50));
  EXPECT_EQ(pane->getChildOrigin(), CJepPoint(10, -30));
  EXPECT_EQ(pane->getAbsoluteLocation(), CJepPoint(10, 20)) << "the pane itself does not move";
  TComponent* third = pane->getComponent(3);  // content y 90, shown at 20 + 90 - 50
  EXPECT_EQ(third->getAbsoluteLocation(), CJepPoint(10, 60));
  stack->clearDirtyRect();
  third->repaint();
  EXPECT_EQ(stack->getDirtyRect(), TRectangle(10, 60, 100, 30));
  log.seen.clear();
  EXPECT_TRUE(send(touch(0, 15, 65)));
  EXPECT_EQ(pane->getFocusedIndex(), 3);
  EXPECT_TRUE(send(touch(2, 15, 65)));
  EXPECT_EQ(pane->offset(), 50);
  EXPECT_EQ(log.count("33:100"), 1) << "a tap the touched child took";
  EXPECT_FALSE(pane->isTouchActive());

  TObjectRef<TScrollPane> across(new TScrollPane());
  across->setScrollDirection(1);
  across->setBounds(10, 20, 100, 100);
  across->setScrollPosition(CJepPoint(40, 0));
  EXPECT_EQ(across->getChildOrigin(), CJepPoint(-30, 20));
}

// ---- the scroll bar ----------------------------------------------------------------------------------------------

TEST(ScrollBar, PressesOnItsParts) {
  struct Case {
    int value, maximum, extent, step, part, kind, result, after;
  } cases[] = {
      {50, 100, 40, 10, 3, 0, 3, 60},   // page forward, clamped to maximum - extent
      {60, 100, 40, 10, 3, 0, 8, 60},   // again: nothing moves
      {0, 100, 40, 10, 1, 0, 8, 0},     // step back at the start
      {30, 100, 40, 10, 4, 4, 4, 40},   // step forward (a press of type 4)
      {30, 100, 40, 10, 2, 0, 2, 0},    // page back, clamped to 0
      {30, 100, 40, 10, 0, 0, 8, 30},   // no part
      {30, 100, 40, 10, 5, 0, 8, 30},   // the thumb arms a drag only
      {30, 100, 40, 10, 3, 2, 7, 30},   // a release
      {30, 100, 40, 10, 3, 9, 0, 30},   // a touch type the bar does not know
      {40000, 100000, 100, 10, 3, 0, 3, 40100},  // values beyond 16 bits
  };
  for (const Case& c : cases) {
    TObjectRef<TScrollBar> bar(new TScrollBar());
    TObjectRef<PartUi> ui(new PartUi());
    ui->part = c.part;
    bar->setComponentUi(ui.get(), true);
    bar->setBounds(0, 0, 10, 100);
    bar->setMaximum(c.maximum);
    bar->setExtent(c.extent);
    bar->setStep(c.step);
    bar->setValue(c.value);
    TEvent e = touch(c.kind, 5, 5);
    int reached = -1;
    EXPECT_EQ(bar->handleScrollTouch(nullptr, &e, &reached), c.result) << c.part << " " << c.kind;
    EXPECT_EQ(bar->getValue(), c.after) << c.part << " " << c.kind;
    if (c.result != 0) EXPECT_EQ(reached, c.after) << c.part << " " << c.kind;
  }
  TObjectRef<TScrollBar> bar(new TScrollBar());
  bar->setMaximum(100);
  bar->setValue(500);
  EXPECT_EQ(bar->getValue(), 500) << "only touches clamp";
}

TEST(ScrollBar, ThumbDragsAlongTheTrack) {
  initTypeIDs();
  struct Case {
    bool horizontal;
    int height, margin, dx, dy, result, value;
  } cases[] = {
      {false, 200, 0, 0, 100, 6, 130},  // half the track on a maximum of 200: 100 further
      {true, 200, 0, 0, 100, 6, 130},   // a horizontal bar measures vertically too
      {true, 200, 0, 100, 0, 8, 30},
      {false, 200, 20, 0, 80, 6, 130},  // the skin's track ends shorten the track to 160
      {false, 200, 0, 0, -100, 6, 0},   // clamped at the start
      {false, 40, 20, 0, 10, 8, 30},    // no track left: nothing moves
  };
  for (const Case& c : cases) {
    TObjectRef<TScrollBar> bar(new TScrollBar());
    TObjectRef<PartUi> ui(new PartUi());
    ui->part = TScrollBar::PART_THUMB;
    if (c.margin) {
      ui->track = new TBackground();
      ui->track->setImage(nullptr, TMargin(0, c.margin, 0, c.margin));
    }
    bar->setComponentUi(ui.get(), true);
    bar->setHorizontal(c.horizontal);
    bar->setBounds(0, 0, 10, c.height);
    bar->setMaximum(200);
    bar->setExtent(10);
    bar->setValue(30);
    TEvent down = touch(0, 5, 20), move = touch(1, 5 + c.dx, 20 + c.dy), up = touch(2, 5, 20);
    EXPECT_EQ(bar->handleScrollTouch(nullptr, &down, nullptr), 8);
    EXPECT_EQ(bar->handleScrollTouch(nullptr, &move, nullptr), c.result) << c.dy << " " << c.margin;
    EXPECT_EQ(bar->getValue(), c.value) << c.dy << " " << c.margin;
    EXPECT_EQ(bar->handleScrollTouch(nullptr, &up, nullptr), 7);
  }
  // A move without a thumb press, and repeated presses of type 3 after a press on no part, change nothing.
  TObjectRef<TScrollBar> bar(new TScrollBar());
  TObjectRef<PartUi> ui(new PartUi());
  bar->setComponentUi(ui.get(), true);
  bar->setBounds(0, 0, 10, 100);
  bar->setMaximum(100);
  TEvent move = touch(1, 5, 90), down = touch(0, 5, 5), again = touch(3, 5, 5);
  EXPECT_EQ(bar->handleScrollTouch(nullptr, &move, nullptr), 8);
  EXPECT_EQ(bar->handleScrollTouch(nullptr, &down, nullptr), 8);
  ui->part = TScrollBar::PART_PAGE_FORWARD;
  EXPECT_EQ(bar->handleScrollTouch(nullptr, &again, nullptr), 8);
  EXPECT_EQ(bar->getValue(), 0);
}

// ---- the pane's model --------------------------------------------------------------------------------------------

TEST(ScrollPane, DefaultsAndWhoTakesADirection) {
  TObjectRef<TScrollPane> pane(new TScrollPane());
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 0));
  EXPECT_EQ(pane->getScrollDirection(), 0);
  EXPECT_EQ(pane->getKeyScrollMode(), 0);
  EXPECT_TRUE(pane->isAutoScroll());
  EXPECT_FALSE(pane->isScrollable());
  EXPECT_TRUE(pane->isScrollBarShown());
  EXPECT_TRUE(pane->isVisibleRangeDirty());
  EXPECT_FALSE(pane->isAutoSize());
  EXPECT_TRUE(pane->isClipChildren());
  pane->setScrollDirection(1);
  EXPECT_EQ(pane->getScrollBar()->isHorizontal(), 1);
  TObjectRef<ListLike> list(new ListLike());
  list->setScrollDirection(1);
  list->setKeyScrollMode(2);
  EXPECT_EQ(list->getScrollDirection(), 0);
  EXPECT_EQ(list->getKeyScrollMode(), 0);
  // With auto scroll off the pane keeps its offset and range.
  pane->setAutoScroll(false);
  pane->setScrollPosition(CJepPoint(5, 5));
  EXPECT_FALSE(pane->setVisibleRange(1, 2));
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 0));
}

TEST(ScrollPane, FocusFollowAndScrollToComponent) {
  struct Case {
    int offset, maximum, focus, expected;
  } cases[] = {
      {0, 300, 3, 80},    // y 150: its bottom at the viewport's bottom
      {0, 300, 1, 0},     // y 50: already shown
      {200, 300, 1, 50},  // y 50 above: its top at the viewport's top
      {200, 0, 1, 200},   // no range: nothing moves
  };
  for (const Case& c : cases) {
    TObjectRef<TScrollPane> pane(new TScrollPane());
    pane->setBounds(0, 0, 100, 100);
    for (int y : {0, 50, 100, 150, 200, 270}) pane->add(row(y, y));
    configure(pane.get(), c.maximum, 100, 20);
    pane->setScrollPosition(CJepPoint(0, c.offset));
    pane->setFocusedIndex(c.focus);
    EXPECT_EQ(pane->getScrollPosition().y, c.expected) << c.focus << " from " << c.offset;
    if (c.maximum) EXPECT_EQ(pane->getScrollBar()->getValue(), c.expected);
    EXPECT_EQ(pane->getFocusedIndex(), c.focus);
  }
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setBounds(0, 0, 100, 100);
  for (int y : {0, 50, 100, 150, 200, 270}) pane->add(row(y, y));
  configure(pane.get(), 300, 100, 20);
  pane->scrollToComponent(5, false);
  EXPECT_EQ(pane->getScrollBar()->getValue(), 201);
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 200));
  pane->scrollToComponent(2, true);
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 100));
  // Auto scroll off: scrollToComponent stays, focus follow still moves the offset.
  pane->setAutoScroll(false);
  pane->scrollToComponent(0, true);
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 100));
  pane->setFocusedIndex(0);
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 0));
}

TEST(ScrollPane, VisibleRange) {
  TObjectRef<TScrollPane> grid(new TScrollPane());
  grid->setBounds(0, 0, 90, 60);
  for (int i = 0; i < 9; ++i) {
    TContainer* cell = row(i, (i / 3) * 30, 30, 30);
    cell->setBounds((i % 3) * 30, (i / 3) * 30, 30, 30);
    grid->add(cell);
  }
  int first = -1, last = -1;
  ASSERT_TRUE(grid->getVisibleRange(first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 5);
  EXPECT_FALSE(grid->isVisibleRangeDirty());
  ASSERT_TRUE(grid->computeVisibleRange(4, 0));
  ASSERT_TRUE(grid->getVisibleRange(first, last));
  EXPECT_EQ(first, 3) << "the first child of the anchor's row";
  grid->setScrollPosition(CJepPoint(0, 30));
  ASSERT_TRUE(grid->computeVisibleRange(8, 1));
  ASSERT_TRUE(grid->getVisibleRange(first, last));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 8);

  TObjectRef<TScrollPane> fresh(new TScrollPane());
  fresh->setBounds(0, 0, 90, 60);
  fresh->add(new TComponent());
  EXPECT_FALSE(fresh->getVisibleRange(first, last)) << "children not yet laid out";
  EXPECT_TRUE(fresh->isVisibleRangeDirty());
}

// ---- keys --------------------------------------------------------------------------------------------------------

TEST_F(Scroll, KeyModeOneScrollsByStepsOnly) {
  struct Case {
    int from;
    JepKeyValue key;
    bool volume, used;
    int to;
  } cases[] = {
      {0, JEP_KEY_DOWN, false, true, 20},     {190, JEP_KEY_DOWN, false, true, 200},
      {200, JEP_KEY_DOWN, false, false, 200}, {0, JEP_KEY_UP, false, false, 0},
      {40, JEP_KEY_LEFT, false, true, 20},    {40, JEP_KEY_VOLUME_DOWN, false, false, 40},
      {40, JEP_KEY_VOLUME_DOWN, true, true, 60}, {40, JEP_KEY_VOLUME_UP, true, true, 20},
  };
  NotingPane* pane = paneWith(10, 0, 0, 100);
  pane->setKeyScrollMode(1);
  configure(pane, 300, 100, 20);
  show({pane});
  for (const Case& c : cases) {
    pane->setVolumeKeyScrolling(c.volume);
    pane->setScrollPosition(CJepPoint(0, c.from));
    int focus = pane->getFocusedIndex();
    EXPECT_EQ(send(key(c.key)), c.used) << c.from << " key " << c.key;
    EXPECT_EQ(pane->offset(), c.to) << c.from << " key " << c.key;
    if (c.used) EXPECT_EQ(pane->getScrollBar()->getValue(), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(pane->getFocusedIndex(), focus);
  }
  pane->setTouchActive(true);
  TEvent down = key(JEP_KEY_DOWN);
  EXPECT_FALSE(pane->handleKeyEvent(&down));
  pane->setTouchActive(false);
}

// A child without bounds keeps the visible range from being computed: the key's searches start at the ends.
TEST_F(Scroll, KeysScrollWhileTheVisibleRangeCannotBeComputed) {
  NotingPane* pane = paneWith(10, 0, 0, 100);
  pane->add(new TComponent());
  pane->setKeyScrollMode(1);
  configure(pane, 300, 100, 20);
  show({pane});
  int first = -1, last = -1;
  ASSERT_FALSE(pane->getVisibleRange(first, last));
  EXPECT_TRUE(send(key(JEP_KEY_DOWN)));
  EXPECT_TRUE(send(key(JEP_KEY_DOWN)));
  EXPECT_TRUE(send(key(JEP_KEY_UP)));
  EXPECT_EQ(pane->offset(), 20);
  EXPECT_TRUE(pane->isVisibleRangeDirty());
}

TEST_F(Scroll, KeyModeZeroFollowsTheFocusAndWraps) {
  NotingPane* pane = paneWith(10, 0, 0, 100);
  configure(pane, 300, 100, 20);
  show({pane});
  pane->TContainer::setFocusedIndex(3);
  log.seen.clear();
  EXPECT_TRUE(send(key(JEP_KEY_DOWN)));
  EXPECT_EQ(pane->getFocusedIndex(), 4);
  EXPECT_EQ(pane->offset(), 50) << "the child at 120 ends at the band's end";
  EXPECT_EQ(log.count("32:100"), 1);
  // At the end, not traversable: the key is left to the window.
  pane->TContainer::setFocusedIndex(9);
  pane->setScrollPosition(CJepPoint(0, 200));
  EXPECT_FALSE(send(key(JEP_KEY_DOWN)));
  EXPECT_EQ(pane->offset(), 200);
  // Traversable: the focus wraps to the first child and the offset to the start.
  pane->setTraversable(true);
  EXPECT_TRUE(send(key(JEP_KEY_DOWN)));
  EXPECT_EQ(pane->getFocusedIndex(), 0);
  EXPECT_EQ(pane->offset(), 0);
  // A release is no scroll key.
  EXPECT_FALSE(send(key(JEP_KEY_DOWN, TEvent::KEY_RELEASED)));
  EXPECT_EQ(pane->offset(), 0);
}

TEST_F(Scroll, KeyModeTwoMovesTheFocusOnlyOneStepAhead) {
  struct Case {
    int nextY;
    int focus, offset;
  } cases[] = {{160, 0, 20}, {110, 1, 20}};  // three steps below the band: one step; within one: the focus moves, one step
  for (const Case& c : cases) {
    auto* pane = new NotingPane();
    pane->setFocusable(true);
    pane->setBounds(0, 0, 100, 100);
    pane->add(row(0, 0));
    pane->add(row(1, c.nextY));
    pane->add(row(2, 270));
    pane->setKeyScrollMode(2);
    configure(pane, 300, 100, 20);
    show({pane});
    EXPECT_TRUE(send(key(JEP_KEY_DOWN))) << c.nextY;
    EXPECT_EQ(pane->getFocusedIndex(), c.focus) << c.nextY;
    EXPECT_EQ(pane->offset(), c.offset) << c.nextY;
    stack->removeAllWindows();
  }
}

// ---- touches and kinetic scrolling -------------------------------------------------------------------------------

TEST_F(Scroll, DragMovesWithTheFingerAndTheReleaseSettles) {
  NotingPane* pane = paneWith(30, 10, 20, 300);
  show({pane});
  EXPECT_TRUE(send(touch(0, 50, 150)));
  EXPECT_TRUE(pane->isTouchActive());
  EXPECT_TRUE(send(touch(1, 50, 135)));
  EXPECT_EQ(pane->offset(), 0) << "still a tap";
  EXPECT_TRUE(send(touch(1, 50, 129)));
  EXPECT_EQ(pane->offset(), 21) << "the whole distance from the press";
  EXPECT_TRUE(pane->getScrollBar()->isVisible());
  EXPECT_TRUE(pane->isDragged());
  EXPECT_TRUE(send(touch(1, 50, 129)));
  EXPECT_TRUE(send(touch(2, 50, 129)));
  EXPECT_TRUE(pane->isFlicking());
  EXPECT_FALSE(send(key(JEP_KEY_DOWN))) << "keys wait for the scroll to end";
  ASSERT_TRUE(pumpUntil([&] { return !pane->isFlicking(); }));
  EXPECT_EQ(pane->offset(), 21);
  EXPECT_EQ(log.count("64:100"), 1);
  EXPECT_FALSE(pane->isTouchActive());
  EXPECT_FALSE(pane->isDragged());
  EXPECT_FALSE(pane->getScrollBar()->isVisible());
}

TEST_F(Scroll, FlickSpeedLimitsAndDeceleration) {
  struct Case {
    int speed, from, firstMove, stop;
  } cases[] = {
      {3000, 0, 18, 414},    // 3000 / 2 limited to 3 x 300 = 900 px/s, losing 20 px/s per 20 ms step
      {1200, 0, 12, 186},    // 600 px/s: about 0.6 s and 180 pixels
      {-1200, 500, -12, 314},
  };
  for (const Case& c : cases) {
    log.seen.clear();
    NotingPane* pane = paneWith(33, 0, 0, 300);  // content 990
    show({pane});
    pane->setScrollPosition(CJepPoint(0, c.from));
    pane->flick(c.speed);
    ASSERT_TRUE(pumpUntil([&] { return !pane->isFlicking(); })) << c.speed;
    ASSERT_FALSE(pane->moves.empty());
    EXPECT_EQ(pane->moves.front(), c.firstMove) << c.speed;
    EXPECT_EQ(pane->offset(), c.stop) << c.speed;
    EXPECT_EQ(log.count("64:100"), 1) << c.speed;
    stack->removeAllWindows();
  }
}

TEST_F(Scroll, OvershootStopsAndBouncesBack) {
  NotingPane* pane = paneWith(33, 0, 0, 300);  // content 990, view 300: the end is at 690
  show({pane});
  pane->setScrollPosition(CJepPoint(0, 600));
  pane->flick(3000);
  ASSERT_TRUE(pumpUntil([&] { return !pane->isFlicking(); }));
  EXPECT_EQ(pane->offset(), 690);
  EXPECT_EQ(log.count("64:100"), 1);
  // The kinetic part stopped once more than a fifth of view (60) lay beyond the end; the settling steps then
  // take back a tenth of the overshoot per 20 ms, at least 3 pixels, at most what is left.
  int pos = 600, peak = 600;
  size_t i = 0;
  for (; i < pane->moves.size() && pane->moves[i] > 0; ++i) pos += pane->moves[i];
  peak = pos;
  EXPECT_GT(peak, 690 + 60);
  EXPECT_LE(peak, 690 + 60 + 18);
  for (; i < pane->moves.size(); ++i) {
    int over = pos - 690;
    int expected = over / 10 < 3 ? 3 : over / 10;
    if (expected > over) expected = over;
    EXPECT_EQ(pane->moves[i], -expected) << "at " << pos;
    pos += pane->moves[i];
  }
}

TEST_F(Scroll, DragPastTheStartBouncesBackWithoutSpeed) {
  NotingPane* pane = paneWith(30, 10, 20, 300);
  show({pane});
  EXPECT_TRUE(send(touch(0, 50, 100)));
  EXPECT_TRUE(send(touch(1, 50, 160)));
  EXPECT_EQ(pane->offset(), -60);
  EXPECT_TRUE(send(touch(1, 50, 160)));  // the finger rests: speed 0
  EXPECT_TRUE(send(touch(2, 50, 160)));
  ASSERT_TRUE(pumpUntil([&] { return !pane->isFlicking(); }));
  EXPECT_EQ(pane->offset(), 0);
  EXPECT_EQ(log.count("64:100"), 1);
  EXPECT_FALSE(pane->isTouchActive());
}

TEST_F(Scroll, PressDuringAKineticScrollStopsItAndIsNoTap) {
  NotingPane* pane = paneWith(30, 10, 20, 300);
  show({pane});
  pane->flick(3000);
  ASSERT_TRUE(pumpUntil([&] { return pane->offset() > 30; }));
  int at = pane->offset();
  log.seen.clear();
  EXPECT_TRUE(send(touch(0, 50, 100)));
  EXPECT_FALSE(pane->isFlicking());
  EXPECT_EQ(log.count("64:100"), 1);
  EXPECT_FALSE(pane->isTapPending());
  EXPECT_EQ(pane->offset(), at) << "focusing the pressed child does not move the content";
  EXPECT_TRUE(send(touch(2, 50, 100)));
  EXPECT_EQ(log.count("33:100"), 0) << "no tap";
  ASSERT_TRUE(pumpUntil([&] { return !pane->isTouchActive(); }));
}

// A press that comes before the step due after a release without speed: with the content at rest inside its ends the
// scroll has nothing left to move and ends at the press, which stays a tap; content still settling from beyond its
// start is stopped by the press without a tap.
TEST_F(Scroll, APressBeforeTheLastStepOfAStoppedScrollIsATap) {
  struct Case {
    int from;
    bool tap;
  } cases[] = {{50, true}, {-60, false}};
  for (const Case& c : cases) {
    log.seen.clear();
    NotingPane* pane = paneWith(30, 10, 20, 300);
    show({pane});
    pane->setScrollPosition(CJepPoint(0, c.from));
    pane->flick(0);
    ASSERT_TRUE(pane->isFlicking()) << c.from;
    EXPECT_TRUE(send(touch(0, 50, 100))) << c.from;
    EXPECT_FALSE(pane->isFlicking()) << c.from;
    EXPECT_EQ(log.count("64:100"), 1) << c.from;
    EXPECT_EQ(pane->isTapPending(), c.tap) << c.from;
    EXPECT_TRUE(send(touch(2, 50, 100))) << c.from;
    EXPECT_EQ(log.count("33:100"), c.tap ? 1 : 0) << c.from;
    ASSERT_TRUE(pumpUntil([&] { return !pane->isTouchActive(); })) << c.from;
    stack->removeAllWindows();
  }
}

TEST_F(Scroll, ALongStallBetweenStepsAndSettlingThatEndsFromOutside) {
  NotingPane* pane = paneWith(30, 0, 0, 300);  // content 900, end of scroll 600
  show({pane});
  pane->flick(3000);
  g_step = 1000000000;  // a stall of about eleven days before the next step
  ASSERT_TRUE(pumpUntil([&] { return !pane->moves.empty(); }));
  g_step = 20;
  ASSERT_TRUE(pumpUntil([&] { return !pane->isFlicking(); }));
  EXPECT_EQ(pane->offset(), 600);
  // Settling from before the start; the offset is put back inside from outside meanwhile: the scroll ends.
  log.seen.clear();
  pane->setScrollPosition(CJepPoint(0, -500));
  pane->flick(0);
  ASSERT_TRUE(pumpUntil([&] { return pane->offset() > -500; }));
  pane->setScrollPosition(CJepPoint(0, 100));
  ASSERT_TRUE(pumpUntil([&] { return !pane->isFlicking(); }));
  EXPECT_EQ(log.count("64:100"), 1);
  EXPECT_FALSE(ticksDuring(pane, 200));
}

TEST_F(Scroll, ShowingTheBarCancelsAPendingHide) {
  NotingPane* pane = paneWith(30, 0, 0, 300);
  configure(pane, 900, 300, 20);
  show({pane});
  pane->setScrollBarShown(false);
  pane->setScrollBarShown(true);
  EXPECT_TRUE(pane->getScrollBar()->isVisible());
  port_fixture::pump(1000);
  EXPECT_TRUE(pane->getScrollBar()->isVisible());
  pane->setScrollBarShown(false);
  ASSERT_TRUE(pumpUntil([&] { return !pane->getScrollBar()->isVisible(); }));
}

TEST_F(Scroll, AnInnerPaneHandsItsDragToTheOuterOne) {
  NotingPane* outer = paneWith(0, 0, 0, 300);
  auto* inner = new NotingPane();
  inner->setTag(200);
  inner->setFocusable(true);
  inner->setBounds(0, 100, 100, 100);
  for (int i = 0; i < 10; ++i) inner->add(row(i, i * 30));
  outer->add(row(1, 0, 100));
  outer->add(inner);
  outer->add(row(2, 200, 700));
  show({outer});
  EXPECT_TRUE(send(touch(0, 50, 180)));
  EXPECT_EQ(stack->getDragOwner(), inner);
  EXPECT_TRUE(send(touch(1, 50, 150)));
  EXPECT_EQ(inner->offset(), 30);
  EXPECT_EQ(outer->offset(), 0);
  EXPECT_TRUE(send(touch(1, 50, 90)));  // above the inner pane
  EXPECT_EQ(stack->getDragOwner(), outer);
  EXPECT_FALSE(inner->isTouchActive());
  EXPECT_TRUE(send(touch(1, 50, 60)));
  EXPECT_EQ(outer->offset(), 120) << "the outer pane follows from its own press";
  EXPECT_EQ(inner->offset(), 90);
  EXPECT_TRUE(send(touch(2, 50, 60)));
  ASSERT_TRUE(pumpUntil([&] { return !outer->isFlicking() && !inner->isFlicking(); }));
  EXPECT_FALSE(outer->isTouchActive());
  EXPECT_FALSE(inner->isTouchActive());
}

// Any stream of touches and keys ends idle: touch active clear once the last release has settled, and no timer
// left ticking.
TEST_F(Scroll, RandomTouchesAndKeysAlwaysSettle) {
  NotingPane* pane = paneWith(30, 10, 20, 300);
  configure(pane, 900, 300, 20);
  show({pane});
  std::mt19937 random(64064);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const JepKeyValue keys[] = {JEP_KEY_UP, JEP_KEY_DOWN, JEP_KEY_LEFT, JEP_KEY_RIGHT, JEP_KEY_SELECT};
  for (int round = 0; round < 60; ++round) {
    if (pick(3) == 0) {
      bool active = pane->isTouchActive();
      int before = pane->offset();
      bool used = send(key(keys[pick(5)], pick(3)));
      if (active) {
        EXPECT_FALSE(used) << round;
        EXPECT_EQ(pane->offset(), before) << round;
      }
      continue;
    }
    int x = pick(340) - 10, y = pick(500) - 10;
    g_step = 5 + pick(60);
    send(touch(0, x, y));
    for (int n = pick(8); n > 0; --n) {
      x += pick(81) - 40;
      y += pick(201) - 100;
      send(touch(1, x, y));
    }
    send(touch(2, x, y));
    g_step = 20;
    int wait = pick(4);
    if (wait == 0) pumpUntil([&] { return !pane->isFlicking(); });
    if (wait == 1) {
      int until = pane->ticks + pick(10);
      pumpUntil([&] { return pane->ticks >= until || !pane->isFlicking(); });
    }
  }
  EXPECT_GT(pane->moves.size(), 20u) << "the stream dragged and flicked";
  ASSERT_TRUE(pumpUntil([&] { return !pane->isFlicking(); }));
  EXPECT_FALSE(pane->isTouchActive());
  EXPECT_FALSE(ticksDuring(pane, 200));
}

// ---- the sliding tab ---------------------------------------------------------------------------------------------

namespace {

// A sliding tab that notes its selection events as "33:index" and the strip's view x after each slide step.
class NotingTabs : public TSlidingTab {
 public:
  std::vector<std::string> events;
  std::vector<int> steps;
  bool fireComponentEvent(TEvent* e) override {
    if (e->getComponentEventType() == EV_TAB_SELECTED)
      events.push_back("33:" + std::to_string(e->getComponentEventParam()));
    return TSlidingTab::fireComponentEvent(e);
  }
  void onTimer(void* parameter) override {
    TSlidingTab::onTimer(parameter);
    steps.push_back(getTabStrip()->getViewX());
  }
};

// Five 44-wide tabs, three shown at once: arrows 10 wide at both ends of a 152-wide sliding tab, placed as the
// skin places them.
NotingTabs* fiveTabs() {
  auto* tabs = new NotingTabs();
  tabs->setFocusable(true);
  tabs->setBounds(0, 100, 152, 30);
  for (const char* t : {"A", "B", "C", "D", "E"}) tabs->addTab(TString(t));
  tabs->getArrowLabel(true)->setBounds(0, 0, 10, 30);
  tabs->getArrowLabel(false)->setBounds(142, 0, 10, 30);
  TSlidingTabStrip* strip = tabs->getTabStrip();
  strip->setBounds(10, 0, 132, 30);
  for (int i = 0; i < 5; ++i) strip->getComponent(i)->setBounds(i * 44, 0, 44, 30);
  return tabs;
}

}  // namespace

TEST_F(Scroll, SlidingTabSelectsByKeysAndSlidesTheSelectionIntoView) {
  NotingTabs* tabs = fiveTabs();
  TObjectRef<NotingTabs> hold(tabs);
  show({tabs});
  TSlidingTabStrip* strip = tabs->getTabStrip();
  ASSERT_TRUE(tabs->setSelectedIndex(0));
  tabs->events.clear();

  TEvent right = key(JEP_KEY_RIGHT), left = key(JEP_KEY_LEFT);
  EXPECT_TRUE(tabs->handleKeyEvent(&right));
  EXPECT_EQ(tabs->getSelectedIndex(), 1);
  EXPECT_EQ(tabs->getSlideOffset(), 0) << "tab 1 is wholly shown";
  EXPECT_EQ(tabs->events, std::vector<std::string>({"33:1"}));

  // Tab 3 (132..176) lies beyond the view: the row slides toward the end by 44, ten pixels a step.
  EXPECT_TRUE(tabs->setSelectedIndex(3));
  EXPECT_EQ(tabs->getSlideOffset(), -44);
  ASSERT_TRUE(pumpUntil([&] { return tabs->getSlideOffset() == 0 && strip->getViewX() == 44; }));
  EXPECT_EQ(tabs->steps, std::vector<int>({10, 20, 30, 40, 44}));
  EXPECT_EQ(tabs->events, std::vector<std::string>({"33:1", "33:3"}));

  // The selected and wholly shown tab again: 33 again, no slide.
  tabs->steps.clear();
  EXPECT_TRUE(tabs->setSelectedIndex(3));
  EXPECT_EQ(tabs->getSlideOffset(), 0);
  EXPECT_EQ(tabs->events.back(), "33:3");

  // Tab 0 lies left of the view, its right edge on the view's left edge: it slides back by 44.
  EXPECT_TRUE(tabs->setSelectedIndex(0));
  EXPECT_EQ(tabs->getSlideOffset(), 44);
  ASSERT_TRUE(pumpUntil([&] { return tabs->getSlideOffset() == 0; }));
  EXPECT_EQ(strip->getViewX(), 0);

  // No wrap at either end, and out-of-range indices change nothing.
  tabs->events.clear();
  EXPECT_FALSE(tabs->handleKeyEvent(&left));
  EXPECT_FALSE(tabs->setSelectedIndex(5));
  EXPECT_FALSE(tabs->setSelectedIndex(-1));
  EXPECT_TRUE(tabs->events.empty());
  EXPECT_EQ(tabs->getSelectedIndex(), 0);
  EXPECT_STREQ(tabs->getTabText(4).c_str(), "E");
  EXPECT_STREQ(tabs->getTabText(5).c_str(), "");
  EXPECT_FALSE(tabs->setTabText(5, TString("F")));
}

TEST_F(Scroll, SlidingTabArrowsSlideByTheFocusedTab) {
  NotingTabs* tabs = fiveTabs();
  TObjectRef<NotingTabs> hold(tabs);
  show({tabs});
  TSlidingTabStrip* strip = tabs->getTabStrip();
  EXPECT_EQ(tabs->getSelectedIndex(), 0) << "the first tab added takes the strip's focus";
  ASSERT_TRUE(tabs->setSelectedIndex(1));
  EXPECT_TRUE(send(touch(0, 147, 115)));
  EXPECT_EQ(tabs->getSlideOffset(), -44);
  send(touch(2, 147, 115));
  ASSERT_TRUE(pumpUntil([&] { return tabs->getSlideOffset() == 0; }));
  EXPECT_EQ(strip->getViewX(), 44);
  EXPECT_EQ(tabs->getSelectedIndex(), 1) << "an arrow moves the row, not the selection";
  EXPECT_TRUE(send(touch(0, 5, 115)));
  EXPECT_EQ(tabs->getSlideOffset(), 44);
  send(touch(2, 5, 115));

  // Without a focused tab an arrow slides nothing.
  tabs->removeAllTabs();
  EXPECT_FALSE(tabs->slideByArrow(false));
  EXPECT_FALSE(send(touch(0, 147, 115)));
}

TEST_F(Scroll, SlidingTabStripSnapsAfterADragAndATapSelects) {
  // View x after the drag (from 0, toward the end) and where the snap leaves it: the last tab shown in part keeps
  // 30 pixels inside (it moves on by 14) or 10 (the row moves back by 10); at the end nothing moves.
  struct Case {
    int draggedTo, snapped;
  } cases[] = {{74, 88}, {54, 44}, {88, 88}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draggedTo);
    NotingTabs* tabs = fiveTabs();
    TObjectRef<NotingTabs> hold(tabs);
    show({tabs});
    TSlidingTabStrip* strip = tabs->getTabStrip();
    EXPECT_FALSE(send(touch(0, 30, 115)));
    strip->setViewX(c.draggedTo);
    strip->flick(0);
    ASSERT_TRUE(pumpUntil([&] { return !strip->isFlicking(); }));
    EXPECT_EQ(strip->getViewX(), c.snapped);
    send(touch(2, 30, 115));
    stack->pop(nullptr, true);
  }

  // A tap selects the tab under it (content x = 20 + view x); a drag ends in a flick and selects nothing.
  NotingTabs* tabs = fiveTabs();
  TObjectRef<NotingTabs> hold(tabs);
  show({tabs});
  TSlidingTabStrip* strip = tabs->getTabStrip();
  strip->setViewX(44);
  send(touch(0, 30, 115));
  EXPECT_EQ(tabs->getSelectedIndex(), 0) << "a press does not move the selection";
  send(touch(2, 30, 115));
  EXPECT_EQ(tabs->getSelectedIndex(), 1);
  EXPECT_EQ(tabs->events, std::vector<std::string>({"33:1"}));
  tabs->events.clear();
  send(touch(0, 120, 115));
  send(touch(1, 90, 115));
  send(touch(1, 60, 115));
  send(touch(2, 60, 115));
  EXPECT_TRUE(tabs->events.empty()) << "a flick is no tap";
  EXPECT_EQ(tabs->getSelectedIndex(), 1);
  ASSERT_TRUE(pumpUntil([&] { return !strip->isFlicking(); }));
  int x = strip->getViewX();
  EXPECT_TRUE(x == 0 || x == 88 || x % 44 == 0) << "snapped to a whole tab: " << x;
}
