// Components, containers, windows, the window stack and the application object, without a handset: events go
// straight to the stack and painting goes to a graphics context that records what it is asked to draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "behavior.h"
#include "boxed_values.h"
#include "t_application.h"
#include "screen_transition.h"
#include "t_container.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"

namespace {

// Counts the times the stack said it is empty instead of ending the test program.
class TestApp : public TApplication {
 public:
  int terminated = 0;
  void terminate() override { ++terminated; }
};

// Notes every component event of interest as "code:tag".
class Log : public TNotificationHandler {
 public:
  std::vector<std::string> seen;
  bool keyAnswer = false;
  int keys = 0;
  bool note(TEvent* e) {
    seen.push_back(std::to_string(e->getComponentEventType()) + ":" + std::to_string(e->getComponent()->getTag()));
    return false;
  }
  bool handleKeyEvent(TEvent*) override {
    ++keys;
    return keyAnswer;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {
        {static_cast<H>(&Log::note), -1, 0, 1},  {static_cast<H>(&Log::note), -1, 0, 2},
        {static_cast<H>(&Log::note), -1, 0, 3},  {static_cast<H>(&Log::note), -1, 0, 5},
        {static_cast<H>(&Log::note), -1, 0, 6},  {static_cast<H>(&Log::note), -1, 0, 7},
        {static_cast<H>(&Log::note), -1, 0, 9},  {static_cast<H>(&Log::note), -1, 0, 10},
        {static_cast<H>(&Log::note), -1, 0, 32}, {static_cast<H>(&Log::note), -1, 0, 33},
        {static_cast<H>(&Log::note), -1, 0, 65}, {static_cast<H>(&Log::note), -1, 0, 66},
        {static_cast<H>(&Log::note), -1, 0, 67}, {nullptr, 0, 0, 0}};
    return map;
  }
  std::string joined() const {
    std::string s;
    for (const auto& x : seen) s += (s.empty() ? "" : " ") + x;
    return s;
  }
};

TContainer* box(int tag, int x, int y, int w, int h, bool focusable = true) {
  auto* c = new TContainer();
  c->setTag(tag);
  c->setBounds(x, y, w, h);
  c->setFocusable(focusable);
  return c;
}

// A window of the screen's size whose content pane holds the given children.
TWindow* windowWith(std::initializer_list<TComponent*> children, int x = 0, int y = 0, int w = 240, int h = 400) {
  auto* window = new TWindow();
  window->setBounds(x, y, w, h);
  window->getContentPane()->setBounds(0, 0, w, h);
  for (TComponent* c : children) window->add(c);
  return window;
}

class Toolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new TestApp();
    app->addRef();
    stack = app->getWindowStack(0);
  }
  void TearDown() override {
    app->setExitWhenEmpty(true);
    app->release();
    TApplication::setTouchMode(true);
  }
  bool send(TEvent e) { return app->dispatchEvent(&e); }

  TestApp* app = nullptr;
  TWindowStack* stack = nullptr;
};

}  // namespace

TEST(Component, DefaultsBoundsAndTypeTests) {
  TObjectRef<TComponent> c(new TComponent());
  EXPECT_TRUE(c->isVisible());
  EXPECT_TRUE(c->isEnabled());
  EXPECT_FALSE(c->isFocusable());
  EXPECT_FALSE(c->isAutoSize());
  EXPECT_TRUE(c->isLayoutNeeded());
  EXPECT_TRUE(c->isBoundsUnset());
  TString pos;
  ASSERT_TRUE(c->getTextProperty("softkeyComp.useDefaultPos", pos));
  EXPECT_STREQ(pos.c_str(), "TRUE");

  c->setBounds(10, 20, 100, 30);
  c->setLayoutNeeded(false);
  EXPECT_EQ(c->getMinimumBounds(), TRectangle(10, 20, 100, 30));
  EXPECT_EQ(c->getMaximumBounds(), TRectangle(10, 20, 100, 30));
  c->putText("scrollPane.outlineMargin", "applied");
  c->setBounds(10, 20, 120, 30);  // same place, new size
  EXPECT_EQ(c->getMinimumBounds(), TRectangle(10, 20, 100, 30));
  EXPECT_TRUE(c->isLayoutNeeded());
  TString mark;
  c->getTextProperty("scrollPane.outlineMargin", mark);
  EXPECT_STREQ(mark.c_str(), "applied");
  c->setBounds(11, 20, 120, 30);
  c->getTextProperty("scrollPane.outlineMargin", mark);
  EXPECT_STREQ(mark.c_str(), "NotApplied");
  c->setMaximumBounds(TRectangle(0, 0, 50, 0));
  EXPECT_EQ(c->getMaximumBounds(), TRectangle(10, 20, 100, 30));

  // Soft keys left alone when none are set.
  TString l("L"), m("M"), r("R");
  c->getSoftkeys(l, m, r);
  EXPECT_STREQ(l.c_str(), "L");

  // Type tests: never the class's own record.
  TObjectRef<TWindow> w(new TWindow());
  TObjectRef<TContainer> k(new TContainer());
  EXPECT_FALSE(c->isKindOf(TRootClass::staticClass()));
  EXPECT_TRUE(k->isKindOf(TRootClass::staticClass()));
  EXPECT_FALSE(k->isKindOf(TContainer::staticClass()));
  EXPECT_TRUE(w->isKindOf(TContainer::staticClass()));
  EXPECT_TRUE(w->isKindOf(TRootClass::staticClass()));
  EXPECT_FALSE(w->isKindOf(TWindow::staticClass()));
}

TEST(Component, BackgroundByState) {
  struct Case {
    const char* what;
    bool normal, focused, focusable, disabled;  // backgrounds present
    bool isEnabled, isFocusableFlag, isFocused, isPressed, touchMode;
    int expected;  // state whose background is chosen, 0 none
  } cases[] = {
      {"disabled, normal only", true, false, false, false, false, false, false, false, true, 1},
      {"disabled wins over focus", true, true, true, true, false, true, true, false, false, 4},
      {"touch: focused, no focusable bg, not pressed", true, true, false, false, true, true, true, false, true, 1},
      {"touch: focused and pressed", true, true, false, false, true, true, true, true, true, 2},
      {"keys: focused", true, true, false, false, true, true, true, false, false, 2},
      {"touch: focused with focusable bg", true, true, true, false, true, true, true, false, true, 3},
      {"focusable, not focused", true, false, true, false, true, true, false, false, false, 3},
      {"nothing stored", false, false, false, false, true, false, false, false, true, 0},
  };
  for (const auto& k : cases) {
    TApplication::setTouchMode(k.touchMode);
    TObjectRef<TComponent> c(new TComponent());
    TObjectRef<TBackground> bgs[5];
    bool present[5] = {false, k.normal, k.focused, k.focusable, k.disabled};
    for (int s = 1; s <= 4; ++s)
      if (present[s]) {
        bgs[s] = new TBackground();
        c->setBackground(bgs[s].get(), s);
      }
    c->setFocusable(true);
    c->setFocused(k.isFocused);  // outside a window: no event, only the flag
    c->setFocusable(k.isFocusableFlag);
    c->setEnabled(k.isEnabled);
    c->setPressed(k.isPressed, false);
    EXPECT_EQ(c->getBackground(0), k.expected ? bgs[k.expected].get() : nullptr) << k.what;
  }
  TApplication::setTouchMode(true);
  TObjectRef<TComponent> c(new TComponent());
  TObjectRef<TBackground> b(new TBackground());
  c->setBackground(b.get(), 2);
  EXPECT_EQ(c->getBackground(2), b.get());
  c->setBackground(nullptr, 2);
  EXPECT_EQ(c->getBackground(2), nullptr);
  EXPECT_EQ(c->get(TString("bg.focused")), nullptr);
}

// The touch listener is not counted: once it is gone the component no longer reaches it.
TEST(Component, TouchListenerNeverOutlivesItsComponent) {
  TObjectRef<TComponent> c(new TComponent());
  TObjectRef<TComponent> listener(new TComponent());
  c->setTouchListener(listener.get());
  EXPECT_EQ(c->getTouchListener(), listener.get());
  EXPECT_EQ(listener->refCount(), 1);
  listener = nullptr;
  EXPECT_EQ(c->getTouchListener(), nullptr);
  TEvent t = touch(0, 1, 1);
  EXPECT_FALSE(c->dispatchToTouchListener(&t));
}

TEST(Component, SizeChangedClimbsOnlyWhenAskedOrAutoSize) {
  TObjectRef<TContainer> parent(new TContainer());
  TComponent* child = new TComponent();
  parent->add(child);
  child->setSizeChanged(true, false);
  EXPECT_FALSE(child->isSizeChanged());
  EXPECT_FALSE(parent->isSizeChanged());
  child->setSizeChanged(true, true);
  EXPECT_TRUE(child->isSizeChanged());
  EXPECT_TRUE(parent->isSizeChanged());  // a container always takes the change
}

// Key traversal: wrap, orientation, the focused index raised with event 32.
TEST_F(Toolkit, TraversalWrapAndOrientation) {
  struct Case {
    const char* what;
    int orientation;
    bool wrap;
    int from;
    JepKeyValue key;
    bool used;
    int focusedAfter;
  } cases[] = {
      {"down at the end, no wrap", 0, false, 2, JEP_KEY_DOWN, false, 2},
      {"down at the end, wrap", 0, true, 2, JEP_KEY_DOWN, true, 0},
      {"up at the start, wrap", 0, true, 0, JEP_KEY_UP, true, 2},
      {"horizontal ignores down", 1, true, 0, JEP_KEY_DOWN, false, 0},
      {"horizontal takes right", 1, false, 0, JEP_KEY_RIGHT, true, 1},
      {"vertical ignores left", 2, true, 1, JEP_KEY_LEFT, false, 1},
      {"any orientation, left", 0, false, 1, JEP_KEY_LEFT, true, 0},
  };
  for (const auto& k : cases) {
    TContainer* list = box(5, 0, 0, 240, 300);
    for (int i = 0; i < 3; ++i) list->add(box(10 + i, 0, i * 100, 240, 100));
    list->setLayoutDirection(k.orientation);
    list->setTraversable(k.wrap);
    TWindow* window = windowWith({list});
    Log log;
    window->setNotificationHandler(&log);
    stack->push(window, nullptr);
    list->setFocusedIndex(k.from);
    log.seen.clear();
    EXPECT_EQ(send(key(0, k.key)), k.used) << k.what;
    EXPECT_EQ(list->getFocusedIndex(), k.focusedAfter) << k.what;
    EXPECT_TRUE(list->getComponent(k.focusedAfter)->isFocused()) << k.what;
    if (k.used) {
      EXPECT_NE(log.joined().find("32:5"), std::string::npos) << k.what << ": " << log.joined();
    }
    stack->removeAllWindows();
  }
}

TEST_F(Toolkit, FocusIndexesAcrossInsertAndRemove) {
  TContainer* list = box(5, 0, 0, 240, 300);
  for (int i = 0; i < 3; ++i) list->add(box(10 + i, 0, i * 100, 240, 100));
  stack->push(windowWith({list}), nullptr);
  list->setFocusedIndex(2);
  list->insert(0, box(20, 0, 0, 10, 10));
  EXPECT_EQ(list->getFocusedIndex(), 3);
  list->removeAt(0);
  EXPECT_EQ(list->getFocusedIndex(), 2);
  // Removing the focused child moves focus to the next one after it, else the one before.
  list->setFocusedIndex(1);
  list->removeAt(1);
  EXPECT_EQ(list->getFocusedComponent()->getTag(), 12);
  EXPECT_EQ(list->getFocusedIndex(), 1);
  EXPECT_TRUE(list->getFocusedComponent()->isFocused());
  list->removeAt(1);
  EXPECT_EQ(list->getFocusedComponent()->getTag(), 10);
  EXPECT_EQ(list->getFocusedIndex(), 0);
  // A horizontal container finds the next child to the right, then to the left.
  TContainer* row = box(6, 0, 300, 240, 50);
  row->setLayoutDirection(1);
  for (int i = 0; i < 3; ++i) row->add(box(30 + i, i * 80, 0, 80, 50));
  stack->getTopWindow()->add(row);
  row->setFocusedIndex(1);
  row->removeAt(1);
  ASSERT_NE(row->getFocusedComponent(), nullptr);
  EXPECT_EQ(row->getFocusedComponent()->getTag(), 32);
  row->removeAt(1);
  ASSERT_NE(row->getFocusedComponent(), nullptr);
  EXPECT_EQ(row->getFocusedComponent()->getTag(), 30);
  // An empty container: nothing to remove, and keys fall to the component (no child to focus).
  TObjectRef<TContainer> empty(new TContainer());
  EXPECT_FALSE(empty->removeAll());
  EXPECT_FALSE(empty->removeAt(0));
  EXPECT_EQ(empty->getChildrenBounds(), TRectangle(0, 0, 0, 0));
  TEvent up = key(0, JEP_KEY_UP);
  EXPECT_FALSE(empty->handleKeyEvent(&up));
}

// Entering a vertical container by key: DOWN focuses its first child, UP its last.
TEST_F(Toolkit, EntryWithDownAndUp) {
  TContainer* top = box(1, 0, 0, 240, 50);
  TContainer* middle = box(2, 0, 50, 240, 300);
  middle->setLayoutDirection(2);
  for (int i = 0; i < 3; ++i) middle->add(box(20 + i, 0, i * 100, 240, 100));
  TContainer* bottom = box(3, 0, 350, 240, 50);
  TWindow* window = windowWith({top, middle, bottom});
  stack->push(window, nullptr);
  TContainer* pane = window->getContentPane();
  EXPECT_EQ(pane->getFocusedComponent(), top);
  middle->setFocusedIndex(1);
  EXPECT_TRUE(send(key(0, JEP_KEY_DOWN)));
  EXPECT_EQ(pane->getFocusedComponent(), middle);
  EXPECT_EQ(middle->getFocusedIndex(), 0);
  EXPECT_TRUE(middle->getComponent(0)->isFocused());
  // Down through the middle to the bottom, then UP enters the middle at its last child.
  EXPECT_TRUE(send(key(0, JEP_KEY_DOWN)));
  EXPECT_TRUE(send(key(0, JEP_KEY_DOWN)));
  EXPECT_TRUE(send(key(0, JEP_KEY_DOWN)));
  EXPECT_EQ(pane->getFocusedComponent(), bottom);
  EXPECT_FALSE(middle->isFocused());
  EXPECT_TRUE(send(key(0, JEP_KEY_UP)));
  EXPECT_EQ(pane->getFocusedComponent(), middle);
  EXPECT_EQ(middle->getFocusedIndex(), 2);
}

// Two overlapping children: a touch in the overlap goes to the focused one, or with plain child order to the later
// one in the list.
TEST_F(Toolkit, OverlappingChildrenTouch) {
  for (bool plain : {false, true}) {
    TContainer* first = box(1, 0, 0, 100, 100);
    TContainer* second = box(2, 50, 50, 100, 100);
    TWindow* window = windowWith({first, second});
    window->getContentPane()->setPlainChildOrder(plain);
    Log log;
    window->setNotificationHandler(&log);
    stack->push(window, nullptr);
    ASSERT_EQ(window->getContentPane()->getFocusedComponent(), first);
    log.seen.clear();
    EXPECT_TRUE(send(touch(0, 75, 75)));
    EXPECT_TRUE((plain ? second : first)->isPressed()) << plain;
    EXPECT_TRUE(send(touch(2, 75, 75)));
    EXPECT_EQ(log.joined(), plain ? "3:1 2:2 32:0 9:2 10:2 1:2" : "9:1 10:1 1:1") << plain;
    stack->removeAllWindows();
  }
}

// A touch that leaves the component clears the press; the release back inside fires no action.
TEST_F(Toolkit, TouchLeavingAndReturning) {
  TContainer* a = box(1, 0, 0, 100, 100);
  TWindow* window = windowWith({a});
  Log log;
  window->setNotificationHandler(&log);
  stack->push(window, nullptr);
  log.seen.clear();
  EXPECT_TRUE(send(touch(0, 10, 10)));
  EXPECT_FALSE(send(touch(1, 150, 150)));
  EXPECT_TRUE(send(touch(2, 10, 10)));
  // The release inside is still taken (and selects), but no action follows a press that ended.
  EXPECT_EQ(log.joined(), "9:1 10:1 33:0 33:0");
}

namespace {
// An auto-size leaf that grows by 30 pixels when validated, as a label does when its text grows.
class Growing : public TComponent {
 public:
  bool validate() override {
    TComponent::validate();
    TRectangle b = getBounds();
    setBounds(b.getX(), b.getY(), b.getWidth(), b.getHeight() + 30);
    return true;
  }
};
}  // namespace

TEST_F(Toolkit, ValidationReflowMovesTheChildrenBelow) {
  TContainer* column = box(1, 0, 0, 240, 100);
  TContainer* grower = box(2, 0, 0, 240, 40);
  TContainer* below = box(3, 0, 40, 240, 60);
  auto* leaf = new Growing();
  leaf->setBounds(0, 0, 240, 40);
  grower->add(leaf);
  column->add(grower);
  column->add(below);
  TWindow* window = windowWith({column});
  stack->push(window, nullptr);
  column->setAutoSize(true);
  grower->setAutoSize(true);
  leaf->setAutoSize(true);  // its size changed: the change climbs to the pane
  window->getContentPane()->validate();
  EXPECT_EQ(grower->getBounds(), TRectangle(0, 0, 240, 70));
  EXPECT_EQ(below->getBounds(), TRectangle(0, 70, 240, 60));
  EXPECT_EQ(column->getBounds(), TRectangle(0, 0, 240, 130));
  EXPECT_FALSE(column->isSizeChanged());
  EXPECT_FALSE(leaf->isSizeChanged());
}

TEST_F(Toolkit, WindowContentPaneClearAndEventMap) {
  TObjectRef<TWindow> w(new TWindow());
  ASSERT_EQ(w->getComponentCount(), 1);
  EXPECT_EQ(w->getComponent(0), w->getContentPane());
  TComponent* c = box(3, 0, 0, 10, 10);
  EXPECT_EQ(w->add(c), 0);
  EXPECT_EQ(c->getParent(), w->getContentPane());
  EXPECT_EQ(c->getWindow(), w.get());
  w->setFocusable(false);
  w->setEnabled(false);
  EXPECT_TRUE(w->isFocusable());
  EXPECT_TRUE(w->isEnabled());

  // The screen's bounds for a window whose bounds were never set; CLEAR pops unless it is the last window and
  // the last window may not close.
  TObjectRef<TWindow> keepBounds(windowWith({}, 10, 10, 100, 100));
  stack->push(w.get(), nullptr);
  stack->push(keepBounds.get(), nullptr);
  EXPECT_EQ(keepBounds->getBounds(), TRectangle(10, 10, 100, 100));
  stack->setLastWindowClosable(false);
  EXPECT_TRUE(send(key(0, JEP_KEY_CLEAR)));
  EXPECT_EQ(stack->size(), 1);
  EXPECT_FALSE(send(key(0, JEP_KEY_CLEAR)));
  EXPECT_EQ(stack->size(), 1);
  EXPECT_EQ(app->terminated, 0);
  stack->setLastWindowClosable(true);
  EXPECT_TRUE(send(key(0, JEP_KEY_CLEAR)));
  EXPECT_EQ(stack->size(), 0);
  EXPECT_EQ(app->terminated, 1);  // told once
  EXPECT_FALSE(keepBounds->isOpen());
}

// A window's transition starts with the bounce option set, the stack's default with it clear: a window given only a
// push kind (the rest read back from it) pushes with the bounce, a window naming no kind takes the stack's default.
TEST_F(Toolkit, WindowTransitionDefaultsAndTheBounceOption) {
  TObjectRef<TWindow> plain(windowWith({})), pushed(windowWith({}));
  TTransitionSettings own;
  plain->getTransition(own);
  EXPECT_EQ(own.duration, 100);
  EXPECT_EQ(own.frames, 10);
  EXPECT_EQ(own.option, 0xFF);
  EXPECT_EQ(own.pushEffect, -1);
  EXPECT_EQ(own.popEffect, -1);
  EXPECT_EQ(stack->getDefaultTransition().option, 0);

  stack->getDefaultTransition().pushEffect = 13;
  stack->push(plain.get(), nullptr);
  EXPECT_EQ(stack->getScreenTransition()->getState().bounceOption, 0);

  pushed->getTransition(own);
  own.pushEffect = 12;
  pushed->setTransition(own);
  stack->push(pushed.get(), nullptr);
  EXPECT_NE(stack->getScreenTransition()->getState().bounceOption, 0);
  stack->getDefaultTransition().pushEffect = -1;
}

// An unused key goes to the notification handler; an event-map entry with tag -1 hears every component.
TEST_F(Toolkit, NotificationHandlerAndRefusedEvents) {
  TWindow* window = windowWith({box(7, 0, 0, 50, 50), box(8, 0, 50, 50, 50)});
  Log log;
  window->setNotificationHandler(&log);
  stack->push(window, nullptr);
  EXPECT_EQ(log.joined(), "2:0 2:0 2:7 65:0");  // the window, its pane, the first child, then shown
  log.seen.clear();
  EXPECT_TRUE(send(key(0, JEP_KEY_SELECT)));
  EXPECT_TRUE(send(key(0, JEP_KEY_DOWN)));
  EXPECT_TRUE(send(key(0, JEP_KEY_SELECT)));
  EXPECT_EQ(log.joined(), "1:7 33:0 33:0 3:7 2:8 32:0 1:8 33:0 33:0");  // the pane's and the window's selection
  log.keyAnswer = true;
  EXPECT_TRUE(send(key(0, static_cast<JepKeyValue>('5'))));
  EXPECT_EQ(log.keys, 1);
  TEvent bad = key(0, JEP_KEY_SELECT);
  int before = log.keys;
  // Types 4 and -1 never reach the stack.
  for (int type : {4, -1}) {
    struct Raw {
      int32_t type, flags, kind;
      intptr_t value;
      TComponent* component;
    } raw = {type, 0, 0, '5', nullptr};
    static_assert(sizeof(Raw) == sizeof(TEvent), "the event's five words");
    std::memcpy(static_cast<void*>(&bad), &raw, sizeof raw);
    EXPECT_FALSE(app->dispatchEvent(&bad)) << type;
  }
  EXPECT_EQ(log.keys, before);
}

// Half events: a window pushed on a key press does not see its release; one pushed on a touch-down does not see
// the rest of the touch.
TEST_F(Toolkit, HalfEventsAreDropped) {
  TWindow* first = windowWith({box(1, 0, 0, 100, 100)});
  Log firstLog;
  first->setNotificationHandler(&firstLog);
  stack->push(first, nullptr);
  send(key(0, static_cast<JepKeyValue>('1')));
  TWindow* second = windowWith({box(2, 0, 0, 100, 100)});
  Log log;
  second->setNotificationHandler(&log);
  log.keyAnswer = true;
  stack->push(second, nullptr);
  EXPECT_FALSE(send(key(1, static_cast<JepKeyValue>('1'))));  // release of a press the window did not see
  EXPECT_EQ(log.keys, 0);
  EXPECT_TRUE(send(key(0, static_cast<JepKeyValue>('1'))));
  EXPECT_TRUE(send(key(1, static_cast<JepKeyValue>('1'))));
  EXPECT_EQ(log.keys, 2);

  // Touch: the down reached the first window (taken without a capture); a window pushed now sees neither the
  // move nor the release.
  stack->pop(nullptr, true);
  EXPECT_TRUE(send(touch(0, 10, 10)));
  stack->releaseTouchCapture();
  TWindow* third = windowWith({box(3, 0, 0, 100, 100)});
  Log thirdLog;
  third->setNotificationHandler(&thirdLog);
  stack->push(third, nullptr);
  thirdLog.seen.clear();
  EXPECT_FALSE(send(touch(1, 20, 20)));
  EXPECT_FALSE(send(touch(2, 20, 20)));
  EXPECT_EQ(thirdLog.joined(), "");
}

// A popup that closes on an outside touch: a tap outside pops it, a drag that began inside does not.
TEST_F(Toolkit, OutsideTouchClosesByTapNotByDrag) {
  stack->push(windowWith({box(1, 0, 0, 240, 400)}), nullptr);
  TObjectRef<TWindow> popup(windowWith({box(2, 0, 0, 100, 100)}, 50, 50, 100, 100));
  popup->setCloseOnOutsideTouch(true);
  stack->push(popup.get(), nullptr);
  EXPECT_TRUE(send(touch(0, 60, 60)));
  EXPECT_FALSE(send(touch(2, 10, 10)));
  EXPECT_EQ(stack->size(), 2);
  // The drag's release went to the component that captured the touch; now a tap wholly outside.
  EXPECT_FALSE(send(touch(0, 10, 10)));
  EXPECT_FALSE(send(touch(2, 10, 10)));
  EXPECT_EQ(stack->size(), 1);
  EXPECT_FALSE(popup->isOpen());
  EXPECT_EQ(popup->refCount(), 1);  // released from the queue once the tap was dispatched
}

namespace {
// A window that pops itself from its own key handler and then still reads its own state.
class SelfPopping : public TWindow {
 public:
  bool handleKeyEvent(TEvent*) override {
    getWindowStack()->pop(nullptr, true);
    return isOpen() || getContentPane() != nullptr;
  }
};

class CountingBehavior : public TBehavior {
 public:
  int offers = 0;
  const char* getAction(const TEvent* e) override {
    if (e->getComponentEventType() == 4) ++offers;
    return TBehavior::getAction(e);
  }
};

class Loader : public IBehaviorHandler {
 public:
  TComponent* loadComponent(int id, bool) override {
    if (id != 42) return nullptr;
    TWindow* w = windowWith({box(42, 0, 0, 10, 10)});
    return w;
  }
};
}  // namespace

TEST_F(Toolkit, ReleasedDuringOwnEventsAndCaptureRemoval) {
  stack->push(windowWith({}), nullptr);
  stack->push(new SelfPopping(), nullptr);
  EXPECT_TRUE(send(key(0, static_cast<JepKeyValue>('1'))));
  EXPECT_EQ(stack->size(), 1);

  // A component that holds the touch capture is removed from its container: the stack drops it.
  TContainer* holder = box(9, 0, 0, 100, 100);
  stack->getTopWindow()->add(holder);
  EXPECT_TRUE(send(touch(0, 10, 10)));
  EXPECT_EQ(stack->getTouchCapture(), holder);
  stack->getTopWindow()->remove(holder);
  EXPECT_EQ(stack->getTouchCapture(), nullptr);
  EXPECT_TRUE(send(touch(2, 10, 10)));  // the release goes to the pane, never to the removed component
}

// Behaviour texts: the first known letter decides.
TEST_F(Toolkit, BehaviourTexts) {
  struct Case {
    const char* text;
    bool result;
    int focusedTag;  // -1: not checked
    int windowsAfter;
  } cases[] = {
      {"x:1;f:7", true, 7, 2},
      {"f:99", false, -1, 2},
      {"p", true, -1, 1},
      {"P", true, -1, 0},
      {"x:1;y:2", false, -1, 2},
      {"W:42", true, 42, 3},
      {"w:41", false, -1, 2},
      {"R:42", true, 42, 2},
  };
  Loader loader;
  for (const auto& k : cases) {
    stack->removeAllWindows();
    app->setExitWhenEmpty(false);
    stack->push(windowWith({}), nullptr);
    TComponent* source = box(1, 0, 0, 50, 50);
    TWindow* window = windowWith({source, box(7, 0, 50, 50, 50)});
    window->setBehaviorHandler(&loader);
    stack->push(window, nullptr);
    EXPECT_EQ(source->runBehaviorAction(k.text), k.result) << k.text;
    EXPECT_EQ(stack->size(), k.windowsAfter) << k.text;
    if (k.focusedTag >= 0) {
      TWindow* top = stack->getTopWindow();
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(top->findFocusable(true)->getTag(), k.focusedTag) << k.text;
    }
  }
  stack->removeAllWindows();
  // An action text with no known letter falls to the window's handler; a key offered from a widget's handler and
  // again from the base handler reaches the behaviour once.
  TContainer* source = box(1, 0, 0, 50, 50);
  TWindow* window = windowWith({source});
  Log log;
  window->setNotificationHandler(&log);
  stack->push(window, nullptr);
  TObjectRef<CountingBehavior> behavior(new CountingBehavior());
  behavior->setAction(JEP_KEY_SELECT, TString("x:1"), 0);
  behavior->setAction(static_cast<int>('3'), TString("u:hello"), 0);
  source->setBehavior(behavior.get());
  log.seen.clear();
  // The container's handler offers the key to the behaviour ("x:1" does nothing), then hands it to the
  // component base, which would offer it again in the same nesting; the action event follows.
  EXPECT_TRUE(send(key(0, JEP_KEY_SELECT)));
  EXPECT_EQ(behavior->offers, 1);
  EXPECT_EQ(log.joined(), "1:1 33:0 33:0");
  log.seen.clear();
  EXPECT_TRUE(send(key(0, static_cast<JepKeyValue>('3'))));
  EXPECT_EQ(log.joined(), "7:1");
  EXPECT_EQ(behavior->offers, 2);
}

namespace {
// Notes every fill as "colour@x,y,w,h" in screen coordinates and keeps a clip like the port's.
class Recorder : public CJepGraphics {
 public:
  std::vector<std::string> fills;
  TRectangle clip{0, 0, 240, 400};
  CJepPoint at;
  TColor colour;
  TRectangle getBounds(int) override { return TRectangle(0, 0, 240, 400); }
  int reset() override {
    at = CJepPoint();
    clip = TRectangle(0, 0, 240, 400);
    return 0;
  }
  void setColor(TColor c) override { colour = c; }
  TColor getColor() override { return colour; }
  void translate(const CJepPoint& p) override {
    at.x += p.x;
    at.y += p.y;
  }
  CJepPoint getTranslation() override { return at; }
  void setClip(const TRectangle& r) override { clip = TRectangle(r.getX() + at.x, r.getY() + at.y, r.getWidth(), r.getHeight()); }
  TRectangle getClip() override { return TRectangle(clip.getX() - at.x, clip.getY() - at.y, clip.getWidth(), clip.getHeight()); }
  void fillRect(const TRectangle& r) override {
    char s[64];
    std::snprintf(s, sizeof s, "%06X@%d,%d,%d,%d", colour.getValue() & 0xFFFFFF, r.getX() + at.x, r.getY() + at.y,
                  r.getWidth(), r.getHeight());
    fills.push_back(s);
  }
};

// Paints the background and notes its calls.
class CountingUi : public TComponentUi {
 public:
  int paints = 0, layouts = 0, refreshes = 0;
  bool paint(TComponent* c, CJepGraphics* g) override {
    ++paints;
    return TComponentUi::paint(c, g);
  }
  bool layout(TComponent*) override {
    ++layouts;
    return true;
  }
  bool refresh(TComponent*) override {
    ++refreshes;
    return true;
  }
};

TContainer* coloured(int tag, int x, int y, int w, int h, uint32_t rgb, TComponentUi* ui) {
  TContainer* c = box(tag, x, y, w, h);
  TObjectRef<TBackground> bg(new TBackground());
  bg->setType(1);
  bg->setColor(TColor(rgb), 255);
  c->setBackground(bg.get(), 1);
  c->setComponentUi(ui, true);
  return c;
}
}  // namespace

TEST_F(Toolkit, PaintingThroughARecordingContext) {
  auto* g = new Recorder();
  CJepGraphics::setGraphics(g, 0);
  TObjectRef<CountingUi> ui(new CountingUi());
  TContainer* a = coloured(1, 0, 0, 100, 100, 0xFF0000, ui.get());
  TContainer* b = coloured(2, 50, 50, 100, 100, 0x00FF00, ui.get());
  TContainer* outside = coloured(3, 0, 300, 10, 10, 0x0000FF, ui.get());
  TWindow* window = windowWith({a, b, outside});
  stack->push(window, nullptr);
  window->getContentPane()->setFocusedComponent(a);
  TApplication::setUiRefreshMode(true);
  ui->paints = ui->layouts = ui->refreshes = 0;
  g->fills.clear();
  EXPECT_TRUE(stack->paint(TRectangle(0, 0, 240, 200), false));
  TApplication::setUiRefreshMode(false);
  // The focused child is painted last, over its sibling; the one outside the clip is refreshed and laid out but
  // not painted.
  std::string all;
  for (const auto& f : g->fills) all += f + " ";
  EXPECT_EQ(all, "00FF00@50,50,100,100 FF0000@0,0,100,100 ");
  EXPECT_EQ(ui->paints, 2);
  EXPECT_EQ(ui->refreshes, 2);
  EXPECT_EQ(g->clip, TRectangle(0, 0, 240, 200));  // the clip is back where the stack set it
  // Painted on its own, the one outside the clip is refreshed and laid out, but not painted.
  TApplication::setUiRefreshMode(true);
  int layouts = ui->layouts;
  EXPECT_FALSE(outside->paint(g));
  TApplication::setUiRefreshMode(false);
  EXPECT_EQ(ui->refreshes, 3);
  EXPECT_EQ(ui->layouts, layouts + 1);
  EXPECT_EQ(ui->paints, 2);
  EXPECT_EQ(g->clip, TRectangle(0, 0, 240, 200));
  stack->removeAllWindows();
  CJepGraphics::destroy();
}

TEST(Application, SwitchesAndFontName) {
  TApplication::setTouchMode(false);
  TApplication::setUiRefreshMode(true);
  {
    TestApp app;  // a local: never counted
    EXPECT_TRUE(TApplication::isTouchMode());
    EXPECT_FALSE(TApplication::getUiRefreshMode());
    EXPECT_TRUE(app.isExitWhenEmpty());
    EXPECT_NE(app.getWindowStack(0), nullptr);
    EXPECT_EQ(app.getWindowStack(1), nullptr);
  }
  EXPECT_STREQ(TApplication::getFontName().c_str(), "");
  struct Case {
    std::string name;
    size_t kept;
  } cases[] = {
      {"Gulim", 5},
      {std::string(127, 'a'), 127},
      {std::string(130, 'a'), 127},
      {std::string(126, 'a') + "\xB1\xBC", 126},  // a two-byte character never split
      {std::string(125, 'a') + "\xB1\xBC", 127},
  };
  for (const auto& k : cases) {
    TApplication::setFontName(TString(k.name.c_str()));
    EXPECT_EQ(std::string(TApplication::getFontName().c_str()), k.name.substr(0, k.kept)) << k.name.size();
  }
  TApplication::setFontName(TString(""));
}

// Flowing children: each one carrying a layout type is placed after the last visible child by its gap;
// arranging again keeps an outline margin that a scroll pane applied.
TEST(Container, FlowPlacementAndArrangement) {
  TObjectRef<TContainer> row(new TContainer());
  row->setFlowLayout(true);
  TContainer* first = box(1, 5, 5, 40, 20);
  TContainer* right = box(2, 0, 0, 30, 20);
  right->setLayout(TComponent::LAYOUT_HORIZONTAL, TDimension(4, 1));
  TContainer* below = box(3, 0, 0, 50, 10);
  below->setLayout(TComponent::LAYOUT_VERTICAL, TDimension(2, 3));
  TContainer* hidden = box(4, 0, 0, 10, 10);
  hidden->setVisible(false);
  TContainer* afterHidden = box(5, 0, 0, 10, 10);
  afterHidden->setLayout(TComponent::LAYOUT_HORIZONTAL, TDimension(0, 0));
  for (TComponent* c : {static_cast<TComponent*>(first), static_cast<TComponent*>(right),
                        static_cast<TComponent*>(below), static_cast<TComponent*>(hidden),
                        static_cast<TComponent*>(afterHidden)})
    row->add(c);
  EXPECT_EQ(right->getBounds(), TRectangle(49, 6, 30, 20));
  EXPECT_EQ(below->getBounds(), TRectangle(51, 29, 50, 10));
  EXPECT_EQ(afterHidden->getBounds(), TRectangle(101, 29, 10, 10));  // after the last visible one
  EXPECT_EQ(row->getChildrenBounds(), TRectangle(5, 5, 106, 34));
  first->setBounds(0, 0, 40, 20);
  right->putText("scrollPane.outlineMargin", "applied");
  row->arrangeChildren();
  EXPECT_EQ(right->getBounds(), TRectangle(44, 1, 30, 20));
  EXPECT_EQ(below->getBounds(), TRectangle(46, 24, 50, 10));
  TString mark;
  right->getTextProperty("scrollPane.outlineMargin", mark);
  EXPECT_STREQ(mark.c_str(), "applied");
  below->getTextProperty("scrollPane.outlineMargin", mark);
  EXPECT_STREQ(mark.c_str(), "NotApplied");
}

// Replacing the focused child: a focusable replacement takes the focus; one that cannot take it passes the focus
// to the next focusable child.
TEST_F(Toolkit, ReplacingTheFocusedChild) {
  TContainer* list = box(5, 0, 0, 240, 300);
  for (int i = 0; i < 3; ++i) list->add(box(10 + i, 0, i * 100, 240, 100));
  stack->push(windowWith({list}), nullptr);
  list->setComponentAt(0, box(20, 0, 0, 240, 100));
  EXPECT_EQ(list->getFocusedComponent()->getTag(), 20);
  EXPECT_TRUE(list->getFocusedComponent()->isFocused());
  list->setComponentAt(0, box(21, 0, 0, 240, 100, false));
  EXPECT_EQ(list->getFocusedComponent()->getTag(), 11);
  EXPECT_EQ(list->getFocusedIndex(), 1);
  EXPECT_TRUE(list->getFocusedComponent()->isFocused());
  EXPECT_EQ(list->getComponentCount(), 3);
}

namespace {
// Stands in for the skin's look of the soft-key pane: a strip along the bottom of the screen, a third per position.
class StripUi : public TComponentUi {
 public:
  bool layout(TComponent* c) override {
    auto* pane = static_cast<TContainer*>(c);
    pane->setBounds(0, 360, 240, 40);
    for (int i = 0; i < pane->getComponentCount(); ++i) {
      int position = i < 3 ? i : i > 3 ? i - 4 : 0;
      pane->getComponent(i)->setBounds(position * 80, 0, 80, 40);
    }
    return true;
  }
};

std::string shown(TSoftkeyPane* pane) {
  TString l, c, r;
  pane->getSoftkeyTexts(l, c, r);
  return std::string(l.c_str()) + "|" + c.c_str() + "|" + r.c_str();
}

class Dialog : public TWindow {
 public:
  bool isDimming() override { return true; }
};

class TouchNotes : public ITouchEventHook {
 public:
  std::vector<std::string> seen;
  void onTouchEvent(const TEvent& e) override {
    seen.push_back(std::to_string(e.getTouchEventType()) + "@" + std::to_string(e.getPoint().x) + "," +
                   std::to_string(e.getPoint().y));
  }
};
}  // namespace

// The pane follows the top window and its focus: the focused component's keys, completed from its containers;
// those of the window below after a pop; its look from the window or the stack; empty and detached at the end.
TEST_F(Toolkit, SoftKeysFollowTheTopWindowAndItsFocus) {
  TSoftkeyPane* pane = stack->getSoftkeyPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->getLayoutDirection(), 1);
  EXPECT_NE(stack->getDefaultSoftkeyUi(), nullptr);  // no skin here: the plain delegate
  TObjectRef<StripUi> strip(new StripUi()), own(new StripUi());
  stack->setDefaultSoftkeyUi(strip.get());

  TContainer* form = box(1, 0, 0, 240, 300);
  TContainer* field = box(2, 0, 0, 240, 50);
  TContainer* plain = box(3, 0, 50, 240, 50);
  form->add(field);
  form->add(plain);
  form->setSoftkeys(TString("Menu"), TString(""), TString("Back"));
  field->setSoftkeys(TString("Edit"), TString("OK"), TString(""));
  TObjectRef<TWindow> lower(windowWith({form, box(4, 0, 300, 240, 50)}));
  lower->setSoftkeyShown(true);
  stack->push(lower.get(), nullptr);
  EXPECT_EQ(pane->getWindow(), lower.get());
  EXPECT_EQ(pane->getComponentUi(), strip.get());
  EXPECT_EQ(pane->getBounds(), TRectangle(0, 360, 240, 40));  // laid out by the look
  EXPECT_EQ(shown(pane), "Edit|OK|Back");

  send(key(0, JEP_KEY_DOWN));  // to the component without keys: its form's
  EXPECT_EQ(plain->isFocused(), true);
  EXPECT_EQ(shown(pane), "Menu||Back");
  plain->setSoftkeys(TString("Call"), TString(""), TString(""));  // shown at once while focused
  EXPECT_EQ(shown(pane), "Call||Back");
  send(key(0, JEP_KEY_DOWN));
  send(key(0, JEP_KEY_DOWN));  // out of the form: nothing up the parents names a key
  EXPECT_EQ(stack->getTopWindow()->getContentPane()->getFocusedComponent()->getTag(), 4);
  EXPECT_FALSE(pane->hasContent());
  send(key(0, JEP_KEY_UP));
  EXPECT_EQ(shown(pane), "Call||Back");

  TContainer* question = box(5, 0, 0, 240, 100);
  question->setSoftkeys(TString("Yes"), TString(""), TString("No"));
  TWindow* upper = windowWith({question}, 0, 0, 240, 200);
  upper->setSoftkeyUi(own.get());
  stack->push(upper, nullptr);
  EXPECT_EQ(pane->getWindow(), upper);
  EXPECT_EQ(pane->getComponentUi(), own.get());
  EXPECT_EQ(shown(pane), "Yes||No");
  stack->clearDirtyRect();
  question->setSoftkeys(TString("Yes"), TString(""), TString("Later"));  // the pane lies outside this window
  EXPECT_EQ(stack->getDirtyRect(), TRectangle(0, 360, 240, 40));
  stack->pop(nullptr, true);
  EXPECT_EQ(pane->getWindow(), lower.get());
  EXPECT_EQ(pane->getComponentUi(), strip.get());
  EXPECT_EQ(shown(pane), "Call||Back");

  // Keys emptied on the focused component with nothing above it: the pane does not keep the old ones.
  form->clearSoftkeys();
  plain->setSoftkeys(TString(""), TString(""), TString(""));
  EXPECT_FALSE(pane->hasContent());

  // The last window popped and released: the pane lets go of it, and the next push attaches it anew.
  stack->push(windowWith({question = box(6, 0, 0, 10, 10)}), nullptr);
  question->setSoftkeys(TString("A"), TString(""), TString(""));
  stack->pop(nullptr, true);
  stack->pop(nullptr, true);
  lower = nullptr;
  EXPECT_EQ(pane->getWindow(), nullptr);
  EXPECT_FALSE(pane->hasContent());
  TWindow* next = windowWith({box(7, 0, 0, 10, 10)});
  next->setSoftkeys(TString("Go"), TString(""), TString(""));
  stack->push(next, nullptr);
  EXPECT_EQ(pane->getWindow(), next);
  EXPECT_EQ(shown(pane), "Go||");
  stack->push(windowWith({}), nullptr);
  stack->removeAllWindows();
  EXPECT_EQ(pane->getWindow(), nullptr);
  EXPECT_FALSE(pane->hasContent());
}

// A touch released on the left or right soft key reaches the window as SOFT1 or SOFT2; touches elsewhere, and
// every touch on a window that does not show the pane, go to the window.
TEST_F(Toolkit, SoftKeyTouchesBecomeKeys) {
  TObjectRef<StripUi> strip(new StripUi());
  stack->setDefaultSoftkeyUi(strip.get());
  TContainer* target = box(4, 0, 0, 240, 300);
  target->setSoftkeys(TString("Left"), TString("Mid"), TString("Right"));
  TWindow* window = windowWith({target});
  Log log;
  window->setNotificationHandler(&log);
  window->setSoftkeyShown(true);
  stack->push(window, nullptr);
  TouchNotes notes;
  stack->setTouchEventHook(&notes);
  struct Case {
    int x, y;
    bool shows;
    const char* events;  // component events the window hears on the release
    const char* hooked;  // touches the hook saw: those for the window, and the captured release in the pane's place
  } cases[] = {
      {20, 380, true, "5:4", "2@20,20"},
      {220, 390, true, "6:4", "2@220,30"},
      {120, 380, true, "", "2@120,20"},  // the centre key makes no key
      {20, 100, true, "", "0@20,100 2@20,100"},
      {20, 380, false, "", "0@20,380 2@20,380"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    window->setSoftkeyShown(c.shows);
    log.seen.clear();
    notes.seen.clear();
    send(touch(0, c.x, c.y));
    log.seen.clear();
    send(touch(2, c.x, c.y));
    std::string softkeys;
    for (const auto& e : log.seen)
      if (e[0] == '5' || e[0] == '6') softkeys += e;
    EXPECT_EQ(softkeys, c.events);
    std::string hooked;
    for (const auto& t : notes.seen) hooked += (hooked.empty() ? "" : " ") + t;
    EXPECT_EQ(hooked, c.hooked);
    EXPECT_EQ(stack->getTouchCapture(), nullptr);
  }
  stack->setTouchEventHook(nullptr);
}

// The pane is painted last over the window that shows it, and under the dim layer of a dialog over that window.
TEST_F(Toolkit, SoftkeyPanePaintedLastOrUnderTheDimLayer) {
  auto* g = new Recorder();
  CJepGraphics::setGraphics(g, 0);
  TObjectRef<StripUi> strip(new StripUi());
  stack->setDefaultSoftkeyUi(strip.get());
  TSoftkeyPane* pane = stack->getSoftkeyPane();
  TObjectRef<TBackground> blue(new TBackground());
  blue->setType(1);
  blue->setColor(TColor(0x0000FFu), 255);
  pane->setBackground(blue.get(), 1);
  TObjectRef<TComponentUi> plainUi(new TComponentUi());
  TContainer* red = coloured(1, 0, 0, 240, 400, 0xFF0000, plainUi.get());
  red->setSoftkeys(TString("Menu"), TString(""), TString(""));
  TWindow* window = windowWith({red});
  window->setSoftkeyShown(true);
  stack->push(window, nullptr);
  auto painted = [&] {
    g->fills.clear();
    stack->paint(TRectangle(0, 0, 240, 400), false);
    std::string all;
    for (const auto& f : g->fills) all += f + " ";
    return all;
  };
  EXPECT_EQ(painted(), "FF0000@0,0,240,400 0000FF@0,360,240,40 ");
  window->setSoftkeyShown(false);
  EXPECT_EQ(painted(), "FF0000@0,0,240,400 ");
  window->setSoftkeyShown(true);

  Dialog* dialog = new Dialog();
  dialog->setBounds(20, 100, 200, 100);
  dialog->getContentPane()->setBounds(0, 0, 200, 100);
  dialog->add(coloured(2, 0, 0, 200, 100, 0x00FF00, plainUi.get()));
  stack->push(dialog, nullptr);
  EXPECT_FALSE(pane->hasContent());
  int clear = 0;
  uint8_t alpha = 0;
  g->getClearColor(&clear, &alpha);
  char dim[32];
  std::snprintf(dim, sizeof dim, "%06X", static_cast<unsigned>(clear) & 0xFFFFFF);
  EXPECT_EQ(painted(), "FF0000@0,0,240,400 0000FF@0,360,240,40 " + std::string(dim) + "@0,0,240,400 00FF00@20,100,200,100 ");
  EXPECT_EQ(shown(pane), "Menu||");  // filled from the window below
  stack->removeAllWindows();
  CJepGraphics::destroy();
}
