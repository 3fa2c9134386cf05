// The server's upgrade check against the real self-upgrade program, started as the application manager starts it
// for the store, with the upgrader's stand-in as the store (a "Kivo store" window at the store's path that notes
// the signals it gets): the program asks the upgrade port with the handset's number and code; no newer version
// lets the store go on, an offered one is asked about and, answered "예", closes the store and has the downloader
// fetch it.
#include <string>

#include "store_home_fixture.h"

namespace store_home_test {
namespace {

const char16_t kUpgraderProgram[] = u"\\VARN\\app\\l0000rw000\\l0000rw000.exe";
const char16_t kUpgraderLine[] = u"VARN_NORMAL_ l0000rw000 TUPGRADE_ACTION";

class UpgradeCheck : public StoreHomeTest {
 protected:
  void SetUp() override {
    StoreHomeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\m100s00301\\m100s00301.exe"));
    // The upgrader's trace, to see its question drawn.
    for (const char* marker : {"/SetDebugMode.dat", "/SetFileDebugMode.dat"})
      std::ofstream(folderOf(kUpgraderPath) + marker).close();
    // The stand-in, unlike the store, does not start the application manager.
    ASSERT_NE(programs_.start(u"\\VARN\\system\\ambroker\\ambroker.exe", u""), nullptr);
    ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(u"VARNAPPMGR", u"AppMgr") != nullptr; }, kSlowMs));
  }
  std::string storeLog() const { return hs_test::readFile(storeHome() + "/peer.log"); }
  // The store's stand-in up, then the upgrader started for it.
  HANDLE startBoth() {
    EXPECT_NE(programs_.start(kStoreProgram, u"m100s00301"), nullptr);
    EXPECT_TRUE(hs_test::waitFor([&] { return storeLog().find("ready 1") != std::string::npos; }, kSlowMs));
    HANDLE upgrader = programs_.start(kUpgraderProgram, kUpgraderLine);
    EXPECT_NE(upgrader, nullptr);
    return upgrader;
  }
  bool storeGot(const std::string& signal) const {
    return hs_test::waitFor([&] { return storeLog().find("signal " + signal) != std::string::npos; }, kSlowMs);
  }
};

TEST_F(UpgradeCheck, NoNewerVersionLetsTheStoreGoOnAnOfferedOneIsInstalledOnYes) {
  HANDLE upgrader = startBoth();
  ASSERT_TRUE(storeGot("0xff01")) << "no newer version: the store goes on";
  EXPECT_TRUE(ends(upgrader));
  auto log = requests();
  ASSERT_EQ(log.size(), 1u) << describe(log);
  EXPECT_EQ(log[0].port, "upgrade") << "cellular: the plain port";
  EXPECT_EQ(log[0].file(), kStorePath);
  EXPECT_EQ(log[0].number("command"), 0x1600);
  EXPECT_EQ(log[0].fields["phone"], kPhoneNumber);
  EXPECT_EQ(log[0].fields["handset"], "SSM7");
  EXPECT_EQ(log[0].fields["edition"], "0");
  EXPECT_EQ(downloaderLog(), "");

  // A newer version: the question over the upgrader's screen; "예" closes the store and starts the downloader.
  server_->offerUpgrade("1.19.00");
  std::remove((folderOf(kUpgraderPath) + "/UPGADE_TRACE.log").c_str());
  upgrader = programs_.start(kUpgraderProgram, kUpgraderLine);
  ASSERT_TRUE(hs_test::waitFor(
      [&] { return hs_test::readFile(folderOf(kUpgraderPath) + "/UPGADE_TRACE.log").find("UIDrawPopup()_[End]") !=
                   std::string::npos; },
      kSlowMs));
  ASSERT_TRUE(touch(139, 384));
  ASSERT_TRUE(storeGot("0xff00"));
  ASSERT_TRUE(hs_test::waitFor([&] { return !downloaderLog().empty(); }, kSlowMs));
  EXPECT_EQ(downloaderLog(), "args VARN_NORMAL_ l0000zeldl DEFAULT_ACTION DL_UPGRADE 0000000301 10 3G\n");
  EXPECT_TRUE(ends(upgrader));
  EXPECT_EQ(requests().size(), 2u);
}

}  // namespace
}  // namespace store_home_test
