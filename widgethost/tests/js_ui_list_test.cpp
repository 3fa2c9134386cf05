// The "listbox" and "listitem" tags in the script test host: rows made from markup and script, the item bounds
// the list gives, insert's capped index, the rows' enable state, the row ⇄ item link, the natives' checks, and
// the selection and focus events reaching named handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_ui_component.h"
#include "script_host.h"
#include "t_application.h"
#include "t_list.h"

namespace {

using widget_test::ScriptHost;

class ListScript : public ScriptHost {
 protected:
  struct Case {
    const char* script;
    const char* expected;
  };
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      g_widgetError = WidgetError{};
      std::string value = eval(c.script);
      if (value == "<failed>") value += " " + error();
      EXPECT_EQ(value, c.expected) << c.script;
    }
  }
  TComponent* componentOf(const char* name) {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name, &v);
    if (!JSVAL_IS_OBJECT(v) || JSVAL_IS_NULL(v)) return nullptr;
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r ? r->obj : nullptr;
  }
  // A free object of the tag made by its script constructor under the name.
  void make(const char* tag, const char* name) {
    WidgetContext* context = instance_->context;
    JSContext* cx = context->jsContext;
    WidgetComponentConstructor ctor = widget_find_component_class(tag);
    ASSERT_NE(ctor, nullptr) << tag;
    JSString* s = js_new_string_copy_z(cx, name);
    jsval arg = STRING_TO_JSVAL(s);
    ASSERT_NE(ctor(cx, context->globalObject, 1, &arg), nullptr) << tag;
  }
};

const char kPage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"300\">"
    "<listbox name=\"list\" x=\"0\" y=\"0\" width=\"240\" height=\"300\" onItemSelected=\"onSelected\""
    " onItemFocused=\"onFocusedRow\">"
    "<listitem name=\"a\"><timer name=\"t\"/><window name=\"inside\"/></listitem>"
    "<text name=\"stray\"/>"
    "<listitem name=\"b\"/></listbox>"
    "<listbox name=\"other\" width=\"100\" height=\"50\"/></window>";

const char kScript[] =
    "var seen = [];"
    "function onSelected(o, i) { seen.push(o.name + ' selected ' + i); }"
    "function onFocusedRow(o, i) { seen.push(o.name + ' focused ' + i); }";

}  // namespace

TEST_F(ListScript, RowsFromMarkupAndScript) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* list = dynamic_cast<TList*>(componentOf("list"));
  ASSERT_NE(list, nullptr);
  make("listitem", "c");
  make("listitem", "d");
  make("listitem", "e");
  check({
      {"list.itemHeight + ' ' + list.getItemCount() + ' ' + list.selectedIndex", "86 2 0"},
      // The timer is refused inside an item; the child after it is still built.
      {"a.getChildCount()", "1"},
      {"list.getItemAt(0) === a && list.getItemAt(1) === b", "true"},
      {"a.getParent() === list", "true"},
      {"c.getParent()", "null"},
      // add places the item below the two rows before the list builds its row.
      {"list.add(c); list.getItemIndex(c)", "2"},
      // insert caps the index at the row count, and refits that row's item.
      {"list.insert(99, d)", "3"},
      {"list.insert(-1, e)", "<failed> 4 index is negative"},
      {"list.getItemAt(5)", "null"},
      {"list.getItemIndex(e)", "-1"},
      {"other.getItemIndex(a)", "-1"},
      {"other.removeItem(a); list.getItemCount()", "4"},
      {"list.removeItemAt(9)", "<failed> 4 invalid argument"},
      {"list.removeAll(1)", "<failed> 4 No argument needs"},
      {"list.layoutChanged(1)", "<failed> 4 Invalid argument"},
      {"list.add(3)", "<failed> 4 Invalid Argument"},
  });
  EXPECT_EQ(list->getItemContent(2)->getBounds(), TRectangle(0, 172, 240, 86));
  EXPECT_EQ(list->getItemContent(3)->getBounds(), TRectangle(0, 0, 240, 86));
  // A disabled item: inserted, its row and the item are enabled; appended, both stay disabled.
  check({
      {"e.enable = false; list.insert(0, e); e.enable + ' ' + e.focusable", "true true"},
      {"list.removeItem(e); e.enable = false; list.add(e); e.enable + ' ' + e.focusable", "false false"},
  });
  EXPECT_FALSE(list->getComponent(list->getComponentCount() - 1)->isFocusable());
  // An item's visibility is its row's too.
  check({{"b.visible = false; b.visible", "false"}});
  EXPECT_FALSE(list->getComponent(1)->isVisible());
  // Width and item height refit every item.
  check({{"list.itemHeight = 40; list.width = 200; list.getItemAt(1) === b", "true"}});
  EXPECT_EQ(list->getItemContent(1)->getBounds(), TRectangle(0, 0, 200, 40));
  check({{"list.removeAll(); list.getItemCount() + ' ' + list.selectedIndex", "0 -1"}});
}

TEST_F(ListScript, SelectionAndFocusReachHandlers) {
  ASSERT_EQ(start(kScript, kPage), 0);
  auto* list = dynamic_cast<TList*>(componentOf("list"));
  ASSERT_NE(list, nullptr);
  TApplication::setTouchMode(false);
  check({{"list.selectedIndex = 1; list.selectedIndex", "1"}});
  list->fireSelection();
  EXPECT_EQ(eval("seen.join('|')"), "list focused 1|list selected 1");
  TApplication::setTouchMode(true);
}

namespace {

const char kSimplePage[] =
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"240\" height=\"300\">"
    "<simplelistbox name=\"radio\" width=\"240\" height=\"200\" listType=\"RADIO\" onItemSelected=\"onSelected\">"
    "<simplelistitem name=\"r0\" text=\"zero\"/><text name=\"stray\"/>"
    "<simplelistitem name=\"r1\" text=\"one\"/><simplelistitem name=\"r2\" text=\"two\"/></simplelistbox>"
    "<simplelistbox name=\"plain\" width=\"240\" height=\"100\"/></window>";

}  // namespace

TEST_F(ListScript, SimpleListRowsMarksAndTypes) {
  ASSERT_EQ(start(kScript, kSimplePage), 0);
  auto* radio = dynamic_cast<TList*>(componentOf("radio"));
  auto* plain = dynamic_cast<TList*>(componentOf("plain"));
  ASSERT_NE(radio, nullptr);
  ASSERT_NE(plain, nullptr);
  make("simplelistitem", "s");
  make("simplelistitem", "t");
  make("simplelistitem", "long");
  check({
      {"radio.getItemCount() + ' ' + radio.getItemAt(1).text", "3 one"},
      {"radio.getItemIndex(r2) + ' ' + plain.getItemIndex(r2)", "2 -1"},
      {"radio.getItemAt(-1)", "<failed> 4 invalid argument"},
      {"s.text = 'S'; s.checked = true; plain.add(s); s.checked", "true"},
      {"t.text = 'T'; plain.insert(-5, t)", "0"},
      {"plain.insert(99, long)", "2"},
      // Past the last row is an invalid argument, as getItemAt says.
      {"plain.removeItemAt(3)", "<failed> 4 invalid argument"},
      {"plain.setFocusIndex('a')", "<failed> 4 Not Exist Argument"},
      {"var f = plain.focusedIndex; plain.focusedIndex = 7; plain.focusedIndex = -1; plain.focusedIndex == f", "true"},
      {"plain.setFocusIndex(2); plain.focusedIndex", "2"},
  });
  EXPECT_EQ(plain->getItemText(0), TString("T"));
  // Texts are kept whole, beyond any fixed field.
  std::string text(300, 'x');
  check({{("long.text = '" + text + "'; long.text.length").c_str(), "300"}});
  EXPECT_EQ(plain->getItemText(2).length(), 300);
  // "" keeps the row's text; a new text shows at once.
  check({{"t.text = ''; t.text = 'U'; plain.getItemAt(0).text", "U"}});
  EXPECT_EQ(plain->getItemText(0), TString("U"));
  // Disabling an item rebuilds its row with the same text and id.
  check({{"t.enable = false; plain.getItemAt(0) === t", "true"}});
  EXPECT_FALSE(plain->getComponent(0)->isEnabled());
  EXPECT_EQ(plain->getItemText(0), TString());  // a disabled row has no focused text
  // A radio list: choosing row 2 checks its item alone and tells the handler.
  radio->setFocusedIndex(2);
  TEvent select;
  select.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
  EXPECT_TRUE(radio->handleKeyEvent(&select));
  EXPECT_EQ(eval("seen.join('|')"), "radio selected 2");
  check({{"r0.checked + ' ' + r1.checked + ' ' + r2.checked", "false false true"}});
  // The five list types.
  struct Type {
    const char* word;
    int selection, style;
  } types[] = {{"CHECK", TList::SELECT_MULTIPLE, TList::STYLE_NUMBER},
               {"NUMBER", TList::SELECT_NONE, TList::STYLE_NUMBER},
               {"ARROW", TList::SELECT_NONE, TList::STYLE_ARROW},
               {"THUMBNAIL", TList::SELECT_NONE, TList::STYLE_THUMBNAIL},
               {"RADIO", TList::SELECT_SINGLE, TList::STYLE_NUMBER},
               {"OTHER", TList::SELECT_NONE, TList::STYLE_PLAIN}};
  for (const Type& t : types) {
    eval(std::string("plain.listType = '") + t.word + "'");
    EXPECT_EQ(plain->getSelectionType(), t.selection) << t.word;
    EXPECT_EQ(plain->getItemStyle(), t.style) << t.word;
  }
  check({{"plain.removeAll(); plain.getItemCount() + ' ' + plain.getItemIndex(s)", "0 -1"}});
}
