// The scroll bar's and the scroll pane's skin delegates without a handset: the thumb placed from the bar's values
// and the parts under a point; the pane's layout (margin applied once, range, clamping, the bar placed) and its
// paint of the children through the scrolled origin with the bar on top, on a graphics context that records; the
// sliding tab's delegate placing arrows, strip and tabs, showing each arrow while the row can move its way, and
// giving the selected tab its colour and background, the others one that draws nothing.
#include <gtest/gtest.h>

#include <vector>

#include "mrxs_ui_label.h"
#include "mrxs_ui_scroll.h"
#include "mrxs_ui_sliding_tab.h"
#include "object_ref.h"
#include "recording_graphics.h"
#include "t_application.h"
#include "t_background.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_sliding_tab.h"
#include "type_id.h"

namespace {

// Notes every background drawn with its rectangle as the graphics origin places it.
class Backgrounds : public RecordingGraphics {
 public:
  struct Drawn {
    TBackground* background;
    TRectangle at;
  };
  void translate(const CJepPoint& offset) override {
    origin.x += offset.x;
    origin.y += offset.y;
  }
  void drawBackground(TBackground* b, const TRectangle& r) override {
    TRectangle at = r;
    at.move(origin);
    drawn.push_back({b, at});
  }
  std::vector<Drawn> drawn;
  CJepPoint origin;
};

// A component that notes where it is painted.
class Noting : public TComponent {
 public:
  explicit Noting(std::vector<int>* painted, int tag) : m_painted(painted) { setTag(tag); }
  bool paint(CJepGraphics*) override {
    m_painted->push_back(getTag());
    return true;
  }

 private:
  std::vector<int>* m_painted;
};

class ScrollSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    initTypeIDs();
    track = new TBackground();
    thumb = new TBackground();
    track->setImage(nullptr, TMargin(0, 4, 0, 6));
    barSkin = new MrxsUiScrollBar();
    for (int mode = 0; mode < 2; ++mode) {
      barSkin->assignProperty(mode ? MrxsUiScrollBar::kTouchTrack : MrxsUiScrollBar::kKeyTrack, track.get());
      barSkin->assignProperty((mode ? MrxsUiScrollBar::kTouchTrack : MrxsUiScrollBar::kKeyTrack) + 2, thumb.get());
      barSkin->assignProperty((mode ? MrxsUiScrollBar::kTouchTrack : MrxsUiScrollBar::kKeyTrack) + 3, thumb.get());
    }
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  TScrollBar* bar(int value, int maximum, int extent, bool horizontal = false) {
    auto* b = new TScrollBar();
    b->setComponentUi(barSkin.get(), true);
    b->setHorizontal(horizontal);
    b->setBounds(100, 10, 8, 200);
    b->setMaximum(maximum);
    b->setExtent(extent);
    b->setValue(value);
    return b;
  }
  TRectangle thumbOf(TScrollBar* b) {
    Backgrounds g;
    g.clip = TRectangle(0, 0, 1000, 1000);
    b->paint(&g);
    for (const auto& d : g.drawn)
      if (d.background == thumb.get()) return d.at;
    return TRectangle(-1, -1, -1, -1);
  }

  TObjectRef<TBackground> track, thumb;
  TObjectRef<MrxsUiScrollBar> barSkin;
};

}  // namespace

TEST_F(ScrollSkin, TheThumbFollowsTheBarsValues) {
  struct Case {
    int value, maximum, extent;
    TRectangle thumb;
  } cases[] = {
      {0, 0, 0, TRectangle(100, 10, 8, 200)},        // no range: the whole track
      {50, 400, 100, TRectangle(100, 35, 8, 50)},    // a quarter of the track, an eighth down
      {291, 400, 109, TRectangle(100, 155, 8, 55)},  // the last position reaches the track's end
      {-40, 400, 100, TRectangle(100, 0, 8, 40)},    // starting above the track: shortened by the overflow
  };
  for (const Case& c : cases) {
    TObjectRef<TScrollBar> b(bar(c.value, c.maximum, c.extent));
    EXPECT_EQ(thumbOf(b.get()), c.thumb) << c.value << "/" << c.maximum;
  }
}

TEST_F(ScrollSkin, PartsUnderAPointInTheBarsOwnCoordinates) {
  // Track 200 high less ends of 4 and 6: 190; value 95 of 380 with 95 visible: the thumb at 4 + 47 = 51, 47 long.
  for (bool horizontal : {false, true}) {
    TObjectRef<TScrollBar> b(bar(95, 380, 95, horizontal));
    struct Case {
      int x, y, part;
    } cases[] = {{4, 2, 1}, {4, 20, 2}, {4, 60, 5}, {4, 150, 3}, {4, 197, 4}, {20, 60, 0}, {4, 230, 0}};
    for (const Case& c : cases) {
      TEvent e;
      e.setTouchEvent(0, CJepPoint(c.x, c.y));
      EXPECT_EQ(b->hitTest(&e), c.part) << c.x << "," << c.y << (horizontal ? " horizontal" : "");
    }
  }
}

TEST_F(ScrollSkin, PaneLayoutPlacesTheChildrenAndTheBarOnce) {
  TObjectRef<MrxsUiScrollPane> skin(new MrxsUiScrollPane());
  TMargin margin(5, 7, 5, 3);
  int thickness = 6, edge = 2, step = 25;
  skin->assignProperty(MrxsUiScrollPane::kContentMargin, &margin);
  skin->assignProperty(MrxsUiScrollPane::kBarThickness, &thickness);
  skin->assignProperty(MrxsUiScrollPane::kBarEdge, &edge);
  skin->assignProperty(MrxsUiScrollPane::kBarStep, &step);
  skin->barSkin()->assignProperty(MrxsUiScrollBar::kKeyTrack, track.get());
  TObjectRef<TScrollPane> pane(new TScrollPane());
  pane->setComponentUi(skin.get(), true);
  pane->setBounds(0, 0, 100, 110);
  std::vector<int> painted;
  for (int i = 0; i < 6; ++i) {
    auto* c = new Noting(&painted, i);
    c->setBounds(0, i * 40, 80, 40);
    pane->add(c);
  }
  EXPECT_EQ(pane->getContentMargin().top, 7);
  pane->setScrollPosition(CJepPoint(0, 500));
  ASSERT_TRUE(pane->layout());
  TScrollBar* b = pane->getScrollBar();
  EXPECT_EQ(pane->getComponent(1)->getBounds(), TRectangle(5, 47, 80, 40));
  EXPECT_EQ(b->getBounds(), TRectangle(92, 7, 6, 100));
  EXPECT_EQ(b->getExtent(), 100);
  EXPECT_EQ(b->getMaximum(), 247);
  EXPECT_EQ(b->getStep(), 25);
  EXPECT_TRUE(pane->isScrollable());
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 147)) << "clamped to the content's end";
  EXPECT_EQ(b->getValue(), 147);
  EXPECT_EQ(b->getComponentUi(), skin->barSkin());
  // A second layout does not move the children again; one moved by its owner is shifted once more.
  pane->getComponent(2)->setBounds(0, 80, 80, 40);
  ASSERT_TRUE(pane->layout());
  EXPECT_EQ(pane->getComponent(1)->getBounds(), TRectangle(5, 47, 80, 40));
  EXPECT_EQ(pane->getComponent(2)->getBounds(), TRectangle(5, 87, 80, 40));

  // Painted at offset 147: children 3 to 5 meet the viewport, the focused one last; the bar on top, also hidden
  // in key mode.
  TApplication::setTouchMode(false);
  b->setVisible(false);
  pane->setFocusedIndex(3);
  pane->setScrollPosition(CJepPoint(0, 147));
  Backgrounds g;
  painted.clear();
  ASSERT_TRUE(skin->paint(pane.get(), &g));
  EXPECT_EQ(painted, (std::vector<int>{4, 5, 3}));
  ASSERT_EQ(g.drawn.size(), 1u);
  EXPECT_EQ(g.drawn[0].background, track.get());
  EXPECT_EQ(g.drawn[0].at, TRectangle(92, 7, 6, 100)) << "the bar where the pane is, not scrolled";
  EXPECT_EQ(g.origin, CJepPoint(0, 0));

  // Content that fits: no scrolling, back to the start.
  for (int i = 5; i >= 2; --i) pane->removeAt(i);
  ASSERT_TRUE(pane->layout());
  EXPECT_FALSE(pane->isScrollable());
  EXPECT_EQ(pane->getScrollPosition(), CJepPoint(0, 0));
}

TEST_F(ScrollSkin, SlidingTabLayoutArrowsAndSelectedLook) {
  TObjectRef<MrxsUiSlidingTab> skin(new MrxsUiSlidingTab());
  // Width, arrow width, tab width: where the strip goes and how wide it is.
  struct Case {
    int width, arrow, tab, stripX, stripWidth;
  } cases[] = {{240, 10, 44, 10, 220}, {250, 10, 44, 15, 220}, {100, 0, 30, 5, 90}, {100, 10, 0, 10, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    skin->assignProperty(MrxsUiSlidingTab::kArrowWidth, &c.arrow);
    skin->assignProperty(MrxsUiSlidingTab::kTabWidth, &c.tab);
    TObjectRef<TSlidingTab> tabs(new TSlidingTab());
    for (int i = 0; i < 7; ++i) tabs->addTab(TString("t"));
    tabs->setBounds(0, 0, c.width, 30);
    EXPECT_TRUE(skin->layout(tabs.get()));
    EXPECT_EQ(tabs->getTabStrip()->getBounds(), TRectangle(c.stripX, 0, c.stripWidth, 30));
    EXPECT_EQ(tabs->getArrowLabel(true)->getBounds(), TRectangle(0, 0, c.arrow, 30));
    EXPECT_EQ(tabs->getArrowLabel(false)->getBounds(), TRectangle(c.width - c.arrow, 0, c.arrow, 30));
    EXPECT_EQ(tabs->getTabStrip()->getComponent(3)->getBounds(), TRectangle(3 * c.tab, 0, c.tab, 30));
  }

  int arrow = 10, tab = 44;
  skin->assignProperty(MrxsUiSlidingTab::kArrowWidth, &arrow);
  skin->assignProperty(MrxsUiSlidingTab::kTabWidth, &tab);
  TObjectRef<TBackground> selected(new TBackground());
  skin->assignProperty(MrxsUiSlidingTab::kSelectedBackground, selected.get());
  TObjectRef<MrxsUiLabel> labelSkin(new MrxsUiLabel());
  TObjectRef<TSlidingTab> tabs(new TSlidingTab());
  for (int i = 0; i < 7; ++i) tabs->addTab(TString("t"));
  tabs->setBounds(0, 0, 240, 30);
  skin->layout(tabs.get());
  TSlidingTabStrip* strip = tabs->getTabStrip();
  for (int i = 0; i < 7; ++i) strip->getComponent(i)->setComponentUi(labelSkin.get(), true);
  // Seven tabs of 44 in a strip of 220 (308 in all): view x against which arrows show.
  struct Arrows {
    int viewX;
    bool left, right;
  } arrows[] = {{0, false, true}, {1, true, true}, {87, true, true}, {88, true, false}};
  for (const Arrows& a : arrows) {
    SCOPED_TRACE(a.viewX);
    strip->setViewX(a.viewX);
    RecordingGraphics g;
    EXPECT_TRUE(skin->paint(tabs.get(), &g));
    EXPECT_EQ(tabs->getArrowLabel(true)->isVisible(), a.left);
    EXPECT_EQ(tabs->getArrowLabel(false)->isVisible(), a.right);
  }

  // The selected tab gets the selected colour and background; the one selected before loses that background.
  auto colourOf = [](TComponent* label) {
    TColor c;
    label->getComponentUi()->getPropertyValue(MrxsUiLabel::kFocusableColour, &c);
    return c.getValue();
  };
  for (int selectedIndex : {2, 4}) {
    ASSERT_TRUE(tabs->setSelectedIndex(selectedIndex));
    RecordingGraphics g;
    skin->paint(tabs.get(), &g);
    for (int i = 0; i < 7; ++i) {
      TComponent* label = strip->getComponent(i);
      bool on = i == selectedIndex;
      EXPECT_EQ(colourOf(label), on ? 0x255AC5u : 0xFCFCFCu) << i;
      TBackground* bg = label->getBackground(TComponent::BG_NORMAL);
      ASSERT_NE(bg, nullptr);
      if (on)
        EXPECT_EQ(bg, selected.get()) << i;
      else
        EXPECT_EQ(bg->getType(), 4) << i << ": draws nothing over the strip";
      EXPECT_NE(label->getComponentUi(), labelSkin.get()) << "the shared label look is left as it was";
    }
  }
}
