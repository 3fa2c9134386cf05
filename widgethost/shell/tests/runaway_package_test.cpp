// Widgets that do not give the host its thread back, each a package made with zip and run by the host on a fresh
// handset: an endless loop at the top of main.js, in the start handler, or in a key handler (also of a widget that
// keeps END for itself), and strings grown without end. END pressed while such a script runs stops it and ends the
// widget and, with no other widget left, the program; the strings end with out of memory; a loop that nobody stops
// ends after the bound (20 s of the processor) with the general failure, whose dialog ends the program when it
// goes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "handset_testkit.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

const char kMain[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<widget name=\"widget\" mainXML=\"page.xml\" onStart=\"started\"/>\n";
// A page whose panel hears the keys.
const char kPage[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<window name=\"page\" x=\"0\" y=\"0\" width=\"480\" height=\"800\" bgColor=\"#208040\">"
    "<window name=\"panel\" x=\"40\" y=\"200\" width=\"400\" height=\"240\" bgColor=\"#FFFFFF\" onKeyEvent=\"keyed\"/>"
    "</window>\n";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>Runaway Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";
struct Case {
  const char* name;
  const char* script;
  bool select;        // SELECT is pressed (until the script says it heard it) once the widget has started
  const char* ready;  // printed once the script runs its loop
  bool end;           // END is pressed once the script is ready
  const char* report;  // the host's report of the stopped script
};

const Case kCases[] = {
    {"TopLevel", "function started() {}\nfunction keyed() {}\nprint('looping'); while (true) {}\n", false, "looping",
     true, "*  MSG: script stopped: the END key was pressed"},
    {"StartHandler", "function started() { print('looping'); for (;;) { try { while (true) {} } catch (e) {} } }\n"
     "function keyed() {}\n", false, "looping", true, "*  MSG: script stopped: the END key was pressed"},
    {"KeyHandler", "function started() { print('started'); }\n"
     "function keyed(o, action, key) { print('looping ' + key); while (true) {} }\n", true, "looping SELECT", true,
     "*  MSG: script stopped: the END key was pressed"},
    {"KeyHandlerKeepingEnd", "function started() { System.setEndKey(true); print('started'); }\n"
     "function keyed(o, action, key) { print('looping ' + key); while (true) {} }\n", true, "looping SELECT", true,
     "*  MSG: script stopped: the END key was pressed"},
    // Strings of 100,000 characters each made anew, kept until memory runs out.
    {"Strings", "function started() { var big = new Array(100001).join('x'); var kept = [];\n"
     "  for (;;) kept.push((big + kept.length).toUpperCase()); }\nfunction keyed() {}\n", false,
     "*  MSG: out of memory", true, "*  ERR NO: 137"},
    {"Unstopped", "function started() { print('looping'); while (true) {} }\nfunction keyed() {}\n", false, "looping",
     false, "*  MSG: script stopped: it ran longer than 20000 ms"},
};

// Cases are named by their name in test listings.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RunawayWidget : public WidgetHostTest, public ::testing::WithParamInterface<Case> {
 protected:
  bool press(const std::string& key) {
    return hs_test::ctl("key press " + key) == 0 && hs_test::ctl("key release " + key) == 0;
  }
};

TEST_P(RunawayWidget, EndsAndTheProgramWithIt) {
  const Case& c = GetParam();
  ASSERT_TRUE(packWidget(root + "/p", "runaway.widget",
                         {{"main.xml", kMain}, {"page.xml", kPage}, {"widget.manifest", kManifest},
                          {"main.js", c.script}}));
  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/runaway.widget");
  ASSERT_NE(host, nullptr);
  if (c.select) {
    ASSERT_TRUE(printed("started")) << hs_test::readFile(out);
    // SELECT until the panel hears it (keys may come before the page has the focus).
    ASSERT_TRUE(hs_test::waitFor([&] { return press("select") && hs_test::waitForLine(out, c.ready, 3000); }, 20000))
        << hs_test::readFile(out);
  }
  ASSERT_TRUE(hs_test::waitForLine(out, c.ready, 30000)) << hs_test::readFile(out);
  auto from = std::chrono::steady_clock::now();
  if (c.end) ASSERT_TRUE(press("end"));
  // The program ends: by END, or by the failure dialog going after its 2 s.
  EXPECT_EQ(WaitForSingleObject(host, 90000), WAIT_OBJECT_0) << hs_test::readFile(out);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
  std::printf("%s: the program ended %lld ms after %s\n", c.name, static_cast<long long>(took.count()),
              c.end ? "END" : "the loop began");
  DWORD code = 1;
  GetExitCodeProcess(host, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_NE(hs_test::readFile(out).find(c.report), std::string::npos) << hs_test::readFile(out);
}

INSTANTIATE_TEST_SUITE_P(Scripts, RunawayWidget, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
