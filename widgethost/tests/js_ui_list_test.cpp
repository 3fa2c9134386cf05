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
    "<widget><window name=\"page\" width=\"240\" height=\"300\">"
    "<listbox name=\"list\" x=\"0\" y=\"0\" width=\"240\" height=\"300\" onItemSelected=\"onSelected\""
    " onItemFocused=\"onFocusedRow\">"
    "<listitem name=\"a\"><timer name=\"t\"/><window name=\"inside\"/></listitem>"
    "<text name=\"stray\"/>"
    "<listitem name=\"b\"/></listbox>"
    "<listbox name=\"other\" width=\"100\" height=\"50\"/></window></widget>";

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
