// The program l0000zeldl started on its own handset root with the application
// manager, one command line after another, against python servers standing in
// for the store's purchase and agent servers (plain, and TLS with a test CA)
// and nginx serving a descriptor. The servers record each request's lines; the
// program's trace is its log file in its home folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "handset.h"
#include "handset_setup.h"
#include "handset_testkit.h"
#include "loopback_server.h"
#include "nginx_server.h"
#include "popup_composite.h"
#include "screen_composite.h"
#include "screen_image.h"
#include "varn_status.h"
#include "windows.h"

namespace {

using downloader_test::setText;

using omadl_test::LoopbackServer;
using omadl_test::NginxServer;

constexpr int kSlowMs = 60000;  // sanitized processes start slowly on a busy machine
const char16_t kProgram[] = u"\\VARN\\app\\l0000zeldl\\l0000zeldl.exe";
const char16_t kTitle[] = u"Kivo store Downloader";
const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 31\r\n\r\n<result><code>1</code></result>";


std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class DownloaderProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    home_ = root_ + "/fs/VARN/app/l0000zeldl";
    downloader_test::useDefaultModel();
    if (HasFatalFailure()) return;
    char min[130] = {};
    ASSERT_GE(TSS_GetSystemStatus("DEV_SYSTEM", "MIN", min, 129), 0);
    min_ = min;
    ASSERT_EQ(hs_test::ctl("wifi off"), 0);
    downloader_test::startWithAppManager(programs_, root_);
  }
  void TearDown() override { programs_.endAll(); }

  // The downloader started with the words after its application id.
  HANDLE start(const std::string& words) {
    std::remove(trace().c_str());
    traceFrom_ = 0;
    return programs_.start(kProgram, u"VARN_NORMAL_ l0000zeldl " + wide(words));
  }
  std::string traceFile() const { return home_ + "/DOWN_TRACE.log"; }
  std::string trace() const { return traceFile(); }
  std::string traceText() const { return hs_test::readFile(traceFile()); }
  bool traces(const std::string& text, int ms = kSlowMs) const {
    return hs_test::waitFor([&] { return traceText().find(text) != std::string::npos; }, ms);
  }
  static HWND window() { return FindWindowW(nullptr, kTitle); }
  static bool exited(HANDLE p, int ms) { return WaitForSingleObject(p, static_cast<DWORD>(ms)) == WAIT_OBJECT_0; }
  // A downloader event posted to the window as the program posts its own.
  static void post(int event, int param1) { PostMessageW(window(), 0x400 + (event - 0x60000), param1, 0); }

  // The one request a server saw: its request line and the headers the downloader adds.
  void expectRequest(LoopbackServer& server, const std::string& target) {
    ASSERT_TRUE(hs_test::waitFor([&] { return server.request().find("\r\n\r\n") != std::string::npos; }, kSlowMs))
        << traceText();
    std::string r = server.request();
    char profile[1024] = {};  // it names the network in use
    ASSERT_GE(TSS_GetSystemStatus("DEV_SYSTEM", "PROFILEURI", profile, sizeof profile - 1), 0);
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET " + target + " HTTP/1.1") << r;
    // The profile's first characters name the connection up at the time.
    size_t agent = r.find("\r\nUser-Agent: ");
    ASSERT_NE(agent, std::string::npos) << r;
    std::string value = r.substr(agent + 14, r.find("\r\n", agent + 2) - agent - 14);
    EXPECT_EQ(value.substr(std::min<size_t>(5, value.size())), std::string(profile).substr(5)) << r;
    EXPECT_NE(r.find("\r\nMDN: " + min_ + "\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\nAccept-Charset: iso-8859-1\r\n"), std::string::npos) << r;
  }
  // Ends a downloader that waits for the store with DL_EVENT_EXIT 0.
  void endNow(HANDLE p) {
    post(0x60002, 0);
    EXPECT_TRUE(exited(p, kSlowMs));
  }

  // The button-less popup of two lines at row 150: the screenshot shows the
  // popup's pictures as ImageMagick composites them, and its lines centred
  // inside it.
  void expectPidNotice() {
    using namespace dlui_test;
    std::vector<uint16_t> expected = composite(background(150, false));
    ASSERT_EQ(expected.size(), static_cast<size_t>(kW * kH));
    const int top = 150, bottom = 150 + 130 + 100 + 44;
    hs_test::RgbImage shot;
    std::string file = root_ + "/pid.png";
    int left = kW, right = -1, first = kH, last = -1;
    // The screen shows the popup once its flush has reached it.
    ASSERT_TRUE(hs_test::waitFor(
        [&] {
          if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot) || shot.width != kW ||
              shot.height != kH)
            return false;
          left = kW, right = -1, first = kH, last = -1;
          for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kW; ++x) {
              const uint8_t* px = &shot.rgb[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 3];
              uint16_t got = static_cast<uint16_t>((px[0] & 0xF8) << 8 | (px[1] & 0xFC) << 3 | px[2] >> 3);
              if (near565(got, expected[static_cast<size_t>(y) * kW + x])) continue;
              left = std::min(left, x), right = std::max(right, x), first = std::min(first, y), last = std::max(last, y);
            }
          return last >= 0;
        },
        kSlowMs));
    // Only the two lines differ from the pictures: inside the popup, below its top, centred.
    EXPECT_GT(first, top + 20);
    EXPECT_LT(last, bottom - 20);
    EXPECT_GT(last - first, 40) << "two lines";
    EXPECT_NEAR(left, kW - 1 - right, 3);
    EXPECT_GT(left, 10);
  }

  // Whether the screen shows the expected picture outside the title's rows
  // (the title is text over the state line; the flush may take a moment).
  bool screenShows(const std::vector<uint16_t>& expected, int ms = kSlowMs) {
    using namespace dlui_test;
    std::string file = root_ + "/shot.png";
    return hs_test::waitFor(
        [&] {
          hs_test::RgbImage shot;
          if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot) || shot.width != kW ||
              shot.height != kH || expected.size() != static_cast<size_t>(kW * kH))
            return false;
          for (int y = 0; y < kH; ++y) {
            if (y >= 236 && y <= 320) continue;
            for (int x = 0; x < kW; ++x) {
              const uint8_t* px = &shot.rgb[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 3];
              uint16_t got = static_cast<uint16_t>((px[0] & 0xF8) << 8 | (px[1] & 0xFC) << 3 | px[2] >> 3);
              if (!near565(got, expected[static_cast<size_t>(y) * kW + x])) return false;
            }
          }
          return true;
        },
        ms);
  }

  std::string root_, home_, min_;
  size_t traceFrom_ = 0;
  hs_test::Programs programs_;
};

TEST_F(DownloaderProgram, CommandLinesReachTheirStoreRequests) {
  std::string certs = root_ + "/certs";
  ASSERT_EQ(std::system(("sh " MAKE_CERTS " '" + certs + "'").c_str()), 0);
  ASSERT_EQ(hs_test::ctl("trust '" + certs + "/trusted.pem'"), 0);
  std::vector<std::string> answer{kAnswer};
  LoopbackServer buy(root_, answer), buySecure(root_, answer, 30, certs + "/good"), agent(root_, answer),
      agentSecure(root_, answer, 30, certs + "/good"), testBuy(root_, answer);
  const char16_t kSettings[] = u"Software\\Morvane\\Downloader";
  for (const char16_t* host : {u"PurchaseHost", u"AgentHost", u"TestPurchaseHost"}) setText(kSettings, host, "localhost");
  setText(kSettings, u"PurchasePort", std::to_string(buy.port()));
  setText(kSettings, u"PurchaseSecurePort", std::to_string(buySecure.port()));
  setText(kSettings, u"AgentPort", std::to_string(agent.port()));
  setText(kSettings, u"AgentSecurePort", std::to_string(agentSecure.port()));
  setText(kSettings, u"TestPurchasePort", std::to_string(testBuy.port()));

  {  // Three words: refused before any window.
    SCOPED_TRACE("three words");
    HANDLE p = start("CREATE_ACTION DL_CONTENTS");
    ASSERT_TRUE(exited(p, kSlowMs));
    EXPECT_NE(traceText().find("Error!!! Insufficient Argument(3)...!"), std::string::npos) << traceText();
    EXPECT_EQ(traceText().find("DLMain()"), std::string::npos);
  }
  {  // CREATE_ACTION with DL_VAS: refused, no screen and no request; END ends the program.
    SCOPED_TRACE("CREATE_ACTION DL_VAS");
    HANDLE p = start("CREATE_ACTION DL_VAS 0000000001");
    ASSERT_TRUE(traces("StartZEL()_[Not support this service, DL_VAS]"));
    EXPECT_NE(window(), nullptr);
    ASSERT_TRUE(hs_test::waitFor([&] { return GetForegroundWindow() == window(); }, kSlowMs));
    ASSERT_EQ(hs_test::ctl("key release end"), 0);
    ASSERT_TRUE(exited(p, kSlowMs));
    EXPECT_EQ(traceText().find("UIDrawScreen()"), std::string::npos);
    for (LoopbackServer* s : {&buy, &buySecure, &agent, &agentSecure, &testBuy}) EXPECT_EQ(s->request(), "");
  }
  {  // DL_VAS on Wi-Fi: template 2 on the secure purchase port; END refused while the store is asked.
    SCOPED_TRACE("DL_VAS on Wi-Fi");
    ASSERT_EQ(hs_test::ctl("wifi on"), 0);
    HANDLE p = start("DEFAULT_ACTION DL_VAS 0000000001");
    expectRequest(buySecure, "/INTF/buy.jsp?P=0000000001&ID=SHOPCL&RM=" + min_ + "&B=0000000001&TYPE=M&RT=D&PLT=WM");
    buySecure.answer(answer);
    ASSERT_TRUE(hs_test::waitFor([&] { return GetForegroundWindow() == window(); }, kSlowMs));
    ASSERT_EQ(hs_test::ctl("key release end"), 0);
    ASSERT_TRUE(traces("END refused [EState:3]"));
    std::string windows;
    hs_test::ctl("windows", &windows);
    EXPECT_NE(windows.find("Kivo store Downloader"), std::string::npos) << windows;
    // An exit three seconds later: still running a moment after, gone after.
    post(0x60002, 3000);
    EXPECT_FALSE(exited(p, 1000));
    EXPECT_TRUE(exited(p, kSlowMs));
    ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  }
  {  // DL_VAS on cellular: template 1 on the plain port; an exit at once overtakes a pending one.
    SCOPED_TRACE("DL_VAS on cellular");
    HANDLE p = start("DEFAULT_ACTION DL_VAS 0000000002");
    expectRequest(buy, "/INTF/buy.jsp?P=0000000002&ID=SHOPCL&RM=" + min_ + "&B=0000000001&TYPE=M&RT=D&PLT=WM");
    buy.answer(answer);
    post(0x60002, 30000);
    post(0x60002, 0);
    EXPECT_TRUE(exited(p, kSlowMs));
  }
  {  // DL_UPGRADE with a nine-character id: the PID notice, and template 4 still sent.
    SCOPED_TRACE("DL_UPGRADE");
    HANDLE p = start("DEFAULT_ACTION DL_UPGRADE 000000001 9 3G");
    expectRequest(buy, "/INTF/buy.jsp?P=000000001&ID=SHOPCL&RM=" + min_ +
                           "&B=FREE1000000000000000&TYPE=M&RT=D&PLT=WM");
    buy.answer(answer);
    EXPECT_NE(traceText().find("ConnectType: 1"), std::string::npos);
    expectPidNotice();
    endNow(p);
  }
  {  // Any other service: the pending products from the agent, plain on cellular, secure on Wi-Fi.
    SCOPED_TRACE("other service");
    HANDLE p = start("DEFAULT_ACTION DL_PENDING 0");
    expectRequest(agent, "/userpoc/IF/dlagent_auth.zel?RM=" + min_ + "&DLAGENT_STATUS=Y&NOTI_TYPE=INSTALL_NOTIFICATION");
    agent.answer(answer);
    endNow(p);
    ASSERT_EQ(hs_test::ctl("wifi on"), 0);
    p = start("DEFAULT_ACTION DL_PENDING 0");
    expectRequest(agentSecure,
                  "/userpoc/IF/dlagent_auth.zel?RM=" + min_ + "&DLAGENT_STATUS=Y&NOTI_TYPE=WIFI_INSTALL_NOTIFICATION");
    agentSecure.answer(answer);
    endNow(p);
    ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  }
  {  // "ServerMode.dat" present: the test purchase server.
    SCOPED_TRACE("ServerMode.dat");
    std::ofstream(home_ + "/ServerMode.dat") << "";
    HANDLE p = start("DEFAULT_ACTION DL_VAS 0000000003");
    expectRequest(testBuy, "/INTF/buy.jsp?P=0000000003&ID=SHOPCL&RM=" + min_ + "&B=0000000001&TYPE=M&RT=D&PLT=WM");
    testBuy.answer(answer);
    endNow(p);
    std::remove((home_ + "/ServerMode.dat").c_str());
  }
  {  // Another carrier's handset: template 3 with vendor and model, whatever the network.
    SCOPED_TRACE("another carrier");
    std::string info = hs_test::readFile(PLATFORM_FIXTURES "/system/SCH-M710/sysinfo.xml");
    info.replace(info.find("PROVIDER=  MRX  "), 16, "PROVIDER=OTHER");
    std::ofstream(root_ + "/fs/VARN/system/SCH-M710/sysinfo.xml") << info;
    HANDLE p = start("DEFAULT_ACTION DL_VAS 0000000004");
    expectRequest(buySecure,
                  "/INTF/buy.jsp?P=0000000004&ID=OTHERS&RM=" + min_ + "&B=0000000001&TYPE=M&RT=D&PLT=WM&UA=SSM710");
    buySecure.answer(answer);
    endNow(p);
  }
}

// The installation leaves the package key where the store client looks for
// the downloader: its "InstallDir" names the program's folder.
TEST_F(DownloaderProgram, InstalledWhereTheStoreLooks) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Morvane ZELDownloader", 0, 0, &key), ERROR_SUCCESS);
  char16_t folder[128] = {};
  DWORD type = 0, bytes = sizeof folder - 2;
  ASSERT_EQ(RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(folder) + u"\\l0000zeldl.exe", std::u16string(kProgram));
}

// The event machine in the download state: reserved codes change nothing, END ends.
TEST_F(DownloaderProgram, EventMachineWhileDownloading) {
  std::string www = root_ + "/www";
  ASSERT_EQ(std::system(("mkdir -p '" + www + "'").c_str()), 0);
  std::ofstream(www + "/dd.xml") << "<media xmlns=\"http://www.openmobilealliance.org/xmlns/dd\"></media>\n";
  NginxServer nginx(root_, www);
  ASSERT_NE(nginx.port(), 0);
  std::string address = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/dd.xml";
  HANDLE p = start("CREATE_ACTION DL_CONTENTS " + address);
  ASSERT_TRUE(hs_test::waitFor([&] { return hs_test::readFile(nginx.log()).find("GET /dd.xml") != std::string::npos; },
                               kSlowMs))
      << traceText();
  EXPECT_NE(traceText().find("ConnectType: 1"), std::string::npos);
  ASSERT_TRUE(traces(", nPercent:0] "));
  // Uncovered, the progress screen is drawn again at its last percentage over
  // whatever covered it.
  std::vector<uint16_t> progress = dlui_test::composite(dlui_test::screenLayers("scr", "scr_bg_store", 0));
  ASSERT_TRUE(screenShows(progress));
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  RECT all{0, 0, dlui_test::kW, dlui_test::kH};
  HBRUSH black = CreateSolidBrush(0);
  FillRect(screen, &all, black);
  DeleteObject(black);
  ReleaseDC(nullptr, screen);
  ASSERT_FALSE(screenShows(progress, 300));
  // The window system sends the uncover message (it is never posted).
  uintptr_t answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window(), 134, 0, 0, 0, kSlowMs, &answer));
  EXPECT_TRUE(screenShows(progress)) << traceText();
  for (int reserved : {0x60009, 0x6000B, 0x6000C, 0x6000E, 0x6000F, 0x60012, 0x60013, 0x60014}) post(reserved, 1);
  ASSERT_TRUE(traces("[type:0x60014, param1:0x1, param2:0x0]"));
  EXPECT_FALSE(exited(p, 200));
  EXPECT_NE(window(), nullptr);
  ASSERT_TRUE(hs_test::waitFor([&] { return GetForegroundWindow() == window(); }, kSlowMs));
  ASSERT_EQ(hs_test::ctl("key release end"), 0);
  EXPECT_TRUE(exited(p, kSlowMs));
}

}  // namespace
