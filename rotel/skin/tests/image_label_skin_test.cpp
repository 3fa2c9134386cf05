// The image label and button delegates over the handset's fonts and pictures: the image and background of each
// look in touch and key modes, the placement of image and text by text position, auto-size against the maximum
// bounds, and the button's text shadow, which stays out of the font other buttons share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mrxs_ui_button.h"
#include "mrxs_ui_check_box.h"
#include "mrxs_ui_message_box.h"
#include "object_ref.h"
#include "port_fixture.h"
#include "recording_graphics.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_check_box.h"
#include "t_label.h"
#include "type_id.h"

namespace {

class ImageLabelSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startWithWindow("image labels");
    initTypeIDs();
    font = new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
    normal = TImage::createImage(20, 10);
    focused = TImage::createImage(20, 10);
    ASSERT_FALSE(normal.isNull());
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  template <class Ui>
  TObjectRef<Ui> skin() {
    TObjectRef<Ui> ui(new Ui());
    ui->assignProperty(MrxsUiLabel::kFont, font.get());
    int auto_ = -1;
    ui->assignProperty(MrxsUiLabel::kLineHeight, &auto_);
    ui->assignProperty(MrxsUiLabel::kLineGap, &auto_);
    TMargin inner(4, 4, 4, 4), gap(2, 0, 2, 0);
    ui->assignProperty(MrxsUiImageLabel::kInnerMargin, &inner);
    ui->assignProperty(MrxsUiImageLabel::kImageGap, &gap);
    return ui;
  }
  TObjectRef<TFont> font;
  TObjectRef<TImage> normal, focused;
};

TEST_F(ImageLabelSkin, LookOfEachStateInTouchAndKeyModes) {
  TObjectRef<MrxsUiImageLabel> ui(skin<MrxsUiImageLabel>());
  TObjectRef<TBackground> bgFocused(new TBackground()), bgFocusable(new TBackground()), bgDisabled(new TBackground());
  ui->assignProperty(MrxsUiImageLabel::kFocusedBackground, bgFocused.get());
  ui->assignProperty(MrxsUiImageLabel::kFocusableBackground, bgFocusable.get());
  ui->assignProperty(MrxsUiImageLabel::kDisabledBackground, bgDisabled.get());
  struct Case {
    const char* name;
    bool touch, focused, pressed, enabled;
    bool normalImage, focusedImage;
    int image;       // 0 none, 1 normal, 2 focused
    int background;  // 1 focused, 2 focusable, 3 disabled
  } cases[] = {
      {"touch, focused, not pressed", true, true, false, true, true, true, 1, 2},
      {"touch, pressed", true, true, true, true, true, true, 2, 1},
      {"keys, focused", false, true, false, true, true, true, 2, 1},
      {"keys, not focused", false, false, false, true, true, true, 1, 2},
      {"only a normal image, pressed", true, true, true, true, true, false, 1, 1},
      {"only a focused image, idle", true, false, false, true, false, true, 2, 2},
      {"disabled, no image", true, false, false, false, false, false, 0, 3},
  };
  TBackground* backgrounds[] = {nullptr, bgFocused.get(), bgFocusable.get(), bgDisabled.get()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TApplication::setTouchMode(c.touch);
    TObjectRef<TImageLabel> l(new TImageLabel());
    l->setFocusable(true);
    if (c.normalImage) l->setImage(normal.get(), false, false);
    if (c.focusedImage) l->setImage(focused.get(), true, false);
    if (c.focused) l->setFocused(true);
    if (c.pressed) l->setPressed(true, false);
    l->setEnabled(c.enabled);
    TImage* images[] = {nullptr, normal.get(), focused.get()};
    EXPECT_EQ(l->getCurrentImage(), images[c.image]);
    EXPECT_EQ(ui->getBackground(l.get()), backgrounds[c.background]);
  }
}

TEST_F(ImageLabelSkin, ImageAndTextPlacedByTextPosition) {
  TObjectRef<MrxsUiImageLabel> ui(skin<MrxsUiImageLabel>());
  int tw = font->getStringWidth("ab", 2);
  // Without an image the text covers the area inside the inner margin.
  TObjectRef<TImageLabel> plain(new TImageLabel(TString("ab")));
  plain->setBounds(0, 0, 100, 30);
  ui->layout(plain.get());
  EXPECT_EQ(plain->getTextModel()->getBounds(), TRectangle(4, 4, 92, 22));
  // 416: text right of the image; 116: left of it. The block is left-aligned and vertically centred (17).
  struct Case {
    int code;
    int imageX, textX;
  } cases[] = {{416, 0, 20 + 2}, {116, tw + 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TObjectRef<TImageLabel> l(new TImageLabel(TString("ab")));
    l->setImage(normal.get(), false, false);
    l->setTextPosition(c.code);
    l->setBounds(0, 0, 200, 40);
    ui->layout(l.get());
    EXPECT_EQ(l->getImageOffset().x, c.imageX);
    EXPECT_EQ(l->getTextModel()->getBounds().getX(), 4 + c.textX);
  }
  // Wrapped text left of the image is aligned toward it.
  TObjectRef<TImageLabel> wrapped(new TImageLabel(TString("ab")));
  wrapped->setMultiline(true);
  wrapped->setImage(normal.get(), false, false);
  wrapped->setTextPosition(116);
  wrapped->setBounds(0, 0, 200, 60);
  ui->layout(wrapped.get());
  EXPECT_EQ(wrapped->getTextModel()->getAlignment() & 7u, 4u);
  // Auto-size: the block and the inner margin, no taller than the maximum bounds.
  TObjectRef<TImageLabel> sized(new TImageLabel(TString("ab")));
  TObjectRef<TImage> tall(TImage::createImage(10, 80));
  sized->setImage(tall.get(), false, false);
  sized->setBounds(0, 0, 100, 30);
  sized->setMaximumBounds(TRectangle(0, 0, 300, 50));
  sized->setAutoSize(true);
  sized->setComponentUi(ui.get(), true);
  EXPECT_TRUE(sized->validate());
  EXPECT_EQ(sized->getBounds().getHeight(), 50);
}

// A move with the size kept (even to the same place) gets no new layout, yet the text stays beside the image.
TEST_F(ImageLabelSkin, AMovedLabelKeepsItsTextBesideTheImage) {
  TObjectRef<MrxsUiImageLabel> ui(skin<MrxsUiImageLabel>());
  struct Case {
    const char* name;
    TRectangle to;
  } cases[] = {{"the same bounds", TRectangle(0, 0, 200, 40)},
               {"right", TRectangle(30, 0, 200, 40)},
               {"down", TRectangle(0, 15, 200, 40)},
               {"both ways back", TRectangle(-10, -5, 200, 40)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TObjectRef<TImageLabel> l(new TImageLabel(TString("ab")));
    l->setImage(normal.get(), false, false);
    l->setComponentUi(ui.get(), true);
    l->setBounds(0, 0, 200, 40);
    ui->layout(l.get());
    RecordingGraphics before;
    ASSERT_TRUE(ui->paint(l.get(), &before));
    ASSERT_EQ(before.drawn.size(), 1u);
    EXPECT_EQ(before.drawn[0].x, 4 + 20 + 2);
    l->setBounds(c.to);
    RecordingGraphics after;
    ASSERT_TRUE(ui->paint(l.get(), &after));
    ASSERT_EQ(after.drawn.size(), 1u);
    EXPECT_EQ(after.drawn[0].x, before.drawn[0].x + c.to.getX());
    EXPECT_EQ(after.drawn[0].y, before.drawn[0].y + c.to.getY());
  }
}

TEST_F(ImageLabelSkin, ButtonShadowOnItsOwnDrawingOnly) {
  TObjectRef<MrxsUiButton> ui(skin<MrxsUiButton>());
  font->setShadowColor(TColor(0x123456u));
  struct Case {
    bool shadow, touch, pressed, focused;
    uint32_t edge;  // 0: no edge drawn
  } cases[] = {{true, true, true, false, 0xFF0000}, {true, true, false, false, 0x213556},
               {true, false, false, true, 0xFF0000}, {false, true, true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadow * 100 + c.touch * 10 + c.pressed);
    ui->assignProperty(MrxsUiButton::kTextShadow, &c.shadow);
    TApplication::setTouchMode(c.touch);
    TObjectRef<TButton> b(new TButton(TString("OK")));
    b->setFocusable(true);
    b->setComponentUi(ui.get(), true);
    b->setBounds(0, 0, 80, 30);
    ui->layout(b.get());
    if (c.focused) b->setFocused(true);
    if (c.pressed) b->setPressed(true, false);
    RecordingGraphics g;
    EXPECT_TRUE(ui->paint(b.get(), &g));
    ASSERT_EQ(g.drawn.size(), c.edge ? 2u : 1u);
    if (c.edge) {
      EXPECT_EQ(g.drawn[0].colour, c.edge);
      EXPECT_EQ(g.drawn[0].y, g.drawn[1].y - 1);
    }
    EXPECT_EQ(g.drawn.back().text, "OK");
    // The shared skin font keeps its own shadow colour.
    EXPECT_EQ(font->getShadowColor().getValue(), 0x123456u);
  }
}

TEST_F(ImageLabelSkin, ConstructorsGiveTextImageAndMargins) {
  TObjectRef<TImage> wide(TImage::createImage(30, 12));
  ASSERT_FALSE(wide.isNull());
  struct Case {
    const char* name;
    TObjectRef<TImageLabel> label;
    const char* text;
    TImage* focusedImage;
    TMargin margins;
  } cases[] = {
      {"bare", TObjectRef<TImageLabel>(new TImageLabel()), "", nullptr, {}},
      {"text", TObjectRef<TImageLabel>(new TImageLabel(TString("ab"))), "ab", nullptr, {}},
      {"image", TObjectRef<TImageLabel>(new TImageLabel(wide.get())), "", wide.get(), {}},
      {"text and image", TObjectRef<TImageLabel>(new TImageLabel(TString("ab"), wide.get())), "ab", wide.get(), {}},
      {"text and margins",
       TObjectRef<TImageLabel>(new TImageLabel(TString("ab"), TRectangle(1, 2, 3, 4))), "ab", nullptr, {1, 2, 3, 4}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageLabel* l = c.label.get();
    EXPECT_EQ(std::string(l->getText().c_str()), c.text);
    EXPECT_EQ(l->getAlignment(), 17);
    EXPECT_EQ(l->getTextPosition(), 416);
    // A single image is the focused one, unstretched, and serves every look.
    EXPECT_EQ(l->getImage(true), c.focusedImage);
    EXPECT_EQ(l->getImage(false), nullptr);
    EXPECT_EQ(l->getCurrentImage(), c.focusedImage);
    EXPECT_FALSE(l->isImageStretched());
    EXPECT_EQ(l->getImageBounds(), c.focusedImage ? TRectangle(0, 0, 30, 12) : TRectangle());
    TMargin m = l->getMargins();
    EXPECT_EQ(std::vector<int>({m.left, m.top, m.right, m.bottom}),
              std::vector<int>({c.margins.left, c.margins.top, c.margins.right, c.margins.bottom}));
  }
  // Clearing an image keeps the stretch flag and the bounds of the earlier one.
  TObjectRef<TImageLabel> l(new TImageLabel(TString("ab"), wide.get()));
  l->setImage(normal.get(), true, true);
  l->setImage(nullptr, true, false);
  EXPECT_EQ(l->getCurrentImage(), nullptr);
  EXPECT_TRUE(l->isImageStretched());
  EXPECT_EQ(l->getImageBounds(), TRectangle(0, 0, 20, 10));
}

// The message box's check box is as wide as its box and its text (in the check box skin's font), so that the
// default skin lays the text out inside it, uncut.
TEST_F(ImageLabelSkin, DefaultSkinFitsAMessageBoxCheckText) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiMessageBox> box(new MrxsUiMessageBox());
  ASSERT_NE(skin.reader->getComponentUi(0x400032, false, box.get()), nullptr);
  MrxsUiCheckBox* ui = box->checkBoxSkin();
  ASSERT_NE(ui, nullptr);
  ui->assignProperty(MrxsUiLabel::kFont, font.get());
  for (const char* text : {"\xB4\xD9\xBD\xC3 \xB9\xAF\xC1\xF6 \xBE\xCA\xB1\xE2", "Don't ask again"}) {
    SCOPED_TRACE(text);
    int n = static_cast<int>(std::strlen(text)), width = font->getStringWidth(text, n);
    ASSERT_GT(width, 0);
    TObjectRef<TCheckBox> check(new TCheckBox());
    check->setText(TString(text));
    check->setComponentUi(ui, true);
    // The width the message box gives it: text, half the box strip (its two looks side by side), the image gap.
    TMargin gap;
    ASSERT_TRUE(ui->getPropertyValue(MrxsUiImageLabel::kImageGap, &gap));
    ASSERT_NE(ui->strip(MrxsUiToggleBox::NORMAL), nullptr);
    check->setBounds(10, 0, width + ui->strip(MrxsUiToggleBox::NORMAL)->getWidth() / 2 + gap.right, 40);
    ui->layout(check.get());
    EXPECT_LE(check->getTextModel()->getBounds().getX() + width, check->getBounds().getRight());
  }
}

// The default skin's image label record: a picture for each of the focused, focusable and disabled looks, chosen
// by state in touch and key modes.
TEST_F(ImageLabelSkin, DefaultSkinPictureOfEachLook) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiImageLabel> ui(new MrxsUiImageLabel());
  ASSERT_NE(skin.reader->getComponentUi(0x400019, false, ui.get()), nullptr);
  TBackground* looks[] = {nullptr,
                          static_cast<TBackground*>(ui->getProperty(MrxsUiImageLabel::kFocusedBackground)),
                          static_cast<TBackground*>(ui->getProperty(MrxsUiImageLabel::kFocusableBackground)),
                          static_cast<TBackground*>(ui->getProperty(MrxsUiImageLabel::kDisabledBackground))};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(looks[i], nullptr);
    ASSERT_NE(looks[i]->getImage(), nullptr);
    EXPECT_NE(looks[i]->getImage(), looks[i % 3 + 1]->getImage());
  }
  struct Case {
    const char* name;
    bool touch, focusable, enabled, focused;
    int look;  // 1 focused, 2 focusable, 3 disabled
  } cases[] = {
      {"keys, focused", false, true, true, true, 1},
      {"touch, focused", true, true, true, true, 2},
      {"keys, focusable", false, true, true, false, 2},
      {"not focusable", true, false, true, false, 3},
      {"disabled", false, true, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TApplication::setTouchMode(c.touch);
    TObjectRef<TImageLabel> l(new TImageLabel(TString("ab"), normal.get()));
    l->setFocusable(c.focusable);
    l->setFocused(c.focused);
    l->setEnabled(c.enabled);
    EXPECT_EQ(ui->getBackground(l.get()), looks[c.look]);
  }
}

}  // namespace
