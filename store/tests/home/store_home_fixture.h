// The store as the handset runs it, on a fresh handset root of its own, through the real programs: the store
// m100s00301, the application manager, and the real self-upgrade program l0000rw000 asking the loopback store
// server's upgrade port (no newer version unless a test offers one), with the upgrader's stand-in upgrade_peer at
// the downloader's path (it notes its command line in its "peer.log"). The server (store_server.py) answers from
// the small store (small_shop.py: 3 banners, 30 products with their thumbnails, 2 notices), made once for all the
// tests; the store's endpoint values and trusted roots point at it. The handset is the model SCH-M710 with the
// number 01012345678, cellular data up and Wi-Fi off.
//
// Screens are compared as the store's program test compares them: handsetctl's screenshots below the status strip,
// each channel within a tolerance, with the expected pictures in EXPECTED_SCREENS. With STORE_HOME_RECORD naming a
// folder, a comparison writes the settled screen there instead (name.png: the first of three screenshots in a row
// that agree), to be looked at before it is kept; a test waits for what the screen shows first (the server's log).
//
// A test program built on it: store_home_program(NAME SOURCES ...) in this folder's CMakeLists.txt.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"
#include "store_server.h"
#include "store_test_support.h"
#include "windows.h"

namespace store_home_test {

using store_test::Request;
using store_test::StoreServer;

constexpr int kSlowMs = 60000;  // sanitized programs start slowly on a busy machine
constexpr int kW = 480, kH = 800;
constexpr int kTop = 52;        // the status strip above the store's window
constexpr int kTolerance = 12;  // the screen keeps 5 or 6 bits a channel

const char16_t kStoreProgram[] = u"\\VARN\\app\\m100s00301\\m100s00301.exe";
constexpr const char* kDownloaderPath = "\\VARN\\app\\l0000zeldl\\l0000zeldl.exe";
constexpr const char* kUpgraderPath = "\\VARN\\app\\l0000rw000\\l0000rw000.exe";
constexpr const char* kPhoneNumber = "01012345678";
// The paths of the store protocol on the server.
constexpr const char* kStorePath = "/shop_client/scproxy.zel";
constexpr const char* kAlternatePath = "/shop_smile/scproxy.zel";

// Where the home screen's tabs and rows stand on the handset's screen: the store's window starts below the
// status strip; its body below the search bar and top menu (150) holds the notice line (46 high), the banner
// strip (104), the tabs (54) and the rows (106 each), a row's thumbnail 14 pixels in and 7 down.
constexpr int kHomeTabY = kTop + 150 + 150 + 27;
constexpr int kHomeTabX[4] = {60, 180, 300, 420};
constexpr int kHomeRowsTop = kTop + 150 + 204;
constexpr int kHomeRowHeight = 106;
constexpr int kThumbnailX = 14;
constexpr int thumbnailY(int row) { return kHomeRowsTop + kHomeRowHeight * row + 7; }

// A picture of a shop or of the store's resources.
inline hs_test::RgbImage picture(const std::string& file) {
  hs_test::RgbImage image;
  EXPECT_TRUE(hs_test::readPng(file, image)) << file;
  return image;
}

// The pixels of the screen's area at (x, y) that differ from the picture; -1 when it does not lie inside.
inline int differsFrom(const hs_test::RgbImage& shot, int x, int y, const hs_test::RgbImage& pic) {
  if (pic.width == 0 || x < 0 || y < 0 || x + pic.width > shot.width || y + pic.height > shot.height) return -1;
  int n = 0;
  for (int py = 0; py < pic.height; ++py)
    for (int px = 0; px < pic.width; ++px)
      n += !hs_test::closeColours(hs_test::pixelAt(shot, x + px, y + py), hs_test::pixelAt(pic, px, py), kTolerance);
  return n;
}

// The part (x, y, w, h) of a picture; empty when it does not lie inside.
inline hs_test::RgbImage crop(const hs_test::RgbImage& pic, int x, int y, int w, int h) {
  hs_test::RgbImage part;
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > pic.width || y + h > pic.height) return part;
  part.width = w;
  part.height = h;
  for (int row = y; row < y + h; ++row)
    part.rgb.insert(part.rgb.end(), pic.rgb.begin() + (row * pic.width + x) * 3,
                    pic.rgb.begin() + (row * pic.width + x + w) * 3);
  return part;
}

// A rectangle of the screen (screen pixels).
struct Area {
  int x, y, w, h;
  bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

inline std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class StoreHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    root_ = hs_test::makeProcessRoot(std::filesystem::read_symlink("/proc/self/exe", ec).filename().string());
    useModel();
    if (HasFatalFailure()) return;
    certs_ = root_ + "/certs";
    store_test::copyCertificates(root_, MAKE_CERTS, certs_);
    if (HasFatalFailure()) return;
    ASSERT_EQ(hs_test::ctl("trust '" + certs_ + "/trusted.pem'"), 0);
    ASSERT_EQ(hs_test::ctl("network up"), 0);
    ASSERT_EQ(hs_test::ctl("wifi off"), 0);
    shop_ = madeShop(root_, shopScript());
    ASSERT_FALSE(shop_.empty());
    work_ = root_ + "/store_server";
    std::filesystem::create_directories(work_);
    startServer();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(UPGRADE_PEER, kDownloaderPath));
  }

  // The shop's script (made by madeShop) and the folder of the expected pictures: those of the home screens
  // unless a fixture built on this one gives its own.
  virtual std::string shopScript() const { return SMALL_SHOP; }
  virtual std::string expectedScreens() const { return EXPECTED_SCREENS; }

  // (Re)starts the server on the shop's catalogue and points the store and the upgrader at it; its log starts
  // empty again.
  void startServer() {
    server_.reset();
    std::filesystem::remove(work_ + "/requests.log");
    server_ = std::make_unique<StoreServer>(work_, shop_ + "/catalogue.json", certs_ + "/good");
    ASSERT_NE(server_->port("upgrade"), 0) << "the store server did not start";
    ASSERT_TRUE(server_->pointStoreAtIt());
    ASSERT_TRUE(server_->pointUpgraderAtIt());
  }

  void TearDown() override {
    // The stand-ins wait for this; then every program of the handset is closed (or ended).
    for (const char* program : {kDownloaderPath, kUpgraderPath}) std::ofstream(folderOf(program) + "/peer.stop").close();
    programs_.endAll();
    if (HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr")) PostMessageW(manager, WM_CLOSE, 0, 0);
    // What the store and the manager started ends by itself; what is left after that is ended (never this
    // process, which the handset counts among its programs).
    if (!hs_test::waitFor([] { return otherPrograms().empty(); }, 10000))
      for (pid_t pid : otherPrograms()) kill(pid, SIGKILL);
    server_.reset();
  }
  // The handset's running programs but this test.
  static std::vector<pid_t> otherPrograms() {
    std::string list;
    std::vector<pid_t> pids;
    if (hs_test::ctl("processes", &list) != 0) return pids;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
      pid_t pid = static_cast<pid_t>(std::atol(line.c_str()));
      if (pid > 0 && pid != getpid()) pids.push_back(pid);
    }
    return pids;
  }

  // The store of the server that `script` makes, made once for all the tests (again whenever the script changes).
  static std::string madeShop(const std::string& root, const std::string& script) {
    std::string text = hs_test::readFile(script);
    std::string stem = std::filesystem::path(script).stem().string();
    std::replace(stem.begin(), stem.end(), '_', '-');
    char hash[32];
    std::snprintf(hash, sizeof hash, "-%016zx", std::hash<std::string>()(text));
    return store_test::madeOnce(root, stem + hash, std::string("'") + VARN_PYTHON + "' -S '" + script + "'");
  }

  // ---- the handset

  // The model's device files and the subscriber number, and the package record of a full edition of the
  // store's own version.
  void useModel() {
    for (const auto& f : std::filesystem::directory_iterator(PLATFORM_FIXTURES "/system/SCH-M710"))
      ASSERT_TRUE(hs_test::install(f.path().string(), "\\VARN\\system\\SCH-M710\\" + f.path().filename().string()));
    setRegistry("HKLM\\Software\\Morvane\\Phone", "Number", kPhoneNumber);
    setRegistry("HKLM\\Software\\Morvane\\Package", "AID", "QA00051802");
    setRegistry("HKLM\\Software\\Morvane\\Package", "VERSION", "1.18.00");
  }
  // A text value of the handset's registry, through handsetctl.
  static void setRegistry(const std::string& key, const std::string& name, const std::string& value) {
    ASSERT_EQ(hs_test::ctl("reg set '" + key + "' '" + name + "' sz '" + value + "'"), 0) << key << " " << name;
  }
  // The host path of a handset path ("\VARN\app\...").
  std::string hostPath(const std::string& handsetPath) const {
    std::string path = root_ + "/fs" + handsetPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  // The store's own folder on the host ("info" and the resources lie below it).
  std::string storeHome() const { return root_ + "/fs/VARN/app/m100s00301"; }

  // ---- the store

  // Starts the store as the handset starts it: "VARN_NORMAL_ m100s00301" and the words (the action first).
  HANDLE startStore(const std::vector<std::string>& words = {"DEFAULT_ACTION"}) {
    std::string line = "VARN_NORMAL_ m100s00301";
    for (const std::string& w : words) line += " " + w;
    HANDLE store = programs_.start(kStoreProgram, wide(line));
    EXPECT_NE(store, nullptr) << line;
    return store;
  }
  static HWND storeWindow() { return FindWindowW(u"m100s00301", u"Kivo store"); }
  // Whether the program ends within `ms`.
  static bool ends(HANDLE program, int ms = kSlowMs) {
    return program && WaitForSingleObject(program, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
  }
  // Whether a program at this handset path runs.
  static bool running(const std::string& handsetPath) {
    std::string processes;
    return hs_test::ctl("processes", &processes) == 0 && processes.find(handsetPath) != std::string::npos;
  }
  // The host folder of a program's handset path.
  std::string folderOf(const std::string& handsetPath) const {
    std::string exe = hostPath(handsetPath);
    return exe.substr(0, exe.rfind('/'));
  }
  // What the downloader's stand-in noted ("args ..." lines).
  std::string downloaderLog() const { return hs_test::readFile(folderOf(kDownloaderPath) + "/peer.log"); }
  // The self-upgrade program taken off the handset.
  bool removeUpgrader() const { return std::filesystem::remove(hostPath(kUpgraderPath)); }
  // The upgrader's stand-in at the self-upgrade program's path: it notes its command line (upgraderLog) and
  // never answers the store.
  bool silenceUpgrader() const { return hs_test::install(UPGRADE_PEER, kUpgraderPath); }
  std::string upgraderLog() const { return hs_test::readFile(folderOf(kUpgraderPath) + "/peer.log"); }

  // ---- input

  static bool touch(int x, int y) { return hs_test::ctl("touch tap " + std::to_string(x) + " " + std::to_string(y)) == 0; }
  // A drag over `ms` milliseconds.
  static bool drag(int x1, int y1, int x2, int y2, int ms = 300) {
    return hs_test::ctl("touch swipe " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                        std::to_string(y2) + " " + std::to_string(ms)) == 0;
  }
  // A drag in ten steps whose finger rests before it lifts, so that the release flings nothing. The store measures the
  // finger's speed by when it takes each step, and a loaded machine hands it steps queued together: a lift taken in
  // the same millisecond as the last move would fling at that move's speed. So the finger rests on the spot only once
  // the screen has taken the drag (changed and come to rest), and lifts after that rest.
  bool restingDrag(int x1, int y1, int x2, int y2) const {
    auto at = [](const char* what, int x, int y) {
      return hs_test::ctl(std::string("touch ") + what + " " + std::to_string(x) + " " + std::to_string(y)) == 0;
    };
    hs_test::RgbImage before, last, shot;
    bool ok = screenshot(before) && at("down", x1, y1);
    for (int i = 1; i <= 10 && ok; ++i) ok = at("move", x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10);
    ok = ok && hs_test::waitFor(
                   [&] {
                     if (!screenshot(shot)) return false;
                     bool taken = last.width == kW && differing(last, shot, {}) == 0 && differing(before, shot, {}) > 0;
                     last = shot;
                     return taken;
                   },
                   kSlowMs);
    return ok && at("move", x2, y2) && at("up", x2, y2);
  }
  // A screenshot once the screen has stopped changing (two in a row agree).
  hs_test::RgbImage steadyScreenshot() const {
    hs_test::RgbImage last, now;
    EXPECT_TRUE(hs_test::waitFor(
        [&] {
          if (!screenshot(now)) return false;
          bool steady = last.width == kW && hs_test::countDifferingPixels(now, last, 0) == 0;
          last = now;
          return steady;
        },
        kSlowMs));
    return now;
  }
  static bool key(const std::string& name) { return hs_test::ctl("key tap " + name) == 0; }
  // Text typed into the handset's text-entry dialog, which a tapped field opens, and accepted with its left soft
  // key (the field's entry finished).
  bool enter(int x, int y, const std::string& text) const {
    return touch(x, y) && dialogShown(true) && hs_test::ctl("type '" + text + "'") == 0 && key("soft1") &&
           dialogShown(false);
  }
  // Whether the text-entry dialog comes to be shown (or gone): its blue title band at the top of the screen.
  bool dialogShown(bool shown) const {
    hs_test::RgbImage shot;
    return hs_test::waitFor(
        [&] {
          if (!screenshot(shot)) return false;
          uint32_t c = hs_test::pixelAt(shot, 5, kTop + 20);
          bool blue = (c & 0xFF) > ((c >> 16) & 0xFF) + 60;
          return blue == shown;
        },
        kSlowMs);
  }

  // Whether the screen comes to show the picture's inner part (8 pixels in
  // from each side: a row clips its pictures' edges, a label may pad them)
  // with its corner within 4 pixels of (x + 8, y + 8); with `shown` false,
  // whether it comes to show it no more.
  bool showsNear(const hs_test::RgbImage& pic, int x, int y, bool shown = true) {
    hs_test::RgbImage part = crop(pic, 8, 8, pic.width - 16, pic.height - 16), shot;
    auto near = [&] {
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
          if (differsFrom(shot, x + 8 + dx, y + 8 + dy, part) == 0) return true;
      return false;
    };
    bool ok = hs_test::waitFor([&] { return screenshot(shot) && near() == shown; }, kSlowMs);
    if (!ok) {
      hs_test::writePng(root_ + "/seen.png", shot);
      ADD_FAILURE() << (shown ? "not" : "still") << " near (" << x << ", " << y << "); the screen is in " << root_
                    << "/seen.png";
    }
    return ok;
  }
  // Touches home tab `tab` (not the one shown, which sends nothing) and waits until the screen has taken the tab's
  // list. The home screen lets the shown list and its banners go at once and takes the answer's banners with the
  // list it brings: until then a touch on a row or a banner arrow finds nothing, while the banner shown stays. So
  // the answer waits until the shown list has left the screen (the thumbnail `shown` of its row `row` gone), and
  // that row then showing `next` tells that the answer has been taken. The requests since the touch as they were
  // once the tab's (kind 2) had come.
  std::vector<Request> switchHomeTab(int tab, int row, const hs_test::RgbImage& shown, const hs_test::RgbImage& next) {
    const size_t before = requests().size();
    server_->hold({"plain", "tls"});
    std::vector<Request> log;
    if (touch(kHomeTabX[tab], kHomeTabY)) {
      log = waitForRequests([&](const std::vector<Request>& l) {
        return std::any_of(l.begin() + static_cast<long>(std::min(before, l.size())), l.end(),
                           [](const Request& r) { return r.isPost(2); });
      });
      log.erase(log.begin(), log.begin() + static_cast<long>(std::min(before, log.size())));
    }
    bool gone = showsNear(shown, kThumbnailX, thumbnailY(row), false);
    server_->release();
    if (gone) EXPECT_TRUE(showsNear(next, kThumbnailX, thumbnailY(row))) << "tab " << tab << "'s list";
    return log;
  }

  // ---- the server's log

  std::vector<Request> requests() const { return server_->log(); }
  // Waits until the log satisfies `done`; the log as it was then (as it is at the deadline on failure).
  std::vector<Request> waitForRequests(const std::function<bool(const std::vector<Request>&)>& done,
                                       int ms = kSlowMs) const {
    std::vector<Request> log;
    hs_test::waitFor([&] { return done(log = requests()); }, ms);
    return log;
  }
  // Waits for a request that `match` picks; true when one came.
  bool waitForRequest(const std::function<bool(const Request&)>& match, int ms = kSlowMs) const {
    auto log = waitForRequests([&](const std::vector<Request>& l) { return std::any_of(l.begin(), l.end(), match); }, ms);
    return std::any_of(log.begin(), log.end(), match);
  }
  // Waits until the home screen's start-up chain has asked for the count badge, the last of its requests; the
  // log as it was then.
  std::vector<Request> waitForHomeChain(int ms = kSlowMs) const {
    return waitForRequests([](const std::vector<Request>& l) { return !l.empty() && l.back().isPost(31); }, ms);
  }
  // The log in one line a request, for failure messages.
  std::string describe(const std::vector<Request>& log) const {
    std::string out;
    for (const Request& r : log)
      out += r.port + " " + r.method + " " + r.path + (r.kind >= 0 ? " kind " + std::to_string(r.kind) : "") + "\n";
    return out;
  }

  // ---- the screen

  // Takes a screenshot; false when it cannot be read.
  bool screenshot(hs_test::RgbImage& shot) const {
    const std::string file = root_ + "/shot.png";
    return hs_test::ctl("screenshot '" + file + "'") == 0 && hs_test::readPng(file, shot) && shot.width == kW &&
           shot.height == kH;
  }
  // The pixels below the status strip, outside the areas, that differ beyond the tolerance.
  static int differing(const hs_test::RgbImage& a, const hs_test::RgbImage& b, const std::vector<Area>& ignore) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int n = 0;
    for (int y = kTop; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        if (std::any_of(ignore.begin(), ignore.end(), [&](const Area& r) { return r.holds(x, y); })) continue;
        n += !hs_test::closeColours(hs_test::pixelAt(a, x, y), hs_test::pixelAt(b, x, y), kTolerance);
      }
    return n;
  }
  // Whether the screen comes to show the expected picture `name` (EXPECTED_SCREENS/name.png), the areas left out.
  // In recording mode: waits until the screenshots agree for two seconds and writes the first of them as the
  // picture, so that nothing the screen shows only for a moment (a scroll bar fading after a move) is recorded.
  bool screenShows(const std::string& name, const std::vector<Area>& ignore = {}, int ms = kSlowMs) {
    hs_test::RgbImage shot;
    if (const char* record = std::getenv("STORE_HOME_RECORD")) {
      hs_test::RgbImage first;
      auto since = std::chrono::steady_clock::now();
      bool settled = hs_test::waitFor(
          [&] {
            if (!screenshot(shot)) return false;
            auto now = std::chrono::steady_clock::now();
            if (first.width == kW && differing(first, shot, ignore) == 0) return now - since >= std::chrono::seconds(2);
            first = shot, since = now;
            return false;
          },
          ms);
      shot = first;
      std::filesystem::create_directories(record);
      EXPECT_TRUE(settled && hs_test::writePng(std::string(record) + "/" + name + ".png", shot)) << name;
      return settled;
    }
    hs_test::RgbImage expected;
    if (!hs_test::readPng(expectedScreens() + "/" + name + ".png", expected)) {
      ADD_FAILURE() << "no expected picture " << name;
      return false;
    }
    int count = -1;
    bool same = hs_test::waitFor([&] { return screenshot(shot) && (count = differing(shot, expected, ignore)) == 0; }, ms);
    if (!same) {
      std::string seen = root_ + "/" + name + ".seen.png";
      hs_test::writePng(seen, shot);
      ADD_FAILURE() << name << ": " << count << " pixels differ; the screen is in " << seen;
    }
    return same;
  }

  std::string root_, certs_, shop_, work_;
  std::unique_ptr<StoreServer> server_;
  hs_test::Programs programs_;
};

}  // namespace store_home_test
