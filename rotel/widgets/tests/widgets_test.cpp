// The widgets' state: label scroll modes, image label images, the progress bar's range, and the soft-key pane's
// positions, its walk up the focused component's parents and its touches turned into soft keys.
#include <gtest/gtest.h>

#include "boxed_values.h"
#include "object_ref.h"
#include "t_container.h"
#include "t_label.h"
#include "t_progress_bar.h"
#include "t_softkey_pane.h"

namespace {

TEST(Widgets, LabelScrollModesAndImageLabelImages) {
  TObjectRef<TLabel> label(new TLabel());
  EXPECT_EQ(label->getAlignment(), 0x11);
  // Modes 0 and 1 run as 2 without and with the entry from the right; other values keep 4 bits.
  struct Case {
    int mode, effective;
    bool outside;
  } cases[] = {{1, 2, true}, {3, 3, true}, {0, 2, false}, {5, 5, false}, {0x13, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    label->setScrollMode(c.mode);
    EXPECT_EQ(label->getScrollMode(), c.mode);
    EXPECT_EQ(label->getEffectiveScrollMode(), c.effective);
    EXPECT_EQ(label->isScrollStartOutside(), c.outside);
  }
  label->setAlignment(0xFF);
  EXPECT_EQ(label->getAlignment(), 0x3F);
  EXPECT_EQ(TObjectRef<TButton>(new TButton()).get()->getAlignment(), 18);
  TObjectRef<TButton> button(new TButton());
  EXPECT_TRUE(button->isKindOf(TLabel::staticClass()));
  EXPECT_TRUE(button->isKindOf(TImageLabel::staticClass()));
  EXPECT_FALSE(button->isKindOf(TButton::staticClass()));

  TObjectRef<TImageLabel> image(new TImageLabel());
  EXPECT_EQ(image->getAlignment(), 17);
  EXPECT_EQ(image->getTextPosition(), 416);
  image->setTextPosition(0x18000 | 116);
  EXPECT_EQ(image->getTextPosition(), 116);
}

TEST(Widgets, ProgressBarRange) {
  TObjectRef<TProgressBar> bar(new TProgressBar(10, 20, 5));  // maximum not above minimum: 100 and 0
  EXPECT_EQ(bar->getMaximum(), 100);
  EXPECT_EQ(bar->getMinimum(), 0);
  EXPECT_EQ(bar->getValue(), 5);
  EXPECT_TRUE(bar->setMaximum(-5));  // the first bound of a range not set is taken unchecked
  EXPECT_EQ(bar->getValue(), -5);
  EXPECT_FALSE(bar->setMinimum(-5));
  EXPECT_TRUE(bar->setMinimum(-9));
  EXPECT_FALSE(bar->setValue(0));  // outside the range: refused, not limited
  EXPECT_TRUE(bar->setValue(-7));
  EXPECT_EQ(bar->getValue(), -7);
  TObjectRef<TProgressBar> clamped(new TProgressBar(50, 10, 80));
  EXPECT_EQ(clamped->getValue(), 50);
  EXPECT_FALSE(clamped->setMaximum(10));
}

TEST(Widgets, SoftkeyPanePositions) {
  TObjectRef<TSoftkeyPane> pane(new TSoftkeyPane());
  ASSERT_EQ(pane->getComponentCount(), 7);
  EXPECT_FALSE(pane->hasContent());
  EXPECT_EQ(pane->getProgressBar()->getMaximum(), 100);

  // Empty texts change nothing; clear is the way to empty the pane.
  pane->setSoftkeyTexts(TString("Menu"), TString(""), TString("Back"));
  pane->setSoftkeyTexts(TString(""), TString(""), TString(""));
  TString l, c, r;
  pane->getSoftkeyTexts(l, c, r);
  EXPECT_STREQ(l.c_str(), "Menu");
  EXPECT_STREQ(c.c_str(), "");
  EXPECT_STREQ(r.c_str(), "Back");
  EXPECT_TRUE(pane->hasContent());
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::CENTER), nullptr);

  // A component takes the left position at child index 4 and hides the button; a text there removes it again.
  TObjectRef<TLabel> icon(new TLabel(TString("icon")));
  pane->setSoftkeyComponent(TSoftkeyPane::LEFT, icon.get());
  EXPECT_EQ(pane->getComponent(4), icon.get());
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::LEFT), nullptr);
  pane->setSoftkeyText(TSoftkeyPane::LEFT, TString("Edit"));
  EXPECT_EQ(pane->getComponentIndex(icon.get()), -1);
  EXPECT_EQ(pane->getSoftkeyComponent(TSoftkeyPane::LEFT), nullptr);
  EXPECT_STREQ(pane->getSoftkeyText(TSoftkeyPane::LEFT).c_str(), "Edit");

  pane->showProgress(TString("Loading"), 140);
  EXPECT_TRUE(pane->getProgressBar()->isVisible());
  EXPECT_EQ(pane->getProgressBar()->getValue(), 100);
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::RIGHT), nullptr);

  pane->clear();
  EXPECT_FALSE(pane->hasContent());
  EXPECT_FALSE(pane->getProgressBar()->isVisible());
  pane->getSoftkeyTexts(l, c, r);
  EXPECT_STREQ((l + c + r).c_str(), "");
  for (int p = 0; p < 3; ++p) {
    ASSERT_NE(pane->getSoftkeyComponent(p), nullptr);
    EXPECT_FALSE(pane->getSoftkeyComponent(p)->isVisible());  // hidden placeholders
  }
}

// The walk takes each position's first text and first component up the parents; positions nothing names stay
// empty, and a position without a component gets a hidden placeholder with its button hidden.
TEST(Widgets, SoftkeyPaneWalksUpTheParents) {
  TObjectRef<TContainer> form(new TContainer());
  TObjectRef<TContainer> group(new TContainer());
  TObjectRef<TLabel> focused(new TLabel());
  form->add(group.get());
  group->add(focused.get());
  form->setSoftkeys(TString("Up"), TString(""), TString("Close"));
  group->setSoftkeys(TString("Left"), TString(""), TString(""));

  TObjectRef<TSoftkeyPane> pane(new TSoftkeyPane());
  pane->clear();
  pane->updateSoftkeys(focused.get());
  TString l, c, r;
  pane->getSoftkeyTexts(l, c, r);
  EXPECT_STREQ(l.c_str(), "Left");
  EXPECT_STREQ(c.c_str(), "");
  EXPECT_STREQ(r.c_str(), "Close");

  TObjectRef<TLabel> centre(new TLabel());
  group->setSoftkeyComponents(TObjectRef<TComponent>(), TObjectRef<TComponent>(centre.get()), TObjectRef<TComponent>(),
                              true);
  pane->clear();
  pane->updateSoftkeys(focused.get());
  EXPECT_EQ(pane->getSoftkeyComponent(TSoftkeyPane::CENTER), centre.get());
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::LEFT), nullptr);
  EXPECT_FALSE(pane->getSoftkeyComponent(TSoftkeyPane::LEFT)->isVisible());
}

// Down and up on the left key give a SOFT1 press; down there, moved out of the pane and released give nothing; a
// release on the centre key is consumed without a key.
TEST(Widgets, SoftkeyPaneTouchesBecomeSoftKeys) {
  TObjectRef<TSoftkeyPane> pane(new TSoftkeyPane());
  pane->setBounds(0, 0, 300, 40);
  pane->setSoftkeyTexts(TString("A"), TString("B"), TString("C"));
  for (int p = 0; p < 3; ++p) pane->getComponent(p)->setBounds(p * 100, 0, 100, 40);
  auto touch = [](int kind, int x) {
    TEvent e;
    e.setTouchEvent(kind, CJepPoint(x, 10));
    return e;
  };
  TEvent down = touch(TEvent::TOUCH_DOWN, 20), up = touch(TEvent::TOUCH_UP, 20);
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_TRUE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getType(), TEvent::KEY_EVENT);
  EXPECT_EQ(up.getKeyValue(), JEP_KEY_SOFT1);
  EXPECT_FALSE(pane->isFocusable());

  down = touch(TEvent::TOUCH_DOWN, 220);
  up = touch(TEvent::TOUCH_UP, 220);
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_TRUE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getKeyValue(), JEP_KEY_SOFT2);

  down = touch(TEvent::TOUCH_DOWN, 20);
  TEvent away = touch(TEvent::TOUCH_MOVED, 20);
  away.setTouchEvent(TEvent::TOUCH_MOVED, CJepPoint(20, 90));
  up = touch(TEvent::TOUCH_UP, 20);
  up.setTouchEvent(TEvent::TOUCH_UP, CJepPoint(20, 90));
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_FALSE(pane->handleTouchEvent(&away));
  EXPECT_FALSE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getType(), TEvent::TOUCH_EVENT);

  down = touch(TEvent::TOUCH_DOWN, 150);
  up = touch(TEvent::TOUCH_UP, 150);
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_TRUE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getType(), TEvent::TOUCH_EVENT);
}

}  // namespace
