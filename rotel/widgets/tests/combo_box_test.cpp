// The combo box without a handset: its fixed children, opening by SELECT to the skin's drop height and accepting
// with event 64, CLEAR and focus loss closing without a change, removals around the selection, taps on the arrow,
// the row and the items through the parent it listens to, a drag on the list, a box without a parent, and the
// scroll correction inside a scroll pane.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "class_table.h"
#include "component_ui.h"
#include "object_ref.h"
#include "t_combo_box.h"
#include "t_event.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_text_field.h"
#include "toolkit_events.h"
#include "type_id.h"

namespace {

// The skin's properties are read through the value-type descriptors.
class TypeIds : public ::testing::Environment {
 public:
  void SetUp() override { initTypeIDs(); }
  void TearDown() override { finalizeTypeIDs(); }
};
const auto* const g_typeIds = ::testing::AddGlobalTestEnvironment(new TypeIds());

constexpr int kRow = 30;
constexpr int kArrow = 24;
constexpr int kSkinDrop = 120;

// The skin's drop height under its property id, and the places the skin gives the children: the field and the
// arrow in the top row, the list below them while open, its rows 30 high.
class ComboUi : public TComponentUi {
 public:
  int drop = kSkinDrop;
  bool publishProperties() override { return setProperty(TComboBox::SKIN_DROP_HEIGHT, 3, &drop); }
  bool layout(TComponent* c) override {
    auto* box = static_cast<TComboBox*>(c);
    TRectangle b = box->getBounds();
    int d = 0;
    if (box->isOpen()) d = box->getDropHeight() > 0 ? box->getDropHeight() : drop;
    TList* list = box->getList();
    list->setBounds(0, b.getHeight() - d, b.getWidth(), d);
    box->getEditField()->setBounds(0, 0, b.getWidth() - kArrow, b.getHeight() - d);
    box->getArrow()->setBounds(b.getWidth() - kArrow, 0, kArrow, b.getHeight() - d);
    int n = list->getComponentCount();
    for (int i = 0; i < n; ++i) {
      auto* row = static_cast<TContainer*>(list->getComponent(i));
      row->setBounds(0, i * kRow, b.getWidth(), kRow);
      row->getComponent(0)->setBounds(0, 0, 0, kRow);
      row->getComponent(1)->setBounds(0, 0, b.getWidth(), kRow);
    }
    list->setScrollable(n * kRow > d);
    return true;
  }
};

// The combo box's own events as (code, parameter); the pressed and released notices are left out.
class Noting : public TComboBox {
 public:
  std::vector<std::pair<int, int>> events;
  bool fireComponentEvent(TEvent* e) override {
    int code = e->getComponentEventType();
    if (code != JEP_EV_PRESSED && code != JEP_EV_RELEASED)
      events.emplace_back(code, static_cast<int>(e->getComponentEventParam()));
    return TComboBox::fireComponentEvent(e);
  }
  int selections() {
    int n = 0;
    for (auto& e : events) n += e.first == EV_ITEM_SELECTED && e.second == 0;
    return n;
  }
};

bool press(TComponent* c, JepKeyValue value) {
  TEvent e = key(TEvent::KEY_PRESSED, value);
  return c->handleKeyEvent(&e);
}
bool tap(TComponent* c, int kind, int x, int y) {
  TEvent e = touch(kind, x, y);
  return c->handleTouchEvent(&e);
}
std::string fieldText(TComboBox* box) { return box->getEditField()->getText().c_str(); }

// A box 200 x 30 at (10, 40) in a focused parent, with the test skin and the items.
struct Fixture {
  TObjectRef<TContainer> parent;
  TObjectRef<ComboUi> ui;
  Noting* box = nullptr;

  explicit Fixture(std::vector<const char*> items = {"A", "B", "C", "D"}, TContainer* in = nullptr)
      : parent(in ? in : new TContainer()), ui(new ComboUi()) {
    parent->setFocusable(true);
    parent->setBounds(0, 0, 240, 320);
    box = new Noting();
    box->setFocusable(true);
    box->setBounds(10, 40, 200, 30);
    box->setComponentUi(ui.get(), true);
    for (const char* t : items) box->addItem(TString(t));
    parent->add(box);
    parent->setFocused(true);
    parent->setFocusedComponent(box);
    box->layout();
    box->events.clear();
  }
  void open() {
    box->openList();
    box->layout();
  }
};

}  // namespace

TEST(ComboBox, FixedChildrenAndDefaults) {
  TObjectRef<TComboBox> box(new TComboBox());
  ASSERT_EQ(box->getComponentCount(), 3);
  EXPECT_EQ(box->getComponent(0), box->getEditField());
  EXPECT_EQ(box->getComponent(1), box->getList());
  EXPECT_EQ(box->getComponent(2), box->getArrow());
  EXPECT_TRUE(box->getEditField()->isReadOnly());
  EXPECT_EQ(box->getEditField()->getAlignment(), 17);
  EXPECT_FALSE(box->getList()->isVisible());
  EXPECT_EQ(box->getList()->getItemStyle(), TList::STYLE_PLAIN);
  EXPECT_FALSE(box->getList()->isNumberKeySelection());
  EXPECT_EQ(box->getList()->getTouchListener(), box.get());
  EXPECT_EQ(box->getArrow()->getAlignment(), 18);
  EXPECT_EQ(box->getSelectedIndex(), -1);
  EXPECT_EQ(box->getItemStyle(), 2);
  EXPECT_EQ(box->getDropHeight(), 0);
  EXPECT_FALSE(box->isOpen());
  EXPECT_TRUE(box->isKindOf(TContainer::staticClass()));

  // Every other child operation is refused and changes nothing.
  TObjectRef<TLabel> stranger(new TLabel(TString("x")));
  EXPECT_EQ(box->add(stranger.get()), -1);
  EXPECT_FALSE(box->insert(0, stranger.get()));
  EXPECT_FALSE(box->remove(box->getArrow()));
  EXPECT_FALSE(box->removeAt(0));
  EXPECT_FALSE(box->removeAll());
  box->setComponentAt(1, stranger.get());
  EXPECT_EQ(box->getComponentCount(), 3);
  EXPECT_EQ(box->getComponent(1), box->getList());
  EXPECT_EQ(stranger->getParent(), nullptr);

  // Styles 0-2 map to the list's number, arrow and plain; others and negative drop heights are ignored.
  const std::pair<int, int> styles[] = {{0, TList::STYLE_NUMBER}, {1, TList::STYLE_ARROW}, {2, TList::STYLE_PLAIN}};
  for (auto [style, listStyle] : styles) {
    box->setItemStyle(style);
    EXPECT_EQ(box->getItemStyle(), style);
    EXPECT_EQ(box->getList()->getItemStyle(), listStyle);
  }
  box->setItemStyle(3);
  box->setItemStyle(-1);
  EXPECT_EQ(box->getItemStyle(), 2);
  box->setDropHeight(80);
  box->setDropHeight(-5);
  EXPECT_EQ(box->getDropHeight(), 80);
  // Traversal is the list's.
  box->setTraversable(false);
  EXPECT_FALSE(box->getList()->isTraversable());
  EXPECT_FALSE(box->isTraversable());

  ASSERT_EQ(initClassTable(), 1);
  EXPECT_EQ(findClass("TComboBox"), TComboBox::staticClass());
  finalizeClassTable();
}

TEST(ComboBox, SelectOpensToTheSkinHeightAndAcceptsTheFocusedItem) {
  Fixture f;
  Noting* box = f.box;
  // SELECT with no drop height of its own opens 120 pixels taller, listening to its parent.
  EXPECT_TRUE(press(box, JEP_KEY_SELECT));
  box->layout();
  EXPECT_TRUE(box->isOpen());
  EXPECT_EQ(box->getBounds().getHeight(), 30 + kSkinDrop);
  EXPECT_EQ(box->getDropHeight(), kSkinDrop);
  EXPECT_TRUE(box->getList()->isVisible());
  EXPECT_EQ(f.parent->getTouchListener(), box);
  // DOWN moves in the open list; a release is not the box's.
  EXPECT_TRUE(press(box, JEP_KEY_DOWN));
  TEvent release = key(TEvent::KEY_RELEASED, JEP_KEY_SELECT);
  EXPECT_FALSE(box->handleKeyEvent(&release));
  EXPECT_EQ(box->getFocusedItemIndex(), 1);
  EXPECT_TRUE(box->events.empty());
  // SELECT again accepts: the item shows in the field, one event 64, the box as tall as before.
  EXPECT_TRUE(press(box, JEP_KEY_SELECT));
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getSelectedIndex(), 1);
  EXPECT_EQ(fieldText(box), "B");
  EXPECT_EQ(box->selections(), 1);
  EXPECT_EQ(box->getBounds(), TRectangle(10, 40, 200, 30));
  EXPECT_FALSE(box->getList()->isVisible());
  EXPECT_EQ(f.parent->getTouchListener(), nullptr);

  // CLEAR closes without a change, even after moving in the list; closed, CLEAR is not the box's.
  box->events.clear();
  press(box, JEP_KEY_SELECT);
  press(box, JEP_KEY_DOWN);
  EXPECT_TRUE(press(box, JEP_KEY_CLEAR));
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getSelectedIndex(), 1);
  EXPECT_EQ(fieldText(box), "B");
  EXPECT_EQ(box->selections(), 0);
  EXPECT_FALSE(press(box, JEP_KEY_CLEAR));
}

TEST(ComboBox, ClosingTakesBackWhatTheOpeningAddedAndFocusLossCloses) {
  Fixture f;
  Noting* box = f.box;
  f.parent->setPlainChildOrder(true);
  box->setDropHeight(60);
  f.open();
  EXPECT_FALSE(f.parent->isPlainChildOrder());
  EXPECT_EQ(box->getBounds().getHeight(), 90);
  // A drop height changed while open changes nothing of what the closing takes back; opening twice adds once.
  box->setDropHeight(100);
  box->openList();
  EXPECT_EQ(box->getBounds().getHeight(), 90);
  box->closeList();
  EXPECT_EQ(box->getBounds().getHeight(), 30);
  EXPECT_TRUE(f.parent->isPlainChildOrder());
  box->closeList();
  EXPECT_EQ(box->getBounds().getHeight(), 30);

  // The focus moving to another component closes the list without a selection.
  auto* other = new TLabel(TString("other"));
  other->setFocusable(true);
  other->setBounds(10, 200, 100, 20);
  f.parent->add(other);
  f.open();
  ASSERT_TRUE(box->isOpen());
  f.parent->setFocusedComponent(other);
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getBounds().getHeight(), 30);
  EXPECT_EQ(box->getSelectedIndex(), -1);
  EXPECT_EQ(box->selections(), 0);
}

TEST(ComboBox, RemovalsKeepTheSelectionOnItsItem) {
  struct Case {
    const char* what;
    int selected, removed;
    bool all;
    int expectIndex;
    const char* expectField;
    int expectCount;
  };
  const Case cases[] = {
      {"before the selection", 2, 0, false, 1, "C", 3},
      {"the selected item", 2, 2, false, -1, "", 3},
      {"after the selection", 2, 3, false, 2, "C", 3},
      {"outside the list", 2, 7, false, 2, "C", 4},
      {"all items", 2, 0, true, -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.box->setSelectedIndex(c.selected);
    if (c.all)
      EXPECT_TRUE(f.box->removeAllItems());
    else
      EXPECT_EQ(f.box->removeItem(c.removed), c.removed < 4);
    EXPECT_EQ(f.box->getSelectedIndex(), c.expectIndex);
    EXPECT_EQ(fieldText(f.box), c.expectField);
    EXPECT_EQ(f.box->getItemCount(), c.expectCount);
  }
  // An item inserted before the selection moves it on with its item; a renamed selected item shows at once; an
  // index that names no item selects nothing.
  Fixture f;
  f.box->setSelectedIndex(1);
  EXPECT_TRUE(f.box->insertItem(0, TString("Z")));
  EXPECT_EQ(f.box->getSelectedIndex(), 2);
  EXPECT_TRUE(f.box->setItemText(2, TString("Bee")));
  EXPECT_EQ(fieldText(f.box), "Bee");
  EXPECT_EQ(f.box->getList()->getItemText(2), TString("Bee"));
  f.box->events.clear();
  f.box->setSelectedIndex(5);
  f.box->setSelectedIndex(-1);
  EXPECT_EQ(f.box->getSelectedIndex(), 2);
  EXPECT_TRUE(f.box->events.empty());
}

TEST(ComboBox, TapsOnTheArrowTheRowAndTheItems) {
  Fixture f;
  Noting* box = f.box;
  TContainer* parent = f.parent.get();
  // A press on the arrow of the closed box (through the parent) opens it at once; the release keeps it open.
  EXPECT_TRUE(tap(parent, TEvent::TOUCH_DOWN, 10 + 190, 40 + 10));
  box->layout();
  EXPECT_TRUE(box->isOpen());
  EXPECT_TRUE(box->getArrow()->isFocused());
  EXPECT_TRUE(tap(parent, TEvent::TOUCH_UP, 10 + 190, 40 + 10));
  EXPECT_TRUE(box->isOpen());
  // The next press on the row (the field) closes it without a selection.
  EXPECT_TRUE(tap(parent, TEvent::TOUCH_DOWN, 10 + 50, 40 + 10));
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getBounds().getHeight(), 30);
  tap(parent, TEvent::TOUCH_UP, 10 + 50, 40 + 10);
  EXPECT_EQ(box->selections(), 0);

  // A tap on the third item selects it, closes the list and raises event 64 once.
  f.open();
  const int third = 40 + 30 + 2 * kRow + 10;
  EXPECT_TRUE(tap(parent, TEvent::TOUCH_DOWN, 60, third));
  EXPECT_TRUE(tap(parent, TEvent::TOUCH_UP, 60, third));
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getSelectedIndex(), 2);
  EXPECT_EQ(fieldText(box), "C");
  EXPECT_EQ(box->selections(), 1);
  EXPECT_EQ(parent->getTouchListener(), nullptr);

  // A press elsewhere in the parent closes the list and is left to the parent.
  f.open();
  TEvent elsewhere = touch(TEvent::TOUCH_DOWN, 230, 300);
  EXPECT_FALSE(box->handleListenedTouchEvent(&elsewhere, parent));
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getSelectedIndex(), 2);
}

TEST(ComboBox, ReleaseAfterADragOnTheListSelectsNothing) {
  Fixture f({"A", "B", "C", "D", "E", "F", "G", "H"});
  Noting* box = f.box;
  f.open();
  TList* list = box->getList();
  ASSERT_TRUE(list->isAutoScroll());
  // The list's own release, after its touch became a drag: nothing selected, the list stays open.
  list->setTapPending(false);
  TEvent up = touch(TEvent::TOUCH_UP, 50, 40);
  EXPECT_FALSE(box->handleListenedTouchEvent(&up, list));
  EXPECT_TRUE(box->isOpen());
  EXPECT_EQ(box->getSelectedIndex(), -1);
  // A press or a move from the list is never the box's; a release that stayed a tap selects the focused item.
  TEvent down = touch(TEvent::TOUCH_DOWN, 50, 40);
  EXPECT_FALSE(box->handleListenedTouchEvent(&down, list));
  list->setTapPending(true);
  list->setFocusedIndex(3);
  EXPECT_TRUE(box->handleListenedTouchEvent(&up, list));
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getSelectedIndex(), 3);
  EXPECT_EQ(box->selections(), 1);
  // Closed, or from a stranger, nothing is heard.
  TObjectRef<TContainer> stranger(new TContainer());
  f.open();
  EXPECT_FALSE(box->handleListenedTouchEvent(&down, stranger.get()));
  EXPECT_TRUE(box->isOpen());
}

TEST(ComboBox, WithoutAParentOpensAndClosesListeningToNobody) {
  TObjectRef<ComboUi> ui(new ComboUi());
  TObjectRef<Noting> box(new Noting());
  box->setFocusable(true);
  box->setBounds(0, 0, 200, 30);
  box->setComponentUi(ui.get(), true);
  box->addItem(TString("only"));
  EXPECT_TRUE(tap(box.get(), TEvent::TOUCH_DOWN, 190, 10));
  EXPECT_TRUE(box->isOpen());
  EXPECT_EQ(box->getBounds().getHeight(), 30 + kSkinDrop);
  EXPECT_TRUE(press(box.get(), JEP_KEY_SELECT));
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(box->getBounds().getHeight(), 30);
  EXPECT_EQ(box->getSelectedIndex(), 0);
}

TEST(ComboBox, OpenAtTheBottomOfAScrollPaneScrollsItIntoViewAndBack) {
  // A pane 200 high whose content ends with the box at y 160: open, the list would end at 160 + 30 + 120.
  auto* pane = new TScrollPane();
  Fixture f({"A", "B"}, pane);
  Noting* box = f.box;
  box->setBounds(10, 160, 200, 30);
  pane->setBounds(0, 0, 240, 200);
  box->layout();
  EXPECT_TRUE(tap(pane, TEvent::TOUCH_DOWN, 60, 170));
  box->layout();
  ASSERT_TRUE(box->isOpen());
  EXPECT_EQ(pane->getScrollPosition().y, 0);
  // The opening tap's release (heard from the pane, the point on the row) scrolls the pane to show the list.
  TEvent up = touch(TEvent::TOUCH_UP, 60, 170);
  EXPECT_TRUE(box->handleListenedTouchEvent(&up, pane));
  EXPECT_EQ(box->getScrollCorrection(), 160 + 30 + kSkinDrop - 200);
  EXPECT_EQ(pane->getScrollPosition().y, 110);
  // Closing scrolls it back.
  EXPECT_TRUE(press(box, JEP_KEY_CLEAR));
  EXPECT_EQ(pane->getScrollPosition().y, 0);
  EXPECT_EQ(box->getScrollCorrection(), 0);
  // A box whose list fits needs no correction.
  box->setBounds(10, 10, 200, 30);
  f.open();
  TEvent upHigh = touch(TEvent::TOUCH_UP, 60, 20);
  EXPECT_TRUE(box->handleListenedTouchEvent(&upHigh, pane));
  EXPECT_EQ(box->getScrollCorrection(), 0);
  EXPECT_EQ(pane->getScrollPosition().y, 0);
}
