// The store build's list delegate on a fresh handset with the toolkit's main window: which rows a paint draws and
// reports as the list's visible range, where it stops, when it pictures rows and when it drops their pictures.
// The rows are laid out here, 30 pixels each, and their contents count their paints on the screen and into the
// rows' pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "boxed_values.h"
#include "mrxs_ui_list.h"
#include "object_ref.h"
#include "port_bootstrap.h"
#include "port_fixture.h"
#include "t_application.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "toolkit_start.h"
#include "type_id.h"

// The port starts and stops the toolkit through these when the program links them.
[[gnu::used]] static int (*volatile g_start)(void) = TJEP_Initialize;
[[gnu::used]] static int (*volatile g_stop)(void) = TJEP_Finalize;

namespace {

constexpr int kRow = 30, kWidth = 100;

struct Counts {
  std::vector<int> screen, picture;
};

class RowContent : public TContainer {
 public:
  RowContent(Counts* counts, int row) : m_counts(counts), m_row(row) {}
  bool paint(CJepGraphics* g) override {
    (g == CJepGraphics::getGraphics(0, false) ? m_counts->screen : m_counts->picture).push_back(m_row);
    return TContainer::paint(g);
  }

 private:
  Counts* m_counts;
  int m_row;
};

std::pair<int, int> drawnRange(TList* list) {
  int first = -1, last = -1;
  list->getVisibleRange(&first, &last);
  return {first, last};
}

class StoreListPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startHandset(&root);
    char a0[] = "lists";
    char* argv[] = {a0};
    ASSERT_EQ(createMainWindow(1, argv, 0, "StoreListPaintTest"), 1);
    port_fixture::pump(100);
    ASSERT_GE(TJEP_Initialize(), 1);
    initTypeIDs();
    screen = CJepGraphics::getGraphics(0, false);
    ASSERT_NE(screen, nullptr);
    ui = new MrxsUiList();
  }
  void TearDown() override {
    ui = nullptr;
    finalizeTypeIDs();
    TJEP_Finalize();
    CJepGraphics::destroy();
  }

  // A list of `rows` rows at (0, y), `shown` rows high.
  TObjectRef<TList> listOf(int rows, int shown, int y = 0) {
    TObjectRef<TList> list(new TList());
    list->setBounds(0, y, kWidth, shown * kRow);
    for (int i = 0; i < rows; ++i) {
      auto* content = new RowContent(&counts, i);
      content->setBounds(0, 0, kWidth, kRow);
      list->addItem(content, i, i, true);
    }
    for (int i = 0; i < rows; ++i) list->getComponent(i)->setBounds(0, i * kRow, kWidth, kRow);
    list->setScrollable(true);
    return list;
  }
  // One paint of the list under a clip in its parent's coordinates; what it painted since the last one.
  Counts paint(TList* list, const TRectangle& clip) {
    counts = Counts();
    screen->setClip(clip);
    ui->paint(list, screen);
    return counts;
  }

  std::string root;
  CJepGraphics* screen = nullptr;
  TObjectRef<MrxsUiList> ui;
  Counts counts;
};

TEST_F(StoreListPaint, ReportsTheDrawnRunOfAPaintCoveringTheVisibleList) {
  struct Case {
    const char* what;
    int rows, shown, offset;
    TRectangle clip;
    std::vector<int> drawn;
    std::pair<int, int> range;  // (-1, -1): no report, the range set before stays
  };
  const Case cases[] = {
      {"no rows", 0, 5, 0, {0, 0, kWidth, 150}, {}, {-1, -1}},
      {"a clip beside the list", 8, 5, 0, {kWidth, 0, 50, 150}, {}, {-1, -1}},
      {"all rows in view", 4, 5, 0, {0, 0, kWidth, 150}, {0, 1, 2, 3}, {0, 3}},
      {"scrolled to rows 5 to 9", 30, 5, 5 * kRow, {0, 0, kWidth, 150}, {5, 6, 7, 8, 9}, {5, 9}},
      {"scrolled between rows", 30, 5, 5 * kRow + 10, {0, 0, kWidth, 150}, {5, 6, 7, 8, 9, 10}, {5, 10}},
      {"the last rows", 12, 5, 7 * kRow, {0, 0, kWidth, 150}, {7, 8, 9, 10, 11}, {7, 11}},
      {"one row of a list in full view", 4, 5, 0, {0, kRow, kWidth, kRow}, {1}, {-1, -1}},
  };
  for (const Case& c : cases) {
    TObjectRef<TList> list = listOf(c.rows, c.shown);
    list->setScrollPosition(CJepPoint(0, c.offset));
    list->reportVisibleRange(-1, -1);
    Counts painted = paint(list.get(), c.clip);
    EXPECT_EQ(painted.screen, c.drawn) << c.what;
    EXPECT_EQ(drawnRange(list.get()), c.range) << c.what;
  }
}

TEST_F(StoreListPaint, AListPartlyOutsideItsParentReportsWhenItsSeenPartIsRepainted) {
  // A pane 90 high holds the list 90 high at y 60: only its first row can be seen.
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setBounds(0, 0, kWidth, 90);
  TObjectRef<TList> list = listOf(10, 3, 60);
  pane->add(list.get());
  EXPECT_EQ(list->getVisibleScreenBounds(), TRectangle(0, 60, kWidth, 30));
  struct Case {
    TRectangle clip;
    bool reports;
  } cases[] = {{{0, 60, kWidth, 90}, true}, {{0, 60, kWidth, 30}, true}, {{0, 60, kWidth, 29}, false},
               {{1, 60, kWidth, 30}, false}};
  for (const Case& c : cases) {
    list->reportVisibleRange(-1, -1);
    paint(list.get(), c.clip);
    EXPECT_EQ(drawnRange(list.get()) != std::make_pair(-1, -1), c.reports) << c.clip.getY() << " " << c.clip.getHeight();
  }
}

// The home screen's case: a list as tall as its ten rows inside a body that is scrolled, so that the list reaches
// beyond the body's both ends. A repaint of the whole body (its view in content coordinates) reports the rows in view.
TEST_F(StoreListPaint, AListTallerThanItsScrolledParentReportsTheRowsInView) {
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setBounds(0, 20, kWidth, 90);
  TObjectRef<TList> list = listOf(10, 10, 60);
  pane->add(list.get());
  struct Case {
    int offset;
    std::pair<int, int> range;
  } cases[] = {{0, {0, 0}}, {100, {1, 4}}, {160, {3, 6}}, {250, {6, 9}}};
  for (const Case& c : cases) {
    pane->setScrollPosition(CJepPoint(0, c.offset));
    EXPECT_EQ(list->getVisibleScreenBounds(), TRectangle(0, 20 + std::max(60 - c.offset, 0), kWidth,
                                                         std::min(90, 360 - c.offset) - std::max(60 - c.offset, 0)))
        << c.offset;
    list->reportVisibleRange(-1, -1);
    paint(list.get(), TRectangle(0, c.offset, kWidth, 90));
    EXPECT_EQ(drawnRange(list.get()), c.range) << c.offset;
  }
}

TEST_F(StoreListPaint, PicturesEachRowOnceAndDrawsThePressedFocusedRowLive) {
  TObjectRef<TList> list = listOf(10, 5);
  list->TContainer::setFocusedIndex(2);
  // The focused row counts for the delegate as on a menu: the list itself has no focus here.
  ui->put(TString(MrxsUiList::kMenuFocusBar), TObjectRef<IObject>(new TObjTString(TString("true"))));
  const TRectangle all(0, 0, kWidth, 150);

  // The cache off: every row live, no pictures.
  Counts painted = paint(list.get(), all);
  EXPECT_EQ(painted.screen, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(painted.picture.empty());

  // On: each row pictured once and drawn from it; a second paint pictures nothing.
  list->setItemCacheEnabled(true);
  painted = paint(list.get(), all);
  EXPECT_EQ(painted.picture, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(painted.screen.empty());
  painted = paint(list.get(), all);
  EXPECT_TRUE(painted.picture.empty());
  EXPECT_TRUE(painted.screen.empty());

  // A row pressed: the focused row is drawn live on every paint, the others from their pictures.
  list->setDrawingFromCache(false);
  for (int k = 0; k < 2; ++k) {
    painted = paint(list.get(), all);
    EXPECT_EQ(painted.screen, std::vector<int>{2});
    EXPECT_TRUE(painted.picture.empty());
  }
  EXPECT_FALSE(static_cast<TContainer*>(list->getComponent(2))->hasCachedRendering());
  EXPECT_TRUE(static_cast<TContainer*>(list->getComponent(3))->hasCachedRendering());

  // Released, the focused row is pictured anew as it looks now.
  list->setDrawingFromCache(true);
  painted = paint(list.get(), all);
  EXPECT_EQ(painted.picture, std::vector<int>{2});
  EXPECT_TRUE(painted.screen.empty());

  // Laid out, no row keeps its picture.
  ui->layout(list.get());
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(static_cast<TContainer*>(list->getComponent(i))->hasCachedRendering()) << i;
}

}  // namespace
