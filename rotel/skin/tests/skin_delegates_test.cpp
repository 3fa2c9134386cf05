// The default skin's delegates without a handset: properties read and assigned by id, the window's background,
// and the background and font-colour choices by component state.
#include <gtest/gtest.h>

#include "boxed_values.h"
#include "mrxs_ui.h"
#include "mrxs_ui_window.h"
#include "object_ref.h"
#include "t_application.h"
#include "t_background.h"
#include "t_component.h"
#include "type_id.h"

namespace {

class Skin : public ::testing::Test {
 protected:
  void SetUp() override { initTypeIDs(); }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
};

// Counts how often the delegate publishes its properties.
class CountingWindowUi : public MrxsUiWindow {
 public:
  bool publishProperties() override {
    ++published;
    return MrxsUiWindow::publishProperties();
  }
  int published = 0;
};

TBackground* colourBackground(uint32_t colour) {
  auto* b = new TBackground();
  b->setType(1);
  b->setColor(TColor(colour), 255);
  return b;
}

TEST_F(Skin, PropertiesReadAndAssignedById) {
  TObjectRef<CountingWindowUi> ui(new CountingWindowUi());
  TObjectRef<TBackground> first(colourBackground(0x112233));
  // Ids below 1 answer nothing and publish nothing.
  EXPECT_EQ(ui->getProperty(0), nullptr);
  EXPECT_EQ(ui->getProperty(-5), nullptr);
  EXPECT_EQ(ui->published, 0);
  // The first query publishes; the table is a live view of the fields.
  EXPECT_EQ(ui->getProperty(MrxsUiWindow::kBackground), nullptr);
  EXPECT_EQ(ui->published, 1);
  EXPECT_TRUE(ui->assignProperty(MrxsUiWindow::kBackground, first.get()));
  EXPECT_EQ(ui->windowBackground(), first.get());
  EXPECT_EQ(ui->getProperty(MrxsUiWindow::kBackground), first.get());
  EXPECT_FALSE(ui->assignProperty(2001, first.get()));
  EXPECT_FALSE(ui->assignProperty(0, first.get()));
  EXPECT_EQ(ui->published, 1);

  // A second holder makes the delegate shared: the unshared copy takes a new value, the shared one keeps its own.
  TObjectRef<MrxsUiWindow> holder(ui.get());
  TObjectRef<TComponentUi> copy(ui->getUnshared(false));
  ASSERT_NE(copy.get(), ui.get());
  ASSERT_NE(dynamic_cast<MrxsUiWindow*>(copy.get()), nullptr);
  EXPECT_EQ(copy->getProperty(MrxsUiWindow::kBackground), first.get());
  TObjectRef<TBackground> second(colourBackground(0x445566));
  EXPECT_TRUE(copy->assignProperty(MrxsUiWindow::kBackground, second.get()));
  EXPECT_EQ(copy->getProperty(MrxsUiWindow::kBackground), second.get());
  EXPECT_EQ(ui->getProperty(MrxsUiWindow::kBackground), first.get());
  EXPECT_TRUE(copy->assignProperty(MrxsUiWindow::kBackground, nullptr));
  EXPECT_EQ(copy->getProperty(MrxsUiWindow::kBackground), nullptr);
}

TEST_F(Skin, WindowBackgroundBehindTheComponentsOwn) {
  TObjectRef<MrxsUiWindow> ui(new MrxsUiWindow());
  TObjectRef<TBackground> skin(colourBackground(0x010203));
  ui->assignProperty(MrxsUiWindow::kBackground, skin.get());
  TObjectRef<TComponent> c(new TComponent());
  EXPECT_EQ(ui->getBackground(c.get()), skin.get());
  TObjectRef<TBackground> own(colourBackground(0x0A0B0C));
  c->setBackground(own.get(), TComponent::BG_NORMAL);
  EXPECT_EQ(ui->getBackground(c.get()), own.get());
  // A component that hides its own background still gets the window's; the base delegate gives none.
  c->putText("bg.shows", TString("false"));
  EXPECT_EQ(ui->getBackground(c.get()), skin.get());
  TObjectRef<TComponentUi> plain(new TComponentUi());
  EXPECT_EQ(plain->getBackground(c.get()), nullptr);
}

TEST_F(Skin, BackgroundAndTextPairByState) {
  using namespace mrxs_text;
  TObjectRef<TBackground> normal(colourBackground(1)), focused(colourBackground(2)), focusable(colourBackground(3));
  struct Case {
    const char* name;
    bool enabled, focusable, focused, pressed, touch;
    bool hasDisabled;
    int background;  // 1 normal, 2 focused, 3 focusable
    Pair paint, layout;
  } cases[] = {
      {"touch, focused, not pressed", true, true, true, false, true, false, 3, FOCUSABLE, FOCUSED},
      {"touch, focused, pressed", true, true, true, true, true, false, 2, FOCUSED, FOCUSED},
      {"keys, focused", true, true, true, false, false, false, 2, FOCUSED, FOCUSED},
      {"focusable only", true, true, false, false, true, false, 3, FOCUSABLE, FOCUSABLE},
      {"enabled, not focusable", true, false, false, false, true, false, 1, DISABLED, DISABLED},
      {"disabled without a disabled look", false, true, false, false, false, false, 3, DISABLED, DISABLED},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TApplication::setTouchMode(k.touch);
    TObjectRef<TComponent> c(new TComponent());
    c->setBackground(normal.get(), TComponent::BG_NORMAL);
    c->setBackground(focused.get(), TComponent::BG_FOCUSED);
    c->setBackground(focusable.get(), TComponent::BG_FOCUSABLE);
    c->setFocusable(k.focusable);
    c->setEnabled(k.enabled);
    if (k.focused) c->setFocused(true);
    if (k.pressed) c->setPressed(true, false);
    TBackground* expected[] = {nullptr, normal.get(), focused.get(), focusable.get()};
    TObjectRef<TComponentUi> ui(new TComponentUi());
    EXPECT_EQ(ui->getBackground(c.get()), expected[k.background]);
    EXPECT_EQ(paintPair(c.get()), k.paint);
    EXPECT_EQ(layoutPair(c.get()), k.layout);
  }
  // The colour override of the chosen pair: a decimal text.
  TObjectRef<TComponent> c(new TComponent());
  c->setEnabled(false);
  c->putText("fontInfo.disabledFontColor", TString("255"));
  TColor colour;
  ASSERT_TRUE(colourOverride(c.get(), paintPair(c.get()), &colour));
  EXPECT_EQ(colour.getValue(), 0x0000FFu);
  EXPECT_FALSE(colourOverride(c.get(), FOCUSED, &colour));
  EXPECT_EQ(fontOverride(c.get(), DISABLED), nullptr);
}

}  // namespace
