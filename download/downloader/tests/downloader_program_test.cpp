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
#include <thread>
#include <vector>

#include "dd_fixture.h"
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

using hs_test::LoopbackServer;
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
  HANDLE start(const std::string& words, DWORD* processId = nullptr) {
    std::remove(trace().c_str());
    traceFrom_ = 0;
    return programs_.start(kProgram, u"VARN_NORMAL_ l0000zeldl " + wide(words), processId);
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
    EXPECT_EQ(traceText().find("setPolicy()"), std::string::npos) << "the keep-awake policies are set";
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
    // An answer cut short: the retry question waits with the store's phase open.
    buySecure.answer({"HTTP/1.1 200 OK\r\nContent-Length: 31\r\n\r\n<result>"});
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
    // The answer's body does not come while the notice is looked at.
    buy.answer({"HTTP/1.1 200 OK\r\nContent-Length: 31\r\n\r\n"}, 60000);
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
  {  // The store's own switch, "info/ServerMode.dat" in its folder, moves the downloader with it.
    SCOPED_TRACE("the store's ServerMode.dat");
    downloader_test::storeServerMode(root_, "SERVER_MODE_STAGING");
    HANDLE p = start("DEFAULT_ACTION DL_VAS 0000000005");
    expectRequest(testBuy, "/INTF/buy.jsp?P=0000000005&ID=SHOPCL&RM=" + min_ + "&B=0000000001&TYPE=M&RT=D&PLT=WM");
    testBuy.answer(answer);
    endNow(p);
    downloader_test::storeServerMode(root_, nullptr);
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
  // The descriptor trickles in a byte at a time: the download stays at its start.
  std::vector<std::string> trickle{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"};
  for (int i = 0; i < 30; ++i) trickle.push_back(" ");
  LoopbackServer server(root_, trickle, 5000);
  ASSERT_NE(server.port(), 0);
  std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/dd.xml";
  HANDLE p = start("CREATE_ACTION DL_CONTENTS " + address);
  ASSERT_TRUE(hs_test::waitFor([&] { return server.request().find("GET /dd.xml") != std::string::npos; }, kSlowMs))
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

namespace {

// ---------------------------------------------------------------- a download end to end

// The slow media-object server (mo_server.py) over a package file, one plan
// line per connection; over TLS with `cert` (CERT.pem and CERT.key).
class MoServer {
 public:
  MoServer(const std::string& work, const std::string& file, const std::string& plan, const std::string& cert = "") {
    std::string portFile = work + "/mo.port";
    log_ = work + "/mo.log";
    plan_ = work + "/mo.plan";
    setPlan(plan);
    std::string pem = cert + ".pem", key = cert + ".key";
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execl(VARN_PYTHON, "python3", "-S", MO_SERVER, portFile.c_str(), log_.c_str(), file.c_str(), plan_.c_str(),
             cert.empty() ? nullptr : pem.c_str(), key.c_str(), nullptr);
      _exit(127);
    }
    hs_test::waitFor([&] { return !hs_test::readFile(portFile).empty(); }, kSlowMs);
    port_ = std::atoi(hs_test::readFile(portFile).c_str());
  }
  ~MoServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  void setPlan(const std::string& plan) {
    std::ofstream(plan_ + ".tmp") << plan;
    std::rename((plan_ + ".tmp").c_str(), plan_.c_str());
  }
  int port() const { return port_; }
  std::string log() const { return hs_test::readFile(log_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_, plan_;
};

constexpr int kPackageSize = 200000;
// Where the touches land: the selector's install button, the questions' two
// buttons and a notice's one button.
constexpr const char* kInstallButton = "touch tap 240 550";
constexpr const char* kYesButton = "touch tap 140 384";
constexpr const char* kNoButton = "touch tap 340 384";

class DownloadFlow : public DownloaderProgram {
 protected:
  void SetUp() override {
    DownloaderProgram::SetUp();
    if (HasFatalFailure()) return;
    www_ = root_ + "/www";
    ASSERT_EQ(std::system(("mkdir -p '" + www_ + "'").c_str()), 0);
    makePackage();
    if (HasFatalFailure()) return;
    nginx_ = std::make_unique<NginxServer>(root_, www_);
    ASSERT_NE(nginx_->port(), 0);
    notify_ = std::make_unique<LoopbackServer>(root_, std::vector<std::string>{
                                                          "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    popupPicture(true);
  }
  // An installable CAB of exactly kPackageSize bytes: a description and a data
  // file, stored uncompressed, the data sized to make up the rest.
  void makePackage() {
    const std::string src = root_ + "/pkgsrc", cab = root_ + "/pkg.cab";
    ASSERT_EQ(std::system(("mkdir -p '" + src + "'").c_str()), 0);
    std::ofstream(src + "/_package.xml") << "<package name=\"Puzzle\" folder=\"\\Program Files\\Puzzle\">\n"
                                         << "  <file source=\"puzzle.dat\"/>\n</package>\n";
    size_t data = kPackageSize - 1000;
    for (int pass = 0; pass < 2; ++pass) {
      std::string bytes(data, 0);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
      std::ofstream(src + "/puzzle.dat", std::ios::binary) << bytes;
      ASSERT_EQ(hs_test::run("cd '" + src + "' && rm -f '" + cab + "' && gcab -c '" + cab + "' _package.xml puzzle.dat"), 0);
      data += kPackageSize - std::filesystem::file_size(cab);  // the CAB's own bytes stay the same
    }
    ASSERT_EQ(std::filesystem::file_size(cab), static_cast<uintmax_t>(kPackageSize));
  }
  // A descriptor of one media object on the media-object server (reached at
  // `origin`, scheme and host); its address.
  std::string publish(const MoServer& mo, const std::string& objectId = "P0001",
                      const std::string& origin = "http://127.0.0.1") {
    omadl_test::Edits edits{{"SIZE", std::to_string(kPackageSize)},
                            {"SERVER", origin + ":" + std::to_string(mo.port()) + "/pkg.cab"},
                            {"NOTIFY", "http://127.0.0.1:" + std::to_string(notify_->port()) + "/notify"},
                            {"<objectID>P0001</objectID>", "<objectID>" + objectId + "</objectID>"},
                            {"<infoURL>INFO</infoURL>", ""}};
    for (int i = 0; i < 2; ++i)
      for (const char* icon : {"    <iconURI>ICON1</iconURI>\n", "    <iconURI>ICON2</iconURI>\n",
                               "      <iconURI>ICON1</iconURI>\n", "      <iconURI>ICON2</iconURI>\n"})
        edits.push_back({icon, ""});
    std::ofstream(www_ + "/dd.xml") << omadl_test::descriptor(edits);
    return "http://127.0.0.1:" + std::to_string(nginx_->port()) + "/dd.xml";
  }
  // Starts the download and chooses the first storage in the selector.
  HANDLE startAndChoose(const std::string& words) {
    HANDLE p = start(words);
    EXPECT_TRUE(traces("porting_AfterDD()_[MMC:")) << traceText();
    EXPECT_TRUE(hs_test::waitFor([&] { return GetForegroundWindow() == window(); }, kSlowMs));
    EXPECT_EQ(hs_test::ctl(kInstallButton), 0);
    return p;
  }
  // The last percentage the progress callback drew.
  int lastPercent() const {
    std::string text = traceText();
    size_t at = text.rfind(", nPercent:");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 11);
  }
  // The popup's pictures, made once (in SetUp for the popups with buttons): a
  // notice that ends the program leaves three seconds to look at it.
  static const std::vector<uint16_t>& popupPicture(bool buttons) {
    static std::vector<uint16_t> made[2];
    std::vector<uint16_t>& picture = made[buttons ? 1 : 0];
    if (picture.empty()) picture = dlui_test::composite(dlui_test::background(150, buttons));
    return picture;
  }
  // A popup at row 150, with its button row when `buttons`: `bands` bands of
  // rows that differ from its pictures (a line or the buttons each).
  bool showsPopup(int bands, bool buttons) {
    using namespace dlui_test;
    const std::vector<uint16_t>& plain = popupPicture(buttons);
    const int top = 150, bottom = 150 + 130 + (buttons ? 146 : 100) + 44;
    std::string file = root_ + "/popup.png";
    return hs_test::waitFor(
        [&] {
          hs_test::RgbImage shot;
          if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot) || shot.width != kW ||
              shot.height != kH)
            return false;
          int seen = 0;
          bool inBand = false;
          for (int y = top; y < bottom; ++y) {
            bool row = false;
            for (int x = 20; x < kW - 20 && !row; ++x) {
              const uint8_t* px = &shot.rgb[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 3];
              uint16_t got = static_cast<uint16_t>((px[0] & 0xF8) << 8 | (px[1] & 0xFC) << 3 | px[2] >> 3);
              row = !near565(got, plain[static_cast<size_t>(y) * kW + x]);
            }
            if (row && !inBand) ++seen;
            inBand = row;
          }
          lastBands_ = seen;
          return seen == bands;
        },
        kSlowMs);
  }
  int lastBands_ = 0;
  std::vector<uint16_t> progressAt(int percent) {
    return dlui_test::composite(dlui_test::screenLayers("scr", "scr_bg_store", percent));
  }

  std::string www_;
  std::unique_ptr<NginxServer> nginx_;
  std::unique_ptr<LoopbackServer> notify_;
};

// A purchase through the download library: the title and growing
// percentages, a dropped connection answered "yes", the cancel question
// answered "no" with the session paused and resumed from the last
// percentage, then the completion notice and the end three seconds later.
TEST_F(DownloadFlow, APurchaseWithProgressRetryCancelAndCompletion) {
  MoServer mo(root_, root_ + "/pkg.cab", "30 0 0 4000\n100 1500 150 0\n100 4000 5 0\n");
  ASSERT_NE(mo.port(), 0);
  HANDLE p = startAndChoose("CREATE_ACTION DL_CONTENTS " + publish(mo));
  // The first connection stops at 30 % and holds: the screen shows it.
  ASSERT_TRUE(traces(", nPercent:30]")) << traceText();
  EXPECT_TRUE(screenShows(progressAt(30))) << traceText();
  // Then it drops: the retry question, answered "yes".
  ASSERT_TRUE(traces("ProcessRetryPopUp()_[nErrCode:1012, popup:10, nNetTryCnt:0]")) << traceText();
  EXPECT_TRUE(showsPopup(4, true)) << lastBands_;  // three lines, then the buttons
  ASSERT_EQ(hs_test::ctl(kYesButton), 0);
  // The rest comes slowly as a range; CLEAR opens the cancel question and the
  // next progress holds the session.
  ASSERT_TRUE(traces(", nPercent:40]")) << traceText();
  ASSERT_EQ(hs_test::ctl("key release clear"), 0);
  ASSERT_TRUE(traces("paused for the cancel question")) << traceText();
  EXPECT_TRUE(showsPopup(3, true)) << lastBands_;
  int paused = lastPercent();
  EXPECT_GE(paused, 40);
  EXPECT_LT(paused, 100);
  ASSERT_EQ(hs_test::ctl(kNoButton), 0);
  // Resumed from the last percentage: the third connection waits before its bytes.
  EXPECT_TRUE(screenShows(progressAt(paused))) << traceText();
  // The installation, and only then the report and the completion notice.
  ASSERT_TRUE(traces("porting_InstallCab()_[", kSlowMs)) << traceText();
  ASSERT_TRUE(traces("notice:7]", kSlowMs)) << traceText();
  EXPECT_TRUE(showsPopup(3, true)) << lastBands_;
  EXPECT_NE(notify_->request().find("900 SUCCESS"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/Program Files/Puzzle/puzzle.dat"));
  std::string ranges = mo.log();
  EXPECT_EQ(ranges.rfind("-\nRange: bytes=60000-199999\nRange: bytes=", 0), 0u) << ranges;
  (void)p;
}

}  // namespace

namespace {

// How often the trace holds a text.
size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Drops without a new byte between them: three questions answered "yes",
// then the notice and the end three seconds later; new bytes between drops
// allow three more questions.
TEST_F(DownloadFlow, DroppedConnectionsAskThreeTimesThenEnd) {
  MoServer mo(root_, root_ + "/pkg.cab", "10 0 0 0\n10 0 0 0\n20 0 0 0\n20 0 0 0\n");
  ASSERT_NE(mo.port(), 0);
  HANDLE p = startAndChoose("CREATE_ACTION DL_CONTENTS " + publish(mo));
  const std::string question = "ProcessRetryPopUp()_[nErrCode:1012, popup:10, nNetTryCnt:";
  const int tries[] = {0, 1, 0, 1, 2};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(hs_test::waitFor([&] { return countOf(traceText(), question) > i; }, kSlowMs)) << traceText();
    std::string text = traceText();
    size_t at = 0;
    for (size_t n = 0; n <= i; ++n) at = text.find(question, n ? at + 1 : 0);
    EXPECT_EQ(text.substr(at + question.size(), 2), std::to_string(tries[i]) + "]");
    ASSERT_TRUE(showsPopup(4, true)) << lastBands_;
    ASSERT_EQ(hs_test::ctl(kYesButton), 0);
  }
  ASSERT_TRUE(traces("OpenErrPopup()_[nErrCode:1012, lines:2]")) << traceText();
  auto noticed = std::chrono::steady_clock::now();
  EXPECT_TRUE(showsPopup(3, true)) << lastBands_;
  EXPECT_TRUE(exited(p, kSlowMs));
  EXPECT_GE(std::chrono::steady_clock::now() - noticed, std::chrono::milliseconds(2500));
}

// A media object over TLS whose server stalls at 30 %: CLEAR opens the
// cancel question at once and holds the session, no time limit puts the
// retry question in its place, and its "yes" ends the download with nothing
// more asked of the server.
TEST_F(DownloadFlow, CancelWhileASecureServerStalls) {
  std::string certs = root_ + "/certs";
  ASSERT_EQ(std::system(("sh " MAKE_CERTS " '" + certs + "'").c_str()), 0);
  ASSERT_EQ(hs_test::ctl("trust '" + certs + "/trusted.pem'"), 0);
  // The first connection holds far past the 10-second limit of a secure
  // receive; a second one would get the rest.
  MoServer mo(root_, root_ + "/pkg.cab", "30 0 0 90000\n100 0 0 0\n", certs + "/good");
  ASSERT_NE(mo.port(), 0);
  HANDLE p = startAndChoose("CREATE_ACTION DL_CONTENTS " + publish(mo, "P0001", "https://localhost"));
  ASSERT_TRUE(traces(", nPercent:30]")) << traceText();
  ASSERT_EQ(hs_test::ctl("key release clear"), 0);
  ASSERT_TRUE(traces("OpenCancelPopup()_[nRet:1]")) << traceText();
  EXPECT_TRUE(showsPopup(3, true)) << lastBands_;
  ASSERT_EQ(hs_test::ctl(kYesButton), 0);
  EXPECT_TRUE(exited(p, kSlowMs)) << traceText();
  std::string text = traceText();
  EXPECT_NE(text.find("paused for the cancel question"), std::string::npos) << text;
  EXPECT_EQ(text.find("ProcessRetryPopUp()"), std::string::npos) << text;
  EXPECT_EQ(text.find("porting_InstallCab()"), std::string::npos) << text;
  EXPECT_EQ(mo.log(), "-\n");
  EXPECT_EQ(notify_->request(), "");
}

// HTTP failures of the descriptor: 404 shows its notice, a second error
// replaces it and the end stays three seconds after the first; a redirect
// ends without a notice.
TEST_F(DownloadFlow, HttpFailuresShowTheirNotice) {
  HANDLE p = start("CREATE_ACTION DL_CONTENTS http://127.0.0.1:" + std::to_string(nginx_->port()) + "/none.xml");
  ASSERT_TRUE(traces("OpenErrPopup()_[nErrCode:404, lines:4]")) << traceText();
  auto noticed = std::chrono::steady_clock::now();
  // Two seconds on, a second error: the end stays three seconds after the
  // first (it would be five after the first if the second moved it).
  std::this_thread::sleep_until(noticed + std::chrono::milliseconds(2000));
  post(0x60003, 503);
  EXPECT_TRUE(exited(p, kSlowMs));
  auto took = std::chrono::steady_clock::now() - noticed;
  EXPECT_TRUE(traces("OpenErrPopup()_[nErrCode:503, lines:4]")) << traceText();
  EXPECT_GE(took, std::chrono::milliseconds(2500));
  EXPECT_LT(took, std::chrono::milliseconds(4900));

  LoopbackServer moved(root_, {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:9/\r\nContent-Length: 0\r\n\r\n"});
  p = start("CREATE_ACTION DL_CONTENTS http://127.0.0.1:" + std::to_string(moved.port()) + "/dd.xml");
  ASSERT_TRUE(traces("OpenErrPopup()_[nErrCode:302, lines:0]")) << traceText();
  EXPECT_TRUE(exited(p, kSlowMs));
}

// The peak resident memory of a running process in KB, as the kernel counts
// it; 0 once the process is gone.
long peakKB(DWORD processId) {
  std::ifstream status("/proc/" + std::to_string(processId) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// An 8 MB descriptor of empty media objects (each record takes kilobytes):
// refused at its first bytes with the descriptor's notice, the program's peak
// memory that of a run refused for a small page that is no descriptor.
TEST_F(DownloadFlow, AnOversizedDescriptorEndsWithTheDescriptorNotice) {
  {
    std::ofstream big(www_ + "/big.xml");
    big << "<media DDVersion=\"2.0\"><product><compound>true</compound>";
    for (size_t n = 0; n < 8000000; n += 14) big << "<mediaObject/>";  // under the library's 8 MiB for any body
    big << "</product><nextURL>http://127.0.0.1/</nextURL></media>";
  }
  std::ofstream(www_ + "/busy.html") << "<html><body>Busy</body></html>\n";
  auto peakUntilNotice = [&](const std::string& file) {
    DWORD id = 0;
    HANDLE p = start("CREATE_ACTION DL_CONTENTS http://127.0.0.1:" + std::to_string(nginx_->port()) + "/" + file, &id);
    EXPECT_NE(p, nullptr);
    long peak = 0;
    EXPECT_TRUE(hs_test::waitFor(
        [&] {
          peak = std::max(peak, peakKB(id));
          return traceText().find("OpenErrPopup()_[nErrCode:1014, lines:2]") != std::string::npos;
        },
        kSlowMs))
        << traceText();
    peak = std::max(peak, peakKB(id));
    EXPECT_TRUE(showsPopup(3, true)) << lastBands_;  // "DD 분석 오류" / "잠시 후 다시 시도하세요." and the button
    EXPECT_EQ(traceText().find("porting_AfterDD()"), std::string::npos);
    EXPECT_TRUE(exited(p, kSlowMs));
    return peak;
  };
  long small = peakUntilNotice("busy.html");
  long big = peakUntilNotice("big.xml");
  EXPECT_GT(small, 0);
  EXPECT_LT(big, small + 16 * 1024) << "KB at the peak, against " << small << " KB for the small page";
}

// A download whose dropped connection is not tried again, and one cancelled
// on its way: the part of the package written leaves with the program.
TEST_F(DownloadFlow, AnUnfinishedPackageLeavesWithTheProgram) {
  MoServer mo(root_, root_ + "/pkg.cab", "30 0 0 0\n");  // the connection drops at 30 %
  ASSERT_NE(mo.port(), 0);
  HANDLE p = startAndChoose("CREATE_ACTION DL_CONTENTS " + publish(mo));
  ASSERT_TRUE(traces("ProcessRetryPopUp()_[nErrCode:1012, popup:10, nNetTryCnt:0]")) << traceText();
  // The chosen storage's folder as the selector's answer traced it.
  std::string text = traceText();
  size_t at = text.find(", ", text.find("AfterDDResultComboCB()_[")) + 2;
  std::string folder = text.substr(at, text.find("] ", at) - at);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  const std::string package = root_ + "/fs" + folder + "P0001.cab";
  ASSERT_TRUE(std::filesystem::exists(package)) << package;
  EXPECT_EQ(std::filesystem::file_size(package), static_cast<uintmax_t>(kPackageSize * 3 / 10));
  ASSERT_TRUE(showsPopup(4, true)) << lastBands_;
  ASSERT_EQ(hs_test::ctl(kNoButton), 0);
  EXPECT_TRUE(exited(p, kSlowMs));
  EXPECT_FALSE(std::filesystem::exists(package));

  mo.setPlan("30 0 0 60000\n");  // 30 %, then nothing more
  p = startAndChoose("CREATE_ACTION DL_CONTENTS " + publish(mo));
  ASSERT_TRUE(traces(", nPercent:30]")) << traceText();
  ASSERT_TRUE(hs_test::waitFor(
      [&] {
        return std::filesystem::exists(package) &&
               std::filesystem::file_size(package) == static_cast<uintmax_t>(kPackageSize * 3 / 10);
      },
      kSlowMs));
  ASSERT_EQ(hs_test::ctl("key release clear"), 0);
  ASSERT_TRUE(traces("OpenCancelPopup()_[nRet:1]")) << traceText();
  ASSERT_TRUE(showsPopup(3, true)) << lastBands_;
  ASSERT_EQ(hs_test::ctl(kYesButton), 0);
  EXPECT_TRUE(exited(p, kSlowMs));
  EXPECT_FALSE(std::filesystem::exists(package));
}

// A begin that refuses the only object (an object id of 12 characters):
// no notice for "DL_RETURN", the installed-content notice otherwise.
TEST_F(DownloadFlow, ARefusedObjectEndsTheDownload) {
  MoServer mo(root_, root_ + "/pkg.cab", "100 0 0 0\n");
  ASSERT_NE(mo.port(), 0);
  for (const char* service : {"DL_RETURN", "DL_CONTENTS"}) {
    SCOPED_TRACE(service);
    HANDLE p = startAndChoose(std::string("CREATE_ACTION ") + service + " " + publish(mo, "APPID0000012"));
    ASSERT_TRUE(traces("DLBeginCB()_[AppId Len:12]")) << traceText();
    bool isReturn = std::strcmp(service, "DL_RETURN") == 0;
    ASSERT_TRUE(traces(isReturn ? "notice:-1]" : "notice:5]")) << traceText();
    if (!isReturn) {
      EXPECT_TRUE(showsPopup(3, true)) << lastBands_;
    }
    EXPECT_TRUE(exited(p, kSlowMs));
  }
  EXPECT_EQ(mo.log(), "");  // nothing fetched
}

// CLEAR with the selector open: the question takes its place, "no" brings
// it back, "yes" ends the program.
TEST_F(DownloadFlow, CancelWhileTheSelectorIsOpen) {
  MoServer mo(root_, root_ + "/pkg.cab", "100 0 0 0\n");
  ASSERT_NE(mo.port(), 0);
  HANDLE p = start("CREATE_ACTION DL_CONTENTS " + publish(mo));
  ASSERT_TRUE(traces("porting_AfterDD()_[MMC:")) << traceText();
  ASSERT_TRUE(hs_test::waitFor([&] { return GetForegroundWindow() == window(); }, kSlowMs));
  ASSERT_EQ(hs_test::ctl("key release clear"), 0);
  ASSERT_TRUE(traces("OpenCancelPopup()_[nRet:1]")) << traceText();
  EXPECT_TRUE(showsPopup(3, true)) << lastBands_;
  ASSERT_EQ(hs_test::ctl(kNoButton), 0);
  ASSERT_TRUE(hs_test::waitFor([&] { return countOf(traceText(), "porting_AfterDD()_[MMC:") == 2; }, kSlowMs))
      << traceText();
  ASSERT_EQ(hs_test::ctl("key release clear"), 0);
  ASSERT_TRUE(hs_test::waitFor([&] { return countOf(traceText(), "OpenCancelPopup()_[nRet:1]") == 2; }, kSlowMs));
  ASSERT_EQ(hs_test::ctl(kYesButton), 0);
  EXPECT_TRUE(exited(p, kSlowMs));
  EXPECT_EQ(mo.log(), "");
}

// The application manager starts the downloader for a push addressed to it;
// only an address on a store host starts the download, and only the first.
TEST_F(DownloadFlow, APushStartsTheDownload) {
  MoServer mo(root_, root_ + "/pkg.cab", "100 0 0 0\n");
  ASSERT_NE(mo.port(), 0);
  std::string address = publish(mo);
  setText(u"Software\\Morvane\\Downloader", u"PurchaseHost", "127.0.0.1");
  std::remove(traceFile().c_str());
  auto push = [](const std::string& text) { return hs_test::ctl("push '425c\\v\\v\\vl0000zeldl" + text + "'"); };
  ASSERT_EQ(push(" go https://127.0.0.1/dd.xml"), 0);
  ASSERT_TRUE(traces("ProcSmsNotiCB()_[pszUrl == NULL]")) << traceText();
  ASSERT_EQ(push(" go http://evil.example@127.0.0.1/dd.xml"), 0);
  ASSERT_TRUE(traces("ProcSmsNotiCB()_[not a store host: ]")) << traceText();
  ASSERT_EQ(push(" go http://localhost:" + std::to_string(nginx_->port()) + "/dd.xml"), 0);
  ASSERT_TRUE(traces("ProcSmsNotiCB()_[not a store host: localhost]")) << traceText();
  EXPECT_EQ(traceText().find("DLMain()"), std::string::npos);
  ASSERT_EQ(push(" go " + address), 0);
  ASSERT_TRUE(traces("DLMain() argv[2]=" + address)) << traceText();
  ASSERT_TRUE(traces("porting_AfterDD()_[MMC:")) << traceText();
  ASSERT_TRUE(hs_test::waitFor([&] { return GetForegroundWindow() == window(); }, kSlowMs));
  ASSERT_EQ(push(" again " + address), 0);
  ASSERT_TRUE(traces("ProcSmsNotiCB()_[a download was started already]")) << traceText();
  EXPECT_EQ(countOf(hs_test::readFile(nginx_->log()), "GET /dd.xml"), 1u);
  post(0x60002, 0);
  EXPECT_TRUE(hs_test::waitFor([&] { return window() == nullptr; }, kSlowMs));
}

}  // namespace

namespace {

std::string httpAnswer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The store's pending products: the first of two is fetched through the
// purchase address made from the answer, then its descriptor; an empty list
// ends after notice 3 and eight seconds; an answer without an address shows
// the notice of 2001.
TEST_F(DownloadFlow, PendingProductsFromTheStore) {
  MoServer mo(root_, root_ + "/pkg.cab", "100 0 0 0\n");
  ASSERT_NE(mo.port(), 0);
  std::string address = publish(mo);
  LoopbackServer agent(root_, {httpAnswer("<result/>")}), buy(root_, {httpAnswer("<result/>")});
  const char16_t kSettings[] = u"Software\\Morvane\\Downloader";
  setText(kSettings, u"AgentHost", "localhost");
  setText(kSettings, u"AgentPort", std::to_string(agent.port()));
  std::string head = "<result><code>0</code><ip>127.0.0.1</ip><port>" + std::to_string(buy.port()) + "</port>";
  auto product = [](const char* purchase, const char* id, const char* charge) {
    return std::string("<pending_info><prchsId>") + purchase + "</prchsId><prodId>" + id + "</prodId><charge>" +
           charge + "</charge></pending_info>";
  };
  {
    SCOPED_TRACE("two products");
    agent.answer({httpAnswer(head + product("PR1", "0000000011", "Y") + product("PR2", "0000000022", "N") +
                             "</result>")});
    buy.answer({httpAnswer("<result><code>0</code><dd_url>" + address + "</dd_url></result>")});
    HANDLE p = start("DEFAULT_ACTION DL_PENDING 0");
    ASSERT_TRUE(traces("porting_AfterDD()_[MMC:")) << traceText();
    std::string asked = buy.request();
    EXPECT_EQ(asked.substr(0, asked.find("\r\n")),
              "GET /INTF/buy.jsp?P=0000000011&ID=STORDL&RM=" + min_ + "&B=PR1&TYPE=Y&RT=D HTTP/1.1");
    EXPECT_EQ(countOf(asked, "GET "), 1u);
    EXPECT_EQ(hs_test::readFile(nginx_->log()), "GET /dd.xml 200 \"-\"\n");
    endNow(p);
  }
  {
    SCOPED_TRACE("no product");
    agent.answer({httpAnswer(head + "</result>")});
    buy.answer({httpAnswer("<result/>")});
    HANDLE p = start("DEFAULT_ACTION DL_PENDING 0");
    ASSERT_TRUE(traces("UIDrawPopup()_[End]")) << traceText();
    auto noticed = std::chrono::steady_clock::now();
    EXPECT_TRUE(showsPopup(2, true)) << lastBands_;
    EXPECT_TRUE(exited(p, kSlowMs));
    EXPECT_GE(std::chrono::steady_clock::now() - noticed, std::chrono::milliseconds(7000));
    EXPECT_EQ(buy.request(), "");
  }
  {
    SCOPED_TRACE("no address");
    agent.answer({httpAnswer(head + product("PR1", "0000000011", "Y") + "</result>")});
    buy.answer({httpAnswer("<result><code>0</code></result>")});
    HANDLE p = start("DEFAULT_ACTION DL_PENDING 0");
    ASSERT_TRUE(traces("OpenErrPopup()_[nErrCode:2001, lines:2]")) << traceText();
    EXPECT_TRUE(showsPopup(3, true)) << lastBands_;
    EXPECT_TRUE(exited(p, kSlowMs));
  }
}

}  // namespace
