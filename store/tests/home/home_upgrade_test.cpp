// The home screen's first showing as the handset runs it: the store has the
// application manager start the self-upgrade program and waits for its
// answer before it sends anything. A newer version taken by the user ends the
// store and starts the downloader; an upgrade program that never answers lets
// the store go on after its bounded wait; a store without its upgrade program
// refuses to run and sends nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "store_home_fixture.h"
#include "varn_window.h"

namespace store_home_test {
namespace {

class HomeUpgrade : public StoreHomeTest {
 protected:
  bool anyStoreRequest() const {
    for (const Request& r : requests())
      if (r.kind >= 0) return true;
    return false;
  }
};

TEST_F(HomeUpgrade, ANewerVersionTakenEndsTheStoreAndStartsTheDownloader) {
  server_->offerUpgrade("1.19.00");
  // The upgrader's trace, to see its question drawn.
  for (const char* marker : {"/SetDebugMode.dat", "/SetFileDebugMode.dat"})
    std::ofstream(folderOf(kUpgraderPath) + marker).close();
  HANDLE store = startStore();
  const std::string trace = folderOf(kUpgraderPath) + "/UPGADE_TRACE.log";
  ASSERT_TRUE(hs_test::waitFor([&] { return hs_test::readFile(trace).find("UIDrawPopup()_[End]") != std::string::npos; },
                               kSlowMs))
      << hs_test::readFile(trace) << describe(requests());
  // The store waits for the answer: nothing of the store protocol has gone out.
  EXPECT_FALSE(anyStoreRequest()) << describe(requests());
  ASSERT_TRUE(touch(139, 384));  // "예"
  EXPECT_TRUE(ends(store));
  ASSERT_TRUE(hs_test::waitFor([&] { return !downloaderLog().empty(); }, kSlowMs));
  EXPECT_NE(downloaderLog().find(" DL_UPGRADE "), std::string::npos) << downloaderLog();
  EXPECT_FALSE(anyStoreRequest()) << describe(requests());
}

TEST_F(HomeUpgrade, WithoutANewerVersionTheCheckComesBeforeTheAuthentication) {
  HANDLE store = startStore();
  ASSERT_TRUE(waitForRequest([](const Request& r) { return r.isPost(0); })) << describe(requests());
  auto log = requests();
  auto check = std::find_if(log.begin(), log.end(), [](const Request& r) { return r.port.rfind("upgrade", 0) == 0; });
  auto authentication = std::find_if(log.begin(), log.end(), [](const Request& r) { return r.isPost(0); });
  EXPECT_LT(check - log.begin(), authentication - log.begin()) << describe(log);
  EXPECT_TRUE(authentication->tls);
  EXPECT_FALSE(ends(store, 100));
}

// The store writes its own version (1.18.00) as the package's VERSION on every start; an offer of that version, or
// no offer at all, is no upgrade: the upgrader asks nothing and lets the store go on at once. The store's own
// bounded wait is set beyond the test's patience, so only the upgrader's word lets the chain reach the home lists.
class HomeUpgradeOffer : public HomeUpgrade, public ::testing::WithParamInterface<const char*> {};

TEST_P(HomeUpgradeOffer, NoNewerVersionLetsTheStoreGoOnAtOnce) {
  setRegistry("HKLM\\Software\\Morvane\\Store", "UpgradeWaitMs", "3600000");
  server_->offerUpgrade(GetParam());
  for (const char* marker : {"/SetDebugMode.dat", "/SetFileDebugMode.dat"})
    std::ofstream(folderOf(kUpgraderPath) + marker).close();
  const auto started = std::chrono::steady_clock::now();
  HANDLE store = startStore();
  auto log = waitForHomeChain();
  ASSERT_TRUE(!log.empty() && log.back().isPost(31)) << describe(log);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  RecordProperty("home_chain_ms", static_cast<int>(ms.count()));
  std::printf("offer \"%s\": the home lists' chain done %lld ms after the start\n", GetParam(),
              static_cast<long long>(ms.count()));
  // The upgrader ended without drawing a question.
  EXPECT_TRUE(hs_test::waitFor([] { return !running(kUpgraderPath); }, kSlowMs));
  const std::string trace = hs_test::readFile(folderOf(kUpgraderPath) + "/UPGADE_TRACE.log");
  EXPECT_EQ(trace.find("UIDrawPopup()_[End]"), std::string::npos) << trace;
  // An offered version is compared with the one installed, read whole.
  if (*GetParam()) EXPECT_NE(trace.find("GetVersion key value = 1.18.00"), std::string::npos) << trace;
  EXPECT_FALSE(ends(store, 100));
}

INSTANTIATE_TEST_SUITE_P(Offers, HomeUpgradeOffer, ::testing::Values("", "1.18.00"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return *info.param ? "TheInstalledVersion" : "NoVersion";
                         });

TEST_F(HomeUpgrade, AnUpgraderThatNeverAnswersIsWaitedForABoundedTime) {
  constexpr int kWaitMs = 4000;
  setRegistry("HKLM\\Software\\Morvane\\Store", "UpgradeWaitMs", std::to_string(kWaitMs));
  // The stand-in only notes its command line and stays silent.
  ASSERT_TRUE(silenceUpgrader());
  HANDLE store = startStore();
  ASSERT_TRUE(hs_test::waitFor([&] { return upgraderLog().find("TUPGRADE_ACTION") != std::string::npos; }, kSlowMs))
      << upgraderLog();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitForRequest([](const Request& r) { return r.isPost(0); })) << describe(requests());
  // Not before the wait is over (the request was made before the stand-in noted it).
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kWaitMs - 1500));
  // The chain goes on to the home lists; the upgrade program's answer coming late changes nothing.
  ASSERT_TRUE(waitForRequest([](const Request& r) { return r.isPost(2); })) << describe(requests());
  ASSERT_EQ(TWIN_PostMessage(static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(storeWindow())), 0x6FF00, 0xFF01, 0),
            1);
  ASSERT_TRUE(waitForRequest([](const Request& r) { return r.isPost(31); })) << describe(requests());
  auto log = requests();
  for (int kind : {0, 2})
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const Request& r) { return r.isPost(kind); }), 1)
        << kind << "\n" << describe(log);
  EXPECT_FALSE(ends(store, 100));
}

TEST_F(HomeUpgrade, WithoutItsUpgradeProgramTheStoreRefusesAndSendsNothing) {
  ASSERT_TRUE(removeUpgrader());
  HANDLE store = startStore();
  // The refusal closes itself and ends the store.
  EXPECT_TRUE(ends(store));
  EXPECT_FALSE(anyStoreRequest()) << describe(requests());
  for (const Request& r : requests()) EXPECT_NE(r.port.rfind("upgrade", 0), 0u) << describe(requests());
}

}  // namespace
}  // namespace store_home_test
