// The list's skin delegate over the default skin's list record, on a fresh handset per test: the record read
// whole, the rows laid out in equal heights with the marker of each item style and the text beside it, the scroll
// bar's range and the bar's column in key mode, and the paint that gives the focused row the focus bar and draws
// the separators under the rows.
#include <gtest/gtest.h>

#include <vector>

#include "mrxs_ui_list.h"
#include "object_ref.h"
#include "port_fixture.h"
#include "recording_graphics.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_font.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "type_id.h"

namespace {

// Notes the lines drawn, as the graphics origin places them.
class Lines : public RecordingGraphics {
 public:
  struct Line {
    CJepPoint from, to;
    uint32_t colour;
  };
  void translate(const CJepPoint& offset) override {
    origin.x += offset.x;
    origin.y += offset.y;
  }
  void drawLine(const CJepPoint& a, const CJepPoint& b) override {
    lines.push_back({CJepPoint(a.x + origin.x, a.y + origin.y), CJepPoint(b.x + origin.x, b.y + origin.y),
                     getColor().getValue()});
  }
  std::vector<Line> lines;
  CJepPoint origin;
};

class ListSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startWithWindow("lists");
    initTypeIDs();
    bytes = SkinInMemory::bytesOf(DEFAULT_SKIN);
    ASSERT_TRUE(skin.open(bytes));
    ui = new MrxsUiList();
    ASSERT_NE(skin.reader->getComponentUi(0x40000D, false, ui.get()), nullptr);
    auto* font = static_cast<TFont*>(ui->getProperty(13013));
    ASSERT_NE(font, nullptr);
    fontH = font->getHeight();
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  TList* listOf(int rows, int height = 300) {
    auto* list = new TList();
    list->setBounds(0, 0, 200, height);
    list->setFocusable(true);
    for (int i = 0; i < rows; ++i) list->addItem(TString("row"), i, i, true);
    list->setComponentUi(ui.get(), true);
    return list;
  }
  static TRectangle markerOf(TList* list, int i) {
    return static_cast<TContainer*>(list->getComponent(i))->getComponent(0)->getBounds();
  }
  static TRectangle cellOf(TList* list, int i) {
    auto* marker = static_cast<TImageLabel*>(static_cast<TContainer*>(list->getComponent(i))->getComponent(0));
    return marker->getImageBounds();
  }
  int intProperty(int id) {
    int v = 0;
    ui->getPropertyValue(id, &v);
    return v;
  }

  std::vector<unsigned char> bytes;
  SkinInMemory skin;
  TObjectRef<MrxsUiList> ui;
  int fontH = 0;
};

}  // namespace

TEST_F(ListSkin, TheDefaultRecordIsReadWhole) {
  // The last fields of the record: a record read short would have left them at the constructor's values.
  EXPECT_EQ(intProperty(13025), 30);
  EXPECT_EQ(intProperty(13026), 48);
  EXPECT_EQ(intProperty(13029), 9) << "columns x rows";
  EXPECT_EQ(intProperty(13036), 1);
  auto* bar = static_cast<TBackground*>(ui->getProperty(13000));
  ASSERT_NE(bar, nullptr);
  TObjectRef<TComponentUi> copy(ui->getUnshared(true));
  EXPECT_EQ(copy->getProperty(13000), bar) << "a copy shares the focus bar";
  EXPECT_EQ(copy->getProperty(13040), ui->getProperty(13040));
}

// The rows' three fonts (normal, focused, disabled) are one size, the 24 pixels a widget's list starts with: a
// widget list sets only the first two, so a disabled row keeps the skin's.
TEST_F(ListSkin, TheDefaultRowFontsShareTheWidgetListsSize) {
  for (int id : {13013, 13014, 13015}) {
    auto* font = static_cast<TFont*>(ui->getProperty(id));
    ASSERT_NE(font, nullptr) << id;
    EXPECT_EQ(font->getFontSizeEx(), 24) << id;
  }
}

TEST_F(ListSkin, RowLayoutByItemStyle) {
  // The default skin: rows of 30, markers 6 from the edge, a text gap of 6, number cells and marks of 16 x 16,
  // arrows of 8 x 16.
  struct Case {
    const char* what;
    int selection, style;
    bool right;
    TRectangle marker;  // of row 4
    TRectangle cell;    // of row 4's marker image
    int textX, textW;
  } cases[] = {
      {"numbers", TList::SELECT_NONE, TList::STYLE_NUMBER, false, {6, 7, 16, 16}, {16, 16, 16, 16}, 28, 166},
      {"numbers on the right", TList::SELECT_NONE, TList::STYLE_NUMBER, true, {178, 7, 16, 16}, {16, 16, 16, 16}, 6,
       166},
      {"arrows", TList::SELECT_NONE, TList::STYLE_ARROW, false, {6, 7, 8, 16}, {0, 0, 8, 16}, 20, 174},
      {"plain", TList::SELECT_NONE, TList::STYLE_PLAIN, false, {6, 15, 0, 0}, {0, 0, 0, 0}, 6, 188},
      {"single choice, row 4 chosen", TList::SELECT_SINGLE, 0, false, {6, 7, 16, 16}, {16, 0, 16, 16}, 28, 166},
      {"multiple choice, row 4 not chosen", TList::SELECT_MULTIPLE, 0, false, {6, 7, 16, 16}, {0, 0, 16, 16}, 28,
       166},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObjectRef<TList> list(listOf(5));
    list->setSelectionType(c.selection);
    list->setItemStyle(c.style);
    list->setMarkerOnRight(c.right);
    if (c.selection == TList::SELECT_SINGLE) list->selectItem(4);
    if (c.selection == TList::SELECT_MULTIPLE) list->selectItem(3);
    ASSERT_TRUE(ui->layout(list.get()));
    EXPECT_EQ(list->getComponent(4)->getBounds(), TRectangle(0, 120, 200, 30));
    EXPECT_EQ(markerOf(list.get(), 4), c.marker);
    if (c.style != TList::STYLE_PLAIN) EXPECT_EQ(cellOf(list.get(), 4), c.cell);
    EXPECT_EQ(list->getItemContent(4)->getBounds(), TRectangle(c.textX, (30 - fontH) / 2, c.textW, fontH));
    TString colour;
    EXPECT_TRUE(list->getItemContent(4)->getTextProperty("fontInfo.disabledFontColor", colour));
    EXPECT_EQ(colour, TString::valueOf(0x8C8C8C));
    EXPECT_FALSE(list->isScrollable());
  }
  // Thumbnails: taller rows, two wrapped lines of text.
  TObjectRef<TList> thumbs(listOf(3));
  thumbs->setItemStyle(TList::STYLE_THUMBNAIL);
  ASSERT_TRUE(ui->layout(thumbs.get()));
  EXPECT_EQ(thumbs->getComponent(2)->getBounds(), TRectangle(0, 96, 200, 48));
  auto* label = static_cast<TLabel*>(thumbs->getItemContent(2));
  EXPECT_TRUE(label->isMultiline());
  EXPECT_EQ(label->getBounds().getHeight(), 2 * fontH + 2);
  // Only the sheet's nine cells are numbered: row 9 gets no picture.
  TObjectRef<TList> many(listOf(11));
  ASSERT_TRUE(ui->layout(many.get()));
  EXPECT_EQ(cellOf(many.get(), 8), TRectangle(32, 32, 16, 16));
  auto* tenth = static_cast<TImageLabel*>(static_cast<TContainer*>(many->getComponent(9))->getComponent(0));
  EXPECT_EQ(tenth->getImage(true), nullptr);
}

TEST_F(ListSkin, TheBarTakesAColumnInKeyModeOnly) {
  int forty = 40;
  ui->assignProperty(13025, &forty);
  struct Case {
    int rows;
    bool touch;
    int width;
    bool scrollable;
  } cases[] = {{10, false, 192, true}, {10, true, 200, true}, {7, false, 200, false}};  // 300 / 40 fits 7
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    TApplication::setTouchMode(c.touch);
    TObjectRef<TList> list(listOf(c.rows));
    list->setScrollPosition(CJepPoint(0, 500));
    ASSERT_TRUE(ui->layout(list.get()));
    EXPECT_EQ(list->getComponent(0)->getBounds().getWidth(), c.width) << "the bar is 6 wide, 2 from the edge";
    EXPECT_EQ(list->isScrollable(), c.scrollable);
    if (!c.scrollable) continue;
    EXPECT_EQ(list->getScrollBar()->getMaximum(), 400);
    EXPECT_EQ(list->getScrollPosition().y, 100) << "past the end: brought back so the last row ends at the bottom";
    if (c.touch) EXPECT_TRUE(list->isScrollBarShown()) << "touch mode shows the bar after a layout";
  }
}

TEST_F(ListSkin, PaintGivesTheFocusedRowTheBarAndDrawsSeparators) {
  int forty = 40, two = 2;
  ui->assignProperty(13025, &forty);
  ui->assignProperty(13036, &two);
  TApplication::setTouchMode(false);
  TObjectRef<TList> list(listOf(4, 200));
  list->TContainer::setFocusedIndex(1);
  list->setFocused(true);
  ASSERT_TRUE(ui->layout(list.get()));
  Lines g;
  g.clip = TRectangle(0, 0, 1000, 1000);
  ASSERT_TRUE(ui->paint(list.get(), &g));
  auto* bar = static_cast<TBackground*>(ui->getProperty(13000));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TComponent* item = list->getComponent(i);
    EXPECT_EQ(item->isPressed(), i == 1);
    EXPECT_EQ(item->getBackground(TComponent::BG_FOCUSED), i == 1 ? bar : nullptr);
    EXPECT_EQ(list->getItemContent(i)->isPressed(), i == 1);
  }
  // Two lines at the bottom of each row, in the separator colour: row 1 at (0, 40, 200, 40) gives y 78 and 79.
  ASSERT_EQ(g.lines.size(), 8u);
  EXPECT_EQ(g.lines[2].from, CJepPoint(0, 78));
  EXPECT_EQ(g.lines[3].from, CJepPoint(0, 79));
  EXPECT_EQ(g.lines[3].to, CJepPoint(200, 79));
  EXPECT_EQ(g.lines[3].colour, 0xD8E0E8u);
  // The page option off (script list boxes): no row has the focus look.
  list->setPageMode(false);
  ASSERT_TRUE(ui->paint(list.get(), &g));
  EXPECT_FALSE(list->getComponent(1)->isPressed());
  // An empty list paints its background only.
  TObjectRef<TList> empty(listOf(0));
  EXPECT_TRUE(ui->layout(empty.get()));
  EXPECT_TRUE(ui->paint(empty.get(), &g));
}

TEST_F(ListSkin, TallListsAndASheetWithoutColumns) {
  // Past the 16-bit range: 1200 rows of 30 are 36000 pixels, and the offset and the bar keep them.
  TObjectRef<TList> tall(listOf(1200));
  tall->setScrollPosition(CJepPoint(0, 40000));
  ASSERT_TRUE(ui->layout(tall.get()));
  EXPECT_EQ(tall->getScrollBar()->getMaximum(), 36000);
  EXPECT_EQ(tall->getScrollPosition().y, 36000 - 300);
  EXPECT_EQ(tall->getComponent(1199)->getBounds().getY(), 35970);
  // A number sheet of no columns or rows counts as one of each: the layout divides by them.
  int zero = 0;
  ui->assignProperty(13030, &zero);
  ui->assignProperty(13031, &zero);
  TObjectRef<TList> list(listOf(3));
  ASSERT_TRUE(ui->layout(list.get()));
  EXPECT_EQ(markerOf(list.get(), 0).getWidth(), 48) << "the whole sheet is one cell";
}
