// The wheel and its skin delegate without a handset: items, drags by the row pitch, settling, the bounded wheel's
// pull past its ends, the three-step selection animation, taps taking the short way round, flings on 10 ms ticks
// of a test clock, resting on enabled items, and the row labels the skin lays out, fills and hits.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "mrxs_ui_wheel.h"
#include "object_ref.h"
#include "recording_graphics.h"
#include "t_application.h"
#include "t_label.h"
#include "t_wheel.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"
#include "type_id.h"

namespace {

using Events = std::vector<std::pair<int, int>>;

// Events 32 and 33 as (code, index), on a clock the test moves.
class TestWheel : public TWheel {
 public:
  Events events;
  int64_t now = 1000;
  bool fireComponentEvent(TEvent* e) override {
    int code = e->getComponentEventType();
    if (code == EV_CHANGED || code == EV_SETTLED)
      events.emplace_back(code, static_cast<int>(e->getComponentEventParam()));
    return TWheel::fireComponentEvent(e);
  }
  Events take() { return std::exchange(events, {}); }

 protected:
  int64_t currentTimeMs() override { return now; }
};

class Quiet : public TApplication {
 public:
  void terminate() override {}
};

// A shown window holding a wheel 100 x 150 with five rows (pitch 30) and the skin delegate (no margin).
class Wheel : public ::testing::Test {
 protected:
  void SetUp() override {
    initTypeIDs();
    CJepGraphics::setGraphics(new RecordingGraphics(), 0);
    app = new Quiet();
    app->addRef();
    stack = app->getWindowStack(0);
    window = new TWindow();
    window->setBounds(0, 0, 240, 320);
    skin = new MrxsUiWheel();
    stack->push(window, nullptr);
  }
  void TearDown() override {
    wheel = nullptr;
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::destroy();
    finalizeTypeIDs();
  }
  TestWheel* make(bool cyclic, int items, int height = 150, const std::vector<int>& disabled = {}) {
    wheel = new TestWheel();
    wheel->setFocusable(true);
    wheel->setBounds(0, 0, 100, height);
    wheel->setCyclic(cyclic);
    for (int i = 0; i < items; ++i) wheel->addItem(TString(std::to_string(i).c_str()), TString("v"), true);
    for (int i : disabled) wheel->setItemEnabled(i, false);
    wheel->setComponentUi(skin.get(), true);
    window->add(wheel.get());
    skin->layout(wheel.get());
    return wheel.get();
  }
  bool send(int kind, int y) {
    TEvent e = touch(kind, 50, y);
    return wheel->handleTouchEvent(&e);
  }
  // Fires the wheel's timer as the port does, 10 ms after the last firing.
  void tick() {
    wheel->now += TWheel::TICK_MS;
    TTimer::_onTimer(wheel->getTimer());
  }
  bool running() { return wheel->getTimer() && wheel->getTimer()->isRunning(); }
  int offset() { return wheel->getScrollOffset().y; }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  TWindow* window = nullptr;
  TObjectRef<MrxsUiWheel> skin;
  TObjectRef<TestWheel> wheel;
};

TEST_F(Wheel, ItemsDefaultsAndOutOfRangeAnswers) {
  TObjectRef<TWheel> w(new TWheel());
  EXPECT_EQ(w->getRowCount(), 5);
  EXPECT_EQ(w->getTextAlignment(), 2);
  EXPECT_TRUE(w->isCyclic());
  EXPECT_EQ(w->isHorizontal(), 0);
  EXPECT_TRUE(w->isKindOf(TContainer::staticClass()));
  EXPECT_TRUE(w->addItem(TString("b"), TString("2"), false));
  EXPECT_TRUE(w->insertItem(0, TString("a"), TString("1"), true));
  EXPECT_FALSE(w->insertItem(3, TString("x"), TString("x"), true));
  TString text, value;
  bool enabled = false;
  ASSERT_TRUE(w->getItem(1, text, value, enabled));
  EXPECT_STREQ(text.c_str(), "b");
  EXPECT_STREQ(value.c_str(), "2");
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(w->isItemEnabled(0));
  EXPECT_FALSE(w->getItem(2, text, value, enabled));
  EXPECT_STREQ(w->getItemText(-1).c_str(), "");
  EXPECT_FALSE(w->setItemText(2, TString("z")));
  EXPECT_FALSE(w->setSelectedIndex(2));
  EXPECT_EQ(w->getItemInfo(5), nullptr);
  // An item's copy carries all three fields; replacing and removing go by index and by identity.
  TObjectRef<TWheelItemInfo> copy(new TWheelItemInfo(*w->getItemInfo(1)));
  EXPECT_STREQ(copy->getValue(), "2");
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_TRUE(w->setItemInfo(0, copy.get()));
  EXPECT_EQ(w->getItemInfo(0), copy.get());
  EXPECT_TRUE(w->removeItemInfo(copy.get()));
  EXPECT_EQ(w->getItemCount(), 1);
  EXPECT_FALSE(w->removeItem(1));
  EXPECT_TRUE(w->removeAllItems());
  EXPECT_EQ(w->getItemCount(), 0);
  // A wheel without rows has no pitch and a drag turns nothing.
  w->setRowCount(0);
  EXPECT_EQ(w->getPitch(), 0);
}

// A finger put down at y 75, moved through the points at 10 ms steps, then lifted 250 ms later at the last point:
// the velocity over the pause is 0, so the drum settles on the nearer row.
TEST_F(Wheel, DragsByThePitchAndSettlesOnRelease) {
  struct Case {
    const char* name;
    bool cyclic;
    std::vector<int> moves;
    int selected, offset;
    Events moved;
    int rest;
    Events released;
  };
  const Case cases[] = {
      {"35 up turns one row on", true, {65, 40}, 1, 5, {{32, 1}}, 1, {{33, 1}}},
      {"a bounded wheel pulled 50 below its first item", false, {125}, 0, -50, {}, 0, {{33, 0}}},
      {"a bounded wheel pulled past its last item", false, {75 - 300}, 9, 300, {}, 9, {{32, 9}, {33, 9}}},
      {"20 down on a cyclic wheel rounds back around", true, {95}, 0, -20, {}, 9, {{32, 9}, {33, 9}}},
      {"within the slop nothing moves", true, {72, 78}, 0, 0, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.cyclic, 10);
    EXPECT_TRUE(send(TEvent::TOUCH_DOWN, 75));
    for (int y : c.moves) {
      wheel->now += 10;
      EXPECT_TRUE(send(TEvent::TOUCH_MOVED, y));
    }
    EXPECT_EQ(wheel->getSelectedIndex(), c.selected);
    EXPECT_EQ(offset(), c.offset);
    EXPECT_EQ(wheel->take(), c.moved);
    wheel->now += 250;
    send(TEvent::TOUCH_UP, c.moves.back());
    if (c.released.empty()) {
      // An unmoved finger is a tap on the middle row: the selected item, nothing to turn.
      EXPECT_FALSE(running());
    } else {
      EXPECT_FALSE(wheel->isFlinging());
      EXPECT_EQ(offset(), 0);
    }
    EXPECT_EQ(wheel->getSelectedIndex(), c.rest);
    EXPECT_EQ(wheel->take(), c.released);
    window->remove(wheel.get());
  }
}

TEST_F(Wheel, SelectionAnimationInThreeTicksAndTheShortWayRound) {
  // Pitch 50: two items on is 100 pixels, steps of 33, 33 and 34.
  make(false, 10, 250);
  EXPECT_TRUE(wheel->setSelectedIndex(2));
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < 3; ++i) {
    tick();
    seen.emplace_back(wheel->getSelectedIndex(), offset());
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 33}, {1, 16}, {2, 0}}));
  EXPECT_EQ(wheel->take(), (Events{{32, 1}, {32, 2}, {33, 2}}));
  EXPECT_FALSE(running());
  EXPECT_TRUE(wheel->setSelectedIndex(2));
  EXPECT_FALSE(running());
  window->remove(wheel.get());

  // Cyclic, ten items, five rows, item 1 selected: a tap on the first row (item 9) goes back two, not on eight.
  make(true, 10);
  wheel->setSelectedIndex(1);
  for (int i = 0; i < 3; ++i) tick();
  wheel->take();
  send(TEvent::TOUCH_DOWN, 15);
  send(TEvent::TOUCH_UP, 15);
  std::vector<int> offsets;
  for (int i = 0; i < 3; ++i) {
    tick();
    offsets.push_back(offset());
  }
  EXPECT_EQ(offsets, (std::vector<int>{-20, -10, 0}));
  EXPECT_EQ(wheel->getSelectedIndex(), 9);
  EXPECT_EQ(wheel->take(), (Events{{32, 0}, {32, 9}, {33, 9}}));
}

TEST_F(Wheel, FlingAt3000PixelsASecondStopsOnThe301stTick) {
  // 100 items of pitch 30 clamp nothing at 3000 px/s.
  make(true, 100);
  send(TEvent::TOUCH_DOWN, 100);
  wheel->now += 10;
  send(TEvent::TOUCH_MOVED, 70);
  send(TEvent::TOUCH_UP, 70);
  ASSERT_TRUE(wheel->isFlinging());
  int ticks = 0;
  while (running() && ticks < 1000) {
    tick();
    ++ticks;
    if (ticks == 300) EXPECT_TRUE(wheel->isFlinging());
  }
  EXPECT_EQ(ticks, 301);
  EXPECT_FALSE(wheel->isFlinging());
  // 30 pixels of the drag, then 4515 of the fling (30 per tick less 0.1 each tick): 151 rows and 15 pixels, which
  // round back to the row.
  EXPECT_EQ(wheel->getSelectedIndex(), 51);
  EXPECT_EQ(offset(), 0);
  Events events = wheel->take();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (std::pair<int, int>{33, 51}));
  // A new finger stops a fling at once, without settling.
  send(TEvent::TOUCH_DOWN, 100);
  wheel->now += 10;
  send(TEvent::TOUCH_MOVED, 40);
  send(TEvent::TOUCH_UP, 40);
  tick();
  ASSERT_TRUE(wheel->isFlinging());
  wheel->take();
  send(TEvent::TOUCH_DOWN, 100);
  EXPECT_FALSE(wheel->isFlinging());
  EXPECT_FALSE(running());
  EXPECT_EQ(wheel->take(), Events{});
}

TEST_F(Wheel, FlingPastTheEndOfABoundedWheelSpringsBack) {
  // At the last of ten items a flick up (clamped to pitch x items, 300 px/s) pulls the drum past the end; once the
  // speed is spent the drum springs back by steps and comes to rest on the last item.
  make(false, 10);
  wheel->setSelectedIndex(9);
  for (int i = 0; i < 3; ++i) tick();
  wheel->take();
  send(TEvent::TOUCH_DOWN, 75);
  wheel->now += 10;
  send(TEvent::TOUCH_MOVED, 65);
  send(TEvent::TOUCH_UP, 65);
  ASSERT_TRUE(wheel->isFlinging());
  for (int i = 0; i < 30; ++i) tick();
  EXPECT_EQ(wheel->getSelectedIndex(), 9);
  int pulled = offset();
  EXPECT_GT(pulled, 30);
  std::vector<int> back;
  while (running() && back.size() < 100) {
    tick();
    back.push_back(offset());
  }
  ASSERT_GE(back.size(), 2u);
  EXPECT_EQ(back.front(), pulled - 2);
  EXPECT_FALSE(wheel->isFlinging());
  EXPECT_EQ(offset(), 0);
  EXPECT_EQ(wheel->getSelectedIndex(), 9);
  EXPECT_EQ(wheel->take(), (Events{{33, 9}}));
}

TEST_F(Wheel, ComesToRestOnAnEnabledItem) {
  struct Case {
    const char* name;
    bool cyclic;
    int items;
    std::vector<int> disabled;
    int rest;
  };
  const Case cases[] = {
      {"a disabled item passes to the one below", true, 10, {1}, 0},
      {"down past 0 around to the last on a cyclic wheel", true, 10, {0, 1}, 9},
      {"a bounded wheel stops at item 0 even when disabled", false, 10, {0, 1}, 0},
      {"all disabled on a cyclic wheel stays", true, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
      {"all disabled on a bounded wheel goes to 0 and stays", false, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.cyclic, c.items, 150, c.disabled);
    // 30 up: item 1 in the middle; released at once after a pause: settles there first.
    send(TEvent::TOUCH_DOWN, 75);
    wheel->now += 10;
    send(TEvent::TOUCH_MOVED, 45);
    wheel->now += 250;
    send(TEvent::TOUCH_UP, 45);
    for (int i = 0; i < 20 && running(); ++i) tick();
    EXPECT_FALSE(running());
    EXPECT_EQ(wheel->getSelectedIndex(), c.rest);
    EXPECT_EQ(wheel->take().back(), (std::pair<int, int>{33, c.rest}));
    window->remove(wheel.get());
  }
  // A selection left past the end by removals, on a wheel of disabled items, still comes to rest.
  make(true, 13, 150, {});
  wheel->setSelectedIndex(12);
  for (int i = 0; i < 3; ++i) tick();
  for (int i = 0; i < 3; ++i) wheel->removeItem(0);
  for (int i = 0; i < 10; ++i) wheel->setItemEnabled(i, false);
  send(TEvent::TOUCH_DOWN, 75);
  wheel->now += 10;
  send(TEvent::TOUCH_MOVED, 65);
  wheel->now += 250;
  send(TEvent::TOUCH_UP, 65);
  EXPECT_FALSE(running());
  EXPECT_EQ(wheel->getSelectedIndex(), 12);
}

TEST_F(Wheel, TouchesNeedAShownEnabledWheelThatOwnsTheDrag) {
  make(true, 10);
  wheel->setEnabled(false);
  EXPECT_FALSE(send(TEvent::TOUCH_DOWN, 75));
  wheel->setEnabled(true);
  // Moves and releases go only to the drag owner.
  EXPECT_FALSE(send(TEvent::TOUCH_MOVED, 40));
  EXPECT_TRUE(send(TEvent::TOUCH_DOWN, 75));
  EXPECT_EQ(stack->getDragOwner(), wheel.get());
  // A finger that leaves the wheel before moving lets the drag go, and the wheel hears no more of it.
  TEvent out = touch(TEvent::TOUCH_MOVED, 150, 73);
  EXPECT_FALSE(wheel->handleTouchEvent(&out));
  EXPECT_EQ(stack->getDragOwner(), nullptr);
  EXPECT_FALSE(send(TEvent::TOUCH_MOVED, 20));
  EXPECT_FALSE(send(TEvent::TOUCH_UP, 20));
  EXPECT_EQ(wheel->getSelectedIndex(), 0);
  EXPECT_EQ(offset(), 0);
}

// ---- the skin ----------------------------------------------------------------------------------------------------

std::vector<std::string> texts(TWheel* w) {
  std::vector<std::string> out;
  for (int i = 0; i < w->getComponentCount(); ++i)
    out.emplace_back(static_cast<TLabel*>(w->getComponent(i))->getText().c_str());
  return out;
}

TEST_F(Wheel, SkinRowsPitchFromTheMarginAndASecondLayoutReusesTheLabels) {
  TMargin margin(5, 10, 5, 20);
  ASSERT_TRUE(skin->assignProperty(MrxsUiWheel::kMargin, &margin));
  make(true, 10, 180);
  EXPECT_EQ(wheel->getPitch(), 30);
  ASSERT_EQ(wheel->getComponentCount(), 7);
  for (int i = 0; i < 7; ++i) {
    TRectangle b = wheel->getComponent(i)->getBounds();
    EXPECT_EQ(b.getX(), 5);
    EXPECT_EQ(b.getY(), 10 - 30 + i * 30);
    EXPECT_EQ(b.getWidth(), 90);
    EXPECT_EQ(b.getHeight(), 30);
  }
  skin->layout(wheel.get());
  EXPECT_EQ(wheel->getComponentCount(), 7);
  // Alignment codes: the missing axis is added.
  for (auto [code, expected] : std::vector<std::pair<int, int>>{{4, 20}, {16, 18}, {3, 3}, {2, 18}}) {
    wheel->setTextAlignment(code);
    skin->layout(wheel.get());
    EXPECT_EQ(static_cast<TLabel*>(wheel->getComponent(3))->getAlignment(), expected) << code;
  }
}

TEST_F(Wheel, SkinFillsTheRowsAroundTheSelectionAndHitsThem) {
  struct Case {
    const char* name;
    bool cyclic;
    int items;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"bounded: nothing above item 0", false, 10, {"", "", "", "0", "1", "2", "3"}},
      {"cyclic: the last items above", true, 10, {"7", "8", "9", "0", "1", "2", "3"}},
      {"three items never wrap", true, 3, {"", "", "", "0", "1", "2", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.cyclic, c.items);
    RecordingGraphics g;
    EXPECT_TRUE(skin->paint(wheel.get(), &g));
    EXPECT_EQ(texts(wheel.get()), c.rows);
    window->remove(wheel.get());
  }
  // Taps: the first visible row is two above the selection; outside the rows nothing.
  make(true, 10);
  for (auto [y, expected] : std::vector<std::pair<int, int>>{{15, 8}, {75, 0}, {140, 2}, {200, -1}}) {
    TEvent e = touch(TEvent::TOUCH_DOWN, 50, y);
    EXPECT_EQ(wheel->hitTest(&e), expected) << y;
  }
  make(false, 10);
  TEvent first = touch(TEvent::TOUCH_DOWN, 50, 15);
  EXPECT_EQ(wheel->hitTest(&first), -1);
}

}  // namespace
