// The widget host end to end on a fresh handset: the manager started when missing, one full-screen window
// "TESSPlayer", a second copy bringing the first forward, a copy under another name refused, the close request
// by vendor, and the END release ending the host half a second later.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "varn_kernel.h"
#include "varn_process.h"
#include "windows.h"

namespace {

// The manager that the programs started ends on its window's close request ("handsetctl stop" would end this
// test's own process as well, which belongs to the handset).
void endManager() {
  HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  if (manager) PostMessageW(manager, WM_CLOSE, 0, 0);
  EXPECT_TRUE(hs_test::waitFor([] { return FindWindowW(u"VARNAPPMGR", u"AppMgr") == nullptr; }, 10000));
}

const char16_t kHost[] = u"\\VARN\\app\\m100s00302\\m100s00302.exe";
// The host is started with the package path alone (split at its blank and joined again).
const char16_t kArgs[] = u"VARN_NORMAL_ /My Storage/w.widget";

std::string shown() { return hs_test::readFile(std::string(HsRoot()) + "/shell/shown"); }

bool exited(HANDLE p, int ms, DWORD* code = nullptr) {
  if (WaitForSingleObject(p, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return false;
  DWORD c = 0;
  GetExitCodeProcess(p, &c);
  if (code) *code = c;
  return true;
}

// How many windows the handset lists with the title.
int countWindows(const std::string& title) {
  std::string out;
  hs_test::ctl("windows", &out);
  int n = 0;
  for (size_t at = out.find(title); at != std::string::npos; at = out.find(title, at + 1)) ++n;
  return n;
}

TEST(Host, StartsOnceShowsTheWindowAndEndsOnTheEndKey) {
  hs_test::makeRoot();
  ASSERT_TRUE(hs_test::install(SAMPLE_PACKAGE, "\\My Storage\\w.widget"));
  hs_test::Programs programs;
  ASSERT_EQ(FindWindowW(u"VARNAPPMGR", u"AppMgr"), nullptr);
  HANDLE host = programs.start(kHost, kArgs);
  ASSERT_NE(host, nullptr);
  HWND window = nullptr;
  ASSERT_TRUE(hs_test::waitFor([&] { return (window = FindWindowW(u"m100s00302", nullptr)) != nullptr; }, 30000));
  EXPECT_NE(FindWindowW(u"VARNAPPMGR", u"AppMgr"), nullptr);  // started because it was missing
  RECT r{};
  ASSERT_TRUE(GetWindowRect(window, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(IsWindowVisible(window));
  // The widget is opened once its package is extracted behind the progress box: its title shows it started.
  EXPECT_TRUE(hs_test::waitFor([] { return countWindows("Hello Widget") == 1; }, 30000));
  // This test joins the platform to ask the manager what runs.
  ASSERT_EQ(TKNL_coreInitEx(GetModuleHandleW(nullptr), "t000000001"), 1);
  int ids[2] = {0, 0};
  EXPECT_EQ(TKNL_FindProcess("m100s00302", ids, 2), 1);

  // A copy under another process name, given a widget, finds the host's mutex taken, says so and ends cleanly
  // without a window or a widget of its own.
  ASSERT_TRUE(hs_test::install(hs_test::imageDir() + "/VARN/app/m100s00302/m100s00302.exe",
                               "\\VARN\\app\\m100s00309\\m100s00309.exe"));
  HANDLE other = programs.start(u"\\VARN\\app\\m100s00309\\m100s00309.exe", kArgs);
  ASSERT_NE(other, nullptr);
  DWORD code = 99;
  ASSERT_TRUE(exited(other, 30000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(shown(), "MessageBox 0 Morvane: 이미 위젯 실행중입니다.\n");
  EXPECT_EQ(countWindows("TESSPlayer"), 0);

  // A second start of the same program brings the first forward and ends without starting the platform.
  SetForegroundWindow(FindWindowW(u"VARNAPPMGR", u"AppMgr"));
  HANDLE second = programs.start(kHost, kArgs);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(exited(second, 30000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(countWindows("Hello Widget"), 1);  // the title the widget gave it

  // A close request is only offered to the application on a vendor other than "SE".
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(exited(host, 1000));

  // The END key's release, unused, ends the host half a second later.
  auto pressed = std::chrono::steady_clock::now();
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  ASSERT_TRUE(exited(host, 10000, &code));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
  EXPECT_EQ(code, 0u);
  EXPECT_GE(took.count(), 450);
  EXPECT_FALSE(IsWindow(window));
  // The host left the platform on its way out: the manager no longer counts it.
  EXPECT_TRUE(hs_test::waitFor([&] { return TKNL_FindProcess("m100s00302", ids, 2) == -1; }, 5000));
  TKNL_coreFinalize();
  endManager();
}

TEST(Host, CloseRequestEndsAtOnceOnVendorSE) {
  hs_test::makeRoot();
  ASSERT_TRUE(hs_test::install(SAMPLE_PACKAGE, "\\My Storage\\w.widget"));
  ASSERT_EQ(HsProfileSet("model", "SE-TEST"), 0);
  std::string info = std::string(HsRoot()) + "/fs/VARN/system/SE-TEST";
  ASSERT_EQ(std::system(("mkdir -p '" + info + "' && printf 'VENDOR=SE\\nMODEL_CODE=X1\\n' > '" + info +
                         "/sysinfo.xml'").c_str()),
            0);
  hs_test::Programs programs;
  HANDLE host = programs.start(kHost, kArgs);
  ASSERT_NE(host, nullptr);
  HWND window = nullptr;
  ASSERT_TRUE(hs_test::waitFor([&] { return (window = FindWindowW(u"m100s00302", nullptr)) != nullptr; }, 30000));
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 99;
  ASSERT_TRUE(exited(host, 10000, &code));
  EXPECT_EQ(code, 0u);
  endManager();
}

}  // namespace
