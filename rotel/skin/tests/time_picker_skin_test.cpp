// The time picker's delegate: its layout of the field row and the buttons, the parts its hit test answers, the
// glyphs and frames it draws for a time on graphics that record, its copies; and the default skin's record of it
// read whole.
#include <gtest/gtest.h>

#include <vector>

#include "handset_testkit.h"
#include "mrxs_ui_time_picker.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "recording_graphics.h"
#include "sized_image.h"
#include "skin_in_memory.h"
#include "t_label.h"
#include "t_time_picker.h"
#include "type_id.h"

namespace {

// Notes each image drawn: where (with the translation), which and the region of it.
class Images : public RecordingGraphics {
 public:
  struct Drawn {
    int x, y;
    TImage* image;
    TRectangle region;
  };
  void drawImageRegion(const CJepPoint& at, TImage* image, const TRectangle& region, int, bool) override {
    images.push_back({at.x + origin.x, at.y + origin.y, image, region});
  }
  void translate(const CJepPoint& by) override { origin = CJepPoint(origin.x + by.x, origin.y + by.y); }
  std::vector<Drawn> images;
  CJepPoint origin = CJepPoint(0, 0);
};

// Pictures of the record's sizes: arrows 2 x 32 by 16, a 44 x 48 frame, ten 44 x 36 digits, two 44 x 36 AM/PM
// glyphs, a 16 x 36 colon. Cells of 44, a colon cell of 16, arrow gap 6, 12 above the 44-high buttons of 140 with
// a gap of 20, body margin 6; the picker at (40, 240, 400, 280).
class TimePickerSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    initTypeIDs();
    up = new SizedImage(64, 16);
    down = new SizedImage(64, 16);
    frame = new SizedImage(44, 48);
    digits = new SizedImage(440, 36);
    amPm = new SizedImage(88, 36);
    colon = new SizedImage(16, 36);
    skin = new MrxsUiTimePicker();
    TImage* images[] = {up.get(), down.get(), frame.get(), digits.get(), amPm.get(), colon.get()};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(skin->assignProperty(MrxsUiTimePicker::kUpArrow + i, images[i]));
    int ints[][2] = {{MrxsUiTimePicker::kButtonHeight, 44}, {MrxsUiTimePicker::kButtonWidth, 140},
                     {MrxsUiTimePicker::kButtonGap, 20},    {MrxsUiTimePicker::kCellWidth, 44},
                     {MrxsUiTimePicker::kColonCellWidth, 16}, {MrxsUiTimePicker::kArrowGap, 6},
                     {MrxsUiTimePicker::kSpaceAboveButtons, 12}};
    for (auto& v : ints) ASSERT_TRUE(skin->assignProperty(v[0], &v[1]));
    TMargin body(6, 6, 6, 6);
    ASSERT_TRUE(skin->assignProperty(MrxsUiDialog::kBodyMargin, &body));
    TRectangle place(40, 240, 400, 280);
    ASSERT_TRUE(skin->assignProperty(MrxsUiDialog::kDialogRect, &place));
    picker = new TTimePicker();
    picker->setComponentUi(skin.get(), true);
    ASSERT_TRUE(skin->layout(picker.get()));
  }
  void TearDown() override {
    picker = nullptr;
    skin = nullptr;
    finalizeTypeIDs();
  }
  int hit(int x, int y) { return skin->containsPoint(picker.get(), CJepPoint(x, y)); }

  TObjectRef<TImage> up, down, frame, digits, amPm, colon;
  TObjectRef<MrxsUiTimePicker> skin;
  TObjectRef<TTimePicker> picker;
};

}  // namespace

TEST_F(TimePickerSkin, LayoutPlacesTheRowAndTheButtons) {
  EXPECT_EQ(picker->getBounds(), TRectangle(40, 240, 400, 280));
  EXPECT_EQ(picker->getContentPane()->getBounds(), TRectangle(0, 0, 400, 280));
  // Row: 5 x 44 + 16 = 236 wide, centred; the column 16 + 6 + 48 + 6 + 16 = 92 high, centred above the buttons.
  EXPECT_EQ(skin->rowX(), 82);
  EXPECT_EQ(skin->rowY(), (280 - 44 - 12 - 92) / 2 + 6);
  EXPECT_EQ(picker->getOkButton()->getBounds(), TRectangle(50, 230, 140, 44));
  EXPECT_EQ(picker->getCancelButton()->getBounds(), TRectangle(210, 230, 140, 44));
  EXPECT_EQ(picker->getOkButton()->getComponentUi(), skin->buttonSkin());
  EXPECT_EQ(picker->getCancelButton()->getComponentUi(), skin->buttonSkin());
}

TEST_F(TimePickerSkin, HitTestAnswersParts) {
  int y = skin->rowY();
  // Field 0 focused: its frame at the row's start is the focused part, its arrows above and below it.
  struct Case {
    int x, y, part;
  } cases[] = {
      {60, 250, TTimePicker::PART_OK},      {260, 250, TTimePicker::PART_CANCEL},
      {90, y + 10, TTimePicker::PART_FOCUSED}, {90, y - 10, TTimePicker::PART_UP},
      {90, y - 2 * 6 - 16, TTimePicker::PART_UP}, {90, y + 48 + 20, TTimePicker::PART_DOWN},
      {82 + 44 + 5, y + 10, TTimePicker::PART_FIELD0 + 1}, {82 + 88 + 5, y + 10, TTimePicker::PART_FIELD0 + 2},
      {82 + 132 + 5, y + 10, TTimePicker::PART_NONE},  // the colon cell
      {82 + 148 + 5, y + 10, TTimePicker::PART_FIELD0 + 3}, {82 + 192 + 5, y + 10, TTimePicker::PART_FIELD0 + 4},
      {5, 5, TTimePicker::PART_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.x, c.y), c.part) << c.x << "," << c.y;
  // The focus moves past the colon: field 3's frame is the focused part, field 0 is a field again.
  TEvent right;
  right.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_RIGHT, 0);
  for (int i = 0; i < 3; ++i) picker->handleKeyEvent(&right);
  EXPECT_EQ(hit(82 + 148 + 5, y + 10), TTimePicker::PART_FOCUSED);
  EXPECT_EQ(hit(82 + 148 + 5, y - 10), TTimePicker::PART_UP);
  EXPECT_EQ(hit(90, y + 10), TTimePicker::PART_FIELD0);
}

TEST_F(TimePickerSkin, PaintDrawsTheTimeFromTheStrips) {
  picker->setHour(21);
  picker->setMinute(5);
  Images g;
  EXPECT_TRUE(skin->paint(picker.get(), &g));
  int x0 = 40 + 82, y0 = 240 + skin->rowY();
  int dy = y0 + (48 - 36) / 2;
  struct Want {
    int x, y;
    TImage* image;
    TRectangle region;
  } want[] = {
      {x0, dy, amPm.get(), TRectangle(44, 0, 44, 36)},           // PM
      {x0 + 44, dy, digits.get(), TRectangle(0, 0, 44, 36)},     // 0
      {x0 + 88, dy, digits.get(), TRectangle(9 * 44, 0, 44, 36)},  // 9
      {x0 + 132, dy, colon.get(), TRectangle(0, 0, 16, 36)},
      {x0 + 148, dy, digits.get(), TRectangle(0, 0, 44, 36)},    // 0
      {x0 + 192, dy, digits.get(), TRectangle(5 * 44, 0, 44, 36)},  // 5
      {x0, y0, frame.get(), TRectangle(0, 0, 44, 48)},
      {x0 + 6, y0 - 6 - 16, up.get(), TRectangle(0, 0, 32, 16)},
      {x0 + 6, y0 + 48 + 6, down.get(), TRectangle(0, 0, 32, 16)},
  };
  std::vector<Images::Drawn> mine;
  for (const Images::Drawn& d : g.images)
    if (d.image == amPm.get() || d.image == digits.get() || d.image == colon.get() || d.image == frame.get() ||
        d.image == up.get() || d.image == down.get())
      mine.push_back(d);
  ASSERT_EQ(mine.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(mine[i].image, want[i].image) << i;
    EXPECT_EQ(mine[i].x, want[i].x) << i;
    EXPECT_EQ(mine[i].y, want[i].y) << i;
    EXPECT_EQ(mine[i].region, want[i].region) << i;
  }
  EXPECT_EQ(g.origin.x, 0) << "the origin is given back";
  EXPECT_EQ(g.origin.y, 0);

  // Midnight shows 12 AM; a held up arrow draws its second frame.
  picker->setHour(0);
  TEvent upKey;
  upKey.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_UP, 0);
  picker->handleKeyEvent(&upKey);  // field 0: noon, PM
  picker->setHour(0);
  Images h;
  skin->paint(picker.get(), &h);
  std::vector<TRectangle> glyphs;
  TRectangle arrow;
  for (const Images::Drawn& d : h.images) {
    if (d.image == digits.get() || d.image == amPm.get()) glyphs.push_back(d.region);
    if (d.image == up.get()) arrow = d.region;
  }
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs[0], TRectangle(0, 0, 44, 36)) << "AM";
  EXPECT_EQ(glyphs[1], TRectangle(44, 0, 44, 36)) << "1";
  EXPECT_EQ(glyphs[2], TRectangle(88, 0, 44, 36)) << "2";
  EXPECT_EQ(arrow, TRectangle(32, 0, 32, 16)) << "held";
}

TEST_F(TimePickerSkin, CopiesCarryTheValuesAndAButtonLookOfTheirOwn) {
  TObjectRef<TComponentUi> copy(skin->clone(nullptr));
  auto* other = dynamic_cast<MrxsUiTimePicker*>(copy.get());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->buttonSkin(), skin->buttonSkin());
  EXPECT_EQ(other->getProperty(MrxsUiTimePicker::kDigits), static_cast<IObject*>(digits.get()));
  int cell = 0;
  ASSERT_TRUE(other->getPropertyValue(MrxsUiTimePicker::kCellWidth, &cell));
  EXPECT_EQ(cell, 44);
  EXPECT_EQ(other->getProperty(76002), nullptr) << "no value under 76002";
  // A skin without pictures lays out and paints nothing of the row without dividing by their sizes.
  TObjectRef<MrxsUiTimePicker> bare(new MrxsUiTimePicker());
  TObjectRef<TTimePicker> plain(new TTimePicker());
  EXPECT_TRUE(bare->layout(plain.get()));
  Images g;
  EXPECT_TRUE(bare->paint(plain.get(), &g));
  EXPECT_EQ(bare->containsPoint(plain.get(), CJepPoint(1, 1)), TTimePicker::PART_NONE);
}

TEST(TimePickerDefaultSkin, RecordReadWhole) {
  hs_test::makeRoot();
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  initTypeIDs();
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiTimePicker> ui(new MrxsUiTimePicker());
  ASSERT_NE(skin.reader->getComponentUi(0x40004C, false, ui.get()), nullptr);
  struct Size {
    int id, w, h;
  } sizes[] = {{MrxsUiTimePicker::kUpArrow, 64, 16},   {MrxsUiTimePicker::kDownArrow, 64, 16},
               {MrxsUiTimePicker::kFocusFrame, 44, 48}, {MrxsUiTimePicker::kDigits, 440, 36},
               {MrxsUiTimePicker::kAmPm, 88, 36},       {MrxsUiTimePicker::kColon, 16, 36}};
  for (const Size& s : sizes) {
    auto* image = dynamic_cast<TImage*>(static_cast<IObject*>(ui->getProperty(s.id)));
    ASSERT_NE(image, nullptr) << s.id;
    EXPECT_EQ(image->getWidth(), s.w) << s.id;
    EXPECT_EQ(image->getHeight(), s.h) << s.id;
  }
  int spaceAbove = 0;
  ASSERT_TRUE(ui->getPropertyValue(MrxsUiTimePicker::kSpaceAboveButtons, &spaceAbove));
  EXPECT_EQ(spaceAbove, 12);
  TRectangle place;
  ASSERT_TRUE(ui->getPropertyValue(MrxsUiDialog::kDialogRect, &place));
  EXPECT_EQ(place, TRectangle(40, 240, 400, 280)) << "the record's last value, read in step";
  EXPECT_NE(ui->buttonSkin()->getProperty(MrxsUiLabel::kFont), nullptr);
  finalizeTypeIDs();
}
