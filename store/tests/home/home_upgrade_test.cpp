// The home screen's first showing as the handset runs it: the store has the
// application manager start the self-upgrade program and waits for its
// answer before it sends anything. A newer version taken by the user ends the
// store and starts the downloader; an upgrade program that never answers lets
// the store go on after its bounded wait; a store without its upgrade program
// refuses to run and sends nothing.
#include <algorithm>
#include <chrono>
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
