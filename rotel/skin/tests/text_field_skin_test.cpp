// The text field's delegate over the default skin's text-field record and the handset's real fonts, on a fresh
// handset per test: the record read whole with the mode labels and images, sideways scrolling that keeps the caret
// in view with the overflow arrows, the caret as a bar, an underline or a block, the hint, and the byte position
// under a touch, scrolled text included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korean_text.h"
#include "mrxs_ui_text_field.h"
#include "object_ref.h"
#include "port_fixture.h"
#include "recording_graphics.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_text_field.h"
#include "type_id.h"

using korean_text::cp949;

namespace {

// Also notes the rectangles filled, in the colour they were filled with.
class Canvas : public RecordingGraphics {
 public:
  struct Fill {
    TRectangle r;
    uint32_t colour;
  };
  void fillRect(const TRectangle& r) override { fills.push_back({r, getColor().getValue()}); }
  void drawImage(const CJepPoint& at, TImage*, IBackgroundAnimationTarget*, int) override { images.push_back(at); }
  std::vector<Fill> fills;
  std::vector<CJepPoint> images;
};

constexpr uint32_t kCaret = 0x1F3F66;

class TextFieldSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startWithWindow("fields");
    initTypeIDs();
    TApplication::setTouchMode(false);
    bytes = SkinInMemory::bytesOf(DEFAULT_SKIN);
    ASSERT_TRUE(skin.open(bytes));
    ui = new MrxsUiTextField();
    ASSERT_NE(skin.reader->getComponentUi(0x40000E, false, ui.get()), nullptr);
    ASSERT_NE(ui->font(), nullptr);
    field = new TTextField();
    field->setBounds(10, 20, 100, 24);
    field->setFocusable(true);
    field->setComponentUi(ui.get(), true);
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  int width(const std::string& s) { return ui->font()->getStringWidth(s.c_str(), static_cast<int>(s.size())); }
  TTextModel* model() { return field->getTextModel(); }
  TRectangle caretOf(Canvas& g) {
    for (const auto& f : g.fills)
      if (f.colour == kCaret) return f.r;
    return TRectangle(-1, -1, -1, -1);
  }

  std::vector<unsigned char> bytes;
  SkinInMemory skin;
  TObjectRef<MrxsUiTextField> ui;
  TObjectRef<TTextField> field;
};

std::string str(const TString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

}  // namespace

TEST_F(TextFieldSkin, TheDefaultRecordCarriesTheModeLabelsAndImages) {
  const char* labels[] = {"기호", "확인", "한글", "모드", "123", "abc", "ABC"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(str(field->getSkinText(14000 + i)), cp949(labels[i])) << i;
  for (int id = 14007; id <= 14012; ++id) EXPECT_NE(field->getSkinImage(id), nullptr) << id;
  EXPECT_NE(ui->getProperty(MrxsUiTextField::kLeftArrow), nullptr);
  EXPECT_EQ(*static_cast<int*>(ui->getProperty(MrxsUiTextField::kLineHeight)), -1);
  TObjectRef<TComponentUi> copy(ui->getUnshared(true));
  EXPECT_EQ(copy->getProperty(14012), ui->getProperty(14012));
  EXPECT_EQ(*static_cast<TString*>(copy->getProperty(14006)), *static_cast<TString*>(ui->getProperty(14006)));
}

TEST_F(TextFieldSkin, ScrollingKeepsTheCaretInViewWithArrows) {
  const TMargin& m = ui->margin();
  int inner = 100 - (m.left + m.right + 3);
  field->setText("abc");
  ui->layout(field.get());
  EXPECT_FALSE(model()->isScrollXActive());
  EXPECT_EQ(field->getScrollArrowState(), 0);
  EXPECT_EQ(model()->getBounds().getX(), 10 + m.left);
  // Wider than the field, caret at the end: the end sits at the right edge.
  std::string wide = "abcdefghijklmnopqrstuvwxyz";
  field->setMaxLength(40);
  field->setText(wide.c_str());
  ASSERT_EQ(field->getCursorPosition(), 26);
  ASSERT_GT(width(wide), inner);
  ui->layout(field.get());
  EXPECT_TRUE(model()->isScrollXActive());
  EXPECT_EQ(model()->getScrollX(), -(width(wide) - inner));  // the text end flush with the right edge
  // With arrows: the end in view gives the left arrow only, and the text starts after it.
  field->setShowScrollArrows(true);
  ui->layout(field.get());
  EXPECT_EQ(field->getScrollArrowState(), MrxsUiTextField::ARROW_LEFT);
  EXPECT_EQ(model()->getBounds().getX(), 10 + m.left + 8);
  // Caret at the start: the right arrow only, the text unscrolled.
  field->setCursorPosition(0);
  ui->layout(field.get());
  EXPECT_EQ(field->getScrollArrowState(), MrxsUiTextField::ARROW_RIGHT);
  EXPECT_EQ(model()->getScrollX(), 0);
  Canvas g;
  field->setFocused(true);
  ui->paint(field.get(), &g);
  ASSERT_EQ(g.images.size(), 1u);
  EXPECT_EQ(g.images[0].x, 10 + 100 - (m.right + 8));
}

TEST_F(TextFieldSkin, CaretFormsHintAndReadOnly) {
  field->setInPlaceEditingAlways(true);
  field->setFocused(true);
  field->setText("ab");
  ui->layout(field.get());
  {
    Canvas g;
    ui->paint(field.get(), &g);
    TRectangle k = caretOf(g);
    EXPECT_EQ(k.getWidth(), 1) << "a bar";
    EXPECT_EQ(k.getX(), model()->getBounds().getX() + width("ab"));
  }
  // A composing character is underlined.
  std::string ga = cp949("가");
  ASSERT_TRUE(field->applyInputResult("", 0, ga.c_str(), 2));
  ui->layout(field.get());
  {
    Canvas g;
    ui->paint(field.get(), &g);
    TRectangle k = caretOf(g);
    EXPECT_EQ(k.getHeight(), 1) << "an underline";
    EXPECT_EQ(k.getWidth(), width(ga));
    EXPECT_EQ(k.getX(), model()->getBounds().getX() + width("ab"));
  }
  field->commitComposition();
  // Overwrite mode: a block over the character at the caret.
  field->setOverwriteMode(true);
  field->setCursorPosition(0);
  {
    Canvas g;
    ui->paint(field.get(), &g);
    TRectangle k = caretOf(g);
    EXPECT_EQ(k.getWidth(), width("a"));
    EXPECT_GT(k.getHeight(), 1);
  }
  // Read-only: no caret.
  field->setReadOnly(true);
  {
    Canvas g;
    ui->paint(field.get(), &g);
    EXPECT_EQ(caretOf(g).getWidth(), -1);
  }
  // The hint of an empty field, centred both ways by default.
  field->setReadOnly(false);
  field->setText("");
  field->setHintText("hint");
  ui->layout(field.get());
  Canvas g;
  ui->paint(field.get(), &g);
  ASSERT_EQ(g.drawn.size(), 1u);
  TRectangle b = model()->getBounds();
  EXPECT_EQ(g.drawn[0].text, "hint");
  EXPECT_EQ(g.drawn[0].x, b.getX() + (b.getWidth() - width("hint")) / 2);
  EXPECT_EQ(g.drawn[0].colour, 0x8C99A6u);
}

TEST_F(TextFieldSkin, TouchesGiveTheBytePositionUnderTheFinger) {
  const TMargin& m = ui->margin();
  std::string text = "ab" + cp949("가나") + "cd";
  field->setText(text.c_str());
  ui->layout(field.get());
  int left = m.left;  // unscrolled, left-aligned text starts at the margin
  struct Case {
    int x;
    int position;
  } cases[] = {{0, 0}, {left + 1, 1}, {left + width("ab") + 1, 4}, {left + width("ab") + width(cp949("가")) + 1, 6},
               {99, static_cast<int>(text.size())}};
  for (const Case& c : cases) EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(c.x, 5)), c.position) << c.x;
  // Scrolled to the caret at the start of a long text: a tap lands under the finger, not as if scrolled to the end.
  std::string wide = "abcdefghijklmnopqrstuvwxyz";
  field->setMaxLength(40);
  field->setText(wide.c_str());
  field->setCursorPosition(0);
  ui->layout(field.get());
  ASSERT_TRUE(model()->isScrollXActive());
  ASSERT_EQ(model()->getScrollX(), 0);
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(left + width("abc") - 1, 5)), 3);
  // Without a font every touch gives the length; an empty text 0.
  TObjectRef<MrxsUiTextField> bare(new MrxsUiTextField());
  EXPECT_EQ(bare->containsPoint(field.get(), CJepPoint(3, 3)), 26);
  field->setText("");
  EXPECT_EQ(ui->containsPoint(field.get(), CJepPoint(3, 3)), 0);
}
