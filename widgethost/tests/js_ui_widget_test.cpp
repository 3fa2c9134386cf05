// The "widget" tag in the script test host: pages from "mainXML" and loadXML (built once, nested loads bounded,
// names the record cannot keep refused), scripts, components by tag name, manifest texts, resources, host
// commands (no object reaches the host as an address), lifecycle handlers, and the context the script system
// classes read from the global `widget`.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "js_ui_component.h"
#include "script_host.h"
#include "t_container.h"

namespace {

using widget_test::ScriptHost;

std::vector<std::string> g_commands;

int recordCommand(WidgetInstance*, const char* target, const char* command, intptr_t a, intptr_t b) {
  if (std::string(command) == "SET_SOFTKEY") return 0;  // a new window's soft keys
  g_commands.push_back(std::string(target ? target : "host") + " " + command + " " + (a ? "text" : "0") + " " +
                       (b ? "text" : "0"));
  return 0;
}

class WidgetScript : public ScriptHost {
 protected:
  // A file of the widget's package (the test host's widget is "/My Storage/script.widget").
  void put(const std::string& name, const std::string& text) {
    std::string local = root_ + "/" + name + ".src";
    std::ofstream(local, std::ios::binary) << text;
    ASSERT_TRUE(hs_test::install(local, "\\My Storage\\script\\" + name));
  }
  TContainer* rootContainer() { return dynamic_cast<TContainer*>(shown_.get()); }
};

const char kMain[] =
    "<widget name=\"app\" mainXML=\"page.xml\" onStart=\"go\" onMessage=\"heard\" onKeyEvent=\"key\"/>";
const char kPageXml[] =
    "<?xml version=\"1.0\"?><window name=\"page\" x=\"0\" y=\"10\" width=\"300\" height=\"200\" "
    "javascript=\"page.js\"><window name=\"inner\"/></window>";

TEST_F(WidgetScript, MainPageBuiltBeforeTheHandlersAndLoadedOnce) {
  put("page.xml", kPageXml);
  // The page's script runs while the widget element is being built: the widget has no handlers yet.
  put("page.js", "var handlerWhilePage = String(widget.onStart);");
  put("other.xml", "<?xml version=\"1.0\"?><window name=\"other\" width=\"10\" height=\"10\"/>");
  put("res.txt", "ab\x01" "cd");
  put("widget.manifest",
      "<?xml version=\"1.0\"?><widget><title>A title longer than thirty-one bytes \xEC\x8B\x9C</title>"
      "<description>D</description><icon>i.png</icon><version>1.2</version><author>MRX</author></widget>");
  ASSERT_EQ(start("var done = true; var started = [];"
                  "function go(a) { started.push(a); return true; } function heard(a, b, c) { started.push(a + b + c); }"
                  "function key() { started.push('key'); return true; }",
                  kMain),
            0);
  TContainer* root = rootContainer();
  ASSERT_NE(root, nullptr);
  // The root container takes the page's bounds; the page sits at its origin.
  EXPECT_EQ(root->getComponentCount(), 1);
  EXPECT_EQ(root->getBounds().getY(), 10);
  EXPECT_EQ(root->getBounds().getWidth(), 300);
  EXPECT_EQ(root->getComponent(0)->getBounds().getY(), 0);
  EXPECT_TRUE(root->isFocusable());
  EXPECT_EQ(widget_context_of_widget_object(instance_->context->jsContext,
                                            JSVAL_TO_OBJECT([&] {
                                              jsval v = JSVAL_VOID;
                                              js_get_property(instance_->context->jsContext,
                                                              instance_->context->globalObject, "widget", &v);
                                              return v;
                                            }())),
            instance_->context);
  check({
      {"handlerWhilePage", "undefined"},
      {"app.onStart", "go"},
      {"widget === app", "true"},
      {"app.runningMode", "FLOATING"},
      {"app.name = 'x'; app.name", "app"},
      {"app.mainXML", "page.xml"},
      // Loaded before: nothing is built again.
      {"app.loadXML('page.xml') + ' ' + app.loadXML('other.xml') + ' ' + app.loadXML('other.xml')", "true true true"},
      {"app.loadXML('missing.xml')", "false"},
      {"app.loadXML('" + std::string(64, 'p') + "')", "<failed> 4 file name is too long"},
      {"app.loadXML(5)", "<failed> 4 loadXML"},
      {"app.readResource('res.txt').length", "5"},
      {"app.readResource('missing.txt')", "null"},
      {"app.readResource()", "<failed> 4 readResource"},
      {"app.getTitle()", "A title longer than thirty-one bytes \xEC\x8B\x9C"},
      {"app.getDescription() + app.getIcon() + app.getVersion() + app.getAuthor()", "Di.png1.2MRX"},
      {"app.getAuthor(1)", "<failed> 4 js_widget_getAuthor"},
      {"app.getAppId()", "script"},
      {"app.loadJavascript('page.js')", "false"},  // a script name runs once
      {"app.loadJavascript('missing.js')", "false"},
      {"app.loadJavascript(1)", "<failed> 4 loadJavascript"},
  });
  EXPECT_EQ(root->getComponentCount(), 2);
  EXPECT_EQ(eval("String(page.getParent())"), "null");
  // Lifecycle events reach the handlers; the widget object has no key events.
  EXPECT_TRUE(widget_dispatch_event(instance_.get(), kEventStart, "arg", nullptr, nullptr));
  EXPECT_FALSE(widget_dispatch_event(instance_.get(), kEventMessage, "a", "b", "c"));
  EXPECT_FALSE(widget_dispatch_input(instance_.get(), kEventKey, 0, 9, 0));
  EXPECT_EQ(eval("started.join('|')"), "arg|abc");
}

TEST_F(WidgetScript, ComponentsByTagName) {
  ASSERT_EQ(start("var done = true;", "<widget name=\"app\"/>"), 0);
  WidgetContext* context = instance_->context;
  int id = widget_component_tag(context->components->serial, context->components->nextIndex);
  check({
      {"app.createComponent('window', 'made').name", "made"},
      {"made.getParent()", "null"},
      {"app.createComponent('window').name", "window_" + std::to_string(id + 1)},
      {"app.createComponent('nosuch')", "null"},
      {"app.createComponent(5)", "<failed> 4 js_widget_createComponent"},
      {"app.createComponent('window', 'a', 'b')", "<failed> 4 js_widget_createComponent"},
      // The widget itself is no component class.
      {"app.createComponent('widget')", "null"},
  });
  // Windows made this way are children of the widget's root container.
  EXPECT_EQ(rootContainer()->getComponentCount(), 2);
}

TEST_F(WidgetScript, HostCommandsCarryNoAddresses) {
  ASSERT_EQ(start("var done = true;",
                  "<widget name=\"app\"/>"),
            0);
  g_commands.clear();
  widget_get_runtime()->onCommand = recordCommand;
  check({
      {"app.sendMessage(null, 'REPAINT', null, null)", "undefined"},
      {"app.sendMessage('other', 'TEXT', 'a', 'b')", "undefined"},
      // Objects other than dialogs, numbers and booleans go as 0.
      {"app.createComponent('window', 'w'); app.sendMessage(null, 'SHOW_POPUP', w, {})", "undefined"},
      {"app.sendMessage(null, 'SHOW_POPUP', 7, true)", "undefined"},
      {"app.sendMessage(5, 'X', null, null)", "undefined"},
      {"app.sendMessage(null, 'REPAINT', null)", "<failed> 4 sendMessage() Invalid arguments count"},
      {"app.sendMessage(null, null, null, null)", "<failed> 4 sendMessage() 2nd argument is null"},
      {"app.sendMessage(null, 5, null, null)", "<failed> 4 vp is not string"},
      {"app.quit()", "undefined"},
      {"app.refresh()", "undefined"},
      {"app.quit(1)", "<failed> 4 quit()"},
  });
  widget_get_runtime()->onCommand = nullptr;
  EXPECT_EQ(g_commands, (std::vector<std::string>{"host REPAINT 0 0", "other TEXT text text", "host SHOW_POPUP 0 0",
                                                  "host SHOW_POPUP 0 0", "host X 0 0", "host QUIT_WIDGET 0 0",
                                                  "host REPAINT 0 0"}));
}

TEST_F(WidgetScript, PagesThatLoadThemselvesEnd) {
  // Each page holds a widget that loads the same page again: the nesting stops when the component table is full.
  put("loop.xml", "<?xml version=\"1.0\"?><widget name=\"again\" mainXML=\"loop.xml\"/>");
  ASSERT_EQ(start("var done = true;", "<widget name=\"app\" mainXML=\"loop.xml\"/>"), 0);
  EXPECT_EQ(eval("typeof again"), "object");
  EXPECT_EQ(rootContainer()->getComponentCount(), 1);
}

TEST_F(WidgetScript, FailedStarts) {
  // The widget element needs a name.
  EXPECT_NE(start("var done = true;", "<widget mainXML=\"page.xml\"/>"), 0);
  stop();
  // A script that does not compile ends the start; the root's last reference went with its script object.
  EXPECT_NE(start("var a = ;", "<window name=\"w\"><window name=\"v\"/></window>"), 0);
}

}  // namespace
