// The spin and the tab without a handset: the spin's items, selection, steps and arrow marks by key and touch, and
// the tab's two presentations, the switch between them, its keys and touches and the events they raise.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "component_ui.h"
#include "object_ref.h"
#include "t_event.h"
#include "t_spin.h"
#include "t_tab.h"

namespace {

using Events = std::vector<std::pair<int, int>>;

// Component events as (code, parameter), with the hook every widget raises them through; the pressed and
// released notices (9, 10) of the component's own press state are the base component's and left out.
template <class Widget>
class Noting : public Widget {
 public:
  Events events;
  bool fireComponentEvent(TEvent* e) override {
    int code = e->getComponentEventType();
    if (code != JEP_EV_PRESSED && code != JEP_EV_RELEASED)
      events.emplace_back(code, static_cast<int>(e->getComponentEventParam()));
    return Widget::fireComponentEvent(e);
  }
  Events take() { return std::exchange(events, {}); }
};

// The spin skin's zones for a spin 100 wide: the left arrow below x 10, the right arrow from x 90.
class ZoneUi : public TComponentUi {
 public:
  int containsPoint(TComponent* c, const CJepPoint& p) override {
    TRectangle b = c->getBounds();
    if (p.x < 10 && p.x >= 0) return TSpin::ZONE_LEFT_ARROW;
    if (p.x >= 90 && p.x < b.getWidth()) return TSpin::ZONE_RIGHT_ARROW;
    return TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p) ? TSpin::ZONE_BODY : TSpin::ZONE_OUTSIDE;
  }
};

TEvent key(int kind, int value) {
  TEvent e;
  e.setKeyEvent(static_cast<TEvent::KeyEventType>(kind), static_cast<JepKeyValue>(value), 0);
  return e;
}
TEvent touch(int kind, int x, int y) {
  TEvent e;
  e.setTouchEvent(kind, CJepPoint(x, y));
  return e;
}
bool send(TComponent* c, TEvent e) {
  return e.getType() == TEvent::KEY_EVENT ? c->handleKeyEvent(&e) : c->handleTouchEvent(&e);
}
const int P = TEvent::KEY_PRESSED, R = TEvent::KEY_RELEASED, REP = TEvent::KEY_REPEATED;
const int L = JEP_KEY_LEFT, RT = JEP_KEY_RIGHT;

TObjectRef<Noting<TSpin>> spinOf(std::vector<const char*> items) {
  TObjectRef<Noting<TSpin>> spin(new Noting<TSpin>());
  spin->setFocusable(true);
  spin->setBounds(0, 0, 100, 20);
  for (const char* t : items) spin->addItem(TString(t));
  spin->take();
  return spin;
}

TEST(Spin, EmptySpinAndItemsInsertedAndRemovedAroundTheSelection) {
  auto spin = spinOf({});
  EXPECT_EQ(spin->getItemCount(), 0);
  EXPECT_EQ(spin->getSelectedIndex(), -1);
  EXPECT_TRUE(spin->isTraversable());
  EXPECT_EQ(spin->getAlignment(), 18);
  EXPECT_STREQ(spin->getItem(-1).c_str(), "");
  EXPECT_TRUE(spin->isKindOf(TImageLabel::staticClass()));
  // An empty spin steps nowhere but still answers, marks the arrow and lets it go with -1.
  EXPECT_TRUE(send(spin.get(), key(P, L)));
  EXPECT_TRUE(spin->isLeftArrowPressed());
  EXPECT_TRUE(send(spin.get(), key(R, L)));
  EXPECT_EQ(spin->take(), (Events{{98, 0}, {97, -1}}));
  EXPECT_FALSE(spin->isLeftArrowPressed());

  // The first item is selected and shown; later ones leave the selection.
  EXPECT_TRUE(spin->addItem(TString("a")));
  EXPECT_EQ(spin->getSelectedIndex(), 0);
  EXPECT_STREQ(spin->getText().c_str(), "a");
  spin->addItem(TString("b"));
  spin->addItem(TString("c"));
  EXPECT_EQ(spin->getSelectedIndex(), 0);
  EXPECT_FALSE(spin->insertItem(4, TString("x")));
  EXPECT_FALSE(spin->insertItem(-1, TString("x")));
  EXPECT_TRUE(spin->events.empty());

  struct Case {
    const char* what;
    std::vector<const char*> items;
    int selected;
    bool insert;  // else remove
    int index;
    int selectedAfter;
    const char* shown;
  } cases[] = {
      {"insert at 0 before the selection", {"a", "b", "c"}, 2, true, 0, 3, "c"},
      {"insert at the count appends", {"a", "b", "c"}, 1, true, 3, 1, "b"},
      {"remove the selected middle item", {"a", "b", "c"}, 1, false, 1, 1, "c"},
      {"remove the selected last item", {"a", "b", "c"}, 2, false, 2, 1, "b"},
      {"remove before the selection", {"a", "b", "c"}, 2, false, 0, 1, "c"},
      {"remove after the selection", {"a", "b", "c"}, 0, false, 2, 0, "a"},
      {"remove the only item", {"a"}, 0, false, 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = spinOf(c.items);
    ASSERT_TRUE(s->setSelectedIndex(c.selected));
    EXPECT_TRUE(c.insert ? s->insertItem(c.index, TString("new")) : s->removeItem(c.index));
    EXPECT_EQ(s->getSelectedIndex(), c.selectedAfter);
    EXPECT_STREQ(s->getText().c_str(), c.shown);
    EXPECT_TRUE(s->events.empty());
  }
  // setItem replaces the stored text, not the shown one; out-of-range indices change nothing.
  auto s = spinOf({"a", "b"});
  EXPECT_TRUE(s->setItem(0, TString("z")));
  EXPECT_STREQ(s->getItem(0).c_str(), "z");
  EXPECT_STREQ(s->getText().c_str(), "a");
  EXPECT_FALSE(s->setItem(2, TString("q")));
  EXPECT_FALSE(s->setSelectedIndex(2));
  EXPECT_FALSE(s->removeItem(-1));
  EXPECT_EQ(s->getSelectedIndex(), 0);
  s->removeAll();
  EXPECT_EQ(s->getSelectedIndex(), -1);
  EXPECT_STREQ(s->getText().c_str(), "");
  EXPECT_FALSE(s->removeItem(0));
}

TEST(Spin, KeySteps) {
  struct Case {
    const char* what;
    bool traversable;
    int selected;
    std::vector<TEvent> keys;
    Events events;
    int selectedAfter;
    bool rightMarked;
  } cases[] = {
      {"RIGHT on the last item wraps", true, 2, {key(P, RT)}, {{99, 0}, {96, 0}}, 0, true},
      {"RIGHT on the last item without wrap", false, 2, {key(P, RT)}, {{99, 0}}, 2, false},
      {"LEFT on the first item wraps", true, 0, {key(P, L)}, {{98, 0}, {96, 2}}, 2, false},
      {"held RIGHT steps per press and repeat, lets go once",
       true, 0, {key(P, RT), key(REP, RT), key(REP, RT), key(R, RT)},
       {{99, 0}, {96, 1}, {99, 0}, {96, 2}, {99, 0}, {96, 0}, {97, 0}}, 0, false},
      {"another key clears the mark", true, 0, {key(P, RT), key(P, JEP_KEY_UP)}, {{99, 0}, {96, 1}}, 1, false},
      {"the release of LEFT does not let RIGHT go", true, 0, {key(P, RT), key(R, L)}, {{99, 0}, {96, 1}}, 1, false},
      {"SELECT is the action", true, 0, {key(P, JEP_KEY_SELECT)}, {{1, 0}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto spin = spinOf({"a", "b", "c"});
    spin->setTraversable(c.traversable);
    spin->setSelectedIndex(c.selected);
    for (const TEvent& k : c.keys) send(spin.get(), k);
    EXPECT_EQ(spin->take(), c.events);
    EXPECT_EQ(spin->getSelectedIndex(), c.selectedAfter);
    EXPECT_EQ(spin->isRightArrowPressed(), c.rightMarked);
  }
  // A step that cannot move leaves LEFT to the default handling, which does not take it.
  auto spin = spinOf({"a"});
  spin->setTraversable(false);
  EXPECT_FALSE(send(spin.get(), key(P, L)));
  EXPECT_FALSE(spin->isLeftArrowPressed());
  spin->setEnabled(false);
  EXPECT_FALSE(send(spin.get(), key(P, RT)));
  EXPECT_EQ(spin->take(), (Events{{98, 0}}));
}

TEST(Spin, TouchesOnTheArrowsAndLosingFocus) {
  auto spin = spinOf({"a", "b", "c"});
  TObjectRef<TComponentUi> zones(new ZoneUi());
  spin->setComponentUi(zones.get(), true);
  // Down on the left arrow steps back once and holds it; a move that stays there does nothing more; a move onto
  // the body lets it go; the up raises nothing more.
  EXPECT_TRUE(send(spin.get(), touch(TEvent::TOUCH_DOWN, 3, 5)));
  EXPECT_TRUE(spin->isLeftArrowPressed());
  EXPECT_FALSE(send(spin.get(), touch(TEvent::TOUCH_MOVED, 4, 5)));
  EXPECT_EQ(spin->take(), (Events{{98, 0}, {96, 2}}));
  EXPECT_TRUE(send(spin.get(), touch(TEvent::TOUCH_MOVED, 50, 5)));
  EXPECT_FALSE(spin->isLeftArrowPressed());
  EXPECT_EQ(spin->take(), (Events{{97, 2}}));
  send(spin.get(), touch(TEvent::TOUCH_UP, 50, 5));
  EXPECT_TRUE(spin->take().empty());
  // Down and up on the right arrow: a step, then the release.
  send(spin.get(), touch(TEvent::TOUCH_DOWN, 95, 5));
  EXPECT_TRUE(spin->isRightArrowPressed());
  send(spin.get(), touch(TEvent::TOUCH_UP, 95, 5));
  EXPECT_EQ(spin->take(), (Events{{99, 0}, {96, 0}, {97, 0}}));
  EXPECT_FALSE(spin->isRightArrowPressed());
  // Kinds above 4 are refused.
  EXPECT_FALSE(send(spin.get(), touch(5, 95, 5)));
  // Losing focus while an arrow is held clears the mark without event 97.
  send(spin.get(), key(P, RT));
  spin->take();
  ASSERT_TRUE(spin->isRightArrowPressed());
  spin->setFocused(false);
  EXPECT_FALSE(spin->isRightArrowPressed());
  EXPECT_TRUE(spin->take().empty());
}

// ---- the tab -----------------------------------------------------------------------------------------------------

TObjectRef<Noting<TTab>> tabOf(std::vector<const char*> titles) {
  TObjectRef<Noting<TTab>> tab(new Noting<TTab>());
  tab->setFocusable(true);
  tab->setBounds(0, 0, 240, 30);
  for (const char* t : titles) tab->addTab(TString(t));
  tab->take();
  return tab;
}

// Lays the strip's labels side by side, 80 wide each, as the skin would.
void placeLabels(TTab* tab) {
  TContainer* strip = tab->getLabelStrip();
  for (int i = 0; i < strip->getComponentCount(); ++i) strip->getComponent(i)->setBounds(i * 80, 0, 80, 30);
}

std::string titles(TTab* tab) {
  std::string all;
  for (int i = 0; i < tab->getTabCount(); ++i) all += (i ? "," : "") + std::string(tab->getTabText(i).c_str());
  return all + (tab->isSpinMode() ? " spin" : " strip");
}

TEST(Tab, StripAndSpinPresentations) {
  auto tab = tabOf({"one", "two", "three"});
  EXPECT_EQ(titles(tab.get()), "one,two,three strip");
  EXPECT_EQ(tab->getLabelStrip()->getComponentCount(), 3);
  EXPECT_EQ(tab->getSpin()->getItemCount(), 0);
  EXPECT_EQ(tab->getSelectedIndex(), 0);
  TString mark;
  EXPECT_TRUE(tab->getSpin()->getTextProperty("tab.spin", mark));
  EXPECT_STREQ(mark.c_str(), "true");
  EXPECT_EQ(tab->getSpin()->getBounds(), TRectangle(0, 0, 240, 30));
  EXPECT_EQ(tab->getLabelStrip()->getBounds(), TRectangle(0, 0, 240, 30));

  struct Case {
    const char* what;
    std::vector<const char*> start;
    int selected;
    enum { ADD, INSERT, REMOVE_AT, REMOVE, REMOVE_ALL, MAX } op;
    int index;
    const char* text;
    bool answer;
    const char* after;
    int selectedAfter;
  } cases[] = {
      {"the fourth tab shows the spin with the first", {"a", "b", "c"}, 2, Case::ADD, 0, "d", true, "a,b,c,d spin", 0},
      {"one of four removed: labels again", {"a", "b", "c", "d"}, 3, Case::REMOVE_AT, 1, "", true, "a,c,d strip", 0},
      {"insert in spin mode keeps the item", {"a", "b", "c", "d"}, 2, Case::INSERT, 0, "z", true, "z,a,b,c,d spin", 3},
      {"insert past the count", {"a"}, 0, Case::INSERT, 2, "z", false, "a strip", 0},
      {"only the first equal title goes", {"x", "y", "x"}, 0, Case::REMOVE, 0, "x", true, "y,x strip", 0},
      {"no equal title", {"x"}, 0, Case::REMOVE, 0, "q", false, "x strip", 0},
      {"remove all in spin mode", {"a", "b", "c", "d"}, 1, Case::REMOVE_ALL, 0, "", true, " strip", -1},
      {"remove all of no tab", {}, -1, Case::REMOVE_ALL, 0, "", false, " strip", -1},
      {"a maximum of 0 makes even no tab a spin", {}, -1, Case::MAX, 0, "", true, " spin", -1},
      {"a maximum above the count: labels", {"a", "b", "c", "d"}, 2, Case::MAX, 5, "", true, "a,b,c,d strip", 0},
      {"a maximum at the count: spin", {"a", "b"}, 1, Case::MAX, 2, "", true, "a,b spin", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = tabOf(c.start);
    if (c.selected >= 0) t->setSelectedIndex(c.selected);
    t->take();
    bool answer = true;
    switch (c.op) {
      case Case::ADD: answer = t->addTab(TString(c.text)); break;
      case Case::INSERT: answer = t->insertTab(c.index, TString(c.text)); break;
      case Case::REMOVE_AT: answer = t->removeTabAt(c.index); break;
      case Case::REMOVE: answer = t->removeTab(TString(c.text)); break;
      case Case::REMOVE_ALL: answer = t->removeAllTabs(); break;
      case Case::MAX: t->setMaxTabCount(c.index); break;
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(titles(t.get()), c.after);
    EXPECT_EQ(t->getSelectedIndex(), c.selectedAfter);
    // In either mode the part not in use is empty.
    EXPECT_EQ(t->isSpinMode() ? t->getLabelStrip()->getComponentCount() : t->getSpin()->getItemCount(), 0);
    EXPECT_TRUE(t->events.empty());
  }
  // Texts are replaced in either mode; setSelectedIndex raises 32 and 33 even for the selected tab.
  for (const std::vector<const char*>& start : {std::vector<const char*>{"a", "b", "c"}, {"a", "b", "c", "d"}}) {
    auto t = tabOf(start);
    int n = static_cast<int>(start.size());
    EXPECT_TRUE(t->setTabText(1, TString("B")));
    EXPECT_TRUE(t->setItemText(2, TString("C")));
    EXPECT_FALSE(t->setTabText(n, TString("x")));
    EXPECT_STREQ(t->getTabText(1).c_str(), "B");
    EXPECT_STREQ(t->getTabText(2).c_str(), "C");
    EXPECT_STREQ(t->getTabText(n).c_str(), "");
    EXPECT_TRUE(t->setSelectedIndex(0));
    EXPECT_FALSE(t->setSelectedIndex(n));
    EXPECT_EQ(t->take(), (Events{{32, 0}, {33, 0}}));
    t->fireTabSelected();
    EXPECT_EQ(t->take(), (Events{{33, 0}}));
  }
}

TEST(Tab, KeysInEitherMode) {
  struct Case {
    const char* what;
    int count;
    bool traversable;
    int selected;
    std::vector<TEvent> keys;
    Events events;
    int selectedAfter;
  } cases[] = {
      {"strip: RIGHT on the last wraps, 32 on press, 33 on release", 3, true, 2, {key(P, RT), key(R, RT)},
       {{32, 0}, {33, 0}}, 0},
      {"strip: RIGHT on the last without wrap", 3, false, 2, {key(P, RT), key(R, RT)}, {{33, 2}}, 2},
      {"strip: LEFT steps back", 3, true, 1, {key(P, L), key(REP, L), key(R, L)}, {{32, 0}, {32, 2}, {33, 2}}, 2},
      {"spin: 32 on each press or repeat, nothing on release", 5, true, 4, {key(P, RT), key(REP, RT), key(R, RT)},
       {{32, 0}, {32, 1}}, 1},
      {"strip: SELECT is the action", 3, true, 0, {key(P, JEP_KEY_SELECT)}, {{1, 0}}, 0},
      {"spin: SELECT goes to the spin", 5, true, 0, {key(P, JEP_KEY_SELECT)}, {}, 0},
  };
  const std::vector<const char*> names = {"a", "b", "c", "d", "e"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = tabOf(std::vector<const char*>(names.begin(), names.begin() + c.count));
    t->setTraversable(c.traversable);
    t->setSelectedIndex(c.selected);
    t->take();
    for (const TEvent& k : c.keys) send(t.get(), k);
    EXPECT_EQ(t->take(), c.events);
    EXPECT_EQ(t->getSelectedIndex(), c.selectedAfter);
  }
}

TEST(Tab, TouchesAcrossTheLabels) {
  auto tab = tabOf({"a", "b", "c"});
  placeLabels(tab.get());
  // Down on the second label selects it; a move across the third selects that one, once; the up confirms.
  EXPECT_TRUE(send(tab.get(), touch(TEvent::TOUCH_DOWN, 100, 10)));
  EXPECT_EQ(tab->take(), (Events{{32, 1}}));
  send(tab.get(), touch(TEvent::TOUCH_MOVED, 170, 10));
  send(tab.get(), touch(TEvent::TOUCH_MOVED, 200, 10));
  EXPECT_EQ(tab->take(), (Events{{32, 2}}));
  // A move outside the tab selects nothing.
  send(tab.get(), touch(TEvent::TOUCH_MOVED, 10, 40));
  EXPECT_EQ(tab->getSelectedIndex(), 2);
  EXPECT_TRUE(send(tab.get(), touch(TEvent::TOUCH_UP, 200, 10)));
  EXPECT_EQ(tab->take(), (Events{{33, 2}}));

  // In spin mode a touch goes to the spin: its arrow steps (32 on the down), the up confirms (33).
  auto spun = tabOf({"a", "b", "c", "d"});
  TObjectRef<TComponentUi> zones(new ZoneUi());
  spun->getSpin()->setComponentUi(zones.get(), true);
  EXPECT_TRUE(send(spun.get(), touch(TEvent::TOUCH_DOWN, 95, 10)));
  EXPECT_TRUE(send(spun.get(), touch(TEvent::TOUCH_UP, 95, 10)));
  EXPECT_EQ(spun->take(), (Events{{32, 1}, {33, 1}}));
  // Not focusable: nothing.
  spun->setFocusable(false);
  EXPECT_FALSE(send(spun.get(), touch(TEvent::TOUCH_DOWN, 95, 10)));
}

TEST(Tab, FocusReachesThePartInUse) {
  auto tab = tabOf({"a", "b"});
  tab->setFocused(true);
  EXPECT_TRUE(tab->getLabelStrip()->isFocused());
  EXPECT_TRUE(tab->getLabelStrip()->getComponent(0)->isFocused());
  // The spin shown by a switch takes the focus of the tab.
  tab->addTab(TString("c"));
  tab->addTab(TString("d"));
  ASSERT_TRUE(tab->isSpinMode());
  EXPECT_TRUE(tab->getSpin()->isFocused());
  tab->setFocused(false);
  EXPECT_FALSE(tab->getSpin()->isFocused());
  // Traversable reaches only the part in use.
  tab->setTraversable(false);
  EXPECT_FALSE(tab->getSpin()->isTraversable());
  EXPECT_TRUE(tab->getLabelStrip()->isTraversable());
}

}  // namespace
