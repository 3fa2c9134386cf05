// The widget host with the test widget "hostscreen" (widgethost/tests/widgets/hostscreen, zipped here with filler
// entries to 75) on a fresh handset, in one run: the package is extracted and the widget's page shown; SELECT shows
// its question through "SHOW_POPUP" over the page and the answer reaches the script, which asks the host to open a
// package that cannot be opened in its place: the failure dialog shows and, when it goes after 2 s, the program
// ends with no widget left. The screens are checked against the expected pictures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "handset_testkit.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

class HostDialogsOnTheScreen : public WidgetHostTest {
 protected:
  bool press(const std::string& key) {
    return hs_test::ctl("key press " + key) == 0 && hs_test::ctl("key release " + key) == 0;
  }
  bool shows(const std::string& name) { return screenShows(EXPECTED_DIR, name); }
};

TEST_F(HostDialogsOnTheScreen, PackageOpensQuestionIsAnsweredAndTheFailureEndsTheProgram) {
  std::vector<std::pair<std::string, std::string>> filler;
  for (int i = 0; i < 71; ++i) filler.emplace_back("filler" + std::to_string(i) + ".txt", "entry " + std::to_string(i));
  const std::string src = HOSTSCREEN_SOURCE;
  std::string also;
  for (const char* file : {"main.xml", "page.xml", "main.js", "widget.manifest"}) also += " '" + src + "/" + file + "'";
  ASSERT_TRUE(packWidget(root + "/p", "hostscreen.widget", filler, "-j" + also));
  ASSERT_EQ(hs_test::run("printf 'no package' > '" + root + "/broken.txt'"), 0);
  ASSERT_TRUE(hs_test::install(root + "/broken.txt", "\\My Storage\\broken.widget"));
  std::string listing;
  ASSERT_EQ(hs_test::run("unzip -Z1 '" + root + "/p/hostscreen.widget' | wc -l", &listing), 0);
  EXPECT_EQ(std::stoi(listing), 75);

  HANDLE host = startHost(u"VARN_NORMAL_ /My Storage/hostscreen.widget");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(printed("host started")) << hs_test::readFile(out);
  EXPECT_TRUE(shows("page")) << "the screen is in " << root;

  // The question: SELECT again until the panel hears it (keys may come before the page has the focus).
  ASSERT_TRUE(hs_test::waitFor([&] { return press("select") && hs_test::waitForLine(out, "key PRESS SELECT", 3000); },
                               20000))
      << hs_test::readFile(out);
  EXPECT_TRUE(shows("question")) << "the screen is in " << root;
  // OK has the focus; SELECT until the box hears it (keys are dropped while its opening effect runs).
  ASSERT_TRUE(hs_test::waitFor([&] { return press("select") && hs_test::waitForLine(out, "answered OK", 3000); }, 20000))
      << hs_test::readFile(out);

  // The widget made way for the package that fails: its failure dialog, then the end of the program.
  EXPECT_TRUE(printed("host stopped")) << hs_test::readFile(out);
  EXPECT_TRUE(shows("failure")) << "the screen is in " << root;
  EXPECT_EQ(WaitForSingleObject(host, 20000), WAIT_OBJECT_0);
}

}  // namespace
