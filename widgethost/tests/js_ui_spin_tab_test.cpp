// The "tab" and "spin" tags in the script test host, as tables of scripts with the error record read back: items
// cut at commas, the item natives and their checks, the selected index and the handlers it reaches, keys reaching
// "onTabChanged" and "onItemSelected", and arrow images set on the component's own look only.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "js_ui_component.h"
#include "script_host.h"
#include "t_event.h"
#include "t_font.h"
#include "t_spin.h"
#include "t_tab.h"
#include "toolkit_start.h"
#include "ui_set.h"

namespace {

using widget_test::ScriptHost;

class SpinTabScript : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    // The handset's skin set, as the host program registers it at start.
    ASSERT_EQ(initToolkitModules(), 1);
    if (!TPlugUiManager::getCurrentUiSet()) ASSERT_EQ(initUiSet(), 1);
    ASSERT_TRUE(hs_test::install(std::string(UI_IMAGE_DIR) + "/pic.png", "\\My Storage\\script\\pic.png"));
  }
  TComponent* componentOf(const char* name) {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name, &v);
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r ? r->obj : nullptr;
  }
  // A free object of the tag made by its script constructor under the name; the error record it left.
  std::string make(const char* tag, const char* name) {
    g_widgetError = WidgetError{};
    WidgetContext* context = instance_->context;
    JSContext* cx = context->jsContext;
    WidgetComponentConstructor ctor = widget_find_component_class(tag);
    if (!ctor) return "no constructor";
    jsval arg = STRING_TO_JSVAL(js_new_string_copy_z(cx, name));
    if (!ctor(cx, context->globalObject, 1, &arg)) return "failed";
    return error();
  }
  static void press(TComponent* c, int kind, JepKeyValue key) {
    TEvent e;
    e.setKeyEvent(static_cast<TEvent::KeyEventType>(kind), key, 0);
    c->handleKeyEvent(&e);
  }
};

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"320\">"
    "<tab name=\"tab\" x=\"0\" y=\"0\" width=\"240\" height=\"30\" items=\"a,,b\" onTabChanged=\"changed\"/>"
    "<tab name=\"other\" x=\"0\" y=\"40\" width=\"240\" height=\"30\" items=\"1,2,3,4,5\"/>"
    "<spin name=\"spin\" x=\"0\" y=\"80\" width=\"240\" height=\"30\" items=\"x,y,,z\" traversable=\"true\""
    " onItemSelected=\"selected\"/>"
    "<spin name=\"bare\"/></window>";

const char kScript[] =
    "var seen = [];"
    "function changed(o, i) { seen.push(o.name + ' changed ' + i); }"
    "function selected(o, i) { seen.push(o.name + ' selected ' + i); }";

}  // namespace

TEST_F(SpinTabScript, TabItemsNativesAndChecks) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* tab = dynamic_cast<TTab*>(componentOf("tab"));
  ASSERT_NE(tab, nullptr);
  // A tab made without items starts empty; its null items record nothing.
  EXPECT_NE(make("tab", "made"), "failed");
  g_widgetError = WidgetError{};
  EXPECT_EQ(eval("made.items = null; made.getItemCount()"), "0");
  EXPECT_EQ(error(), "0 ");
  check({
      {"made.getItemCount() + ' ' + made.selectedIndex + ' ' + made.traversable", "0 -1 false"},
      // Two commas in a row give an empty item between them.
      {"tab.getItemCount() + '[' + tab.getItemAt(1) + ']' + tab.getItemAt(2)", "3[]b"},
      {"other.getItemCount() + ' ' + other.getItemAt(4)", "5 5"},
      // insert keeps the index inside 0..count and answers the one used.
      {"made.add('p'); made.add('q'); made.insert(99, 'r')", "2"},
      {"made.insert(-5, 'o')", "0"},
      {"made.getItemAt(0) + made.getItemAt(3) + '[' + made.getItemAt(9) + ']'", "or[]"},
      {"made.getItemIndex('q') + ' ' + made.getItemIndex('zz')", "2 -1"},
      {"made.removeItem('q'); made.removeItemAt(9); made.removeItemAt(0); made.getItemCount()", "2"},
      {"made.removeAll(); made.getItemCount()", "0"},
      // The empty text is one empty item.
      {"made.items = ''; made.getItemCount() + '[' + made.getItemAt(0) + ']'", "1[]"},
      // Arguments of other kinds are refused.
      {"made.insert('x', 'y')", "<failed> 4 index is not a number"},
      {"made.add(5)", "<failed> 4 text is not a string"},
      {"made.add(null)", "<failed> 4 text is not a string"},
      {"made.getItemAt('1')", "<failed> 4 index is not a number"},
      {"made.add()", "<failed> 4 Not Exist Argument"},
      {"made.items = 7", "<failed> 4 vp is not String"},
      {"made.traversable = 'yes'", "<failed> 4 invalid parameter"},
      {"made.selectedIndex = 'one'", "<failed> 4 invalid parameter"},
      {"made.onTabChanged = 5", "<failed> 4 tab callback should be function"},
      {"made.fontColor = 'red'", "<failed> 4 invalid parameter"},
      {"made.fontColor", "6387608"},
      {"made.traversable = true; made.traversable", "true"},
  });
  // A background that names a missing file leaves the look as it was, and the assignment succeeds.
  TComponentUi* look = tab->getComponentUi();
  check({{"tab.bgImage = 'missing.png'; tab.bgImage", "missing.png"}});
  EXPECT_EQ(tab->getComponentUi(), look);
}

TEST_F(SpinTabScript, TabSelectionAndKeysCallOnTabChanged) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* tab = dynamic_cast<TTab*>(componentOf("tab"));
  ASSERT_NE(tab, nullptr);
  // Assigning the index calls the handler; an index outside the items calls nothing.
  check({{"tab.selectedIndex = 1; tab.selectedIndex", "1"}, {"tab.selectedIndex = 7; tab.selectedIndex", "1"}});
  EXPECT_EQ(eval("seen.join('|')"), "tab changed 1");
  // RIGHT on the tab moves the selection and calls it again; the release confirms without calling it.
  tab->setFocused(true);
  press(tab, TEvent::KEY_PRESSED, JEP_KEY_RIGHT);
  press(tab, TEvent::KEY_RELEASED, JEP_KEY_RIGHT);
  EXPECT_EQ(eval("seen.join('|')"), "tab changed 1|tab changed 2");
  EXPECT_EQ(eval("tab.selectedIndex"), "2");
}

TEST_F(SpinTabScript, TabArrowImagesChangeOnlyItsOwnSpinSkin) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* tab = dynamic_cast<TTab*>(componentOf("other"));
  auto* tab2 = dynamic_cast<TTab*>(componentOf("tab"));
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab2, nullptr);
  auto spinArrow = [](TTab* t, int id) -> IObject* {
    auto* spin = dynamic_cast<TComponentUi*>(static_cast<IObject*>(t->getComponentUi()->getProperty(77000)));
    return spin ? static_cast<IObject*>(spin->getProperty(id)) : nullptr;
  };
  TComponentUi* shared = TPlugUiManager::getUi(TTab::staticClass());
  ASSERT_NE(shared, nullptr);
  IObject* before = spinArrow(tab2, 29000);
  check({{"other.leftArrowImage = 'pic.png'; other.focusedRightArrowImage = 'pic.png'; 1", "1"}});
  IObject* set = spinArrow(tab, 29000);
  ASSERT_NE(set, nullptr);
  EXPECT_NE(set, before);
  EXPECT_EQ(spinArrow(tab, 29005), set);
  EXPECT_EQ(spinArrow(tab2, 29000), before) << "another tab keeps its arrows";
  auto* sharedSpin = dynamic_cast<TComponentUi*>(static_cast<IObject*>(shared->getProperty(77000)));
  ASSERT_NE(sharedSpin, nullptr);
  EXPECT_NE(static_cast<IObject*>(sharedSpin->getProperty(29000)), set) << "the shared skin is never changed";
  // Clearing restores the shared skin's arrow on the spin the tab shows.
  check({{"other.leftArrowImage = null; other.leftArrowImage", "null"}});
  EXPECT_EQ(spinArrow(tab, 29000), static_cast<IObject*>(sharedSpin->getProperty(29000)));
  check({{"other.leftArrowImage = 'nothing.png'", "<failed> 2 Fail to create image"}});
}

TEST_F(SpinTabScript, SpinItemsSelectionAndArrowRelease) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* spin = dynamic_cast<TSpin*>(componentOf("spin"));
  ASSERT_NE(spin, nullptr);
  check({
      // Only a name: no items, nothing selected, no wrap, black text in both states.
      {"bare.getItemCount() + ' ' + bare.selectedIndex + ' ' + bare.traversable", "0 -1 false"},
      {"bare.fontColor + ' ' + bare.focusedFontColor", "0 0"},
      {"spin.getItemCount() + '[' + spin.getItemAt(2) + ']' + spin.getItemAt(3)", "4[]z"},
      // The empty text and null keep the items.
      {"spin.items = ''; spin.items = null; spin.getItemCount()", "4"},
      // Selecting shows the item and calls nothing.
      {"spin.selectedIndex = 3; spin.selectedIndex + ' ' + seen.length", "3 0"},
      {"bare.insert(-1, 'a') + ' ' + bare.insert(99, 'b') + ' ' + bare.getItemCount()", "0 1 2"},
      {"bare.removeItem('zz'); bare.getItemCount()", "2"},
      {"bare.removeItemAt('0')", "<failed> 4 index is not a number"},
      {"bare.onItemSelected = 1", "<failed> 4 spin callback should be function"},
      {"bare.leftArrowImage = 'pic.png'; bare.leftArrowImage = ''; bare.selectedLeftArrowImage = 'none.png'; 1", "1"},
  });
  EXPECT_STREQ(spin->getText().c_str(), "z");
  // A held RIGHT steps (wrapping to 0) and its release calls "onItemSelected" with the selected index.
  spin->setFocused(true);
  press(spin, TEvent::KEY_PRESSED, JEP_KEY_RIGHT);
  EXPECT_EQ(eval("seen.join('|')"), "");
  press(spin, TEvent::KEY_RELEASED, JEP_KEY_RIGHT);
  EXPECT_EQ(eval("seen.join('|')"), "spin selected 0");
  EXPECT_STREQ(spin->getText().c_str(), "x");
}

TEST_F(SpinTabScript, FontsReachTheTabsLabelsAndItsSpin) {
  // The shared skins with a font of their own, as the default skin gives them.
  TObjectRef<TFont> skinFont(new TFont("Skin", 16, FontStyle(0), 0));
  TComponentUi* tabSkin = TPlugUiManager::getUi(TTab::staticClass());
  TComponentUi* spinSkin = TPlugUiManager::getUi(TSpin::staticClass());
  ASSERT_NE(tabSkin, nullptr);
  ASSERT_NE(spinSkin, nullptr);
  tabSkin->assignProperty(77003, static_cast<IObject*>(skinFont.get()));
  spinSkin->assignProperty(10001, static_cast<IObject*>(skinFont.get()));
  ASSERT_EQ(start(kScript, kPage), 0);
  auto fontOf = [](TComponentUi* ui, int id) { return dynamic_cast<TFont*>(static_cast<IObject*>(ui->getProperty(id))); };
  auto* tab = dynamic_cast<TTab*>(componentOf("tab"));
  auto* spin = dynamic_cast<TSpin*>(componentOf("spin"));
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(spin, nullptr);
  check({
      {"tab.fontSize = 'big'", "<failed> 4 vp is not String"},
      {"tab.fontSize = 30; tab.font = 'Face'; tab.fontStyle = 'BOLD'; tab.fontSize", "30"},
      {"spin.fontSize = 18; spin.fontSize", "18"},
  });
  // The tab's two fonts and its spin skin's font are one new font; the shared skins keep theirs.
  TComponentUi* look = tab->getComponentUi();
  TFont* font = fontOf(look, 77003);
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->getFontName().c_str(), "Face");
  EXPECT_EQ(font->getFontSizeEx(), 30);
  EXPECT_EQ(font->getFontStyle(), 1);
  EXPECT_EQ(fontOf(look, 77004), font);
  auto* inner = dynamic_cast<TComponentUi*>(static_cast<IObject*>(look->getProperty(77000)));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(fontOf(inner, 10001), font);
  EXPECT_EQ(fontOf(tabSkin, 77003), skinFont.get());
  EXPECT_EQ(fontOf(spin->getComponentUi(), 10001)->getFontSizeEx(), 18);
  EXPECT_EQ(fontOf(spinSkin, 10001), skinFont.get());
}
