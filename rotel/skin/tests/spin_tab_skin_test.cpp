// The spin's and the tab's skin delegates: the spin's text area narrowed by its arrows, its zones and the arrows
// it draws by state, on a graphics context that records; the tab's equal labels, the selected label's look, the
// inner spin dressed in the tab skin's own spin skin, copies that keep their own spin skin; and the default skin's
// records of both read whole.
#include <gtest/gtest.h>

#include <vector>

#include "handset_testkit.h"
#include "platform_pump.h"
#include "mrxs_ui_spin.h"
#include "object_ref.h"
#include "recording_graphics.h"
#include "sized_image.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_spin.h"
#include "t_tab.h"
#include "type_id.h"

namespace {

// Notes each image drawn with where it went.
class Images : public RecordingGraphics {
 public:
  struct Drawn {
    TImage* image;
    int x, y;
  };
  void drawImageRegion(const CJepPoint& at, TImage* image, const TRectangle&, int, bool) override {
    images.push_back({image, at.x, at.y});
  }
  std::vector<Drawn> images;
};

class SpinTabSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    initTypeIDs();
    for (auto& image : arrows) image = nullptr;
    int widths[] = {10, 12, 10, 12, 10, 12};  // left, right, held left, held right, disabled left, disabled right
    for (int i = 0; i < 6; ++i) arrows[i] = new SizedImage(widths[i], 16);
    spinSkin = new MrxsUiSpin();
    TMargin inner(4, 1, 6, 1);
    int gap = 2;
    spinSkin->assignProperty(MrxsUiImageLabel::kInnerMargin, &inner);
    spinSkin->assignProperty(MrxsUiSpin::kArrowGap, &gap);
    spinSkin->assignProperty(MrxsUiSpin::kLeftArrow, arrows[0].get());
    spinSkin->assignProperty(MrxsUiSpin::kRightArrow, arrows[1].get());
  }
  void TearDown() override { finalizeTypeIDs(); }

  TObjectRef<TSpin> spinOf(int width) {
    TObjectRef<TSpin> spin(new TSpin());
    spin->setFocusable(true);
    spin->setBounds(0, 0, width, 20);
    spin->addItem(TString("one"));
    spin->addItem(TString("two"));
    spin->setComponentUi(spinSkin.get(), true);
    return spin;
  }
  // The images a paint drew, as indexes into `arrows` (-1 for another image); empty when it painted nothing.
  std::vector<int> drawnArrows(TComponent* c, bool* answer = nullptr) {
    Images g;
    bool painted = c->getComponentUi()->paint(c, &g);
    if (answer) *answer = painted;
    std::vector<int> found;
    for (const auto& d : g.images) {
      int index = -1;
      for (int i = 0; i < 6; ++i)
        if (arrows[i].get() == d.image) index = i;
      found.push_back(index);
    }
    return found;
  }

  TObjectRef<TImage> arrows[6];
  TObjectRef<MrxsUiSpin> spinSkin;
};

}  // namespace

TEST_F(SpinTabSkin, SpinTextAreaZonesAndArrowsByState) {
  // 120 wide, inner margin 4 and 6, arrows 10 and 12, gap 2: the text starts 16 in and is 84 wide.
  TObjectRef<TSpin> spin = spinOf(120);
  ASSERT_TRUE(spinSkin->layout(spin.get()));
  EXPECT_EQ(spin->getTextModel()->getBounds(), TRectangle(16, 1, 84, 18));
  TString mark;
  EXPECT_TRUE(spin->getTextProperty("scrollPane.outlineMargin", mark));
  EXPECT_STREQ(mark.c_str(), "applied");
  struct Zone {
    int x, y, zone;
  } zones[] = {{0, 0, 2}, {13, 19, 2}, {14, 5, 0}, {101, 5, 0}, {102, 5, 3}, {119, 0, 3}, {120, 5, 1}, {50, 20, 1},
               {-1, 5, 1}};
  for (const Zone& z : zones) EXPECT_EQ(spinSkin->containsPoint(spin.get(), CJepPoint(z.x, z.y)), z.zone) << z.x;

  // Both arrows at the inner margin, centred by the left one's height.
  Images g;
  ASSERT_TRUE(spinSkin->paint(spin.get(), &g));
  ASSERT_EQ(g.images.size(), 2u);
  EXPECT_EQ(g.images[0].x, 4);
  EXPECT_EQ(g.images[0].y, 2);
  EXPECT_EQ(g.images[1].x, 102);

  // A held left arrow without a held image shows the normal one; with one, the held one.
  spin->setFocused(true);
  TEvent left;
  left.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_LEFT, 0);
  ASSERT_TRUE(spin->handleKeyEvent(&left));
  ASSERT_TRUE(spin->isLeftArrowPressed());
  EXPECT_EQ(drawnArrows(spin.get()), (std::vector<int>{0, 1}));
  spinSkin->assignProperty(MrxsUiSpin::kHeldLeftArrow, arrows[2].get());
  spinSkin->assignProperty(MrxsUiSpin::kHeldRightArrow, arrows[3].get());
  EXPECT_EQ(drawnArrows(spin.get()), (std::vector<int>{2, 1}));
  // A spin that is not enabled uses the disabled pair, and paints nothing at all while that pair is missing.
  spin->setFocused(false);
  spin->setEnabled(false);
  bool answer = true;
  EXPECT_TRUE(drawnArrows(spin.get(), &answer).empty());
  EXPECT_FALSE(answer);
  spinSkin->assignProperty(MrxsUiSpin::kDisabledLeftArrow, arrows[4].get());
  spinSkin->assignProperty(MrxsUiSpin::kDisabledRightArrow, arrows[5].get());
  EXPECT_EQ(drawnArrows(spin.get()), (std::vector<int>{4, 5}));

  // Without arrows the zones are the margins alone, and a spin narrower than its arrows lays out without area.
  TObjectRef<MrxsUiSpin> bare(new MrxsUiSpin());
  TObjectRef<TSpin> narrow = spinOf(8);
  narrow->setComponentUi(bare.get(), true);
  EXPECT_EQ(bare->containsPoint(narrow.get(), CJepPoint(0, 0)), 0);
  EXPECT_TRUE(bare->layout(narrow.get()));
  EXPECT_TRUE(spinSkin->layout(narrow.get()));
  EXPECT_LT(narrow->getTextModel()->getBounds().getWidth(), 0);
  EXPECT_FALSE(TObjectRef<TComponentUi>(bare->clone(nullptr)).isNull());
}

TEST_F(SpinTabSkin, TabLabelsOfEqualWidthAndTheSelectedLook) {
  TObjectRef<MrxsUiTab> skin(new MrxsUiTab());
  TObjectRef<TBackground> selected(new TBackground()), inactive(new TBackground()), strip(new TBackground());
  selected->setType(1);
  inactive->setType(1);
  strip->setType(1);
  skin->assignProperty(MrxsUiTab::kSelectedBackground, selected.get());
  skin->assignProperty(MrxsUiTab::kInactiveSelectedBackground, inactive.get());
  skin->assignProperty(MrxsUiTab::kStripBackground, strip.get());
  TColor tabColour(0xFCFCFCu), selectedColour(0x255AC5u);
  skin->assignProperty(MrxsUiTab::kTabColour, &tabColour);
  skin->assignProperty(MrxsUiTab::kSelectedColour, &selectedColour);

  // One tab with no margins covers the strip; three in 240 with margins {5, 2, 5, 2} and gap 4 are 74 wide at 5,
  // 83 and 161; no tab lays out nothing.
  struct Case {
    int tabs;
    TMargin margins;
    int gap;
    std::vector<TRectangle> bounds;
  } cases[] = {
      {1, TMargin(), 0, {TRectangle(0, 0, 240, 30)}},
      {3, TMargin(5, 2, 5, 2), 4, {TRectangle(5, 2, 74, 26), TRectangle(83, 2, 74, 26), TRectangle(161, 2, 74, 26)}},
      {0, TMargin(5, 2, 5, 2), 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tabs);
    skin->assignProperty(MrxsUiTab::kTabMargins, &c.margins);
    skin->assignProperty(MrxsUiTab::kTabGap, &c.gap);
    TObjectRef<TTab> tab(new TTab());
    for (int i = 0; i < c.tabs; ++i) tab->addTab(TString("t"));
    tab->setBounds(0, 40, 240, 30);
    ASSERT_TRUE(skin->layout(tab.get()));
    EXPECT_EQ(tab->getLabelStrip()->getBounds(), TRectangle(0, 40, 240, 30));
    EXPECT_EQ(tab->getLabelStrip()->getBackground(TComponent::BG_NORMAL), strip.get());
    for (size_t i = 0; i < c.bounds.size(); ++i)
      EXPECT_EQ(tab->getLabelStrip()->getComponent(static_cast<int>(i))->getBounds(), c.bounds[i]) << i;
  }

  // The selected label takes the selected background and colour, the others a background that draws nothing; the
  // label selected before loses its background at the next paint; a disabled tab's selection is inactive.
  TObjectRef<TTab> tab(new TTab());
  for (int i = 0; i < 3; ++i) tab->addTab(TString("t"));
  tab->setFocusable(true);
  tab->setBounds(0, 0, 240, 30);
  tab->setComponentUi(skin.get(), true);
  skin->layout(tab.get());
  struct Look {
    int selected;
    bool enabled;
    TBackground* background;
  } looks[] = {{0, true, selected.get()}, {2, true, selected.get()}, {2, false, inactive.get()}};
  for (const Look& l : looks) {
    SCOPED_TRACE(l.selected);
    tab->setSelectedIndex(l.selected);
    tab->setEnabled(l.enabled);
    RecordingGraphics g;
    skin->paint(tab.get(), &g);
    for (int i = 0; i < 3; ++i) {
      TComponent* label = tab->getLabelStrip()->getComponent(i);
      TBackground* bg = label->getBackground(TComponent::BG_NORMAL);
      ASSERT_NE(bg, nullptr);
      TString colour;
      ASSERT_TRUE(label->getTextProperty("fontInfo.focusableFontColor", colour));
      if (i == l.selected) {
        EXPECT_EQ(bg, l.background) << i;
        EXPECT_STREQ(colour.c_str(), "2448069") << i;
      } else {
        EXPECT_EQ(bg->getType(), 4) << i;
        EXPECT_STREQ(colour.c_str(), "16579836") << i;
      }
    }
  }
}

TEST_F(SpinTabSkin, TheInnerSpinWearsTheTabSkinsOwnSpinSkin) {
  TObjectRef<MrxsUiTab> skin(new MrxsUiTab());
  MrxsUiSpin* inner = skin->spinSkin();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(static_cast<IObject*>(skin->getProperty(MrxsUiTab::kSpinSkin)), static_cast<IObject*>(inner));
  inner->assignProperty(MrxsUiSpin::kLeftArrow, arrows[0].get());
  inner->assignProperty(MrxsUiSpin::kRightArrow, arrows[1].get());
  TObjectRef<TTab> tab(new TTab());
  for (int i = 0; i < 5; ++i) tab->addTab(TString("t"));
  ASSERT_TRUE(tab->isSpinMode());
  tab->setBounds(10, 20, 200, 24);
  tab->setComponentUi(skin.get(), true);
  ASSERT_TRUE(skin->layout(tab.get()));
  EXPECT_EQ(tab->getSpin()->getComponentUi(), inner);
  EXPECT_EQ(tab->getSpin()->getBounds(), TRectangle(10, 20, 200, 24));
  EXPECT_EQ(drawnArrows(tab.get()), (std::vector<int>{0, 1}));

  // A copy has a spin skin of its own: changing its arrows leaves the original's.
  TObjectRef<TComponentUi> copy(skin->getUnshared(true));
  auto* own = dynamic_cast<MrxsUiTab*>(copy.get());
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->spinSkin(), nullptr);
  EXPECT_NE(own->spinSkin(), inner);
  own->spinSkin()->assignProperty(MrxsUiSpin::kLeftArrow, arrows[2].get());
  EXPECT_EQ(static_cast<IObject*>(inner->getProperty(MrxsUiSpin::kLeftArrow)), static_cast<IObject*>(arrows[0].get()));
  EXPECT_EQ(static_cast<IObject*>(own->spinSkin()->getProperty(MrxsUiSpin::kRightArrow)),
            static_cast<IObject*>(arrows[1].get()));
  // Without fonts there is nothing to refresh.
  EXPECT_FALSE(skin->refresh(tab.get()));
}

// The default skin's spin and tab records, read whole with the spin record nested in the tab's.
TEST(SpinTabDefaultSkin, RecordsReadWhole) {
  hs_test::makeRoot();
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  initTypeIDs();
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiSpin> spin(new MrxsUiSpin());
  ASSERT_NE(skin.reader->getComponentUi(0x40001D, false, spin.get()), nullptr);
  TObjectRef<MrxsUiTab> tab(new MrxsUiTab());
  ASSERT_NE(skin.reader->getComponentUi(0x40004D, false, tab.get()), nullptr);
  for (MrxsUiSpin* s : {spin.get(), tab->spinSkin()}) {
    for (int id : {MrxsUiSpin::kLeftArrow, MrxsUiSpin::kRightArrow, MrxsUiSpin::kHeldLeftArrow,
                   MrxsUiSpin::kHeldRightArrow, MrxsUiSpin::kDisabledLeftArrow, MrxsUiSpin::kDisabledRightArrow})
      EXPECT_NE(s->getProperty(id), nullptr) << id;
    EXPECT_EQ(s->getProperty(MrxsUiSpin::kImageA), nullptr);
    EXPECT_EQ(*static_cast<int*>(s->getProperty(MrxsUiSpin::kArrowGap)), 2);
    EXPECT_NE(s->getProperty(MrxsUiLabel::kFont), nullptr);
  }
  EXPECT_NE(tab->getProperty(MrxsUiTab::kInactiveSelectedBackground), nullptr);
  EXPECT_NE(tab->getProperty(MrxsUiTab::kFocusedTabFont), nullptr);
  EXPECT_EQ(static_cast<TMargin*>(tab->getProperty(MrxsUiTab::kTabMargins))->left, 2);
  EXPECT_EQ(*static_cast<int*>(tab->getProperty(MrxsUiTab::kTabGap)), 2);
  // The tag's own colours: muted blue on the pale row, white on the dark field of the selected tab.
  EXPECT_EQ(static_cast<TColor*>(tab->getProperty(MrxsUiTab::kTabColour))->getValue() & 0xFFFFFFu, 0x617798u);
  EXPECT_EQ(static_cast<TColor*>(tab->getProperty(MrxsUiTab::kSelectedColour))->getValue() & 0xFFFFFFu, 0xFFFFFFu);
  finalizeTypeIDs();
}
