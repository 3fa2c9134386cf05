// The text area's and search field's delegates over the default skin's records and the handset's real fonts, on a
// fresh handset per test: the records read whole with the embedded scroll-bar look and the button pictures, the
// area's layout with its scroll bar, the caret on the empty line after a trailing line break, the byte position
// under a touch in a scrolled area, and the search field's button zone, pictures and per-field margin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mrxs_ui_text_area.h"
#include "object_ref.h"
#include "port_fixture.h"
#include "recording_graphics.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_scroll_bar.h"
#include "t_search_field.h"
#include "t_text_area.h"
#include "toolkit_events.h"
#include "type_id.h"

namespace {

class Canvas : public RecordingGraphics {
 public:
  struct Fill {
    TRectangle r;
    uint32_t colour;
  };
  void fillRect(const TRectangle& r) override { fills.push_back({r, getColor().getValue()}); }
  void drawImage(const CJepPoint& at, TImage* image, IBackgroundAnimationTarget*, int) override {
    images.push_back({at, image});
  }
  struct Drawn {
    CJepPoint at;
    TImage* image;
  };
  std::vector<Fill> fills;
  std::vector<Drawn> images;
};

constexpr uint32_t kCaret = 0x1F3F66;
// The default record: line height 20, line gap 4, scroll bar 6 wide with gaps 2 (before) and 2 (after), margin
// 5, 3, 3, 3.
constexpr int kPitch = 24;
constexpr int kReserve = 10;

class TextAreaSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startWithWindow("areas");
    initTypeIDs();
    TApplication::setTouchMode(false);
    bytes = SkinInMemory::bytesOf(DEFAULT_SKIN);
    ASSERT_TRUE(skin.open(bytes));
    ui = new MrxsUiTextArea();
    ASSERT_NE(skin.reader->getComponentUi(0x40001E, false, ui.get()), nullptr);
    ASSERT_NE(ui->font(), nullptr);
    area = new TTextArea();
    area->setBounds(10, 20, 120, 3 * kPitch + 6);
    area->setFocusable(true);
    area->setComponentUi(ui.get(), true);
    searchUi = new MrxsUiSearchField();
    ASSERT_NE(skin.reader->getComponentUi(0x400047, false, searchUi.get()), nullptr);
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  int intOf(TComponentUi* u, int id) { return *static_cast<int*>(u->getProperty(id)); }
  TObjectRef<TSearchField> searchField(int useType) {
    TObjectRef<TSearchField> f(new TSearchField());
    f->setBounds(0, 0, 160, 30);
    f->setFocusable(true);
    f->setUseType(useType);
    f->setComponentUi(searchUi.get(), true);
    return f;
  }
  // Ten lines "l0" to "l9".
  void tenLines() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += (i ? "\nl" : "l") + std::to_string(i);
    area->setText(text.c_str());
  }

  std::vector<unsigned char> bytes;
  SkinInMemory skin;
  TObjectRef<MrxsUiTextArea> ui;
  TObjectRef<MrxsUiSearchField> searchUi;
  TObjectRef<TTextArea> area;
};

}  // namespace

TEST_F(TextAreaSkin, RecordsReadWholeWithTheBarLookAndTheButtonPictures) {
  EXPECT_EQ(intOf(ui.get(), MrxsUiTextArea::kBarGapBefore), 2);
  EXPECT_EQ(intOf(ui.get(), MrxsUiTextArea::kLineGap), 4);
  EXPECT_EQ(intOf(ui.get(), MrxsUiTextArea::kBarWidth), 6);
  EXPECT_EQ(intOf(ui.get(), MrxsUiTextArea::kBarGapAfter), 2);
  EXPECT_EQ(intOf(ui.get(), MrxsUiTextArea::kValue), 0);
  EXPECT_EQ(intOf(ui.get(), MrxsUiTextField::kLineHeight), 20);
  ASSERT_NE(ui->barSkin(), nullptr);
  EXPECT_EQ(ui->getProperty(MrxsUiTextArea::kBarSkin), ui->barSkin());
  // The bar look is the embedded record's: its track backgrounds are there.
  EXPECT_NE(ui->barSkin()->getProperty(11000), nullptr);
  // A copy carries the numbers and its own bar look.
  TObjectRef<TComponentUi> copy(ui->getUnshared(true));
  auto* areaCopy = dynamic_cast<MrxsUiTextArea*>(copy.get());
  ASSERT_NE(areaCopy, nullptr);
  EXPECT_EQ(intOf(areaCopy, MrxsUiTextArea::kBarWidth), 6);
  EXPECT_NE(areaCopy->barSkin(), ui->barSkin());
  for (int id : {71000, 71001, 71002, 71005, 71006}) EXPECT_NE(searchUi->getProperty(id), nullptr) << id;
  EXPECT_EQ(intOf(searchUi.get(), MrxsUiSearchField::kIconInset), 4);
  EXPECT_EQ(intOf(searchUi.get(), MrxsUiSearchField::kSubmitInset), 3);
}

TEST_F(TextAreaSkin, LayoutPlacesTheBarAndKeepsTheCaretInView) {
  area->setText("short");
  ui->layout(area.get());
  EXPECT_FALSE(area->isScrollBarVisible());
  TRectangle r = area->getTextModel()->getBounds();
  EXPECT_EQ(r.getX(), 10 + 5);
  EXPECT_EQ(r.getWidth(), 120 - 8);
  // The bar, not visible and already 6 wide, keeps bounds set elsewhere.
  area->getScrollBar()->setBounds(1, 2, 6, 4);
  ui->layout(area.get());
  EXPECT_EQ(area->getScrollBar()->getBounds().getX(), 1);
  // Ten lines: the bar is placed, ranged and shown; the next layout leaves it room.
  tenLines();
  ui->layout(area.get());
  TScrollBar* bar = area->getScrollBar();
  EXPECT_TRUE(area->isScrollBarVisible());
  EXPECT_EQ(bar->getBounds().getX(), 120 - kReserve);
  EXPECT_EQ(bar->getBounds().getY(), 3);
  EXPECT_EQ(bar->getBounds().getWidth(), 6);
  EXPECT_EQ(bar->getExtent(), 3 * kPitch);
  EXPECT_EQ(bar->getMaximum(), 10 * kPitch - 4);
  EXPECT_EQ(bar->getComponentUi(), ui->barSkin());
  ui->layout(area.get());
  EXPECT_EQ(area->getTextModel()->getBounds().getWidth(), 120 - 8 - kReserve);
  // The caret at the end (the last line) is in view: the text scrolled to its bottom.
  EXPECT_EQ(area->getScrollY(), 10 * kPitch - 4 - 3 * kPitch);
  EXPECT_EQ(bar->getValue(), area->getScrollY());
}

TEST_F(TextAreaSkin, CaretOnTheEmptyLineAfterATrailingLineBreak) {
  area->setInPlaceEditingAlways(true);
  area->setFocused(true);
  area->setText("ab\n");
  area->setCursorPosition(3);
  area->putText("textarea.newline", "add");
  ui->layout(area.get());
  Canvas g;
  ui->paint(area.get(), &g);
  TRectangle model = area->getTextModel()->getBounds();
  TRectangle caret(-1, -1, -1, -1);
  for (const auto& f : g.fills)
    if (f.colour == kCaret) caret = f.r;
  EXPECT_EQ(caret.getX(), model.getX());
  EXPECT_EQ(caret.getWidth(), 1);
  // One pitch below the line the model laid out; the text fits, so its vertical offset counts too.
  TTextModel* m = area->getTextModel();
  int top = m->getCharRect(3).getY() + kPitch;
  EXPECT_EQ(caret.getY(), model.getY() + top + m->getScrollY());
}

TEST_F(TextAreaSkin, TouchesGiveTheBytePositionFromTheFirstVisibleLine) {
  tenLines();
  area->setCursorPosition(0);
  ui->layout(area.get());
  area->setScrollY(2 * kPitch);
  // The third visible line (y in 2 to 3 pitches) of an area scrolled by two pitches is the fifth line: "l4" at 12.
  TEvent tap = touch(TEvent::TOUCH_DOWN, 5, 2 * kPitch + 10);
  int at = area->hitTest(&tap);
  EXPECT_GE(at, 12);
  EXPECT_LE(at, 14);
  EXPECT_EQ(area->getTextModel()->getLineAt(at), 4);
  // Left of the margin: the line's start; at the right edge: past its end.
  tap = touch(TEvent::TOUCH_DOWN, 2, 2 * kPitch + 10);
  EXPECT_EQ(area->hitTest(&tap), 12);
  tap = touch(TEvent::TOUCH_DOWN, 119, 2 * kPitch + 10);
  EXPECT_EQ(area->hitTest(&tap), 14);  // before its line break
  area->setText("");
  EXPECT_EQ(area->hitTest(&tap), 0);
}

TEST_F(TextAreaSkin, SearchFieldButtonZonePicturesAndItsOwnMargin) {
  TObjectRef<TSearchField> plain = searchField(0), submit = searchField(1), silent = searchField(2);
  TImage* button = static_cast<TImage*>(searchUi->getProperty(71001));
  ASSERT_NE(button, nullptr);
  int zone = 160 - button->getWidth() - 3;
  struct Case {
    const char* what;
    TSearchField* field;
    int x, y, answer;
  };
  const Case cases[] = {
      {"outside", submit.get(), 170, 10, -1},
      {"the button", submit.get(), 159, 10, -2},
      {"the inset widens the zone", submit.get(), zone, 10, -2},
      {"just before the zone", submit.get(), zone - 1, 10, 0},
      {"use type 2 answers the zone too", silent.get(), zone + 1, 10, -2},
      {"use type 0 is a text field", plain.get(), 159, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEvent tap = touch(TEvent::TOUCH_DOWN, c.x, c.y);
    EXPECT_EQ(c.field->hitTest(&tap), c.answer);
  }
  // Use type 1 draws the icon at its inset and the button at the right; use type 2 draws neither.
  Canvas g;
  searchUi->layout(submit.get());
  searchUi->paint(submit.get(), &g);
  ASSERT_GE(g.images.size(), 2u);
  const auto& icon = g.images[g.images.size() - 2];
  const auto& drawnButton = g.images.back();
  EXPECT_EQ(icon.at.x, 4);
  EXPECT_EQ(icon.image, searchUi->getProperty(71000));
  EXPECT_EQ(drawnButton.at.x, 160 - button->getWidth() - 3);
  EXPECT_EQ(drawnButton.image, button);
  Canvas quiet;
  searchUi->paint(silent.get(), &quiet);
  for (const auto& d : quiet.images) EXPECT_NE(d.image, button);
  // Only the field that shows the pictures has its margin widened; the shared skin keeps its own.
  searchUi->layout(plain.get());
  EXPECT_EQ(plain->getTextModel()->getBounds().getX(), 5);
  TImage* iconImage = static_cast<TImage*>(searchUi->getProperty(71000));
  EXPECT_EQ(submit->getTextModel()->getBounds().getX(), 5 + iconImage->getWidth() + 5);
  EXPECT_EQ(searchUi->margin().left, 5);
}
