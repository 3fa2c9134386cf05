// The program l0000rw000 on its own handset root with the application
// manager, against a python upgrade server (plain, and TLS with a test CA),
// a stand-in store client whose "Kivo store" window writes down the signals it
// gets, and a stand-in downloader that writes down its command line. The
// server records each request's bytes; the screens are checked by
// handsetctl's screenshots against composites of the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handset_setup.h"
#include "handset_testkit.h"
#include "loopback_server.h"
#include "popup_composite.h"
#include "screen_composite.h"
#include "screen_image.h"
#include "windows.h"

namespace {

using namespace dlui_test;
using hs_test::LoopbackServer;

constexpr int kSlowMs = 60000;  // sanitized processes start slowly on a busy machine
const char16_t kUpgrader[] = u"\\VARN\\app\\l0000rw000\\l0000rw000.exe";
constexpr const char* kProduct = "0000000042";
constexpr int kTop = 150;  // the popups' row

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The upgrade server's answer: header, first item with product id and version.
std::string answer(int command, int result, const std::string& version, size_t length = 67) {
  std::string a(67, '\0');
  a[0] = static_cast<char>(command >> 8), a[1] = static_cast<char>(command & 0xFF);
  a[2] = static_cast<char>(result >> 8), a[3] = static_cast<char>(result & 0xFF);
  a.replace(49, 10, kProduct);
  a.replace(59, version.size(), version);
  a.resize(length, '\0');
  return a;
}
std::string http(const std::string& body, const std::string& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class UpgraderProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    useOneFace();
    downloader_test::useDefaultModel();
    if (HasFatalFailure()) return;
    device("MRX");
    ASSERT_EQ(hs_test::ctl("wifi off"), 0);
    for (const char* value : {"AID sz QA00051803", "VERSION sz 1.17.00", "SERVER sz CM"})
      ASSERT_EQ(hs_test::ctl(std::string("reg set 'HKLM\\Software\\Morvane\\Package' ") + value), 0) << value;
    home_ = root_ + "/fs/VARN/app/l0000rw000";
    std::ofstream(home_ + "/SetDebugMode.dat") << "";
    std::ofstream(home_ + "/SetFileDebugMode.dat") << "";
    // The stand-ins: the downloader's executable, and the store client at its own path.
    ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\l0000zeldl\\l0000zeldl.exe"));
    ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\m100s00301\\m100s00301.exe"));
    downloader_test::startAppManager(programs_, root_, kSlowMs);
  }
  void TearDown() override {
    std::ofstream(root_ + "/fs/VARN/app/l0000zeldl/peer.stop") << "";
    programs_.endAll();
  }

  // The handset's font list holds one face, NanumGothic, so that the
  // upgrader draws with the face the composites' text rows are known for.
  void useOneFace() {
    std::string fonts = root_ + "/fonts";
    std::filesystem::create_directories(fonts + "/faces");
    std::filesystem::create_symlink("/usr/share/fonts/truetype/nanum/NanumGothic.ttf", fonts + "/faces/NanumGothic.ttf");
    std::ofstream(fonts + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts << "/faces</dir><cachedir>"
                                         << fonts << "/cache</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (fonts + "/fonts.conf").c_str(), 1);
  }
  // The model's device file: vendor "KS", model "Z0" and the provider.
  void device(const std::string& provider) {
    std::ofstream(root_ + "/fs/VARN/system/SCH-M710/sysinfo.xml")
        << "[Device]\nVENDOR=KS\nMODEL_CODE=Z0\nMODEL_NAME=SCH-M710\nWIDTH=480\nHEIGHT=800\nPROVIDER=" << provider
        << "\n";
  }
  void serverAt(const LoopbackServer& plain, const LoopbackServer* secure = nullptr) {
    const char16_t kSettings[] = u"Software\\Morvane\\Upgrader";
    downloader_test::setText(kSettings, u"UpgradeHost", "localhost");
    downloader_test::setText(kSettings, u"UpgradePort", std::to_string(plain.port()));
    if (secure) downloader_test::setText(kSettings, u"UpgradeSecurePort", std::to_string(secure->port()));
  }
  // A "Kivo store" window of a program at this application id's path.
  void startStore(const std::string& id = "m100s00301") {
    std::string log = root_ + "/fs/VARN/app/" + id + "/peer.log";
    ASSERT_NE(programs_.start(wide("\\VARN\\app\\" + id + "\\" + id + ".exe"), wide(id)), nullptr);
    ASSERT_TRUE(hs_test::waitFor([&] { return hs_test::readFile(log).find("ready 1") != std::string::npos; }, kSlowMs));
  }
  HANDLE startUpgrader(const std::string& action = "TUPGRADE_ACTION") {
    std::remove(trace().c_str());
    return programs_.start(kUpgrader, u"VARN_NORMAL_ l0000rw000 " + wide(action));
  }
  std::string trace() const { return home_ + "/UPGADE_TRACE.log"; }
  bool traces(const std::string& text, int ms = kSlowMs) const {
    return hs_test::waitFor([&] { return hs_test::readFile(trace()).find(text) != std::string::npos; }, ms);
  }
  // What the store's window wrote since the last mark(); another program's window: all it wrote.
  std::string storeLog(const std::string& id = "m100s00301") const {
    std::string log = hs_test::readFile(root_ + "/fs/VARN/app/" + id + "/peer.log");
    return id == "m100s00301" ? log.substr(std::min(seen_, log.size())) : log;
  }
  void mark() { seen_ += storeLog().size(); }
  std::string downloaderLog() const { return hs_test::readFile(root_ + "/fs/VARN/app/l0000zeldl/peer.log"); }
  bool storeGot(const std::string& signal, int ms = kSlowMs) const {
    return hs_test::waitFor([&] { return storeLog().find("signal " + signal) != std::string::npos; }, ms);
  }
  static bool exited(HANDLE p, int ms = kSlowMs) {
    return WaitForSingleObject(p, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
  }

  // Waits until the screen shows a popup at row 150 over the pictures of
  // `expected`: outside the rows of its lines and button labels the screen
  // is the composite; inside them, `lines` bands of text, the first near
  // the row its line count puts it at.
  void expectPopup(const std::vector<Layer>& layers, int lines, bool wholeScreen, bool buttons = true) {
    std::vector<uint16_t> expected = composite(layers);
    const int popupBottom = kTop + 130 + 2 * (buttons ? 73 : 50) + 44;
    const int firstRow[] = {102, 84, 64, 50};
    const int textTop = kTop + firstRow[lines - 1], labels = kTop + 191, bottom = kTop + 191 + 86;
    std::string file = root_ + "/shot.png";
    int first = -1, left = kW, right = -1;
    bool strayPixels = true;
    std::vector<bool> textRow(kH, false);
    hs_test::waitFor(
        [&] {
          hs_test::RgbImage shot;
          if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot) || shot.width != kW ||
              shot.height != kH)
            return false;
          first = -1, left = kW, right = -1, strayPixels = false;
          std::fill(textRow.begin(), textRow.end(), false);
          int from = wholeScreen ? 0 : kTop, to = wholeScreen ? kH : popupBottom;
          for (int y = from; y < to; ++y)
            for (int x = 0; x < kW; ++x) {
              const uint8_t* px = &shot.rgb[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 3];
              uint16_t got = static_cast<uint16_t>((px[0] & 0xF8) << 8 | (px[1] & 0xFC) << 3 | px[2] >> 3);
              if (near565(got, expected[static_cast<size_t>(y) * kW + x])) continue;
              bool inText = y >= textTop - 4 && y < textTop + lines * 36 + 4;
              bool inLabels = y >= labels && y < bottom;
              if (!inText && !inLabels) strayPixels = true;
              if (inText) {
                textRow[static_cast<size_t>(y)] = true;
                if (first < 0) first = y;
                left = std::min(left, x), right = std::max(right, x);
              }
            }
          return !strayPixels && first >= 0;
        },
        kSlowMs);
    EXPECT_FALSE(strayPixels) << "the screen differs from the pictures outside the text";
    EXPECT_GE(first, textTop - 4) << "no text, or text above the first line's row";
    EXPECT_LT(first, textTop + 20) << "text starts below the first line's row";
    EXPECT_NEAR(left, kW - 1 - right, 4) << "the lines are centred";
    int bands = 0;
    for (int y = 1; y < kH; ++y) bands += textRow[static_cast<size_t>(y)] && !textRow[static_cast<size_t>(y - 1)];
    EXPECT_EQ(bands, lines) << "lines of text";
  }
  std::vector<Layer> popupLayers(std::vector<Layer> under, int buttons) {
    std::vector<Layer> bg = background(kTop, buttons > 0);
    under.insert(under.end(), bg.begin(), bg.end());
    if (buttons == 1) addButton(under, "btn_sel", 48, kTop + 191, 316);
    if (buttons == 2) {
      addButton(under, "btn_sel", 48, kTop + 191, 114);
      addButton(under, "btn_nor", 250, kTop + 191, 114);
    }
    return under;
  }
  // An error notice: one button, `lines` lines, over whatever lies beside it.
  void expectNotice(int lines) { expectPopup(popupLayers({}, 1), lines, false); }

  std::string root_, home_;
  size_t seen_ = 0;
  hs_test::Programs programs_;
};

TEST_F(UpgraderProgram, AcceptedUpgradeClosesTheStoreAndStartsTheDownloader) {
  std::string certs = root_ + "/certs";
  ASSERT_EQ(std::system(("sh " MAKE_CERTS " '" + certs + "'").c_str()), 0);
  ASSERT_EQ(hs_test::ctl("trust '" + certs + "/trusted.pem'"), 0);
  std::vector<std::string> offer{http(answer(0x1601, 0, "1.18.00"))};
  LoopbackServer plain(root_, offer), secure(root_, offer, 30, certs + "/good");
  serverAt(plain, &secure);
  // A newer downloader staged in the upgrader's folder; the installed one is no program.
  std::string installed = root_ + "/fs/VARN/app/l0000zeldl/l0000zeldl.exe";
  std::filesystem::remove(installed);
  std::ofstream(installed) << "an old downloader";
  ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\l0000rw000\\l0000zeldl.exe"));
  startStore();

  HANDLE upgrader = startUpgrader();
  ASSERT_TRUE(hs_test::waitFor([&] { return plain.request().find("\r\n\r\n") != std::string::npos; }, kSlowMs))
      << hs_test::readFile(trace());
  EXPECT_FALSE(std::filesystem::exists(home_ + "/l0000zeldl.exe")) << "the staged downloader was moved";
  EXPECT_EQ(hs_test::readFile(installed), hs_test::readFile(UPGRADE_PEER));
  // The request: POST to the path, the five headers in order, the 21 bytes.
  std::string r = plain.request();
  EXPECT_EQ(r.substr(0, r.find("\r\n")), "POST /shop_client/scproxy.zel HTTP/1.1") << r;
  size_t at = 0;
  for (const char* header : {"\r\nAccept-Language: euc-kr\r\n", "\r\nUser-Agent: ",
                             "\r\nContent-Type: application/octet-stream\r\n",
                             "\r\nCookie: ZELSESSIONID=82nbxwe,3150mtqrp2zh\r\n", "\r\nConnection: Keep-Alive\r\n"}) {
    size_t found = r.find(header, at);
    ASSERT_NE(found, std::string::npos) << header << " in order in\n" << r;
    at = found + 2;
  }
  EXPECT_NE(r.find("\r\nContent-Length: 21\r\n"), std::string::npos) << r;
  std::string body = r.substr(r.find("\r\n\r\n") + 4);
  EXPECT_EQ(body, std::string("\x16\x00" "01012345678\0KSZ01\r\n", 21));
  for (const char* log : {"/UPGADE_TRACE.log", "/OMA20_TRACE.log"})
    EXPECT_EQ(hs_test::readFile(home_ + log).find("82nbxwe"), std::string::npos) << "the session value is never traced";

  // The question over the progress screen; the store is not told anything yet.
  expectPopup(popupLayers(screenLayers("sr", "scr_bg_store", 0), 2), 4, true);
  EXPECT_EQ(storeLog().find("signal"), std::string::npos);
  ASSERT_EQ(hs_test::ctl("touch tap 139 384"), 0);  // "예"
  ASSERT_TRUE(storeGot("0xff00"));
  ASSERT_TRUE(hs_test::waitFor([&] { return !downloaderLog().empty(); }, kSlowMs));
  EXPECT_EQ(downloaderLog(), std::string("args VARN_NORMAL_ l0000zeldl DEFAULT_ACTION DL_UPGRADE ") + kProduct + " 10 3G\n");
  std::string processes;
  EXPECT_EQ(hs_test::ctl("processes", &processes), 0);
  EXPECT_NE(processes.find("l0000zeldl.exe"), std::string::npos) << processes;
  EXPECT_TRUE(exited(upgrader));
  EXPECT_EQ(storeLog().find("0xff01"), std::string::npos);

  // Over Wi-Fi with a provider of another operator: TLS, and "Wi-Fi" for the downloader.
  std::ofstream(root_ + "/fs/VARN/app/l0000zeldl/peer.stop") << "";
  ASSERT_TRUE(hs_test::waitFor([&] { return hs_test::ctl("processes", &processes) == 0 &&
                                           processes.find("l0000zeldl.exe") == std::string::npos; }, kSlowMs));
  std::filesystem::remove(root_ + "/fs/VARN/app/l0000zeldl/peer.stop");
  std::filesystem::remove(root_ + "/fs/VARN/app/l0000zeldl/peer.log");
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  device("Other");
  seen_ = 0;
  std::filesystem::remove(root_ + "/fs/VARN/app/m100s00301/peer.log");
  startStore();
  upgrader = startUpgrader();
  ASSERT_TRUE(hs_test::waitFor([&] { return secure.request().find("\r\n\r\n") != std::string::npos; }, kSlowMs))
      << hs_test::readFile(trace());
  EXPECT_TRUE(traces("ConnectType = 10"));
  EXPECT_TRUE(traces("UIDrawPopup()_[End]"));
  ASSERT_EQ(hs_test::ctl("touch tap 139 384"), 0);
  ASSERT_TRUE(storeGot("0xff00"));
  ASSERT_TRUE(hs_test::waitFor([&] { return !downloaderLog().empty(); }, kSlowMs));
  EXPECT_EQ(downloaderLog(), std::string("args VARN_NORMAL_ l0000zeldl DEFAULT_ACTION DL_UPGRADE ") + kProduct + " 10 Wi-Fi\n");
  EXPECT_TRUE(exited(upgrader));
}

TEST_F(UpgraderProgram, DeclinedOrNoNewerVersionLetsTheStoreGoOn) {
  LoopbackServer server(root_, {http(answer(0x1601, 0, "1.18.00"))});
  serverAt(server);
  startStore();
  {  // "아니오": the store goes on, no downloader.
    HANDLE upgrader = startUpgrader();
    ASSERT_TRUE(traces("UIDrawPopup()_[End]")) << hs_test::readFile(trace());
    ASSERT_EQ(hs_test::ctl("touch tap 341 384"), 0);
    ASSERT_TRUE(storeGot("0xff01"));
    EXPECT_TRUE(exited(upgrader));
    EXPECT_EQ(storeLog().find("0xff00"), std::string::npos);
  }
  struct Case {
    const char* name;
    std::string version;
  };
  for (const Case& c : {Case{"same version", "1.17.00"}, Case{"no version", ""}}) {
    SCOPED_TRACE(c.name);
    mark();
    server.answer({http(answer(0x1601, 0, c.version))});
    HANDLE upgrader = startUpgrader();
    ASSERT_TRUE(storeGot("0xff01"));
    EXPECT_TRUE(exited(upgrader));
    EXPECT_TRUE(traces("Don't need upgrade"));
  }
  {  // Test mode: the question, and whatever the answer the store is never told.
    mark();
    server.answer({http(answer(0x1601, 0, "1.18.00"))});
    HANDLE upgrader = startUpgrader("TUPGRADE_ACTION_TEST");
    ASSERT_TRUE(traces("UIDrawPopup()_[End]")) << hs_test::readFile(trace());
    ASSERT_EQ(hs_test::ctl("touch tap 341 384"), 0);
    EXPECT_TRUE(exited(upgrader));
    EXPECT_TRUE(traces("TUPGRADE_ACTION_TEST Mode"));
    EXPECT_EQ(storeLog().find("signal"), std::string::npos);
  }
  {  // The END key on the question ends the program and closes the store
     // client (its stand-in closes as the store client does on 0xFF00).
    mark();
    HANDLE asked = startUpgrader();
    ASSERT_TRUE(traces("UIDrawPopup()_[End]")) << hs_test::readFile(trace());
    ASSERT_EQ(hs_test::ctl("key tap end"), 0);
    EXPECT_TRUE(storeGot("0xff00"));
    EXPECT_TRUE(exited(asked));
    ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(nullptr, u"Kivo store") == nullptr; }, kSlowMs));
  }
  {  // Without the store client's window no question is shown; an impostor's window hears nothing.
    ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\m100s00309\\m100s00309.exe"));
    startStore("m100s00309");
    HANDLE upgrader = startUpgrader();
    EXPECT_TRUE(exited(upgrader));
    EXPECT_TRUE(traces("Kivo store Window of another program ignored"));
    EXPECT_EQ(hs_test::readFile(trace()).find("UIDrawPopup()_[End]"), std::string::npos);
    EXPECT_NE(storeLog("m100s00309").find("ready 1"), std::string::npos);
    EXPECT_EQ(storeLog("m100s00309").find("signal"), std::string::npos);
  }
}

TEST_F(UpgraderProgram, FailedChecksEndInTheirNotices) {
  LoopbackServer server(root_, {""});
  serverAt(server);
  startStore();
  struct Case {
    const char* name;
    std::string reply;
    int code;
    int lines;  // 0: no notice
  };
  const Case cases[] = {
      {"command 0x1501", http(answer(0x1501, 0, "1.18.00")), 1020, 3},
      {"HTTP 404", http("", "404 Not Found"), 404, 4},
      {"HTTP 300", http("", "300 Multiple Choices"), 300, 0},
      {"30-byte answer", http(answer(0x1601, 0, "", 30)), 1025, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark();
    server.answer({c.reply});
    HANDLE upgrader = startUpgrader();
    ASSERT_TRUE(traces("ProcessErrPopup ContinueParentProcess")) << hs_test::readFile(trace());
    EXPECT_TRUE(traces("ProcessErrPopup()_[nErrCode:" + std::to_string(c.code) + "]"));
    if (c.lines) expectNotice(c.lines);
    // The store goes on, and the program ends about 3 seconds later.
    EXPECT_TRUE(storeGot("0xff01"));
    EXPECT_TRUE(exited(upgrader));
    EXPECT_EQ(hs_test::readFile(trace()).find("OpenErrPopup():UICreatePopup()"), std::string::npos);
  }
}

TEST_F(UpgraderProgram, NoAnswerWithinTwentySeconds) {
  // The server takes the request, says nothing and closes the connection a
  // moment after the response timer's notice came up: that late end of the
  // request must not keep the program from ending.
  LoopbackServer server(root_, {""}, 21500);
  serverAt(server);
  startStore();
  HANDLE upgrader = startUpgrader();
  ASSERT_TRUE(hs_test::waitFor([&] { return server.request().find("\r\n\r\n") != std::string::npos; }, kSlowMs));
  // Uncovered while it waits: the busy notice, four lines and no button.
  PostMessageW(FindWindowW(nullptr, u"Kivo store Upgrader"), 0x86, 1, 0);
  expectPopup(popupLayers({}, 0), 4, false, false);
  ASSERT_TRUE(traces("ResponseTimeoutCB()_[no answer]", 40000)) << hs_test::readFile(trace());
  expectNotice(3);  // the texts of a started check
  EXPECT_TRUE(storeGot("0xff01"));
  EXPECT_TRUE(exited(upgrader, 15000)) << hs_test::readFile(trace());
}

}  // namespace
