// Handset services end to end: on a fresh handset, a package made with zip is run by the host; its script sends a
// text message and places a call, seen by the handset, and then starts an installed application asking the host
// to end: the application starts with the script's texts and the host is gone.
#include <gtest/gtest.h>

#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "widget_package_kit.h"
#include "windows.h"

namespace {

const char kMarkup[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget name=\"widget\"/>\n";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>Handset Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";
const char kScript[] =
    "var id = Device.sendShortMessage('hello', '01011112222', '0107');\n"
    "var called = Device.sendVoiceCall('0105551234');\n"
    "System.invokeApplication('p000000001', true, 2, 'sent=' + (id > 0), 'called=' + called);\n";

std::string ctlOut(const std::string& args) {
  std::string out;
  EXPECT_EQ(hs_test::ctl(args, &out), 0) << args;
  return out;
}

TEST(HandsetPackage, MessageCallAndApplicationStartThatEndsTheHost) {
  std::string root = hs_test::makeRoot();
  ASSERT_TRUE(hs_test::install(PROBE_PATH, "\\VARN\\app\\p000000001\\p000000001.exe"));
  ASSERT_TRUE(packWidget(root + "/handset-package", "W0000B1.widget",
                         {{"main.xml", kMarkup}, {"widget.manifest", kManifest}, {"main.js", kScript}}));

  hs_test::Programs programs;
  HANDLE host = programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", u"VARN_NORMAL_ /My Storage/W0000B1.widget");
  ASSERT_NE(host, nullptr);
  std::string report;
  EXPECT_TRUE(hs_test::waitFor(
      [&] {
        hs_test::run("cat '" + root + "'/fs/tmp/probe_*.txt 2>/dev/null", &report);
        return report.find("words") != std::string::npos;
      },
      60000))
      << report;
  EXPECT_NE(report.find("words p000000001|DEFAULT_ACTION|sent=true|called=true\n"), std::string::npos) << report;
  EXPECT_EQ(ctlOut("sent"), "01011112222\thello\t0107\n");
  EXPECT_EQ(ctlOut("calls"), "0105551234\n");
  // The host ended by itself, cleanly (under the sanitizers a leak would be a failing exit).
  ASSERT_EQ(WaitForSingleObject(host, 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(host, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ctlOut("processes").find("m100s00302"), std::string::npos) << ctlOut("processes");
  programs.endAll();
  endManager();
}

}  // namespace
