// The application component manager over files made by respack: its UI set styled from its skin file, bindings
// moved into package 1, screen files with compact records read through its own reader classes and delegates, and
// components made with its delegates.
#include <gtest/gtest.h>

#include "app_component_manager.h"
#include "class_table.h"
#include "component_reader.h"
#include "object_ref.h"
#include "resource_format.h"
#include "skin_test_kit.h"
#include "style_probe_ui.h"
#include "t_label.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "ui_set.h"

namespace {

class AppComponentManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(skin_test::startWithFiles({"skin_a.res", "screens.res"}));
    initClassTable();
  }
  void TearDown() override {
    TPlugUiManager::destroy();
    finalizeClassTable();
  }
};

TEST_F(AppComponentManager, ScreensReadWithItsReadersAndDelegates) {
  // Location 0 names the shared folder as "shared/".
  TObjectRef<TAppComponentManager> manager(new TAppComponentManager("app", "shared/skin_a.res"));
  TResourceReader* reader = manager->getResourceReader();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(reader->findFile(skin_format::makeId(1, 0)), nullptr);
  EXPECT_STREQ(manager->getUiSet()->getName().c_str(), "app");

  // A skin id of package 3 binds the same local id in package 1: the label style of the skin file.
  ASSERT_TRUE(manager->bindUi("TLabel", TStyleProbeUi::staticClass(), false, (3 << 22) | 10));
  ASSERT_TRUE(manager->bindUi("TImageLabel", TStyleProbeUi::staticClass(), false, 0));
  EXPECT_FALSE(manager->bindUi("TNoSuchClass", TStyleProbeUi::staticClass(), false, 0));
  auto* labelUi = dynamic_cast<TStyleProbeUi*>(manager->getUi(TLabel::staticClass()));
  ASSERT_NE(labelUi, nullptr);
  EXPECT_EQ(labelUi->tail, 0x7E57);

  // The later registration of a code wins.
  manager->registerComponentReader(10, StdReaderImageLabel::staticClass());
  manager->registerComponentReader(10, StdReaderButton::staticClass());
  manager->registerComponentReader(3, StdReaderSoftkeyPane::staticClass());
  ASSERT_TRUE(manager->addResourceFile("shared/screens.res"));
  ASSERT_TRUE(manager->addResourceFile("shared/missing.res"));  // listed even though it did not open

  TObjectRef<TComponent> root(reader->loadComponent(skin_format::makeId(7, 1), false));
  auto* window = dynamic_cast<TWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->getBehaviorHandler(), reader);
  auto* button = dynamic_cast<TButton*>(window->findComponentByTag(1));
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->getText().c_str(), "ok");
  TComponent* plain = window->findComponentByTag(2);
  ASSERT_NE(plain, nullptr);
  TComponentUi* shared = manager->getUi(TImageLabel::staticClass());
  EXPECT_EQ(plain->getComponentUi(), shared);
  auto* styled = dynamic_cast<TStyleProbeUi*>(window->findComponentByTag(3)->getComponentUi());
  ASSERT_NE(styled, nullptr);
  EXPECT_NE(styled, shared);
  EXPECT_EQ(styled->tail, 0x7E57);

  auto* keys = dynamic_cast<TSoftkeyPane*>(window->findComponentByTag(4));
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->getLayoutDirection(), 1);
  EXPECT_EQ(keys->getComponentCount(), 7);

  // Components made by class get the set's delegate; a class that makes no component gives null.
  TObjectRef<TComponent> made(manager->createComponent(TLabel::staticClass()));
  ASSERT_NE(dynamic_cast<TLabel*>(made.get()), nullptr);
  EXPECT_EQ(made->getComponentUi(), labelUi);
  EXPECT_EQ(manager->createComponent(TStyleProbeUi::staticClass()), nullptr);

  EXPECT_TRUE(manager->removeResourceFile(7));
  EXPECT_EQ(reader->findFile(skin_format::makeId(7, 1)), nullptr);
}

// A screen file kept by another holder outlives the manager and forgets it.
TEST_F(AppComponentManager, ScreenFileOutlivesItsManager) {
  TObjectRef<TResourceFileReader> kept;
  {
    TObjectRef<TAppComponentManager> manager(new TAppComponentManager("app", "shared/skin_a.res"));
    ASSERT_TRUE(manager->addResourceFile("shared/screens.res"));
    kept = manager->getResourceReader()->findFile(skin_format::makeId(7, 0));
    ASSERT_FALSE(kept.isNull());
  }
  EXPECT_EQ(static_cast<TResourceFileReaderEx*>(kept.get())->getManager(), nullptr);
  TObjectRef<TComponent> root(kept->getComponent(skin_format::makeId(7, 1), false));
  EXPECT_NE(dynamic_cast<TWindow*>(root.get()), nullptr);
}

}  // namespace
