// The combo box's skin delegate: the field, arrow and list placed closed and open, nothing placed without an arrow
// picture, the owned field and list skins handed to the children and copied deeply, the looks a paint gives the
// children in touch and key mode (the field skin's colour only borrowed for the paint), and the default skin's
// record read whole with both nested records.
#include <gtest/gtest.h>

#include <vector>

#include "handset_testkit.h"
#include "mrxs_ui_combo_box.h"
#include "mrxs_ui_list.h"
#include "mrxs_ui_text_field.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "recording_graphics.h"
#include "sized_image.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_list.h"
#include "t_text_field.h"
#include "type_id.h"

namespace {

class ComboSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    initTypeIDs();
    arrow = new SizedImage(24, 16);
    active = new SizedImage(24, 16);
    normal = new TBackground();
    focused = new TBackground();
    skin = new MrxsUiComboBox();
    skin->assignProperty(MrxsUiComboBox::kArrow, arrow.get());
    skin->assignProperty(MrxsUiComboBox::kActiveArrow, active.get());
    field()->assignProperty(MrxsUiTextField::kNormalBackground, normal.get());
    field()->assignProperty(MrxsUiTextField::kFocusedBackground, focused.get());
    TColor text(0x111111), pressedText(0x222222);
    field()->assignProperty(MrxsUiTextField::kColours, &text);
    field()->assignProperty(MrxsUiTextField::kColours + 2, &pressedText);
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  MrxsUiTextField* field() { return skin->fieldSkin(); }

  TObjectRef<TComboBox> boxOf(int w, int h) {
    TObjectRef<TComboBox> box(new TComboBox());
    box->setFocusable(true);
    box->setBounds(0, 0, w, h);
    box->addItem(TString("one"));
    box->setComponentUi(skin.get(), true);
    return box;
  }
  uint32_t textColour() {
    TColor c;
    field()->getPropertyValue(MrxsUiTextField::kColours, &c);
    return c.getValue();
  }

  TObjectRef<TImage> arrow, active;
  TObjectRef<TBackground> normal, focused;
  TObjectRef<MrxsUiComboBox> skin;
};

}  // namespace

TEST_F(ComboSkin, FieldArrowAndListPlacedClosedAndOpen) {
  auto box = boxOf(200, 30);
  ASSERT_TRUE(box->layout());
  EXPECT_EQ(box->getEditField()->getBounds(), TRectangle(0, 0, 176, 30));
  EXPECT_EQ(box->getArrow()->getBounds(), TRectangle(176, 0, 24, 30));
  EXPECT_EQ(box->getEditField()->getComponentUi(), skin->fieldSkin());
  EXPECT_EQ(box->getList()->getComponentUi(), skin->listSkin());
  EXPECT_EQ(box->getArrow()->getImage(false), arrow.get());
  EXPECT_EQ(box->getArrow()->getImage(true), active.get());
  // Open with its own drop height of 100: 200 x 130, the list below the unchanged row.
  box->setDropHeight(100);
  box->openList();
  ASSERT_EQ(box->getBounds(), TRectangle(0, 0, 200, 130));
  ASSERT_TRUE(box->layout());
  EXPECT_EQ(box->getList()->getBounds(), TRectangle(0, 30, 200, 100));
  EXPECT_EQ(box->getEditField()->getBounds(), TRectangle(0, 0, 176, 30));
  EXPECT_EQ(box->getArrow()->getBounds(), TRectangle(176, 0, 24, 30));
  // Without a drop height of its own the box opens to the skin's.
  int drop = 90;
  skin->assignProperty(MrxsUiComboBox::kDropHeight, &drop);
  auto other = boxOf(200, 30);
  other->openList();
  other->layout();
  EXPECT_EQ(other->getList()->getBounds(), TRectangle(0, 30, 200, 90));

  // No arrow picture: nothing placed; no field or list: nothing to do.
  TObjectRef<MrxsUiComboBox> bare(new MrxsUiComboBox());
  auto plain = boxOf(200, 30);
  plain->setComponentUi(bare.get(), true);
  EXPECT_FALSE(bare->layout(plain.get()));
  EXPECT_EQ(plain->getArrow()->getBounds().getWidth(), 0);
  TObjectRef<TLabel> label(new TLabel(TString("x")));
  EXPECT_TRUE(bare->layout(label.get()));
}

TEST_F(ComboSkin, OneArrowPictureShowsInEveryState) {
  TObjectRef<MrxsUiComboBox> single(new MrxsUiComboBox());
  single->assignProperty(MrxsUiComboBox::kArrow, arrow.get());
  auto box = boxOf(200, 30);
  box->setComponentUi(single.get(), true);
  ASSERT_TRUE(box->layout());
  RecordingGraphics g;
  for (bool pressed : {false, true}) {
    box->getEditField()->setPressed(pressed, false);
    EXPECT_TRUE(single->paint(box.get(), &g));
    EXPECT_EQ(box->getArrow()->getCurrentImage(), arrow.get());
  }
}

TEST_F(ComboSkin, PaintGivesTheChildrenTheLooksOfTheWholeBox) {
  auto box = boxOf(200, 30);
  box->layout();
  RecordingGraphics g;
  // Touch mode, nothing pressed: the plain arrow and the field's normal background.
  EXPECT_TRUE(skin->paint(box.get(), &g));
  EXPECT_EQ(box->getArrow()->getImage(false), arrow.get());
  EXPECT_EQ(box->getEditField()->getBackground(TComponent::BG_FOCUSABLE), normal.get());
  // The field pressed: the active arrow and the focused background; the field skin's colour is back after the paint.
  box->getEditField()->setPressed(true, false);
  EXPECT_TRUE(skin->paint(box.get(), &g));
  EXPECT_EQ(box->getArrow()->getImage(false), active.get());
  EXPECT_EQ(box->getEditField()->getBackground(TComponent::BG_FOCUSABLE), focused.get());
  EXPECT_EQ(textColour(), 0x111111u);
  // A paint outside the clip draws nothing.
  g.clip = TRectangle(300, 300, 10, 10);
  EXPECT_FALSE(skin->paint(box.get(), &g));
  g.clip = TRectangle(0, 0, 1000, 1000);

  // Key mode: a focused closed box focuses the field and the arrow; open, the list; unfocused, none of them.
  box->getEditField()->setPressed(false, false);
  TApplication::setTouchMode(false);
  box->setFocused(true);
  skin->paint(box.get(), &g);
  EXPECT_TRUE(box->getEditField()->isFocused());
  EXPECT_TRUE(box->getArrow()->isFocused());
  EXPECT_FALSE(box->getList()->isFocused());
  EXPECT_EQ(box->getArrow()->getImage(false), active.get());
  box->openList();
  skin->paint(box.get(), &g);
  EXPECT_FALSE(box->getEditField()->isFocused());
  EXPECT_FALSE(box->getArrow()->isFocused());
  EXPECT_TRUE(box->getList()->isFocused());
  EXPECT_EQ(box->getEditField()->getBackground(TComponent::BG_FOCUSABLE), normal.get());
}

TEST_F(ComboSkin, CopiesKeepTheirOwnFieldAndListSkins) {
  TObjectRef<MrxsUiComboBox> copy(static_cast<MrxsUiComboBox*>(skin->clone(nullptr)));
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(copy->fieldSkin(), skin->fieldSkin());
  EXPECT_NE(copy->listSkin(), skin->listSkin());
  EXPECT_EQ(copy->getProperty(MrxsUiComboBox::kArrow), arrow.get());
  TObjectRef<IObject> copied;
  ASSERT_TRUE(copy->fieldSkin()->getPropertyValue(MrxsUiTextField::kFocusedBackground, &copied));
  EXPECT_EQ(copied.get(), focused.get());
  // Changing the copy's field skin leaves the original's alone.
  TColor other(0x333333);
  copy->fieldSkin()->assignProperty(MrxsUiTextField::kColours, &other);
  EXPECT_EQ(textColour(), 0x111111u);
}

// The default skin's combo box record, read whole with the text-field and list records nested in it.
TEST(ComboDefaultSkin, RecordReadWhole) {
  hs_test::makeRoot();
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  initTypeIDs();
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiComboBox> combo(new MrxsUiComboBox());
  ASSERT_NE(skin.reader->getComponentUi(0x400034, false, combo.get()), nullptr);
  EXPECT_NE(combo->getProperty(MrxsUiComboBox::kArrow), nullptr);
  EXPECT_NE(combo->getProperty(MrxsUiComboBox::kActiveArrow), nullptr);
  EXPECT_EQ(*static_cast<int*>(combo->getProperty(MrxsUiComboBox::kDropHeight)), 120);
  EXPECT_NE(combo->fieldSkin()->font(), nullptr);
  EXPECT_NE(combo->fieldSkin()->getProperty(MrxsUiTextField::kFocusedBackground), nullptr);
  EXPECT_EQ(static_cast<TMargin*>(combo->fieldSkin()->getProperty(MrxsUiTextField::kMargin))->left, 5);
  EXPECT_NE(combo->listSkin()->getProperty(MrxsUiScrollPane::kBarSkin), nullptr);
  EXPECT_EQ(*static_cast<int*>(combo->listSkin()->getProperty(MrxsUiScrollPane::kBarStep)), 30);
  finalizeTypeIDs();
}
