// A purchase end to end: the program l0000zeldl on its own handset root with
// the application manager, a descriptor and a CAB made with gcab served by
// nginx, the install-notify address on a python recorder; the selector is
// answered with handsetctl touch. The package ends up installed by the
// handset's CAB installer through l00placer0, its key carries the store's
// values, and the program ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dd_fixture.h"
#include "handset.h"
#include "handset_setup.h"
#include "handset_testkit.h"
#include "loopback_server.h"
#include "nginx_server.h"
#include "windows.h"

namespace {

using downloader_test::setText;
using hs_test::LoopbackServer;
using omadl_test::NginxServer;

constexpr int kSlowMs = 60000;
const char16_t kProgram[] = u"\\VARN\\app\\l0000zeldl\\l0000zeldl.exe";

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string regValue(const std::string& key, const char* name) {
  std::string out;
  if (hs_test::ctl("reg get 'HKLM\\Software\\Apps\\" + key + "' " + name + " 2>/dev/null", &out) != 0) return "(none)";
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class Purchase : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    home_ = root_ + "/fs/VARN/app/l0000zeldl";
    downloader_test::useDefaultModel();
    if (HasFatalFailure()) return;
    ASSERT_EQ(hs_test::ctl("wifi on"), 0);
    downloader_test::startWithAppManager(programs_, root_);
    if (HasFatalFailure()) return;
    www_ = root_ + "/www";
    std::filesystem::create_directories(www_ + "/src");
    nginx_ = std::make_unique<NginxServer>(root_, www_);
    ASSERT_NE(nginx_->port(), 0);
    notify_ = std::make_unique<LoopbackServer>(
        root_, std::vector<std::string>{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    ASSERT_NE(notify_->port(), 0);
  }
  void TearDown() override { programs_.endAll(); }

  std::string web(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(nginx_->port()) + path; }

  // A package as a CAB and its descriptor; the descriptor's address.
  std::string publish(const std::string& id, const std::string& type, const std::string& name = "Star Game",
                      std::string notify = "") {
    std::ofstream(www_ + "/src/_package.xml")
        << "<package name=\"" << name << "\" folder=\"\\Program Files\\" << name << "\">\n"
        << "  <file source=\"game.exe\"/>\n  <shortcut name=\"" << name << "\" target=\"game.exe\"/>\n</package>\n";
    std::ofstream(www_ + "/src/game.exe") << "#!/bin/sh\necho \"started $*\" >> \"$VARN_HANDSET_ROOT/game.log\"\n";
    EXPECT_EQ(hs_test::run("cd '" + www_ + "/src' && gcab -c '" + www_ + "/game.cab' _package.xml game.exe"), 0);
    std::ofstream(www_ + "/icon.png") << "\x89PNG\r\n\x1a\nicon";
    std::string size = std::to_string(std::filesystem::file_size(www_ + "/game.cab"));
    if (notify.empty()) notify = "http://127.0.0.1:" + std::to_string(notify_->port()) + "/notify";
    omadl_test::Edits edits{{"P0001", id},           {"application/vnd.ms-cab-compressed", type},
                            {"SIZE", size},          {"SERVER", web("/game.cab")},
                            {"NOTIFY", notify},      {"INFO", web("/none")},
                            {"ICON1", web("/icon.png")}, {"ICON2", web("/icon.png")},
                            {"ICON1", web("/icon.png")}, {"ICON2", web("/icon.png")}};
    std::ofstream(www_ + "/dd.xml") << omadl_test::descriptor(edits);
    return web("/dd.xml");
  }

  std::string trace() const { return hs_test::readFile(home_ + "/DOWN_TRACE.log"); }

  // The downloader started with the words; the install-location selector's
  // button takes the first location; the program ends.
  void buy(const std::string& words) {
    auto fetches = [&] {
      std::string log = hs_test::readFile(nginx_->log());
      size_t count = 0;
      for (size_t at = log.find("GET /game.cab"); at != std::string::npos; at = log.find("GET /game.cab", at + 1))
        ++count;
      return count;
    };
    const size_t before = fetches();
    HANDLE p = programs_.start(kProgram, u"VARN_NORMAL_ l0000dlapp " + wide(words));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(hs_test::waitFor(
        [&] {
          hs_test::ctl("touch tap 240 550");
          return fetches() > before;
        },
        kSlowMs))
        << trace();
    ASSERT_EQ(WaitForSingleObject(p, kSlowMs), WAIT_OBJECT_0) << trace();
  }

  std::string root_, home_, www_;
  std::unique_ptr<NginxServer> nginx_;
  std::unique_ptr<LoopbackServer> notify_;
  hs_test::Programs programs_;
};

TEST_F(Purchase, DownloadedInstalledReportedEnded) {
  // The storage the selector offers first on this model.
  std::filesystem::create_directories(root_ + "/fs/Pelo Store");
  setText(u"Software\\Apps\\Morvane HomeDeck", u"InstallDir", "\\Program Files\\HomeDeck");
  std::string address = publish("QA0000001", "application/x-varn-app");
  buy("CREATE_ACTION DL_CONTENTS " + address + " Wi-Fi");
  if (HasFatalFailure()) return;
  EXPECT_EQ(regValue("Star Game", "AID"), "QA0000001") << trace();
  EXPECT_EQ(regValue("Star Game", "VERSION"), "1.2.00");
  EXPECT_EQ(regValue("Star Game", "VARN"), "1 (0x1)");
  EXPECT_EQ(regValue("Star Game", "NEW_ITEM"), "1 (0x1)");
  EXPECT_EQ(regValue("Star Game", "DDURL"), address);
  EXPECT_EQ(regValue("Morvane HomeDeck", "NEW_ITEM_COUNT"), "1 (0x1)");
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/Program Files/Star Game/game.exe"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/Windows/시작 메뉴/프로그램/Star Game.lnk"));
  // Delete-after-install is the selector's first choice.
  EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/Pelo Store/Kivostore/QA0000001.cab"));
  EXPECT_NE(notify_->request().find("900 SUCCESS"), std::string::npos);
  EXPECT_EQ(hs_test::readFile(root_ + "/game.log"), "") << "only a return session starts the program";
}

// A session from the portal browser ("DL_RETURN"): once installed, the
// program is started.
TEST_F(Purchase, ReturnSessionStartsTheProgram) {
  std::string address = publish("QA0000002", "application/x-widget-app", "Moon Game");
  buy("CREATE_ACTION DL_RETURN " + address);
  if (HasFatalFailure()) return;
  EXPECT_EQ(regValue("Moon Game", "AID"), "QA0000002") << trace();
  EXPECT_EQ(regValue("Moon Game", "VARN"), "0 (0x0)");
  EXPECT_TRUE(hs_test::waitFor([&] { return hs_test::readFile(root_ + "/game.log") == "started \n"; }, kSlowMs))
      << hs_test::readFile(root_ + "/game.log") << trace();
}

// On a fresh root of this model the maker's storage, first in the list, is not
// there: the selector offers main memory instead, and a package of under 1 KB
// (0 KB needed) is installed from there rather than failing to be stored.
TEST_F(Purchase, AMissingStorageIsNotTheDefault) {
  ASSERT_FALSE(std::filesystem::exists(root_ + "/fs/Pelo Store"));
  std::string address = publish("QA0000003", "application/x-varn-app", "Sun Game");
  ASSERT_LT(std::filesystem::file_size(www_ + "/game.cab"), 1024u);
  buy("CREATE_ACTION DL_CONTENTS " + address + " Wi-Fi");
  if (HasFatalFailure()) return;
  EXPECT_EQ(regValue("Sun Game", "AID"), "QA0000003") << trace();
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/Program Files/Sun Game/game.exe"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/Pelo Store"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/tmp/QA0000003.cab")) << "deleted after installing";
  EXPECT_NE(notify_->request().find("900 SUCCESS"), std::string::npos);
}

// An install-notify address the library cannot use (another scheme, no path)
// ends the report step at once with its error's notice, and the program ends
// by itself: no question whose "yes" would leave the progress screen waiting.
TEST_F(Purchase, AnUnusableNotifyAddressEndsTheDownloader) {
  std::filesystem::create_directories(root_ + "/fs/Pelo Store");
  const std::string port = std::to_string(notify_->port());
  const std::string addresses[] = {"ftp://127.0.0.1:" + port + "/notify", "file:///tmp/notify",
                                   "http://127.0.0.1:" + port};
  int n = 0;
  for (const auto& notify : addresses) {
    SCOPED_TRACE(notify);
    const std::string id = "QA000001" + std::to_string(++n), name = "Game " + std::to_string(n);
    buy("CREATE_ACTION DL_CONTENTS " + publish(id, "application/x-varn-app", name, notify) + " Wi-Fi");
    if (HasFatalFailure()) return;
    EXPECT_EQ(regValue(name, "AID"), id) << trace();
    EXPECT_EQ(notify_->request(), "");
  }
}

// A package named like the downloader's own takes over neither its key nor a
// folder: the installation is refused whole (nothing of it stays, no report
// of success), and the next purchase still runs the same downloader.
TEST_F(Purchase, APackageNamedLikeTheDownloaderIsRefusedWhole) {
  std::filesystem::create_directories(root_ + "/fs/Pelo Store");
  ASSERT_EQ(regValue("Morvane ZELDownloader", "InstallDir"), "\\VARN\\app\\l0000zeldl");
  buy("CREATE_ACTION DL_CONTENTS " + publish("QA0000004", "application/x-varn-app", "Morvane ZELDownloader") +
      " Wi-Fi");
  if (HasFatalFailure()) return;
  EXPECT_EQ(regValue("Morvane ZELDownloader", "InstallDir"), "\\VARN\\app\\l0000zeldl") << trace();
  EXPECT_EQ(regValue("Morvane ZELDownloader", "AID"), "(none)");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/Program Files/Morvane ZELDownloader"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/Windows/시작 메뉴/프로그램/Morvane ZELDownloader.lnk"));
  EXPECT_EQ(notify_->request(), "");
  buy("CREATE_ACTION DL_CONTENTS " + publish("QA0000005", "application/x-varn-app") + " Wi-Fi");
  if (HasFatalFailure()) return;
  EXPECT_EQ(regValue("Star Game", "AID"), "QA0000005") << trace();
}

}  // namespace
