// Component trees read from a file made by respack (make_skin_fixtures.py, package 6): a window with a container and
// its children read back with their properties, in both record forms; the component cache; windows handed the
// reader that loads further trees; records that cannot be read or are damaged refused.
#include <gtest/gtest.h>

#include "behavior.h"
#include "t_check_box.h"
#include "class_table.h"
#include "component_reader.h"
#include "object_ref.h"
#include "resource_format.h"
#include "resource_reader.h"
#include "skin_test_kit.h"
#include "style_probe_ui.h"
#include "t_background.h"
#include "t_combo_box.h"
#include "t_container.h"
#include "t_frame.h"
#include "t_label.h"
#include "t_label_ex.h"
#include "t_list.h"
#include "t_menu.h"
#include "t_message_box.h"
#include "t_menubar.h"
#include "t_media.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_search_field.h"
#include "t_slider.h"
#include "t_sliding_tab.h"
#include "t_spin.h"
#include "t_tab.h"
#include "t_text_area.h"
#include "t_title.h"
#include "t_wheel.h"
#include "t_standard_dialog.h"
#include "t_text_field.h"
#include "t_time_picker.h"
#include "t_window.h"
#include "ui_set.h"

namespace {

int id(int local) { return skin_format::makeId(6, local); }

class ComponentTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(skin_test::startWithFiles({"tree.res", "widgets_b.res"}));
    initClassTable();
  }
  void TearDown() override {
    TPlugUiManager::destroy();
    finalizeClassTable();
  }
};

void expectBounds(TComponent* c, int x, int y, int w, int h) {
  TRectangle r = c->getBounds();
  EXPECT_EQ(r.getX(), x);
  EXPECT_EQ(r.getY(), y);
  EXPECT_EQ(r.getWidth(), w);
  EXPECT_EQ(r.getHeight(), h);
}

// The window of record 1 (standard form) or 8 (compact form): every TComponent property, the container level's
// flags and the tree under it.
void expectWindowTree(TComponent* root) {
  auto* window = dynamic_cast<TWindow*>(root);
  ASSERT_NE(window, nullptr);
  expectBounds(window, 0, 0, 240, 320);
  EXPECT_EQ(window->getTag(), 7);
  EXPECT_TRUE(window->isVisible() && window->isFocusable() && window->isEnabled());
  EXPECT_FALSE(window->isAutoSize());
  int layout = -1;
  TDimension gap;
  window->getLayout(layout, gap);
  EXPECT_EQ(layout, 2);
  EXPECT_EQ(gap.getWidth(), 3);
  EXPECT_EQ(gap.getHeight(), 4);
  // Kind 1: a colour background, the alpha's low byte; property 15's image is ignored.
  TBackground* bg = window->getBackground(1);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getType(), 1);
  EXPECT_EQ(bg->getAlpha(), 0xFF);
  ASSERT_NE(window->getBehavior(), nullptr);
  // Properties 19 and 23 decide the texts after the key table's "s:Menu;Back"; the absent centre text is empty.
  TString left, centre, right;
  window->getSoftkeys(left, centre, right);
  EXPECT_STREQ(left.c_str(), "Left");
  EXPECT_STREQ(centre.c_str(), "");
  EXPECT_STREQ(right.c_str(), "Right");

  // Children go to the window's content pane.
  TContainer* pane = window->getContentPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->getComponentCount(), 1);
  auto* inner = dynamic_cast<TContainer*>(pane->getComponent(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getTag(), 8);
  expectBounds(inner, 10, 20, 100, 50);
  EXPECT_TRUE(inner->isAutoSize());
  EXPECT_TRUE(inner->isTraversable());
  EXPECT_EQ(inner->getMaximumBounds().getWidth(), 9);
  EXPECT_EQ(inner->getMaximumBounds().getX(), 65535);
  ASSERT_EQ(inner->getComponentCount(), 2);
  TComponent* leaf = inner->getComponent(0);
  EXPECT_EQ(leaf->getTag(), 9);
  expectBounds(leaf, 5, 6, 7, 8);
  // A flags word of 0: invisible, not focusable, disabled (a container is auto-size whatever the word says).
  EXPECT_FALSE(leaf->isVisible());
  EXPECT_FALSE(leaf->isFocusable());
  EXPECT_FALSE(leaf->isEnabled());
  // Kind 4 hides the background.
  EXPECT_NE(leaf->get(TString("bg.shows")), nullptr);
  EXPECT_EQ(leaf->getBackground(1), nullptr);
  EXPECT_EQ(inner->getComponent(1)->getTag(), 10);
  EXPECT_EQ(window->findComponentByTag(10), inner->getComponent(1));
}

}  // namespace

TEST_F(ComponentTrees, WindowTreeReadBackWithHandlerAndCache) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> root(owner->loadComponent(id(1), true));
  ASSERT_FALSE(root.isNull());
  expectWindowTree(root.get());
  EXPECT_EQ(static_cast<TWindow*>(root.get())->getBehaviorHandler(), owner.get());
  // Cached: the same tree again; without the cache, a new one.
  EXPECT_EQ(owner->loadComponent(id(1), true), root.get());
  TObjectRef<TComponent> fresh(owner->getComponent(id(1), false));
  ASSERT_FALSE(fresh.isNull());
  EXPECT_NE(fresh.get(), root.get());
  expectWindowTree(fresh.get());
  // A root that is not a window gets no handler; one reader per type code serves the whole file.
  TObjectRef<TComponent> plain(owner->loadComponent(id(2), false));
  ASSERT_NE(dynamic_cast<TContainer*>(plain.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TWindow*>(plain.get()), nullptr);
  expectBounds(plain.get(), 1, 2, 3, 4);
  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  TComponentReader* reader = file->createComponentReader(1);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(file->createComponentReader(1), reader);
  EXPECT_EQ(file->createComponentReader(99), nullptr);
  EXPECT_TRUE(reader->isKindOf(TComponentReader::staticClass()));
  // Twenty levels of nesting are read.
  EXPECT_NE(TObjectRef<TComponent>(owner->getComponent(id(7), false)).get(), nullptr);
}

// Records that cannot be read give null, and a damaged tree is refused whole and never cached.
TEST_F(ComponentTrees, UnreadableAndDamagedRecordsRefused) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  for (int local : {3, 4, 5, 6, 99}) {
    SCOPED_TRACE(local);
    EXPECT_EQ(owner->loadComponent(id(local), true), nullptr);
    EXPECT_EQ(owner->getComponent(id(local), true), nullptr);
  }
  // The file reader is left fit for the next record.
  TObjectRef<TComponent> ok(owner->loadComponent(id(2), true));
  EXPECT_FALSE(ok.isNull());
}

// The compact form through the reader made with a class map: the map's reader class is made for its code and kept
// in the reader's own cache; codes the map lacks fall back to the built-in readers.
TEST_F(ComponentTrees, CompactFormWithClassMap) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  TObjectRef<TClassByCodeTable> map(new TClassByCodeTable());
  map->put(1, TContainerReader::staticClass());
  map->put(50, TContainer::staticClass());  // not a reader class: reads nothing
  TObjectRef<TResourceFileReaderEx> ex(
      new TResourceFileReaderEx(nullptr, owner.get(), map.get(), TString("tree.res"), 0));
  ASSERT_TRUE(ex->open(TString("tree.res"), 0, 2));  // made on the shared folder, not the program's
  ASSERT_EQ(ex->getPackageNumber(), 6);
  TComponentReader* containers = ex->createComponentReader(1);
  ASSERT_NE(containers, nullptr);
  EXPECT_EQ(ex->createComponentReader(1), containers);
  EXPECT_EQ(ex->createComponentReader(50), nullptr);
  TObjectRef<TComponent> root(ex->getComponent(id(8), true));
  ASSERT_FALSE(root.isNull());
  expectWindowTree(root.get());
  EXPECT_EQ(ex->getComponent(id(8), true), root.get());
}

// A record's style: the standard form gives the component its own copy of the bound delegate, styled by the style
// record (cached, so records of one style share it); the compact form without a style takes the bound delegate.
TEST_F(ComponentTrees, StyledDelegates) {
  TObjectRef<TUiSet> set(new TUiSet(TString("mrxs")));
  set->addUi(TWindow::staticClass(), TStyleProbeUi::staticClass(), false, 0);
  ASSERT_TRUE(TPlugUiManager::registerUiSet(set.get()));
  ASSERT_TRUE(TPlugUiManager::setCurrentUiSet(TString("mrxs")));
  TComponentUi* bound = TPlugUiManager::getUi(TWindow::staticClass());
  ASSERT_NE(dynamic_cast<TStyleProbeUi*>(bound), nullptr);

  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> one(owner->getComponent(id(9), false)), two(owner->getComponent(id(9), false));
  ASSERT_FALSE(one.isNull() || two.isNull());
  auto* styled = dynamic_cast<TStyleProbeUi*>(one->getComponentUi());
  ASSERT_NE(styled, nullptr);
  EXPECT_NE(styled, bound);
  EXPECT_EQ(styled->tail, 0x7E57);
  EXPECT_EQ(static_cast<TStyleProbeUi*>(bound)->tail, 0);
  EXPECT_EQ(two->getComponentUi(), styled);

  TObjectRef<TResourceFileReaderEx> ex(
      new TResourceFileReaderEx(nullptr, owner.get(), nullptr, TString("tree.res"), 0));
  ASSERT_TRUE(ex->open(TString("tree.res"), 0, 2));
  TObjectRef<TComponent> plain(ex->getComponent(id(10), false));
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(plain->getComponentUi(), bound);
}

// The window level: soft-key and indicator bits, the content pane's flow layout, the transition read from the
// record (255 meaning none) or left at its defaults; the container level: direction and per-state backgrounds.
TEST_F(ComponentTrees, WindowAndContainerLevels) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> root(owner->getComponent(id(11), false));
  auto* window = dynamic_cast<TWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isSoftkeyShown());
  EXPECT_FALSE(window->isCoveringIndicator());
  EXPECT_TRUE(window->getContentPane()->isFlowLayout());
  TTransitionSettings t;
  window->getTransition(t);
  EXPECT_EQ(t.pushEffect, -1);
  EXPECT_EQ(t.popEffect, 3);
  EXPECT_EQ(t.frames, 20);
  EXPECT_EQ(t.duration, 250);
  EXPECT_EQ(t.option, 1);

  TContainer* pane = window->getContentPane();
  ASSERT_EQ(pane->getComponentCount(), 2);  // the stream stayed in step through both levels
  auto* box = static_cast<TContainer*>(pane->getComponent(0));
  EXPECT_EQ(box->getLayoutDirection(), 2);
  TBackground* focused = box->getBackground(TComponent::BG_FOCUSED);
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->getType(), 1);
  EXPECT_EQ(focused->getAlpha(), 0xFF);
  TBackground* focusable = box->getBackground(TComponent::BG_FOCUSABLE);
  ASSERT_NE(focusable, nullptr);
  EXPECT_EQ(focusable->getType(), 2);
  EXPECT_NE(focusable->getImage(), nullptr);
  EXPECT_EQ(focusable->getImageMode(), 3);
  EXPECT_TRUE(focusable->isCenterFilled());
  EXPECT_EQ(focusable->getAlignment(), 20);
  EXPECT_EQ(focusable->getAlpha(), 0x80);
  EXPECT_EQ(box->getBackground(TComponent::BG_DISABLED), nullptr);  // kind 3 without its image
  EXPECT_NE(box->get(TString("bg.shows")), nullptr);                 // kind 4, its image read and dropped
  EXPECT_EQ(pane->getComponent(1)->getTag(), 5);

  TObjectRef<TComponent> plain(owner->getComponent(id(12), false));
  ASSERT_NE(dynamic_cast<TWindow*>(plain.get()), nullptr);
  static_cast<TWindow*>(plain.get())->getTransition(t);
  EXPECT_EQ(t.duration, 100);
  EXPECT_EQ(t.frames, 10);
  EXPECT_EQ(t.pushEffect, -1);
  EXPECT_EQ(t.popEffect, -1);
  EXPECT_EQ(t.option, 0);
  EXPECT_FALSE(static_cast<TWindow*>(plain.get())->isSoftkeyShown());
}

// Labels, image labels, buttons and scroll panes read level by level: the flags of each level, ids within a level
// in any order, the image label's missing image, the button's empty focus looks unless flags bit 18 is set, both
// scroll pane codes; soft-key backgrounds become image labels at their positions.
TEST_F(ComponentTrees, SimpleComponentReaders) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> root(owner->getComponent(id(13), false));
  ASSERT_FALSE(root.isNull());
  auto byTag = [&](int tag) { return root->findComponentByTag(tag); };

  auto* label = dynamic_cast<TLabel*>(byTag(1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getClass(), TLabel::staticClass());
  EXPECT_STREQ(label->getText().c_str(), "\xc7\xd1\xb1\xdb label");  // CP949
  EXPECT_EQ(label->getAlignment(), 18);
  EXPECT_EQ(label->getScrollInterval(), 30);
  EXPECT_EQ(label->getScrollDelay(), 500);
  EXPECT_EQ(label->getScrollMode(), 3);
  EXPECT_TRUE(label->isScrollStartOutside());
  EXPECT_TRUE(label->isMultiline());
  EXPECT_TRUE(label->isEllipsisEnabled());

  auto* image = dynamic_cast<TImageLabel*>(byTag(2));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getClass(), TImageLabel::staticClass());
  EXPECT_STREQ(image->getText().c_str(), "Right");
  EXPECT_FALSE(image->isMultiline());
  EXPECT_EQ(image->getAlignment(), 17);
  ASSERT_NE(image->getImage(false), nullptr);
  EXPECT_EQ(image->getImageBounds().getWidth(), 3);
  EXPECT_EQ(image->getImageBounds().getHeight(), 2);
  EXPECT_EQ(image->getImage(true), nullptr);
  EXPECT_EQ(image->getTextPosition(), 116);

  auto* ok = dynamic_cast<TButton*>(byTag(3));
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok->getText().c_str(), "OK");
  EXPECT_EQ(ok->getAlignment(), 18);
  TBackground* none = ok->getBackground(TComponent::BG_FOCUSED);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getType(), 4);
  EXPECT_EQ(ok->getBackground(TComponent::BG_FOCUSABLE), none);
  auto* kept = dynamic_cast<TButton*>(byTag(4));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->getBackground(TComponent::BG_FOCUSED), nullptr);
  EXPECT_NE(kept->getImage(true), nullptr);

  // A scroll bar: the base level only, a bar of its own class at the bounds read, not focusable by its flags.
  auto* bar = dynamic_cast<TScrollBar*>(byTag(9));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getClass(), TScrollBar::staticClass());
  expectBounds(bar, 230, 0, 6, 90);
  EXPECT_TRUE(bar->isVisible() && bar->isEnabled());
  EXPECT_FALSE(bar->isFocusable());
  EXPECT_EQ(bar->getMaximum(), 0);

  auto* pane3 = dynamic_cast<TScrollPane*>(byTag(5));
  ASSERT_NE(pane3, nullptr);
  EXPECT_EQ(pane3->getKeyScrollMode(), 2);
  EXPECT_EQ(pane3->getLayoutDirection(), 1);
  auto* pane12 = dynamic_cast<TScrollPane*>(byTag(6));
  ASSERT_NE(pane12, nullptr);
  EXPECT_EQ(pane12->getKeyScrollMode(), 1);
  ASSERT_EQ(pane12->getComponentCount(), 1);
  EXPECT_NE(dynamic_cast<TLabel*>(pane12->getComponent(0)), nullptr);

  TComponent* keys = byTag(8);
  ASSERT_NE(keys, nullptr);
  auto* left = dynamic_cast<TImageLabel*>(keys->get(TString("softkeyComp.left")));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(left->getBackground(TComponent::BG_NORMAL), nullptr);
  EXPECT_NE(left->getBackground(TComponent::BG_NORMAL)->getImage(), nullptr);
  EXPECT_EQ(keys->get(TString("softkeyComp.center")), nullptr);  // its image is missing
  EXPECT_NE(dynamic_cast<TImageLabel*>(keys->get(TString("softkeyComp.right"))), nullptr);
  TString l, c, r;
  keys->getSoftkeys(l, c, r);
  EXPECT_STREQ(l.c_str(), "L");
  EXPECT_TRUE(keys->hasSoftkeyComponents());

  // One reader per code and file: codes 3 and 12 each have theirs, both scroll pane readers.
  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->createComponentReader(26)->isKindOf(StdReaderLabel::staticClass()));
  EXPECT_FALSE(file->createComponentReader(26)->isKindOf(StdReaderButton::staticClass()));
  EXPECT_TRUE(file->createComponentReader(3)->isKindOf(TContainerReader::staticClass()));
  EXPECT_EQ(file->createComponentReader(11)->getClass(), StdReaderScrollBar::staticClass());
  EXPECT_NE(file->createComponentReader(3), file->createComponentReader(12));
}

// Lists: the flags bits, the list level, and the children turned into rows styled by the record's table, entry by
// entry; a child past the table's end is a plain row; a nested list keeps its own table and leaves the outer one
// to the outer list's remaining children.
TEST_F(ComponentTrees, ListReader) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> read(owner->getComponent(id(14), false));
  auto* list = dynamic_cast<TList*>(read.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getClass(), TList::staticClass());
  EXPECT_TRUE(list->isPageMode());
  EXPECT_TRUE(list->isFixedRows());
  EXPECT_TRUE(list->isNumberKeySelection());
  EXPECT_TRUE(list->isNumberKeyFocusOnly());
  EXPECT_EQ(list->getSelectionType(), TList::SELECT_MULTIPLE);
  EXPECT_EQ(list->getItemsPerPage(), 4);
  ASSERT_EQ(list->getComponentCount(), 3);
  auto markerImage = [](TList* l, int i) {
    return static_cast<TImageLabel*>(static_cast<TContainer*>(l->getComponent(i))->getComponent(0))->getImage(true);
  };
  EXPECT_EQ(list->getItemContent(0)->getTag(), 21);
  EXPECT_EQ(list->getComponent(0)->getTag(), 21);
  EXPECT_TRUE(list->isItemSelected(0));
  EXPECT_TRUE(list->hasItemMarkerImage(0));
  EXPECT_EQ(list->getItemMarkerValue(0), 35);
  EXPECT_NE(list->getItemMarkerImage(0), nullptr);
  EXPECT_TRUE(list->isItemSelected(1));
  EXPECT_FALSE(list->hasItemMarkerImage(1));
  EXPECT_EQ(markerImage(list, 1), nullptr);
  // The third child: no entry, so no image, no hot key, not selected; disabled as its record says.
  EXPECT_FALSE(list->isItemSelected(2));
  EXPECT_FALSE(list->hasItemMarkerImage(2));
  EXPECT_EQ(markerImage(list, 2), nullptr);
  EXPECT_FALSE(list->getComponent(2)->isEnabled());
  EXPECT_STREQ(list->getItemText(0).c_str(), "row 21");

  TObjectRef<TComponent> outerRead(owner->getComponent(id(15), false));
  auto* outer = dynamic_cast<TList*>(outerRead.get());
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->getComponentCount(), 3);
  auto* inner = dynamic_cast<TList*>(outer->getItemContent(1));
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->getComponentCount(), 2);
  EXPECT_EQ(inner->getItemMarkerValue(0), 42);
  EXPECT_NE(markerImage(inner, 0), nullptr);
  EXPECT_FALSE(inner->hasItemMarkerImage(1)) << "the inner table has one entry";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(outer->getItemMarkerValue(i), 49 + i) << i;
  EXPECT_EQ(outer->getSelectedIndex(), 2) << "the outer table's last entry, after the nested list";

  // 13003 without flags bit 24 is read and dropped: the stream stays in step for 13000.
  TObjectRef<TComponent> paged(owner->getComponent(id(16), false));
  auto* plain = dynamic_cast<TList*>(paged.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getItemsPerPage(), 6);
  EXPECT_EQ(plain->getSelectionType(), TList::SELECT_SINGLE);
  EXPECT_TRUE(plain->isFixedRows());
  EXPECT_FALSE(plain->isPageMode());
  EXPECT_FALSE(plain->isNumberKeySelection());
  ASSERT_EQ(plain->getComponentCount(), 1);
  EXPECT_FALSE(plain->hasItemMarkerImage(0)) << "no table of its own";

  // A style count past the record's end stops there; the record is refused as damaged.
  EXPECT_EQ(TObjectRef<TComponent>(owner->getComponent(id(17), false)).get(), nullptr);
}

// Frames, dialogs, progress bars and sliders: each level read after the one below it, children into the frame's
// content pane; a slider has no level of its own, so an id of 54000 ends its record there.
TEST_F(ComponentTrees, FrameDialogProgressBarAndSliderReaders) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));

  TObjectRef<TComponent> frameRecord(owner->getComponent(id(20), false));
  auto* frame = dynamic_cast<TFrame*>(frameRecord.get());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getClass(), TFrame::staticClass());
  EXPECT_STREQ(frame->getTitle().c_str(), "Inbox");
  EXPECT_EQ(frame->getTitleImage(), nullptr);
  EXPECT_TRUE(frame->isSoftkeyShown()) << "the window level's bits reach frames";
  ASSERT_EQ(frame->getContentPane()->getComponentCount(), 1);
  EXPECT_NE(frame->getTitleBar(), frame->getContentPane()->getComponent(0));

  TObjectRef<TComponent> dialogRecord(owner->getComponent(id(21), false));
  auto* dialog = dynamic_cast<TDialog*>(dialogRecord.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getClass(), TDialog::staticClass());
  EXPECT_STREQ(dialog->getTitle().c_str(), "Ask");
  EXPECT_EQ(dialog->getAutoCloseTime(), 700);
  EXPECT_TRUE(dialog->isAutoClose());
  EXPECT_TRUE(dialog->isAutoSize());
  EXPECT_TRUE(dialog->isCentered()) << "21002 turned centring off, 21003 sizing to content turned it back on";
  EXPECT_FALSE(dialog->isDimming());
  EXPECT_TRUE(dialog->isCloseOnOutsideTouch());
  EXPECT_EQ(dialog->getIconType(), 3);

  TObjectRef<TComponent> bars(owner->getComponent(id(22), false));
  ASSERT_FALSE(bars.isNull());
  auto* bar = dynamic_cast<TProgressBar*>(bars->findComponentByTag(1));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getClass(), TProgressBar::staticClass());
  // The minimum first: taken unchecked on the default range, then the maximum above it.
  EXPECT_EQ(bar->getMinimum(), -10);
  EXPECT_EQ(bar->getMaximum(), 40);
  EXPECT_EQ(bar->getValue(), 25);
  EXPECT_FALSE(bar->getOptionFlag()) << "53003 is read and not used";
  auto* slider = dynamic_cast<TSlider*>(bars->findComponentByTag(2));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->getMaximum(), 200);
  EXPECT_EQ(slider->getValue(), 150);
  EXPECT_TRUE(slider->isValueDriven());
  EXPECT_TRUE(slider->isFocusable());

  // 54000 is stepped back by the progress bar level: the value after it is never read.
  TObjectRef<TComponent> cut(owner->getComponent(id(23), false));
  auto* ended = dynamic_cast<TSlider*>(cut.get());
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(ended->getValue(), 60);

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->createComponentReader(21)->isKindOf(StdReaderFrame::staticClass()));
  EXPECT_TRUE(file->createComponentReader(21)->isKindOf(StdReaderWindow::staticClass()));
  EXPECT_TRUE(file->createComponentReader(54)->isKindOf(StdReaderProgressBar::staticClass()));
  EXPECT_EQ(file->createComponentReader(53)->getClass(), StdReaderProgressBar::staticClass());
}

TEST_F(ComponentTrees, MenuReaderBuildsTheItemTree) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> record(owner->getComponent(id(24), false));
  auto* menu = dynamic_cast<TMenu*>(record.get());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getClass(), TMenu::staticClass());
  EXPECT_STREQ(menu->getTitle().c_str(), "Menu");
  EXPECT_EQ(menu->getAlignment(), 1);
  // The item with the unknown parent id 99 joins the root, after the root's own items.
  ASSERT_EQ(menu->getItemCount(), 3);
  EXPECT_EQ(menu->getItemId(0), 7);
  EXPECT_EQ(menu->getItemId(1), 8);
  EXPECT_EQ(menu->getItemId(2), 9);
  EXPECT_EQ(menu->getSubMenu(1), nullptr);
  TMenu* file = menu->getSubMenu(0);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->getItemCount(), 2);
  EXPECT_STREQ(file->getItemText(0).c_str(), "Open");
  EXPECT_TRUE(file->isItemEnabled(0));
  EXPECT_FALSE(file->isItemEnabled(1));
  EXPECT_TRUE(file->getList()->isMarkerImagesUsed()) << "the hot key's icon is the row's marker";
  EXPECT_EQ(file->getList()->getItemMarkerValue(0), 49);
  TMenu* open = file->getSubMenu(0);
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(open->getItemCount(), 1);
  EXPECT_EQ(open->getItemId(0), 700);
  // Flags bit 28 reaches every sub-menu; the side alternates down the tree from the root's.
  struct Level {
    TMenu* m;
    int level, alignment;
  } levels[] = {{menu, 1, 1}, {file, 2, 0}, {open, 3, 1}};
  for (const Level& l : levels) {
    EXPECT_TRUE(l.m->isSizeLimited()) << l.level;
    EXPECT_EQ(l.m->getLevel(), l.level);
    EXPECT_EQ(l.m->getAlignment(), l.alignment) << l.level;
  }

  // Without bit 28 the menu is not size-limited.
  TObjectRef<TComponent> plainRecord(owner->getComponent(id(25), false));
  auto* plain = dynamic_cast<TMenu*>(plainRecord.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isSizeLimited());
  ASSERT_EQ(plain->getItemCount(), 1);
  EXPECT_STREQ(plain->getItemText(0).c_str(), "Only");
  // An item count past the record's end stops there; the record is refused as damaged.
  EXPECT_EQ(TObjectRef<TComponent>(owner->getComponent(id(26), false)).get(), nullptr);

  TResourceFileReader* reader = owner->findFile(id(0));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->createComponentReader(22)->getClass(), StdReaderMenu::staticClass());
  EXPECT_TRUE(reader->createComponentReader(22)->isKindOf(StdReaderDialog::staticClass()));
}

TEST_F(ComponentTrees, MessageBoxReaderSetsTheTypeAtOnceAndTextsAfterTheLevel) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  auto boxOf = [&](int local) {
    TObjectRef<TComponent> record(owner->getComponent(id(local), false));
    TObjectRef<TMessageBox> box(dynamic_cast<TMessageBox*>(record.get()));
    return box;
  };
  TObjectRef<TMessageBox> box = boxOf(50);
  ASSERT_FALSE(box.isNull());
  EXPECT_EQ(box->getType(), 2);
  EXPECT_STREQ(box->getText().c_str(), "Sure?");
  EXPECT_STREQ(box->getPartText(3).c_str(), "\xC8\xAE\xC0\xCE");
  EXPECT_STREQ(box->getPartText(4).c_str(), "\xC3\xEB\xBC\xD2");
  // Every id: an empty button text leaves the type's own; the image and the text position reach the message part.
  box = boxOf(49);
  ASSERT_FALSE(box.isNull());
  EXPECT_EQ(box->getType(), 4);
  EXPECT_STREQ(box->getPartText(3).c_str(), "Go");
  EXPECT_STREQ(box->getPartText(4).c_str(), "\xC3\xEB\xBC\xD2");
  EXPECT_EQ(box->getTextAlignment(), 17);
  EXPECT_STREQ(box->getSubText().c_str(), "small");
  auto* message = static_cast<TImageLabel*>(box->getPart(1));
  EXPECT_NE(message->getImage(true), nullptr);
  EXPECT_EQ(message->getTextPosition(), 200);
  // A missing image and a position of 0 leave the part as the box made it.
  box = boxOf(48);
  ASSERT_FALSE(box.isNull());
  message = static_cast<TImageLabel*>(box->getPart(1));
  EXPECT_EQ(message->getImage(true), nullptr);
  EXPECT_EQ(message->getTextPosition(), TObjectRef<TImageLabel>(new TImageLabel())->getTextPosition());
  EXPECT_STREQ(box->getText().c_str(), "x");
  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(50)->getClass(), StdReaderMessageBox::staticClass());
}

TEST_F(ComponentTrees, StandardDialogReaderAppliesTheDialogLevelAndNamesNoCaller) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> record(owner->getComponent(id(51), false));
  auto* dialog = dynamic_cast<TStandardDialog*>(record.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getClass(), TStandardDialog::staticClass());
  EXPECT_STREQ(dialog->getTitle().c_str(), "Symbols");
  EXPECT_EQ(dialog->getAutoCloseTime(), 900);
  EXPECT_FALSE(dialog->isAutoSize()) << "a standard dialog never sizes itself from its content";
  EXPECT_FALSE(dialog->isDimming());
  EXPECT_EQ(dialog->getIconType(), 1);
  EXPECT_TRUE(dialog->isSoftkeyShown()) << "the window level's bits reach standard dialogs";
  EXPECT_EQ(dialog->getType(), 2);
  // The child joins the content pane after the dialog's own editor and grid.
  TContainer* pane = dialog->getContentPane();
  ASSERT_EQ(pane->getComponentCount(), 3);
  EXPECT_EQ(pane->getComponent(2)->getTag(), 5);
  // The record's dialog is its own window: it never holds a reference to itself as its caller.
  EXPECT_EQ(dialog->get(TString("dialog.caller")), nullptr);
  EXPECT_EQ(dialog->getCaller(), nullptr);

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  TComponentReader* reader = file->createComponentReader(51);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->getClass(), StdReaderStandardDialog::staticClass());
  EXPECT_TRUE(reader->isKindOf(StdReaderDialog::staticClass()));
}

TEST_F(ComponentTrees, TimePickerReaderAppliesTheDialogLevelAndPassesOverItsOwn) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  TObjectRef<TComponent> record(owner->getComponent(id(76), false));
  auto* picker = dynamic_cast<TTimePicker*>(record.get());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->getClass(), TTimePicker::staticClass());
  EXPECT_EQ(picker->getAutoCloseTime(), 700);
  EXPECT_FALSE(picker->isCentered());
  EXPECT_EQ(picker->getHour(), 12);
  EXPECT_EQ(picker->getAmPm(), 0);
  // Past its own level the stream is still in step: the child joins the content pane after the two buttons.
  TContainer* pane = picker->getContentPane();
  ASSERT_EQ(pane->getComponentCount(), 3);
  EXPECT_EQ(pane->getComponent(0), picker->getOkButton());
  EXPECT_EQ(pane->getComponent(2)->getTag(), 6);

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  TComponentReader* reader = file->createComponentReader(76);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->getClass(), StdReaderTimePicker::staticClass());
  EXPECT_TRUE(reader->isKindOf(StdReaderDialog::staticClass()));
}

TEST_F(ComponentTrees, ExtendedLabelSlidingTabAndMediaReaders) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("widgets_b.res", 0, 2));
  auto id = [](int local) { return skin_format::makeId(8, local); };
  TObjectRef<TComponent> root(owner->getComponent(id(1), false));
  ASSERT_FALSE(root.isNull());
  auto byTag = [&](int tag) { return root->findComponentByTag(tag); };

  // Bit 11 reaches the multi-line flag both ways; the text and the inset box are read.
  auto* label = dynamic_cast<TLabelEx*>(byTag(1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getClass(), TLabelEx::staticClass());
  EXPECT_TRUE(label->isMultiline());
  EXPECT_STREQ(label->getText().c_str(), "\xc7\xd1 line");  // CP949
  EXPECT_EQ(label->getInsetBox(), TRectangle(0, 0, 40, 30));
  auto* single = dynamic_cast<TLabelEx*>(byTag(2));
  ASSERT_NE(single, nullptr);
  EXPECT_FALSE(single->isMultiline());
  EXPECT_STREQ(single->getText().c_str(), "");

  auto* tabs = dynamic_cast<TSlidingTab*>(byTag(3));
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->getTabCount(), 3);
  EXPECT_STREQ(tabs->getTabText(0).c_str(), "One");
  EXPECT_STREQ(tabs->getTabText(2).c_str(), "Three");
  // A title count beyond the record stops at the record's end, and the damaged record is refused.
  EXPECT_TRUE(TObjectRef<TComponent>(owner->getComponent(id(2), false)).isNull());

  // Only the width given: 120 x 0; bit 11 is the repeat flag; the volume goes to the port and changes nothing.
  auto* media = dynamic_cast<TMedia*>(byTag(4));
  ASSERT_NE(media, nullptr);
  EXPECT_STREQ(media->getSource().c_str(), "clip.3gp");
  EXPECT_EQ(media->getSize(), TDimension(120, 0));
  EXPECT_TRUE(media->isRepeat());
  EXPECT_EQ(media->getState(), 0);
  auto* other = dynamic_cast<TMedia*>(byTag(5));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getSize(), TDimension(30, 90)) << "each half keeps the other";
  EXPECT_FALSE(other->isRepeat());

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(100)->getClass(), StdReaderLabelEx::staticClass());
  EXPECT_EQ(file->createComponentReader(101)->getClass(), StdReaderSlidingTab::staticClass());
  EXPECT_EQ(file->createComponentReader(102)->getClass(), StdReaderMedia::staticClass());
  EXPECT_FALSE(file->createComponentReader(102)->isKindOf(TContainerReader::staticClass()));
}

TEST_F(ComponentTrees, SpinAndTabReaders) {
  skin_test::put("spin_tab.res", skin_test::fixture("spin_tab.res"));
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("spin_tab.res", 0, 2));
  auto id = [](int local) { return skin_format::makeId(9, local); };
  TObjectRef<TComponent> root(owner->getComponent(id(1), false));
  ASSERT_FALSE(root.isNull());
  auto byTag = [&](int tag) { return root->findComponentByTag(tag); };

  // Bit 18 is traversable; the label id is passed over by the spin level (its int payload read as an id below the
  // range), so the shown text is the first item's and the spin's own alignment stays.
  auto* spin = dynamic_cast<TSpin*>(byTag(1));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->getClass(), TSpin::staticClass());
  EXPECT_TRUE(spin->isTraversable());
  ASSERT_EQ(spin->getItemCount(), 3);
  EXPECT_STREQ(spin->getItem(2).c_str(), "three");
  EXPECT_EQ(spin->getSelectedIndex(), 0);
  EXPECT_STREQ(spin->getText().c_str(), "one");
  EXPECT_EQ(spin->getAlignment(), 18);
  auto* plain = dynamic_cast<TSpin*>(byTag(2));
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isTraversable());
  EXPECT_EQ(plain->getItemCount(), 0);

  // 77001 after the titles selects; before them it finds nothing to select. Bit 11 is traversable.
  auto* after = dynamic_cast<TTab*>(byTag(3));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->getTabCount(), 3);
  EXPECT_EQ(after->getSelectedIndex(), 2);
  EXPECT_TRUE(after->isTraversable());
  auto* before = dynamic_cast<TTab*>(byTag(4));
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->getTabCount(), 2);
  EXPECT_EQ(before->getSelectedIndex(), 0);
  EXPECT_FALSE(before->isTraversable());
  auto* five = dynamic_cast<TTab*>(byTag(5));
  ASSERT_NE(five, nullptr);
  EXPECT_TRUE(five->isSpinMode());
  EXPECT_STREQ(five->getTabText(4).c_str(), "5");

  // Counts beyond the record stop at its end, and the damaged records are refused.
  EXPECT_TRUE(TObjectRef<TComponent>(owner->getComponent(id(2), false)).isNull());
  EXPECT_TRUE(TObjectRef<TComponent>(owner->getComponent(id(3), false)).isNull());

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(29)->getClass(), StdReaderSpin::staticClass());
  EXPECT_EQ(file->createComponentReader(77)->getClass(), StdReaderTab::staticClass());
  EXPECT_FALSE(file->createComponentReader(29)->isKindOf(StdReaderImageLabel::staticClass()));
}

TEST_F(ComponentTrees, TitleSubTitleAndMenubarReaders) {
  skin_test::put("bars.res", skin_test::fixture("bars.res"));
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("bars.res", 0, 2));
  auto id = [](int local) { return skin_format::makeId(10, local); };
  TObjectRef<TComponent> root(owner->getComponent(id(1), false));
  ASSERT_FALSE(root.isNull());
  auto byTag = [&](int tag) { return root->findComponentByTag(tag); };

  // The title reads the label and image-label levels, then passes its own ids over without payloads.
  auto* title = dynamic_cast<TTitle*>(byTag(1));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getClass(), TTitle::staticClass());
  EXPECT_STREQ(title->getText().c_str(), "Title");
  ASSERT_NE(title->getImage(false), nullptr);
  EXPECT_EQ(title->getImage(false)->getWidth(), 3);
  EXPECT_TRUE(title->isKindOf(TImageLabel::staticClass()));

  // The sub-title is read as a container and holds its two children.
  auto* sub = dynamic_cast<TSubTitle*>(byTag(2));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getLayoutDirection(), 1);
  ASSERT_EQ(sub->getComponentCount(), 2);
  EXPECT_EQ(sub->getComponent(0)->getTag(), 21);
  EXPECT_EQ(sub->getComponent(1)->getTag(), 22);

  // Bit 11 is the extra button; of three pairs the one with both images missing adds nothing.
  auto* bar = dynamic_cast<TMenubar*>(byTag(3));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->hasExtraButton());
  ASSERT_EQ(bar->getButtonCount(), 2);
  ASSERT_NE(bar->getButtonImage(0, false), nullptr);
  EXPECT_EQ(bar->getButtonImage(0, false)->getWidth(), 3);
  EXPECT_EQ(bar->getButtonImage(0, true)->getWidth(), 5);
  EXPECT_EQ(bar->getButtonImage(1, false), nullptr);
  ASSERT_NE(bar->getButtonImage(1, true), nullptr);
  auto* plain = dynamic_cast<TMenubar*>(byTag(4));
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->hasExtraButton());
  EXPECT_EQ(plain->getButtonCount(), 0);
  // A pair count beyond the record stops at its end, and the damaged record is refused.
  EXPECT_TRUE(TObjectRef<TComponent>(owner->getComponent(id(2), false)).isNull());

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(72)->getClass(), StdReaderSubTitle::staticClass());
  EXPECT_TRUE(file->createComponentReader(72)->isKindOf(TContainerReader::staticClass()));
  EXPECT_EQ(file->createComponentReader(73)->getClass(), StdReaderTitle::staticClass());
  EXPECT_TRUE(file->createComponentReader(73)->isKindOf(StdReaderImageLabel::staticClass()));
  EXPECT_EQ(file->createComponentReader(74)->getClass(), StdReaderMenubar::staticClass());
}

TEST_F(ComponentTrees, TextFieldReader) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  auto fieldOf = [&](int n) {
    TObjectRef<TComponent> read(owner->getComponent(id(n), false));
    EXPECT_NE(dynamic_cast<TTextField*>(read.get()), nullptr) << n;
    return TObjectRef<TTextField>(dynamic_cast<TTextField*>(read.get()));
  };
  // Without 14000 and 14007: an empty text at cursor 0; the flags off.
  TObjectRef<TTextField> plain = fieldOf(32);
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(plain->getClass(), TTextField::staticClass());
  EXPECT_STREQ(plain->getText().c_str(), "");
  EXPECT_EQ(plain->getCursorPosition(), 0);
  EXPECT_STREQ(plain->getHintText().c_str(), "\xC0\xCC\xB8\xA7");
  EXPECT_FALSE(plain->isShowsModeOnSoftkey());
  EXPECT_FALSE(plain->isReadOnly());
  EXPECT_FALSE(plain->isPasswordMode());
  // Every flag of bits 11-19 but 13 and every id; the cursor held to the text.
  TObjectRef<TTextField> full = fieldOf(33);
  ASSERT_FALSE(full.isNull());
  EXPECT_TRUE(full->isReadOnly());
  EXPECT_TRUE(full->isShowsModeOnSoftkey());
  EXPECT_TRUE(full->isShowsModeOnSoftkeyComp());
  EXPECT_TRUE(full->isOverwriteMode());
  EXPECT_TRUE(full->isInPlaceEditing());
  EXPECT_TRUE(full->isCursorBlinking());
  EXPECT_TRUE(full->isAlwaysShowCursor());
  EXPECT_TRUE(full->isShowScrollArrows());
  EXPECT_FALSE(full->isPasswordMode());
  EXPECT_STREQ(full->getText().c_str(), "ab\xB0\xA1");
  EXPECT_EQ(full->getCursorPosition(), 4);
  EXPECT_STREQ(full->getHintText().c_str(), "hint");
  EXPECT_EQ(full->getAlignment(), 17);
  EXPECT_EQ(full->getHintAlignment(), 20);
  EXPECT_EQ(full->getInputRestriction(), 24);
  EXPECT_EQ(full->getInputMode(), 4);
  EXPECT_EQ(full->getMaxLength(), 12);
  // Bit 13 over digits only: a device password field.
  TObjectRef<TTextField> password = fieldOf(34);
  ASSERT_FALSE(password.isNull());
  EXPECT_TRUE(password->isPasswordMode());
  EXPECT_TRUE(password->isDevicePassword());
  EXPECT_EQ(password->getInputMode(), 2);
  // Bit 11 alone reaches its setter whatever the read-only bit sets on its way.
  TObjectRef<TTextField> shows = fieldOf(35);
  ASSERT_FALSE(shows.isNull());
  EXPECT_TRUE(shows->isShowsModeOnSoftkey());
  EXPECT_FALSE(shows->isShowsModeOnSoftkeyComp());
  EXPECT_EQ(shows->getCursorPosition(), 2);  // 3 lies inside the two-byte character: its start
  EXPECT_FALSE(plain->isShowsModeOnSoftkey());
}

TEST_F(ComponentTrees, CheckBoxAndRadioButtonReaders) {
  skin_test::put("toggles.res", skin_test::fixture("toggles.res"));
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("toggles.res", 0, 2));
  auto id = [](int local) { return skin_format::makeId(27, local); };
  TObjectRef<TComponent> root(owner->getComponent(id(1), false));
  ASSERT_FALSE(root.isNull());
  auto byTag = [&](int tag) { return root->findComponentByTag(tag); };

  // Without their own ids: the SOFT2 mode for the box, SELECT for the button, empty texts and no labels.
  auto* bare = dynamic_cast<TCheckBox*>(byTag(1));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getClass(), TCheckBox::staticClass());
  EXPECT_EQ(bare->getTriggerMode(), TCheckBox::TRIGGER_SOFT2);
  EXPECT_STREQ(bare->getSoftkeyText(true).c_str(), "");
  EXPECT_STREQ(bare->getSoftkeyText(false).c_str(), "");
  EXPECT_EQ(bare->getSoftkeyComponent(true), nullptr);
  EXPECT_EQ(bare->getSoftkeyComponent(false), nullptr);
  EXPECT_FALSE(bare->isChecked());
  EXPECT_TRUE(bare->isSoftkeyEnabled());
  auto* plain = dynamic_cast<TRadioButton*>(byTag(2));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getTriggerMode(), TCheckBox::TRIGGER_SELECT);
  EXPECT_STREQ(plain->getSoftkeyText().c_str(), "");
  EXPECT_EQ(plain->getSoftkeyComponent(), nullptr);

  // The label id after the image-label id is passed over; the check pair is what an unchecked box offers, the
  // un-check pair what a checked one offers; a missing image still makes a label; both wear the background.
  auto* full = dynamic_cast<TCheckBox*>(byTag(3));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->getTextPosition(), 116);
  EXPECT_STREQ(full->getText().c_str(), "");
  EXPECT_TRUE(full->isChecked());
  EXPECT_EQ(full->getTriggerMode(), TCheckBox::TRIGGER_SOFT1);
  EXPECT_STREQ(full->getSoftkeyText(false).c_str(), "On");
  EXPECT_STREQ(full->getSoftkeyText(true).c_str(), "Off");
  auto* offLabel = dynamic_cast<TImageLabel*>(full->getSoftkeyComponent(true));
  auto* onLabel = dynamic_cast<TImageLabel*>(full->getSoftkeyComponent(false));
  ASSERT_NE(offLabel, nullptr);
  ASSERT_NE(onLabel, nullptr);
  EXPECT_NE(offLabel->getImage(true), nullptr);
  EXPECT_EQ(onLabel->getImage(true), nullptr);
  for (TImageLabel* label : {offLabel, onLabel}) {
    EXPECT_EQ(label->getAlignment(), 18);
    EXPECT_NE(label->getBackground(TComponent::BG_NORMAL), nullptr);
  }
  EXPECT_EQ(offLabel->getBackground(TComponent::BG_NORMAL), onLabel->getBackground(TComponent::BG_NORMAL));

  // A radio button makes no label for a missing image, and one for a present image.
  auto* picked = dynamic_cast<TRadioButton*>(byTag(4));
  ASSERT_NE(picked, nullptr);
  EXPECT_TRUE(picked->isSelected());
  EXPECT_EQ(picked->getTriggerMode(), TCheckBox::TRIGGER_SOFT2);
  EXPECT_STREQ(picked->getSoftkeyText().c_str(), "Pick");
  EXPECT_EQ(picked->getSoftkeyComponent(), nullptr);
  auto* pictured = dynamic_cast<TRadioButton*>(byTag(5));
  ASSERT_NE(pictured, nullptr);
  auto* label = dynamic_cast<TImageLabel*>(pictured->getSoftkeyComponent());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getAlignment(), 18);
  EXPECT_NE(label->getBackground(TComponent::BG_NORMAL), nullptr);

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(27)->getClass(), StdReaderCheckBox::staticClass());
  EXPECT_EQ(file->createComponentReader(28)->getClass(), StdReaderRadioButton::staticClass());
  EXPECT_TRUE(file->createComponentReader(28)->isKindOf(StdReaderImageLabel::staticClass()));
}

TEST_F(ComponentTrees, TextAreaAndSearchFieldReaders) {
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("tree.res", 0, 2));
  // Bits 21 and 22 after the text-field level (read-only, bit 15, reached it), which keeps the line break.
  TObjectRef<TComponent> read(owner->getComponent(id(70), false));
  auto* area = dynamic_cast<TTextArea*>(read.get());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->getClass(), TTextArea::staticClass());
  EXPECT_TRUE(area->isScrollBarAlwaysVisible());
  EXPECT_TRUE(area->isScrollBarEnabled());
  EXPECT_TRUE(area->isReadOnly());
  EXPECT_STREQ(area->getText().c_str(), "one\ntwo");
  EXPECT_EQ(area->getMaxLength(), 300);
  // Neither bit: the scroll bar is off and never visible.
  TObjectRef<TComponent> plainRead(owner->getComponent(id(71), false));
  auto* plain = dynamic_cast<TTextArea*>(plainRead.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isScrollBarAlwaysVisible());
  EXPECT_FALSE(plain->isScrollBarEnabled());
  plain->showScrollBar(true);
  EXPECT_FALSE(plain->isScrollBarVisible());
  EXPECT_STREQ(plain->getHintText().c_str(), "memo");
  EXPECT_EQ(plain->getMaxLength(), 1024);
  // The search field's own ids are passed over: the text-field ids before them hold.
  TObjectRef<TComponent> searchRead(owner->getComponent(id(72), false));
  auto* search = dynamic_cast<TSearchField*>(searchRead.get());
  ASSERT_NE(search, nullptr);
  EXPECT_STREQ(search->getText().c_str(), "find");
  EXPECT_EQ(search->getMaxLength(), 16);
  EXPECT_EQ(search->getUseType(), 0);
  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(30)->getClass(), StdReaderTextArea::staticClass());
  EXPECT_TRUE(file->createComponentReader(30)->isKindOf(StdReaderTextField::staticClass()));
  EXPECT_EQ(file->createComponentReader(71)->getClass(), StdReaderSearchField::staticClass());
  EXPECT_TRUE(file->createComponentReader(71)->isKindOf(StdReaderTextField::staticClass()));
}

TEST_F(ComponentTrees, ComboBoxReader) {
  skin_test::put("combo.res", skin_test::fixture("combo.res"));
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("combo.res", 0, 2));
  auto id = [](int local) { return skin_format::makeId(12, local); };
  TObjectRef<TComponent> root(owner->getComponent(id(1), false));
  ASSERT_FALSE(root.isNull());

  // 52001's strings in order, 52002 style 1 (the list's arrow), 52000 after the items selecting the third; the
  // child record is refused, so the box keeps its own three children.
  auto* after = dynamic_cast<TComboBox*>(root->findComponentByTag(1));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->getClass(), TComboBox::staticClass());
  ASSERT_EQ(after->getItemCount(), 3);
  EXPECT_STREQ(after->getList()->getItemText(1).c_str(), "Green");
  EXPECT_EQ(after->getItemStyle(), 1);
  EXPECT_EQ(after->getList()->getItemStyle(), TList::STYLE_ARROW);
  EXPECT_EQ(after->getSelectedIndex(), 2);
  EXPECT_STREQ(after->getEditField()->getText().c_str(), "Blue");
  EXPECT_EQ(after->getComponentCount(), 3);
  EXPECT_EQ(root->findComponentByTag(11), nullptr);
  // 52000 before the items finds none to select; a style of 7 is ignored.
  auto* before = dynamic_cast<TComboBox*>(root->findComponentByTag(2));
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->getItemCount(), 2);
  EXPECT_EQ(before->getSelectedIndex(), -1);
  EXPECT_STREQ(before->getEditField()->getText().c_str(), "");
  EXPECT_EQ(before->getItemStyle(), 2);

  // A count of 2^31 reads no string past the record, and the damaged record is refused.
  EXPECT_TRUE(TObjectRef<TComponent>(owner->getComponent(id(2), false)).isNull());

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(52)->getClass(), StdReaderComboBox::staticClass());
  EXPECT_TRUE(file->createComponentReader(52)->isKindOf(TContainerReader::staticClass()));
}

TEST_F(ComponentTrees, WheelReader) {
  skin_test::put("wheel.res", skin_test::fixture("wheel.res"));
  TObjectRef<TResourceReader> owner(new TResourceReader());
  ASSERT_TRUE(owner->addFile("wheel.res", 0, 2));
  auto id = [](int local) { return skin_format::makeId(79, local); };
  TObjectRef<TComponent> root(owner->getComponent(id(1), false));
  ASSERT_FALSE(root.isNull());

  // 79000 = 1 is read and passed over: the wheel stays vertical. Three rows, alignment 4, the two items in order
  // with their texts, values and flags.
  auto* wheel = dynamic_cast<TWheel*>(root->findComponentByTag(1));
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->getClass(), TWheel::staticClass());
  EXPECT_EQ(wheel->isHorizontal(), 0);
  EXPECT_EQ(wheel->getRowCount(), 3);
  EXPECT_EQ(wheel->getTextAlignment(), 4);
  ASSERT_EQ(wheel->getItemCount(), 2);
  const char* expected[][2] = {{"Mon", "1"}, {"Tue", "2"}};
  for (int i = 0; i < 2; ++i) {
    TString text, value;
    bool enabled = false;
    ASSERT_TRUE(wheel->getItem(i, text, value, enabled));
    EXPECT_STREQ(text.c_str(), expected[i][0]);
    EXPECT_STREQ(value.c_str(), expected[i][1]);
    EXPECT_EQ(enabled, i == 0);
  }
  // Without ids of its own: the defaults.
  auto* plain = dynamic_cast<TWheel*>(root->findComponentByTag(2));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getRowCount(), 5);
  EXPECT_EQ(plain->getTextAlignment(), 2);
  EXPECT_EQ(plain->getItemCount(), 0);

  // An item count beyond the record stops at the record's end, and the damaged record is refused.
  EXPECT_TRUE(TObjectRef<TComponent>(owner->getComponent(id(2), false)).isNull());

  TResourceFileReader* file = owner->findFile(id(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->createComponentReader(79)->getClass(), StdReaderWheel::staticClass());
}
