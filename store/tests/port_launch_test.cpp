// Program launch with real processes on a fresh handset root: the downloader
// (a stand-in that notes its command line) started in each mode, the
// application manager starting the self-upgrade program on the store's
// request, the registry switches, and whether the self-upgrade program
// stands beside the store's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handset_testkit.h"
#include "qvlstd.h"

namespace {

constexpr int kSlowMs = 60000;
const std::string kDownloader = "\\VARN\\app\\l0000zeldl\\l0000zeldl.exe";

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class StorePortLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    ASSERT_TRUE(hs_test::install(UPGRADE_PEER, kDownloader));
    // The stand-ins note their command line and end at once.
    std::ofstream(root_ + "/fs/VARN/app/l0000zeldl/peer.stop") << "";
  }
  void TearDown() override { programs_.endAll(); }
  std::string opened() {
    std::string out;
    EXPECT_EQ(hs_test::ctl("shell opened", &out), 0);
    return out;
  }
  std::string root_;
  hs_test::Programs programs_;
};

TEST_F(StorePortLaunch, TheDownloaderStartsWithTheWordsOfItsMode) {
  EXPECT_STREQ(QVLStd_getDownloaderPath(), kDownloader.c_str());
  const std::string url = "http://dd.kivo.mrx:8080/dd?pid=0000012345&t=1";
  const struct {
    int kind, mode;
    std::string words;
  } cases[] = {
      {7, 0, "l0000dlapp CREATE_ACTION DL_CONTENTS " + url + " Wi-Fi"},
      {3, 0, "l0000dlapp CREATE_ACTION DL_CONTENTS " + url + " 3G"},
      {0, 0, "l0000dlapp CREATE_ACTION DL_CONTENTS " + url},
      {7, 1, "l0000dlapp CREATE_ACTION DL_RETURN " + url},
      {7, 3, "l0000dlapp CREATE_ACTION DL_VAS " + url},
  };
  const std::string log = root_ + "/fs/VARN/app/l0000zeldl/peer.log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    ASSERT_EQ(QVLStd_launchDownloader(url.c_str(), c.kind, c.mode), 0);
    EXPECT_TRUE(hs_test::waitForLine(log, "args " + c.words, kSlowMs)) << hs_test::readFile(log);
    EXPECT_NE(opened().find(kDownloader + " " + c.words + "\n"), std::string::npos) << opened();
  }
  // Another mode starts it with no words.
  ASSERT_EQ(QVLStd_launchDownloader(url.c_str(), 7, 9), 0);
  EXPECT_TRUE(hs_test::waitForLine(log, "args ", kSlowMs)) << hs_test::readFile(log);
}

TEST_F(StorePortLaunch, ADescriptorUrlThatIsNotOneWordIsRefused) {
  const std::string before = opened();
  for (const char* url : {"http://a/b c", "http://a/\"b", "http://a/'b", "http://a/b\nDL_VAS", "http://a/\tb", "",
                          static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(QVLStd_launchDownloader(url, 7, 0), -9) << (url ? url : "null");
    EXPECT_EQ(QVLStd_launchDownloader(url, 0, 3), -9) << (url ? url : "null");
  }
  EXPECT_EQ(opened(), before);
}

TEST_F(StorePortLaunch, WithoutTheInstallFolderTheStartFailsWithTheSystemsError) {
  ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\Software\\Apps\\Morvane ZELDownloader' InstallDir"), 0);
  EXPECT_STREQ(QVLStd_getDownloaderPath(), "\\l0000zeldl.exe");
  int rc = QVLStd_launchDownloader("http://dd/x", 7, 0);
  EXPECT_GT(rc, 0);  // the system's error code, not a layer code
  EXPECT_NE(opened().find("\\l0000zeldl.exe l0000dlapp CREATE_ACTION DL_CONTENTS http://dd/x Wi-Fi"), std::string::npos);
}

// Installed means both: the install key names a folder, and the program file is in it.
TEST_F(StorePortLaunch, TheDownloaderCountsAsInstalledWithItsKeyAndItsFile) {
  EXPECT_TRUE(QVLStd_isDownloaderInstalled());
  const std::string file = root_ + "/fs/VARN/app/l0000zeldl/l0000zeldl.exe";
  std::filesystem::rename(file, file + ".away");
  EXPECT_FALSE(QVLStd_isDownloaderInstalled());
  // A folder of the program's name is no program.
  std::filesystem::create_directory(file);
  EXPECT_FALSE(QVLStd_isDownloaderInstalled());
  std::filesystem::remove(file);
  std::filesystem::rename(file + ".away", file);
  EXPECT_TRUE(QVLStd_isDownloaderInstalled());
  ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\Software\\Apps\\Morvane ZELDownloader' InstallDir"), 0);
  EXPECT_FALSE(QVLStd_isDownloaderInstalled());
}

TEST_F(StorePortLaunch, TheUpgradeRequestHasTheManagerStartTheUpgrader) {
  ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\l0000rw000\\l0000rw000.exe"));
  const std::string home = root_ + "/fs/VARN/app/l0000rw000";
  std::ofstream(home + "/peer.stop") << "";
  // Without the manager nothing is sent.
  EXPECT_EQ(QVLStd_systemCommand("l0000rw000", 0, nullptr, 0), -1);
  EXPECT_EQ(QVLStd_sendToAppManager(nullptr, u"l0000rw000 - TUPGRADE_ACTION"), -1);
  DWORD pid = 0;
  ASSERT_NE(programs_.start(u"\\VARN\\system\\ambroker\\ambroker.exe", u"", &pid), nullptr);
  ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(u"VARNAPPMGR", u"AppMgr") != nullptr; }, kSlowMs));
  EXPECT_EQ(QVLStd_systemCommand("l0000rw000", 0, nullptr, 0), 0);
  ASSERT_TRUE(hs_test::waitFor(
      [&] { return hs_test::readFile(home + "/peer.log").find("TUPGRADE_ACTION") != std::string::npos; }, kSlowMs))
      << hs_test::readFile(home + "/peer.log");
  EXPECT_EQ(hs_test::readFile(home + "/peer.log").rfind("args ", 0), 0u) << hs_test::readFile(home + "/peer.log");
}

TEST_F(StorePortLaunch, RegistrySwitchesAndOtherCommands) {
  // The maker's key: -16 without it, written with it.
  EXPECT_EQ(QVLStd_systemCommand("m100s00301", 5, nullptr, 0), -16);
  std::string out;
  EXPECT_NE(hs_test::ctl("reg get 'HKCU\\Software\\SAMSUNG\\Phone' HSDPAWarningSkip", &out), 0) << out;
  ASSERT_EQ(hs_test::ctl("reg set 'HKCU\\Software\\SAMSUNG\\Phone' Other dword 0"), 0);
  EXPECT_EQ(QVLStd_systemCommand("m100s00301", 5, nullptr, 0), 0);
  ASSERT_EQ(hs_test::ctl("reg get 'HKCU\\Software\\SAMSUNG\\Phone' HSDPAWarningSkip", &out), 0);
  EXPECT_NE(out.find('1'), std::string::npos) << out;
  // The package version, always 256 bytes.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\Package' VERSION sz 1.00.00"), 0);
  EXPECT_EQ(QVLStd_systemCommand("m100s00301", 8, "1.18.00", 0), 0);
  char version[64];
  EXPECT_EQ(QVLStd_getPackageInfo("PACKAGE_VER", version, sizeof version), 0);
  EXPECT_STREQ(version, "1.18.00");
  EXPECT_EQ(QVLStd_systemCommand("m100s00301", 8, nullptr, 0), -1);
  // Commands that do nothing, and a missing application id.
  for (int command : {1, 2, 7, 11, -1}) EXPECT_EQ(QVLStd_systemCommand("m100s00301", command, "x", 0), -9) << command;
  EXPECT_EQ(QVLStd_systemCommand(nullptr, 0, nullptr, 0), -9);
  // The confirmation program is not started while Wi-Fi is on or the phone's state is unknown.
  EXPECT_EQ(QVLStd_systemCommand("m100s00301", 6, nullptr, 0), -1);
  EXPECT_EQ(opened().find("CfmDataCon"), std::string::npos);
}

TEST_F(StorePortLaunch, TheUpgraderBesideTheStoresFolder) {
  ASSERT_TRUE(hs_test::install(PORT_PROBE, "\\VARN\\app\\m100s00301\\m100s00301.exe"));
  ASSERT_TRUE(hs_test::install(PORT_PROBE, "\\probe.exe"));
  const std::string upgrader = root_ + "/fs/VARN/app/l0000rw000/l0000rw000.exe";
  std::filesystem::remove(upgrader);
  auto ask = [&](const std::string& program, const std::string& log) {
    std::filesystem::remove(log);
    HANDLE p = programs_.start(wide(program), u"");
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(hs_test::waitFor([&] { return !hs_test::readFile(log).empty(); }, kSlowMs));
    return hs_test::readFile(log);
  };
  const std::string storeLog = root_ + "/fs/VARN/app/m100s00301/probe.log";
  EXPECT_EQ(ask("\\VARN\\app\\m100s00301\\m100s00301.exe", storeLog), "upgrader 0\n");
  ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\l0000rw000\\l0000rw000.exe"));
  EXPECT_EQ(ask("\\VARN\\app\\m100s00301\\m100s00301.exe", storeLog), "upgrader 1\n");
  // A program whose path has no parent folder has no sibling.
  std::string rootLog = root_ + "/fs/probe.log";
  EXPECT_EQ(ask("\\probe.exe", rootLog), "upgrader 0\n");
}

TEST_F(StorePortLaunch, TheInstallersWindowComesForward) {
  EXPECT_EQ(QVLStd_bringInstallerToFront(), -1);
  HWND installer = hs_test::plainWindow(u"InstallerProbe", u"\uC124\uCE58");
  ASSERT_NE(installer, nullptr);
  EXPECT_EQ(QVLStd_bringInstallerToFront(), 0);
  EXPECT_EQ(GetForegroundWindow(), installer);
}

}  // namespace
