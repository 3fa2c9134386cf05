// The list: its rows and their infos, the selection model, paging by fixed rows, the keys that move, page, choose
// by number or marker and act, and the touches that show and hide the focus bar and tap choice rows, on a fresh
// handset per test so that the number timer runs on the real toolkit timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "class_table.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "t_application.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"

namespace {

// Builds a key event for a key value, pressed unless another kind is given, through the
// two-argument key that takes the kind first; tests pass KEY_REPEATED to check that held keys are
// refused.
TEvent key(JepKeyValue value, int kind = TEvent::KEY_PRESSED) { return key(kind, value); }
// Relies on the number keys following JEP_KEY_NUM0 in order: digit(3) is JEP_KEY_NUM0 + 3, which
// the number tests expect to reach row index 2, the third row.
TEvent digit(int d) { return key(static_cast<JepKeyValue>(JEP_KEY_NUM0 + d)); }

// Row height shared by layRows, the scroll bar's step and every touch position: y = 2 * kRow + 5 =
// 65 falls inside row 2, which spans 60 to 90.
constexpr int kRow = 30;

// Set on every list that listOf makes; Log drops events whose component carries another tag, such
// as those of the rows inside the list.
constexpr int kListTag = 1000;

// The list's own component events (not those of its rows), as "code:parameter".
class Log : public TNotificationHandler {
 public:
  // Entries in delivery order; tests clear it after show and before each step, so only that step's
  // events are compared.
  std::vector<std::string> seen;
  // Always returns false, so logging never counts as handling and the event goes on to whatever
  // else would see it.
  bool note(TEvent* e) {
    if (e->getComponent()->getTag() != kListTag) return false;
    // Formats the event type and its parameter, for example "33:2" for type 33 about row 2.
    seen.push_back(std::to_string(e->getComponentEventType()) + ":" + std::to_string(e->getComponentEventParam()));
    return false;
  }
  // The drawn range's move, with the range that the list still answers during the delivery.
  bool drawn(TEvent* e) {
    // Start at -1 so a query that leaves them unset shows up in the recorded text.
    int first = -1, last = -1;
    // Reads through the pointer overload, the one drawnRange uses, while the event is still being
    // delivered; the tests expect the previous range here, so the list announces a new first row
    // before storing it.
    static_cast<TList*>(e->getComponent())->getVisibleRange(&first, &last);
    seen.push_back("98:" + std::to_string(e->getComponentEventParam()) + " during " + std::to_string(first) + "-" +
                   std::to_string(last));
    return false;
  }
  // Each entry pairs a handler with the event type in its last field, and the table ends at the
  // null entry; the cast to H is needed because the table holds members of the base handler class.
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    // Static so the pointer handed back stays valid after the call returns.
    static const TEventMapEntry map[] = {{static_cast<H>(&Log::note), -1, 0, 32},
                                         {static_cast<H>(&Log::note), -1, 0, 33},
                                         {static_cast<H>(&Log::note), -1, 0, 96},
                                         {static_cast<H>(&Log::note), -1, 0, 97},
                                         {static_cast<H>(&Log::drawn), -1, 0, 98},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
  // The events other than focus moves, in order.
  std::vector<std::string> acts() const {
    std::vector<std::string> out;
    for (const auto& s : seen)
      if (s.rfind("32:", 0) != 0) out.push_back(s);
    return out;
  }
};

// Gives the shared graphics object fixed 320 by 480 bounds and clip; setClip is ignored, so the
// clip never narrows.
class Screen : public CJepGraphics {
 public:
  TRectangle getBounds(int) override { return TRectangle(0, 0, 320, 480); }
  TRectangle getClip() override { return TRectangle(0, 0, 320, 480); }
  void setClip(const TRectangle&) override {}
};

// terminate does nothing, so the base application's terminate never runs in these tests.
class Quiet : public TApplication {
 public:
  void terminate() override {}
};

// A content component that takes SELECT and counts it.
class Taker : public TLabel {
 public:
  int selects = 0;
  bool handleKeyEvent(TEvent* e) override {
    if (e->getType() != TEvent::KEY_EVENT || e->getKeyValue() != JEP_KEY_SELECT) return false;
    ++selects;
    return true;
  }
};

// Places the rows as the skin does: equal rows one below the other, the content filling the row, and the bar's
// range over them.
void layRows(TList* list) {
  int n = list->getComponentCount();
  int width = list->getBounds().getWidth();
  for (int i = 0; i < n; ++i) {
    // Each row is the container addItem made, marker first and content second.
    auto* row = static_cast<TContainer*>(list->getComponent(i));
    row->setBounds(0, i * kRow, width, kRow);
    row->getComponent(0)->setBounds(0, 0, 0, kRow);
    row->getComponent(1)->setBounds(0, 0, width, kRow);
  }
  list->setScrollable(true);
  TScrollBar* bar = list->getScrollBar();
  bar->setMaximum(n * kRow);
  bar->setExtent(list->getBounds().getHeight());
  bar->setStep(kRow);
}

// A list of `rows` text rows "row i" (id 100 + i), showing `shown` rows at once.
TList* listOf(int rows, int shown = 6) {
  auto* list = new TList();
  list->setTag(kListTag);
  list->setFocusable(true);
  list->setBounds(0, 0, 100, shown * kRow);
  for (int i = 0; i < rows; ++i) list->addItem(TString(("row " + std::to_string(i)).c_str()), 100 + i, i, true);
  layRows(list);
  return list;
}

// The reference overload of getVisibleRange answers the key scrolling's range, which is kept apart
// from the drawn range that drawnRange reads.
std::pair<int, int> range(TList* list) {
  int first = -1, last = -1;
  list->getVisibleRange(first, last);
  return {first, last};
}

// Each test gets a new root, toolkit core and application, so the number timer runs on the real
// toolkit timer and no window pushed by one test reaches the next.
class List : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    // A zero result means the core did not start, and the test stops before anything uses it.
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    // The fixture holds its own reference, given up in TearDown.
    app->addRef();
    stack = app->getWindowStack(0);
  }
  // The graphics object is cleared after the application is released, so the next test installs
  // its own Screen.
  void TearDown() override {
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
  }

  // Dispatches through the application, so the event reaches the list by way of the window stack
  // and its focus; the result tells whether something handled it.
  bool send(TEvent e) { return app->dispatchEvent(&e); }

  // Pushes a full-screen window holding the list, with log as its notification handler, and
  // returns the list for chaining.
  TList* show(TList* list, int focus = 0) {
    auto* window = new TWindow();
    window->setBounds(0, 0, 320, 480);
    window->getContentPane()->setBounds(0, 0, 320, 480);
    window->add(list);
    window->setNotificationHandler(&log);
    stack->push(window, nullptr);
    // Calls TContainer's version rather than TList's own override to place the starting focus.
    list->TContainer::setFocusedIndex(focus);
    // Cleared last, so events caused by pushing the window and placing the focus never reach a
    // test's expectations.
    log.seen.clear();
    return list;
  }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  // Held by value in the fixture; the windows keep only its address from setNotificationHandler.
  Log log;
};

}  // namespace

// ---- the model ---------------------------------------------------------------------------------------------------

TEST(ListModel, DefaultsAndRegistration) {
  TObjectRef<TList> list(new TList());
  EXPECT_EQ(list->getSelectionType(), TList::SELECT_NONE);
  EXPECT_EQ(list->getItemStyle(), TList::STYLE_NUMBER);
  EXPECT_EQ(list->getItemsPerPage(), 6);
  EXPECT_TRUE(list->isNumberKeySelection());
  EXPECT_TRUE(list->isPageMode());
  EXPECT_TRUE(list->isVolumeKeyScrolling());
  EXPECT_TRUE(list->isTraversable());
  EXPECT_FALSE(list->isTouchFallback());
  for (bool on : {list->isMarkerOnRight(), list->isFixedRows(), list->isLeftRightPaging(), list->isMultiDigitNumber(),
                  list->isNumberKeyFocusOnly(), list->isMarkerImagesUsed(), list->isItemTicker(),
                  list->isFocusBarShown()})
    EXPECT_FALSE(on);
  EXPECT_EQ(list->getSelectedIndex(), -1);
  EXPECT_TRUE(list->isKindOf(TScrollPane::staticClass()));
  EXPECT_TRUE(list->isKindOf(TContainer::staticClass()));
  EXPECT_FALSE(list->isKindOf(TList::staticClass()));
  // Too few rows a page is taken as one: the paging divides by it.
  list->setItemsPerPage(0);
  // Zero and negative values both read back as 1.
  EXPECT_EQ(list->getItemsPerPage(), 1);
  list->setItemsPerPage(-3);
  EXPECT_EQ(list->getItemsPerPage(), 1);

  // Looking up "TList" by name gives the same class object as staticClass, and its factory builds
  // a new object of that class; the table is finalized again at the end.
  ASSERT_EQ(initClassTable(), 1);
  const TClass* found = findClass("TList");
  ASSERT_EQ(found, TList::staticClass());
  TObjectRef<TObject> made(found->factory());
  EXPECT_EQ(made->getClass(), TList::staticClass());
  finalizeClassTable();
}

TEST(ListModel, RowsAreMarkerAndContent) {
  TObjectRef<TList> list(new TList());
  TObjectRef<TImageLabel> picture(new TImageLabel());
  // addItem takes the content, an id, a tag and whether the row is enabled; a text becomes a
  // label, while a null component is refused.
  ASSERT_TRUE(list->addItem(TString("text"), 11, 5, true));
  ASSERT_TRUE(list->addItem(picture.get(), 12, -1, false));
  EXPECT_FALSE(list->addItem(static_cast<TComponent*>(nullptr), 13, 0, true));
  auto* row = static_cast<TContainer*>(list->getComponent(0));
  ASSERT_EQ(row->getComponentCount(), 2);
  EXPECT_EQ(row->getComponent(0)->getClass(), TImageLabel::staticClass());
  EXPECT_FALSE(row->getComponent(0)->isFocusable());
  EXPECT_EQ(static_cast<TLabel*>(row->getComponent(0))->getAlignment(), 9);
  EXPECT_TRUE(row->isTouchFallback());
  // The tag reaches both the row and its content.
  EXPECT_EQ(row->getTag(), 5);
  EXPECT_EQ(row->getComponent(1)->getTag(), 5);
  TString essence;
  // Rows made from texts carry "listItem.essence" as "string"; a text given later to setItem does
  // not, as the setItem test shows.
  EXPECT_TRUE(row->getComponent(1)->getTextProperty("listItem.essence", essence));
  EXPECT_EQ(essence, TString("string"));
  EXPECT_EQ(static_cast<TLabel*>(row->getComponent(1))->getScrollMode(), 4);
  EXPECT_TRUE(static_cast<TLabel*>(row->getComponent(1))->isEllipsisEnabled());
  auto* second = static_cast<TContainer*>(list->getComponent(1));
  EXPECT_EQ(second->getComponent(1), picture.get());
  EXPECT_FALSE(second->isEnabled());
  EXPECT_FALSE(picture->isFocusable());
  EXPECT_EQ(list->getItemText(0), TString("text"));
  EXPECT_EQ(list->getItemText(1), TString()) << "a disabled row has no focused child";
  EXPECT_EQ(list->getItemId(1), 12);
  // Row 2 does not exist: its id reads 0 and setItemId on it fails.
  EXPECT_EQ(list->getItemId(2), 0);
  EXPECT_FALSE(list->setItemId(2, 1));
  list->setItemText(0, TString("new"));
  EXPECT_EQ(list->getItemText(0), TString("new"));

  // The ticker follows only the rows made from texts.
  list->setItemTicker(true);
  // The ticker moves only the text row's label from scroll mode 4 to 2 and turns its ellipsis off;
  // the picture is compared with a fresh TImageLabel's default.
  EXPECT_EQ(static_cast<TLabel*>(row->getComponent(1))->getScrollMode(), 2);
  EXPECT_FALSE(static_cast<TLabel*>(row->getComponent(1))->isEllipsisEnabled());
  EXPECT_EQ(picture->getScrollMode(), TImageLabel().getScrollMode());
  // Thumbnails wrap plain labels to two lines, and back.
  list->setItemStyle(TList::STYLE_ARROW);
  EXPECT_FALSE(static_cast<TLabel*>(row->getComponent(1))->isMultiline());
  // The thumbnail style makes both the text label and the picture content multiline, and any other
  // style clears it again.
  list->setItemStyle(TList::STYLE_THUMBNAIL);
  EXPECT_TRUE(static_cast<TLabel*>(row->getComponent(1))->isMultiline());
  EXPECT_TRUE(picture->isMultiline());
  list->setItemStyle(TList::STYLE_PLAIN);
  EXPECT_FALSE(picture->isMultiline());
  // Choice lists draw numbers.
  list->setSelectionType(TList::SELECT_NONE);
  EXPECT_EQ(list->getItemStyle(), TList::STYLE_PLAIN);
  // Each type starts from SELECT_NONE with STYLE_ARROW, so the STYLE_NUMBER read afterwards comes
  // from the type change itself.
  for (int type : {TList::SELECT_SINGLE, TList::SELECT_MULTIPLE}) {
    list->setSelectionType(TList::SELECT_NONE);
    list->setItemStyle(TList::STYLE_ARROW);
    list->setSelectionType(type);
    EXPECT_EQ(list->getItemStyle(), TList::STYLE_NUMBER) << type;
  }
}

TEST(ListModel, SelectedCountsAndRanges) {
  TObjectRef<TList> list(new TList());
  list->setSelectionType(TList::SELECT_MULTIPLE);
  // With no rows the whole-list count is 0, not -1.
  EXPECT_EQ(list->getSelectedCount(-1, -1), 0) << "no rows";
  for (int i = 0; i < 8; ++i) list->addItem(TString("r"), i, i, true);
  for (int i : {1, 2, 5, 7}) list->selectItem(i);
  struct Case {
    int from, to, count;
  } cases[] = {{-1, -1, 4}, {3, 1, -1}, {-5, 100, 4}, {2, 5, 2}, {8, 9, -1}, {0, -2, -1}, {6, 7, 1}};
  for (const Case& c : cases) EXPECT_EQ(list->getSelectedCount(c.from, c.to), c.count) << c.from << ".." << c.to;
  int out[8] = {};
  // The limit of 3 caps both the count and what is written: rows 1, 2 and 5, leaving 7 out.
  EXPECT_EQ(list->getSelectedIndices(out, 3, -1, -1), 3);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 5);
  list->setItemSelected(2, false);
  EXPECT_FALSE(list->isItemSelected(2));
  EXPECT_TRUE(list->isItemSelected(1));
  // For a single choice the count answers -1, and the switch leaves row 0 selected, not one of the
  // rows chosen before.
  list->setSelectionType(TList::SELECT_SINGLE);
  EXPECT_EQ(list->getSelectedCount(-1, -1), -1);
  EXPECT_EQ(list->getSelectedIndex(), 0);
  list->setItemSelected(3, true);
  list->setItemSelected(5, false);
  EXPECT_EQ(list->getSelectedIndex(), 3) << "clearing does nothing to a single choice";
  list->setSelectionType(TList::SELECT_NONE);
  // With SELECT_NONE selectItem changes nothing.
  list->selectItem(4);
  EXPECT_FALSE(list->isItemSelected(4));
}

TEST(ListModel, InsertAndRemoveKeepSelectionAndInfos) {
  TObjectRef<TImage> mark(new TImage());
  // Each case starts from five rows with ids 10 to 14 and tags 0 to 4, row 2 selected.
  auto fresh = [&]() {
    TObjectRef<TList> list(new TList());
    list->setSelectionType(TList::SELECT_SINGLE);
    for (int i = 0; i < 5; ++i) list->addItem(TString("r"), 10 + i, i, true);
    list->selectItem(2);
    return list;
  };
  // The selection follows its row: an insert before it moves it to 3, an insert at its index or
  // after leaves 2, removing it hands index 2 to the next row, and removing an earlier row moves
  // it to 1.
  struct Case {
    const char* what;
    int insertAt;  // -1: none
    int removeAt;  // -1: none
    int selected;
  } cases[] = {
      {"insert before the selected row", 1, -1, 3}, {"insert at the selected row", 2, -1, 2},
      {"insert after it", 4, -1, 2},                {"remove the selected row", -1, 2, 2},
      {"remove a row before it", -1, 0, 1},         {"remove a row after it", -1, 4, 2},
  };
  for (const Case& c : cases) {
    TObjectRef<TList> list = fresh();
    if (c.insertAt >= 0) EXPECT_TRUE(list->insertItem(c.insertAt, TString("new"), 99, 9, true)) << c.what;
    if (c.removeAt >= 0) EXPECT_TRUE(list->removeAt(c.removeAt)) << c.what;
    EXPECT_EQ(list->getSelectedIndex(), c.selected) << c.what;
  }
  TObjectRef<TList> list = fresh();
  // With five rows, indexes 7 and -1 are both refused.
  EXPECT_FALSE(list->insertItem(7, TString("x"), 0, 0, true));
  EXPECT_FALSE(list->insertItem(-1, TString("x"), 0, 0, true));
  list->selectItem(4);
  EXPECT_TRUE(list->removeAt(4));
  EXPECT_EQ(list->getSelectedIndex(), 0) << "the selected last row gives way to the first";
  // Only four rows remain, so index 4 is now out of range.
  EXPECT_FALSE(list->removeAt(4));

  // Ids, marker images and selected bits stay with their rows.
  list->setSelectionType(TList::SELECT_MULTIPLE);
  list->selectItem(3);
  list->setItemMarkerImage(1, 35, mark.get());
  // Inserting at 1 moves the old row 1, with id 11, marker value 35 and its image, to index 2, and
  // the selected row 3 to index 4.
  ASSERT_TRUE(list->insertItem(1, TString("mid"), 77, 1, true));
  EXPECT_EQ(list->getItemId(1), 77);
  EXPECT_EQ(list->getItemId(2), 11);
  EXPECT_TRUE(list->hasItemMarkerImage(2));
  EXPECT_EQ(list->getItemMarkerImage(2), mark.get());
  EXPECT_EQ(list->getItemMarkerValue(2), 35);
  EXPECT_FALSE(list->hasItemMarkerImage(1));
  EXPECT_TRUE(list->isItemSelected(4));
  EXPECT_FALSE(list->isItemSelected(3));
  auto* marker = static_cast<TImageLabel*>(static_cast<TContainer*>(list->getComponent(2))->getComponent(0));
  EXPECT_EQ(marker->getImage(true), mark.get());
  // The info keeps its own hold on the picture: the row's marker may drop it first.
  marker->setImage(nullptr, true, false);
  mark = nullptr;
  ASSERT_NE(list->getItemMarkerImage(2), nullptr);
  // addRef answers the new count: the test's reference plus the info's hold make at least two, and
  // release undoes it.
  EXPECT_GE(list->getItemMarkerImage(2)->addRef(), 2);
  list->getItemMarkerImage(2)->release();

  // The only row gone: everything back to the start.
  TObjectRef<TList> one(new TList());
  one->setSelectionType(TList::SELECT_SINGLE);
  one->addItem(TString("only"), 0, 0, true);
  // A single row scrolled to y = 40 shows what emptying the list resets.
  one->setScrollPosition(CJepPoint(0, 40));
  EXPECT_TRUE(one->removeAt(0));
  EXPECT_EQ(one->getSelectedIndex(), -1);
  EXPECT_EQ(one->getScrollPosition(), CJepPoint(0, 0));
  int first = -1, last = -1;
  // Marked clean so getVisibleRange answers from stored values: the empty list reports first 0 and
  // last -1.
  one->setVisibleRangeDirty(false);
  EXPECT_TRUE(one->getVisibleRange(first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, -1);
  // removeAll answers false when there is no row to remove.
  EXPECT_FALSE(one->removeAll());
}

TEST_F(List, SetItemReplacesContentAndMovesFocusOffADisabledRow) {
  TList* list = show(listOf(4), 1);
  TObjectRef<TLabel> replacement(new TLabel(TString("component")));
  // Index 4 is one past the last row, and a null component is refused as in addItem.
  EXPECT_FALSE(list->setItem(4, TString("x"), 0, true));
  EXPECT_FALSE(list->setItem(0, static_cast<TComponent*>(nullptr), 0, true));
  ASSERT_TRUE(list->setItem(1, TString("disabled"), 55, false));
  EXPECT_EQ(list->getFocusedIndex(), 2) << "the focus moved down before the row lost it";
  EXPECT_EQ(list->getItemId(1), 55);
  EXPECT_FALSE(list->getComponent(1)->isEnabled());
  EXPECT_EQ(list->getItemContent(1)->getTag(), 1) << "the new label keeps the old one's tag";
  TString essence;
  EXPECT_FALSE(list->getItemContent(1)->getTextProperty("listItem.essence", essence));
  // A component given to setItem becomes the content itself, and getItemText reads its text.
  ASSERT_TRUE(list->setItem(3, replacement.get(), 66, true));
  EXPECT_EQ(list->getItemContent(3), replacement.get());
  EXPECT_EQ(list->getItemText(3), TString("component"));
}

// ---- fixed rows and paging ---------------------------------------------------------------------------------------

TEST_F(List, FixedRowsFocusingTheLastItemShowsTheLastPage) {
  // 14 rows at six a page make pages 0-5, 6-11 and a short last page 12-13.
  TList* list = listOf(14);
  list->setFixedRows(true);
  show(list);
  EXPECT_EQ(range(list), std::make_pair(0, 5));
  list->setFocusedIndex(13);
  EXPECT_EQ(range(list), std::make_pair(12, 13));
  int extent = list->getScrollBar()->getExtent();
  // The position moves by whole pages, 2 * 180 = 360, while the thumb stops at the track's end,
  // 420 - 180 = 240.
  EXPECT_EQ(list->getScrollPosition(), CJepPoint(0, 2 * extent));
  EXPECT_EQ(list->getScrollBar()->getValue(), 14 * kRow - extent) << "the thumb at the end of the track";
  EXPECT_EQ(list->getFocusedIndex(), 13);
}

TEST_F(List, FixedRowKeys) {
  // UP from row 0 wraps to the last row and its page; DOWN past row 5 turns to 6-11; LEFT from row
  // 4 keeps offset 4 on the last page, which holds only two rows, so it stops at 13; RIGHT from
  // row 2 lands on 6 + 2 = 8.
  struct Case {
    const char* what;
    int rows, focus;
    JepKeyValue key;
    bool paging;
    int focused, first, last;
  } cases[] = {
      {"UP from the first row wraps to the last page", 14, 0, JEP_KEY_UP, false, 13, 12, 13},
      {"UP from the first row of a full last page", 12, 0, JEP_KEY_UP, false, 11, 6, 11},
      {"DOWN from the page's last row", 14, 5, JEP_KEY_DOWN, false, 6, 6, 11},
      {"LEFT on the first page keeps the row, within the last page's rows", 14, 4, JEP_KEY_LEFT, true, 13, 12, 13},
      {"RIGHT turns a page", 14, 2, JEP_KEY_RIGHT, true, 8, 6, 11},
  };
  for (const Case& c : cases) {
    TList* list = listOf(c.rows);
    list->setFixedRows(true);
    list->setLeftRightPaging(c.paging);
    show(list, c.focus);
    EXPECT_TRUE(send(key(c.key))) << c.what;
    EXPECT_EQ(list->getFocusedIndex(), c.focused) << c.what;
    EXPECT_EQ(range(list), std::make_pair(c.first, c.last)) << c.what;
    // The thumb is checked except on the last page, whose first row is 14 - 14 % 6 = 12 for 14
    // rows and 12 - 6 = 6 for 12 rows, where the thumb sits at the track's end.
    int page = c.first / 6;
    if (c.first != c.rows - (c.rows % 6 ? c.rows % 6 : 6))
      EXPECT_EQ(list->getScrollBar()->getValue(), page * list->getScrollBar()->getExtent()) << c.what;
    // Each of these keys produces exactly one 96:0.
    EXPECT_EQ(std::count(log.seen.begin(), log.seen.end(), "96:0"), 1) << c.what;
    // Emptied between cases so each show starts on an empty stack.
    stack->removeAllWindows();
  }
  // Without paging LEFT and RIGHT are left alone.
  TList* list = listOf(14);
  list->setFixedRows(true);
  show(list, 4);
  EXPECT_FALSE(send(key(JEP_KEY_LEFT)));
  EXPECT_FALSE(send(key(JEP_KEY_RIGHT)));
  EXPECT_EQ(list->getFocusedIndex(), 4);
}

TEST_F(List, VolumeDownGoesToTheScreensEndThenTheNextScreen) {
  TList* list = show(listOf(20));
  // The first VOLUME_DOWN stops at the screen's last row, 5, without scrolling; the second goes to
  // the next screen's first row and scrolls 6 * 30 = 180.
  EXPECT_TRUE(send(key(JEP_KEY_VOLUME_DOWN)));
  EXPECT_EQ(list->getFocusedIndex(), 5);
  EXPECT_TRUE(log.acts().empty()) << "no page change yet";
  EXPECT_TRUE(send(key(JEP_KEY_VOLUME_DOWN)));
  EXPECT_EQ(list->getFocusedIndex(), 6);
  EXPECT_EQ(range(list), std::make_pair(6, 11));
  EXPECT_EQ(list->getScrollPosition().y, 6 * kRow);
  EXPECT_EQ(log.acts(), std::vector<std::string>{"96:0"});
  EXPECT_TRUE(send(key(JEP_KEY_VOLUME_UP)));
  EXPECT_EQ(list->getFocusedIndex(), 5) << "at the screen's top: the end of the screen before";
  EXPECT_EQ(range(list), std::make_pair(0, 5));
  list->setVolumeKeyScrolling(false);
  EXPECT_FALSE(send(key(JEP_KEY_VOLUME_DOWN)));
}

TEST_F(List, UpAndDownFollowTheFocusWithoutFixedRows) {
  TList* list = show(listOf(10));
  // Without fixed rows, six DOWNs scroll by one row only: row 6 comes to the bottom at y = 30,
  // showing 1-6.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(send(key(JEP_KEY_DOWN)));
  EXPECT_EQ(list->getFocusedIndex(), 6);
  EXPECT_EQ(list->getScrollPosition().y, kRow) << "the row brought to the bottom";
  EXPECT_EQ(range(list), std::make_pair(1, 6));
  list->setTraversable(false);
  // Row 9 is the last of ten, so DOWN can only wrap, which traversal allows.
  list->setFocusedIndex(9);
  EXPECT_FALSE(send(key(JEP_KEY_DOWN))) << "no wrap";
  list->setTraversable(true);
  EXPECT_TRUE(send(key(JEP_KEY_DOWN)));
  EXPECT_EQ(list->getFocusedIndex(), 0);
  EXPECT_EQ(list->getScrollPosition().y, 0);
}

// ---- numbers, markers and SELECT ---------------------------------------------------------------------------------

TEST_F(List, NumberKeysChooseRows) {
  // Digit 3 reaches row 2 in every case; single choice sends 97 before 33, multiple choice 33
  // before 97, and only a plain list that is not focus-only passes SELECT to the row's content.
  struct Case {
    const char* what;
    bool focusOnly;
    int select;
    std::vector<std::string> acts;
  } cases[] = {
      {"plain list: the row is acted on", false, TList::SELECT_NONE, {"33:2"}},
      {"focus only", true, TList::SELECT_NONE, {}},
      {"single choice selects", false, TList::SELECT_SINGLE, {"97:2", "33:2"}},
      {"multiple choice toggles", false, TList::SELECT_MULTIPLE, {"33:2", "97:2"}},
  };
  for (const Case& c : cases) {
    TList* list = listOf(10);
    list->setNumberKeyFocusOnly(c.focusOnly);
    list->setSelectionType(c.select);
    auto* taker = new Taker();
    // The new content needs bounds, so the rows are laid out again before showing.
    list->setItem(2, taker, 0, true);
    layRows(list);
    show(list);
    EXPECT_TRUE(send(digit(3))) << c.what;
    EXPECT_EQ(list->getFocusedIndex(), 2) << c.what;
    EXPECT_EQ(log.acts(), c.acts) << c.what;
    EXPECT_EQ(taker->selects, c.select == TList::SELECT_NONE && !c.focusOnly ? 1 : 0) << c.what;
    if (c.select != TList::SELECT_NONE) EXPECT_TRUE(list->isItemSelected(2)) << c.what;
    stack->removeAllWindows();
  }
  TList* list = show(listOf(10));
  // No row answers 0, a repeated digit is not handled, and with number selection off the digit is
  // left alone.
  EXPECT_FALSE(send(digit(0)));
  EXPECT_FALSE(send(key(static_cast<JepKeyValue>(JEP_KEY_NUM0 + 3), TEvent::KEY_REPEATED)));
  list->setNumberKeySelection(false);
  EXPECT_FALSE(send(digit(3)));
  EXPECT_EQ(list->getFocusedIndex(), 0);
}

TEST_F(List, MultiDigitNumbersWaitForTheTimer) {
  TList* list = listOf(20);
  list->setMultiDigitNumber(true);
  list->setSelectionType(TList::SELECT_SINGLE);
  show(list);
  EXPECT_FALSE(send(digit(0))) << "no number starts with 0";
  // 1 then 2 make 12, row index 11, which the focus reaches only once the timer ends the number.
  EXPECT_TRUE(send(digit(1)));
  EXPECT_TRUE(send(digit(2)));
  EXPECT_EQ(list->getFocusedIndex(), 0) << "the timer completes the number";
  // pumpUntil runs platform events until the condition holds or its limit of 20000 passes, failing
  // the test in that case.
  ASSERT_TRUE(port_fixture::pumpUntil([&] { return list->getFocusedIndex() == 11; }, 20000));
  EXPECT_EQ(list->getSelectedIndex(), 0) << "a number typed in digits never changes the selection";
  EXPECT_EQ(range(list).second, 11);
  // Held digits stop at the digits of the row count: 1, 5, 5, 5 is still 15.
  for (int d : {1, 5, 5, 5}) EXPECT_TRUE(send(digit(d)));
  ASSERT_TRUE(port_fixture::pumpUntil([&] { return list->getFocusedIndex() == 14; }, 20000));
}

TEST_F(List, MarkerKeysAndRowsWithMarkers) {
  // Rows 3 and 7 share marker value 35 with an image; row 1 has value 42 and no image, and still
  // counts as a marked row.
  TObjectRef<TImage> mark(new TImage());
  TList* list = listOf(10);
  list->setMarkerImagesUsed(true);
  list->setSelectionType(TList::SELECT_SINGLE);
  list->setItemMarkerImage(3, 35, mark.get());
  list->setItemMarkerImage(7, 35, mark.get());
  list->setItemMarkerImage(1, 42, nullptr);
  show(list);
  EXPECT_TRUE(send(key(JEP_KEY_POUND)));
  EXPECT_EQ(list->getFocusedIndex(), 7) << "the last row whose marker is '#'";
  EXPECT_EQ(list->getSelectedIndex(), 7);
  EXPECT_TRUE(send(key(JEP_KEY_STAR)));
  EXPECT_EQ(list->getFocusedIndex(), 1);
  // Digit 4 would pick row 3, which carries a marker, so the key is not handled; digit 5 picks row
  // 4.
  EXPECT_FALSE(send(digit(4))) << "numbers skip rows with markers";
  EXPECT_TRUE(send(digit(5)));
  EXPECT_EQ(list->getFocusedIndex(), 4);
  list->setMarkerImagesUsed(false);
  EXPECT_FALSE(send(key(JEP_KEY_POUND))) << "without markers '#' is the row's own";
}

TEST_F(List, SelectOnChoiceLists) {
  TList* single = listOf(5);
  single->setSelectionType(TList::SELECT_SINGLE);
  show(single);
  // SELECT on the row already selected sends only 33; on another row it sends 97 then 33 and the
  // selection moves.
  EXPECT_TRUE(send(key(JEP_KEY_SELECT)));
  EXPECT_EQ(log.acts(), std::vector<std::string>{"33:0"}) << "the selected row acted on again";
  single->setFocusedIndex(3);
  log.seen.clear();
  EXPECT_TRUE(send(key(JEP_KEY_SELECT)));
  EXPECT_EQ(log.acts(), (std::vector<std::string>{"97:3", "33:3"}));
  EXPECT_EQ(single->getSelectedIndex(), 3);
  EXPECT_FALSE(send(key(JEP_KEY_SELECT, TEvent::KEY_REPEATED)));
  stack->removeAllWindows();

  TList* multi = listOf(5);
  multi->setSelectionType(TList::SELECT_MULTIPLE);
  show(multi, 2);
  // In multiple choice SELECT sends 33 then 97 and toggles the row, so the second SELECT clears
  // it.
  EXPECT_TRUE(send(key(JEP_KEY_SELECT)));
  EXPECT_EQ(log.acts(), (std::vector<std::string>{"33:2", "97:2"}));
  EXPECT_TRUE(multi->isItemSelected(2));
  EXPECT_TRUE(send(key(JEP_KEY_SELECT)));
  EXPECT_FALSE(multi->isItemSelected(2));
}

// ---- touches -----------------------------------------------------------------------------------------------------

TEST_F(List, TouchesShowAndHideTheFocusBar) {
  TList* list = show(listOf(4, 6));  // four rows in a list of six: the lower rows' area holds no items
  list->setEnabled(false);
  // In these tests touch kind 0 presses, 1 moves and 2 releases; a disabled list refuses the press
  // handed to it directly.
  TEvent down = touch(0, 10, 10);
  EXPECT_FALSE(list->handleTouchEvent(&down));
  EXPECT_FALSE(list->isFocusBarShown());
  list->setEnabled(true);
  EXPECT_TRUE(send(touch(0, 10, 10)));
  EXPECT_TRUE(list->isFocusBarShown());
  // The release hides the bar while the property still reads "true".
  EXPECT_TRUE(send(touch(2, 10, 10)));
  EXPECT_FALSE(list->isFocusBarShown());
  TString shows;
  EXPECT_TRUE(list->getTextProperty("list.showsFocusBar", shows));
  EXPECT_EQ(shows, TString("true"));
  // y = 155 lies below the fourth row, which ends at 120: the bar stays hidden and the property
  // turns "false".
  send(touch(0, 10, 5 * kRow + 5));
  EXPECT_FALSE(list->isFocusBarShown()) << "a press below the rows";
  EXPECT_TRUE(list->getTextProperty("list.showsFocusBar", shows));
  EXPECT_EQ(shows, TString("false"));
  // Ends the press so the key that follows is not held back.
  send(touch(2, 10, 5 * kRow + 5));
  // A key press brings it back.
  send(key(JEP_KEY_DOWN));
  EXPECT_TRUE(list->isFocusBarShown());
}

TEST_F(List, TapsOnChoiceListsSelect) {
  TList* single = listOf(5);
  single->setSelectionType(TList::SELECT_SINGLE);
  show(single);
  // The press focuses row 2 and DOWN is refused until the release, which selects the row, sends 97
  // then 33, and leaves the scroll bar, focus bar and touch state off.
  EXPECT_TRUE(send(touch(0, 10, 2 * kRow + 5)));
  EXPECT_EQ(single->getFocusedIndex(), 2);
  EXPECT_FALSE(send(key(JEP_KEY_DOWN))) << "keys wait while the finger is down";
  EXPECT_TRUE(send(touch(2, 10, 2 * kRow + 5)));
  EXPECT_EQ(single->getSelectedIndex(), 2);
  EXPECT_EQ(log.acts(), (std::vector<std::string>{"97:2", "33:2"}));
  EXPECT_FALSE(single->getScrollBar()->isVisible());
  EXPECT_FALSE(single->isFocusBarShown());
  EXPECT_FALSE(single->isTouchActive());
  stack->removeAllWindows();

  // A plain list leaves the tap to the pane, which acts on the row once.
  TList* plain = show(listOf(5));
  EXPECT_TRUE(send(touch(0, 10, 2 * kRow + 5)));
  EXPECT_TRUE(send(touch(2, 10, 2 * kRow + 5)));
  EXPECT_EQ(plain->getFocusedIndex(), 2);
  EXPECT_EQ(std::count(log.seen.begin(), log.seen.end(), "97:2"), 0);
}

TEST_F(List, AFlickStoppedByAPressHidesTheFocusBar) {
  TList* list = show(listOf(30));
  list->setFocusBarShown(true);
  EXPECT_TRUE(send(touch(0, 10, 150)));
  // Press at 150, move to 60, release at 20: the quick drag leaves the list flicking with the bar
  // hidden.
  EXPECT_TRUE(send(touch(1, 10, 60)));
  EXPECT_TRUE(send(touch(2, 10, 20)));
  EXPECT_FALSE(list->isFocusBarShown());
  ASSERT_TRUE(list->isFlicking());
  EXPECT_TRUE(send(touch(0, 10, 100)));
  EXPECT_FALSE(list->isFocusBarShown()) << "the press that stops a flick is no tap: the pane hides the bar";
  EXPECT_FALSE(list->isFlicking());
  // Ends the stopping press so no touch stays open.
  send(touch(2, 10, 100));
}

// ---- the drawn range and the item cache --------------------------------------------------------------------------

std::pair<int, int> drawnRange(TList* list) {
  // The pointer overload answers the range given to reportVisibleRange, 0-0 before any report.
  int first = -1, last = -1;
  list->getVisibleRange(&first, &last);
  return {first, last};
}

TEST_F(List, DrawnRangeAnnouncesANewFirstRowBeforeStoringIt) {
  TList* list = show(listOf(30));
  EXPECT_EQ(drawnRange(list), std::make_pair(0, 0));
  struct Step {
    int first, last;
    std::vector<std::string> events;
  };
  // Only a change of first row is announced, with 98 carrying the new first row; during the event
  // the list still answers the old range and stores the new one afterwards.
  const Step steps[] = {
      {0, 5, {}},                     // the first report of row 0 is no move
      {3, 7, {"98:3 during 0-5"}},
      {3, 8, {}},                     // only the last row moved
      {5, 9, {"98:5 during 3-8"}},
      {0, 29, {"98:0 during 5-9"}},
  };
  for (const Step& step : steps) {
    log.seen.clear();
    list->reportVisibleRange(step.first, step.last);
    EXPECT_EQ(log.seen, step.events) << step.first << "-" << step.last;
    EXPECT_EQ(drawnRange(list), std::make_pair(step.first, step.last));
  }
  // The key scrolling's own range is another thing, untouched by the reports.
  int first = -1, last = -1;
  // The reference overload, the key scrolling's range.
  list->getVisibleRange(first, last);
  EXPECT_NE(std::make_pair(first, last), std::make_pair(0, 29));
}

TEST_F(List, DrawingFromCacheIsOffOnlyWhileARowIsPressed) {
  TList* list = show(listOf(30));
  EXPECT_FALSE(list->isItemCacheEnabled());
  EXPECT_FALSE(list->isDrawingFromCache()) << "reported only while the option is on";
  // Ignored while the option is off, so turning it on finds the state still on.
  list->setDrawingFromCache(false);  // ignored while the option is off
  list->setItemCacheEnabled(true);
  EXPECT_TRUE(list->isDrawingFromCache());

  // A press on a row and its release on the same row: off in between, on after.
  EXPECT_TRUE(send(touch(0, 10, 2 * kRow + 5)));
  EXPECT_FALSE(list->isDrawingFromCache());
  send(touch(2, 10, 2 * kRow + 5));
  EXPECT_TRUE(list->isDrawingFromCache());

  // A press followed by a drag that the pane scrolls: on from the first move, through the release.
  EXPECT_TRUE(send(touch(0, 10, 150)));
  EXPECT_FALSE(list->isDrawingFromCache());
  std::vector<bool> seen;
  // Moves that the pane scrolls turn it on at the first move, and it stays on through the release,
  // giving four true values.
  for (int y : {120, 90, 60}) {
    EXPECT_TRUE(send(touch(1, 10, y)));
    seen.push_back(list->isDrawingFromCache());
  }
  EXPECT_TRUE(send(touch(2, 10, 40)));
  seen.push_back(list->isDrawingFromCache());
  EXPECT_EQ(seen, std::vector<bool>(4, true));

  // The option off hides the state and keeps it: a press while off is still followed.
  list->setItemCacheEnabled(false);
  // With the option off the state reads false, yet the press is still tracked, so after turning
  // the option on it stays false until set.
  EXPECT_TRUE(send(touch(0, 10, 150)));
  EXPECT_FALSE(list->isDrawingFromCache());
  list->setItemCacheEnabled(true);
  EXPECT_FALSE(list->isDrawingFromCache()) << "the press left the state off";
  list->setDrawingFromCache(true);
  EXPECT_TRUE(list->isDrawingFromCache());
  // The release ending that press leaves the state on.
  send(touch(2, 10, 150));
  EXPECT_TRUE(list->isDrawingFromCache());

  // A disabled list leaves the state alone.
  list->setEnabled(false);
  // On a disabled list a press leaves the state as set, here false.
  list->setDrawingFromCache(false);
  TEvent down = touch(0, 10, 10);
  list->handleTouchEvent(&down);
  EXPECT_FALSE(list->isDrawingFromCache());
}
