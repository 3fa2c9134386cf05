// The tags' shared machinery, seen through the "window" tag in the script test host: constructors from markup and
// from script (names, ids, defaults, read-only names, refused names), property checks with the error record, the
// container natives with their checks and messages, backgrounds, soft keys, and key, touch and focus events
// reaching named handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_ui_component.h"
#include "script_host.h"
#include "t_container.h"
#include "t_event.h"

namespace {

using widget_test::ScriptHost;

// Fixture over the script test host. start() builds markup together with a script and returns 0 on
// success. check() and eval() run script text against the built page, and a refused call reads as
// "<failed>" followed by the error code and message.
class WindowScript : public ScriptHost {
 protected:
  // Reads the global of that name and follows the private record on its object to the native
  // component. The name must hold a component object, and the result is null when that object has
  // no record.
  TComponent* componentOf(const char* name) {
    jsval v = JSVAL_VOID;
    js_get_property(instance_->context->jsContext, instance_->context->globalObject, name, &v);
    auto* r = static_cast<JsuiRecord*>(js_get_private(instance_->context->jsContext, JSVAL_TO_OBJECT(v)));
    return r ? r->obj : nullptr;
  }
};

// Markup: a 480x800 top window holds "page", which names three handlers. Page holds "inner", a
// listitem, and "second", which has both an image and a colour. Top also holds a nameless window,
// so page ends up with two built children, inner and second.
const char kPage[] =
    "<window name=\"top\" x=\"0\" y=\"0\" width=\"480\" height=\"800\"><window name=\"page\" x=\"-10\" y=\"4\" width=\"200\" height=\"100\" onKeyEvent=\"onKey\""
    " onTouchEvent=\"onTouch\" onFocused=\"onFocus\"><window name=\"inner\"/><listitem name=\"li\"/>"
    "<window name=\"second\" bgImage=\"pic.png\" bgColor=\"#FF0000\"/></window><window/></window>";

// Builds kPage and checks defaults and refusals, then calls the window constructor directly, once
// with no argument and then with names of several lengths.
TEST_F(WindowScript, ConstructorsNamesAndIds) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  check({
      // A window reads its parent's geometry.
      {"page.width", "480"},
      {"page.visible && page.focusable && page.enable && page.dimmed", "true"},
      {"page.bgColor", "16777215"},
      {"page.bgAlpha", "255"},
      {"page.bgImage", "null"},
      {"page.getChildCount()", "2"},
      {"typeof li", "undefined"},
      // An element without a name builds nothing.
      {"typeof window", "undefined"},
      // A read-only name.
      {"page.name = 'other'; page.name", "page"},
      // A listitem inside a window is refused; the window's other children are built.
      {"typeof second", "object"},
  });
  // The runtime's 16-bit reading of integer attributes, applied before the window had a parent.
  TRectangle own = componentOf("page")->getBounds();
  // The x="-10" attribute is kept as its unsigned 16-bit reading: 65536 − 10 = 65526.
  EXPECT_EQ(own.getX(), 65526);
  EXPECT_EQ(own.getY(), 4);
  EXPECT_EQ(own.getWidth(), 200);
  // Built from script: the default name carries the id, which carries the slot and the serial.
  WidgetContext* context = instance_->context;
  JSContext* cx = context->jsContext;
  // The constructor is found by tag name. Called with no arguments, it names the window "window_"
  // followed by its id.
  WidgetComponentConstructor make = widget_find_component_class("window");
  ASSERT_NE(make, nullptr);
  // The id comes from the table's serial and its next free slot, read just before the call. That
  // makes it the id the next construction takes.
  int id = widget_component_tag(context->components->serial, context->components->nextIndex);
  ASSERT_NE(make(cx, context->globalObject, 0, nullptr), nullptr);
  const std::string name = "window_" + std::to_string(id);
  EXPECT_EQ(eval(name + ".name"), name);
  // The native component's tag is that same id, so the name, the tag and the slot agree.
  EXPECT_EQ(componentOf(name.c_str())->getTag(), id);
  EXPECT_EQ(eval(name + ".bgColor + ' ' + " + name + ".visible"), "16777215 true");
  jsval args[1] = {STRING_TO_JSVAL(js_new_string_copy_z(cx, "named"))};
  ASSERT_NE(make(cx, context->globalObject, 1, args), nullptr);
  EXPECT_EQ(eval("named.name"), "named");
  // 31 characters fit the name; 32 are refused, never cut into another name.
  args[0] = STRING_TO_JSVAL(js_new_string_copy_z(cx, std::string(31, 'a').c_str()));
  EXPECT_NE(make(cx, context->globalObject, 1, args), nullptr);
  args[0] = STRING_TO_JSVAL(js_new_string_copy_z(cx, std::string(32, 'a').c_str()));
  // The error record is reset, so error() reports only this refusal.
  g_widgetError = WidgetError{};
  EXPECT_EQ(make(cx, context->globalObject, 1, args), nullptr);
  EXPECT_EQ(error(), "4 component name is too long");
}

// The slot index is forced to the limit, so the constructor has no slot to give. The test then
// checks that no global of the requested name was left behind.
TEST_F(WindowScript, RefusedSlotLeavesNoComponent) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  WidgetContext* context = instance_->context;
  int saved = context->components->nextIndex;
  context->components->nextIndex = kWidgetSlotLimit;
  jsval args[1] = {STRING_TO_JSVAL(js_new_string_copy_z(context->jsContext, "refused"))};
  JSObject* made = widget_find_component_class("window")(context->jsContext, context->globalObject, 1, args);
  // The index is restored before any expectation, so the fixture's teardown sees the real table.
  context->components->nextIndex = saved;
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(eval("typeof refused"), "undefined");
}

TEST_F(WindowScript, PropertyChecksAndBackgrounds) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  // In this sequence bgAlpha keeps only the low byte: 0x180 is stored as 0x80, which is 128. A
  // colour set while an image is present fails with code 0 and an empty message. Clearing the
  // image with '' leaves bgColor at 0.
  check({
      {"page.visible = 2", "<failed> 4 invalid parameter"},
      {"page.visible = 'yes'", "<failed> 4 invalid parameter"},
      {"page.visible = 0; page.visible", "false"},
      {"page.visible = true; page.visible", "true"},
      {"page.width = 1.5", "<failed> 4 invalid parameter"},
      {"page.width = '7'", "<failed> 4 invalid parameter"},
      {"page.onKeyEvent = 3", "<failed> 4 Window callback should be function"},
      {"page.bgImage = 5", "<failed> 4 vp is not string"},
      {"page.bgColor = 0x123456; page.bgColor", "1193046"},
      {"page.bgAlpha = 0x180; page.bgAlpha", "128"},
      // A background image refuses colours silently until it is cleared.
      {"page.bgImage = 'pic.png'; page.bgImage", "pic.png"},
      {"page.bgColor = 0xFF", "<failed> 0 "},
      {"page.bgImage = ''; page.bgColor", "0"},
      {"page.bgColor = 0xFF; page.bgColor", "255"},
      {"second.bgColor", "0"},
  });
}

// Three free windows, a, b and c, are made from script so the natives have components to move.
TEST_F(WindowScript, ContainerNatives) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  WidgetContext* context = instance_->context;
  auto make = widget_find_component_class("window");
  for (const char* n : {"a", "b", "c"}) {
    jsval args[1] = {STRING_TO_JSVAL(js_new_string_copy_z(context->jsContext, n))};
    ASSERT_NE(make(context->jsContext, context->globalObject, 1, args), nullptr);
  }
  // Trace: page starts as [inner, second], and add(a) makes 3 children. insert(99, b) appends and
  // returns index 3, making 4 children, so removeChildAt(4) is out of range. An index past the end
  // gives code 2 and a negative one code 4. removeChild(b) leaves 3 children, and removeChildAt(0)
  // drops inner, so second comes first.
  check({
      {"page.add(1)", "<failed> 4 Invalid Argument"},
      {"page.add(null)", "<failed> 2 js_object is null"},
      {"page.add({})", "<failed> 2 xlwc_comp is null"},
      {"page.add()", "<failed> 4 Not Exist Argument"},
      {"page.add(a); page.getChildCount()", "3"},
      {"page.insert(99, b)", "3"},
      {"page.insert(-1, c)", "<failed> 4 index is negative"},
      {"page.insert('0', c)", "<failed> 4 invalid argument"},
      {"page.getChildIndex(b)", "3"},
      {"page.getChildAt(3) === b", "true"},
      {"page.getChildAt(9)", "<failed> 2 comp is null"},
      {"page.getChildAt(-1)", "<failed> 4 invalid argument"},
      {"page.removeChildAt(4)", "<failed> 4 invalid argument"},
      {"page.removeChild(b); page.getChildCount()", "3"},
      {"page.removeChildAt(0); page.getChildAt(0) === second", "true"},
      {"b.getParent()", "null"},
      {"page.setBounds(1, 2, 3)", "<failed> 4 Not Exist Argument"},
      {"page.setBounds(1, 2, 3, 'x')", "<failed> 4 Not Exist Argument"},
      {"page.removeAll(); page.getChildCount()", "0"},
      {"page.add(b); page.getChildCount()", "1"},
  });
}

// setBounds on a window moves its parent instead. The parent takes y=20, while the window itself
// sits at 0,0 with the new width and height.
TEST_F(WindowScript, WindowGeometryIsItsParents) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  check({{"page.setBounds(0, 20, 240, 300); page.y + ' ' + page.width + ' ' + page.height", "20 240 300"},
         {"page.getParent()", "null"}});
  TComponent* page = componentOf("page");
  TRectangle own = page->getBounds();
  EXPECT_EQ(own.getX(), 0);
  EXPECT_EQ(own.getY(), 0);
  EXPECT_EQ(own.getWidth(), 240);
  EXPECT_EQ(own.getHeight(), 300);
  EXPECT_EQ(page->getParent()->getBounds().getY(), 20);
}

// Log filled by this file's soft key handler.
std::vector<std::string> g_commands;

TEST_F(WindowScript, SoftkeysReachTheHost) {
  ASSERT_EQ(start("var done = true;", kPage), 0);
  g_commands.clear();
  // Records the command name and its first number. The expected log shows 1 for the label 'Menu'
  // and 0 for the empty label, and a non-string label never reaches the host.
  widget_get_runtime()->onCommand = [](WidgetInstance*, const char*, const char* command, intptr_t a, intptr_t) {
    g_commands.push_back(std::string(command) + " " + std::to_string(a));
    return 0;
  };
  check({{"page.leftSoftkey = 'Menu'; 1", "1"},
         {"page.leftSoftkey = ''; 1", "1"},
         {"page.rightSoftkey = 4", "<failed> 4 vp is not string"}});
  widget_get_runtime()->onCommand = nullptr;
  EXPECT_EQ(g_commands, (std::vector<std::string>{"SET_SOFTKEY 1", "SET_SOFTKEY 0"}));
}

// Handlers named by the page's attributes receive the component object first, then the event's
// kind and its details.
TEST_F(WindowScript, EventsReachNamedHandlers) {
  ASSERT_EQ(start("var seen = []; var answer;"
                  "function onKey(o, a, k) { seen.push(o.name + ' ' + a + ' ' + k); return answer; }"
                  "function onTouch(o, a, x, y) { seen.push(a + ' ' + x + ',' + y); return answer; }"
                  "function onFocus(o, f) { seen.push('focus ' + f); }",
                  kPage),
            0);
  TComponent* page = componentOf("page");
  // The kind is the TEvent key event type: 0 press, 1 release, 2 repeat. The seen field is the
  // line the handler must push.
  struct Key {
    int kind;
    JepKeyValue key;
    const char* seen;
  };
  // Key names as the handler receives them: NUM0 arrives as "0", CODE_4 as "Invalid" and
  // KEYPAD_DONE as "OEM_DONE".
  const Key keys[] = {{0, JEP_KEY_UP, "page PRESS UP"},
                      {1, JEP_KEY_SELECT, "page RELEASE SELECT"},
                      {2, JEP_KEY_NUM0, "page REPEAT 0"},
                      {0, JEP_KEY_CODE_4, "page PRESS Invalid"},
                      {0, JEP_KEY_KEYPAD_DONE, "page PRESS OEM_DONE"},
                      {0, JEP_KEY_POUND, "page PRESS #"}};
  for (const Key& k : keys) {
    eval("seen = []; answer = true;");
    TEvent e;
    e.setKeyEvent(TEvent::KeyEventType(k.kind), k.key, 0);
    EXPECT_TRUE(page->handleKeyEvent(&e));
    EXPECT_EQ(eval("seen.join('|')"), k.seen);
  }
  // A handler returning true stops focus traversal; one returning nothing lets the container move the focus.
  auto* box = static_cast<TContainer*>(page);
  // Focus starts on inner, so a DOWN press has somewhere to go: second, the next focusable child.
  box->setFocusedComponent(componentOf("inner"));
  TEvent down;
  down.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_DOWN, 0);
  eval("seen = []; answer = true;");
  EXPECT_TRUE(page->handleKeyEvent(&down));
  EXPECT_EQ(box->getFocusedComponent(), componentOf("inner"));
  eval("seen = []; answer = undefined;");
  // When the handler returns undefined it still runs, the container then moves the focus, and the
  // event counts as handled.
  EXPECT_TRUE(page->handleKeyEvent(&down));
  EXPECT_EQ(eval("seen.join('|')"), "page PRESS DOWN");
  EXPECT_EQ(box->getFocusedComponent(), componentOf("second"));
  // Touch kinds 3 and 4 reach neither the script nor the container.
  eval("seen = []; answer = true;");
  // Kinds 0 to 2 reach onTouch as DOWN, MOVE and UP with the point. Kinds 3 and 4 return false.
  for (int kind : {0, 1, 2, 3, 4}) {
    TEvent t;
    t.setTouchEvent(kind, CJepPoint(5, 7));
    EXPECT_EQ(page->handleTouchEvent(&t), kind < 3) << kind;
  }
  EXPECT_EQ(eval("seen.join('|')"), "DOWN 5,7|MOVE 5,7|UP 5,7");
  eval("seen = [];");
  TEvent gained;
  // Focus gained and lost events go through fireComponentEvent and reach onFocused with true, then
  // false.
  gained.setComponentEvent(page, JEP_EV_FOCUS_GAINED, 0);
  page->fireComponentEvent(&gained);
  TEvent lost;
  lost.setComponentEvent(page, JEP_EV_FOCUS_LOST, 0);
  page->fireComponentEvent(&lost);
  EXPECT_EQ(eval("seen.join('|')"), "focus true|focus false");
}

TEST_F(WindowScript, ComponentsOutlivingTheirObjectsDispatchNothing) {
  ASSERT_EQ(start("var seen = 0; function onKey() { seen++; return true; }", kPage), 0);
  // The reference keeps the native page alive after stop() tears down the script context.
  TObjectRef<TComponent> page(componentOf("page"));
  stop();
  // The script context is gone: the component answers as a plain container would, touching no record.
  TEvent e;
  e.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_UP, 0);
  // A fresh container with no record gives the answer to expect.
  TObjectRef<TContainer> plain(new TContainer());
  EXPECT_EQ(page->handleKeyEvent(&e), plain->handleKeyEvent(&e));
}

}  // namespace
