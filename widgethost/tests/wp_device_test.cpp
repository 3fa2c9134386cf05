// The widget port's device services on a fresh handset root: device properties from the handset's profile, the
// unsupported queries, application starts, the portal browser started once and then handed URLs through "4627",
// and installed contents compared as whole entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "varn_kernel.h"
#include "windows.h"
#include "wp_device.h"

namespace {

class DeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hs_test::makeProcessRoot("wp_device_test");
    // The application manager, which the platform's calls ask (its output away from the pipe of ctl).
    ASSERT_EQ(hs_test::run("'" + hs_test::handsetctl() + "' --root '" + HsRoot() + "' boot >/dev/null 2>&1"), 0);
    ASSERT_EQ(TKNL_coreInitEx(GetModuleHandleW(nullptr), "t000000001"), 1);
  }
  static void TearDownTestSuite() {
    if (HWND browser = FindWindowW(u"PortalView", u"KOLI")) PostMessageW(browser, WM_CLOSE, 0, 0);
    hs_test::waitFor([] { return FindWindowW(u"PortalView", u"KOLI") == nullptr; }, 5000);
    TKNL_coreFinalize();
    // The boot started the message sender beside the manager.
    if (HWND sender = FindWindowW(u"APPMGR", u"appmgr")) PostMessageW(sender, WM_CLOSE, 0, 0);
    if (HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr")) PostMessageW(manager, WM_CLOSE, 0, 0);
    hs_test::waitFor([] { return FindWindowW(u"VARNAPPMGR", u"AppMgr") == nullptr; }, 10000);
  }
  static std::string property(const char* name, int size = 128) {
    std::string buffer(static_cast<size_t>(size), 'x');
    int rc = wp_get_device_property(name, &buffer[0], size);
    return std::to_string(rc) + ":" + (rc == 0 || rc == -16 ? std::string(buffer.c_str()) : std::string());
  }
};

TEST_F(DeviceTest, PropertiesByExactName) {
  const size_t list = std::strlen(kWpMediaDevices);
  struct Case {
    const char* name;
    int size;
    std::string expected;
  };
  const Case cases[] = {
      {"SCREEN_W", 128, "0:480"},
      {"SCREEN_H", 128, "0:800"},
      {"MODEL", 128, "-1:"},  // the handset's system information says nothing of it
      {"MEDIADEVICES", static_cast<int>(list), "-18:"},
      {"MEDIADEVICES", static_cast<int>(list + 1), std::string("0:") + kWpMediaDevices},
      {"screen_h", 128, "-16:"},
      {"BATTERY", 128, "-16:"},
      {"", 128, "-16:"},
  };
  for (const Case& c : cases) EXPECT_EQ(property(c.name, c.size), c.expected) << c.name << " " << c.size;
  EXPECT_EQ(property("INDICATOR_H").substr(0, 2), "0:");
  // A taller display is reported as 800.
  ASSERT_EQ(HsProfileSet("screen.height", "864"), 0);
  EXPECT_EQ(property("SCREEN_H"), "0:800");
  ASSERT_EQ(HsProfileSet("screen.height", "800"), 0);

  EXPECT_STREQ(wp_get_platform_name(), "Windows Mobile");
  char kept[8] = "kept";
  EXPECT_EQ(wp_get_system_value("ANY", kept, sizeof kept), -16);
  EXPECT_STREQ(kept, "kept");
}

TEST_F(DeviceTest, ApplicationStartResults) {
  const char* none[] = {nullptr};
  EXPECT_EQ(wp_launch_app(0, "x000000099", 0, none), -23);  // not installed
  EXPECT_EQ(wp_launch_app(0, nullptr, 0, none), -9);
}

TEST_F(DeviceTest, PortalBrowserStartedOnceThenHandedUrls) {
  const std::string record = std::string(HsRoot()) + "/shell/portal";
  // Only web pages, and only as one argument.
  for (const char* url : {"ftp://a/b", "http://a b", "http://a\"b", "javascript:x", "", "http://\xB0\xA1"})
    EXPECT_EQ(wp_launch_portal_browser(0, url), -1) << url;
  EXPECT_EQ(wp_launch_portal_browser(0, nullptr), -1);
  EXPECT_EQ(hs_test::readFile(record), "");

  EXPECT_EQ(wp_launch_portal_browser(0, "http://portal.mrx.example/a?b=1&c=2"), 0);
  ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(u"PortalView", u"KOLI") != nullptr; }, 10000));
  EXPECT_TRUE(hs_test::waitForLine(record, "http://portal.mrx.example/a?b=1&c=2"));
  EXPECT_EQ(wp_launch_portal_browser(0, "HTTPS://portal.mrx.example/second"), 0);
  EXPECT_EQ(hs_test::readFile(record), "http://portal.mrx.example/a?b=1&c=2\nHTTPS://portal.mrx.example/second\n");
  std::string windows;
  hs_test::ctl("windows", &windows);
  EXPECT_EQ(windows.find("KOLI"), windows.rfind("KOLI"));  // one browser

  // Without its registry entry the browser is not installed.
  ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\Software\\Apps\\Morvane PortalView'"), 0);
  EXPECT_EQ(wp_launch_portal_browser(0, "http://portal.mrx.example/third"), -1);
}

TEST_F(DeviceTest, ContentsComparedAsWholeEntries) {
  EXPECT_EQ(wp_is_content_installed("m100s00302"), 0);  // no contents of the category on a fresh handset
  struct Case {
    const char* list;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"a01\nb02\nc03", "b02", true},   {"a01\nb02\nc03", "c03", true},  {"a01\nb02\nc03", "a01", true},
      {"a01\nb02\nc03", "b0", false},   {"a01\nb02\nc03", "02\nc", false}, {"a01\nb021", "b02", false},
      {"", "a", false},                 {"a01", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wp_list_has_entry(c.list, c.name), c.found) << c.list << " / " << c.name;
}

}  // namespace
