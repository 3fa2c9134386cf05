// Data connections through the handset's connection manager, driven with
// handsetctl (network up, lost, Wi-Fi on and off) and with status notices
// that the test posts itself for the cases the handset never produces.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "event_translate.h"
#include "kernel_notify.h"
#include "net_loop.h"
#include "varn_network.h"

namespace {

using net_test::pumpUntil;

struct Report {
  int kind, status;
  intptr_t user;
  bool main;
};

std::vector<Report> g_reports;
std::thread::id g_main;

void onStatus(int kind, int status, intptr_t user) {
  g_reports.push_back({kind, status, user, std::this_thread::get_id() == g_main});
}

class Connections : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = net_test::startProgram();
    g_main = std::this_thread::get_id();
    g_reports.clear();
  }
  // Runs the loop until `count` reports came, remembering the request's
  // token from the connection manager's notices and the Wi-Fi notices.
  bool reports(size_t count) {
    return pumpUntil([&] { return g_reports.size() >= count; }, [&](const TKNL_Msg& e) { watch(e); });
  }
  void watch(const TKNL_Msg& e) {
    if (varn::connectionStatusMessage() && e.code == varn::connectionStatusMessage() && e.param2) token_ = e.param2;
    if (e.code == TKNL_EV_STATE_NOTICE && e.param1 == 4) wifiNotices_.push_back(e.param2);
  }
  // A status notice of the current request, as the connection manager sends it.
  void notice(uint32_t status) {
    ASSERT_NE(token_, 0);
    PostMessageW(varn::eventWindow(), varn::connectionStatusMessage(), status, token_);
  }
  // Lets every posted notice through the loop.
  void settle() {
    pumpUntil(
        [] {
          MSG m;
          return PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) == FALSE;
        },
        [&](const TKNL_Msg& e) { watch(e); });
  }
  std::string confirmations() const { return hs_test::readFile(root_ + "/net/confirmations"); }

  std::string root_;
  int32_t token_ = 0;
  std::vector<int32_t> wifiNotices_;
};

TEST_F(Connections, CellularComesUpAndIsLost) {
  ASSERT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", onStatus, 77), 1);
  ASSERT_TRUE(reports(1));
  EXPECT_EQ(g_reports[0].kind, TNETWORK_KIND_CELLULAR);
  EXPECT_EQ(g_reports[0].status, 1);
  EXPECT_EQ(g_reports[0].user, 77);
  EXPECT_TRUE(g_reports[0].main);

  ASSERT_EQ(hs_test::ctl("network lost"), 0);
  ASSERT_TRUE(reports(2));
  EXPECT_EQ(g_reports[1].kind, TNETWORK_KIND_CELLULAR);
  EXPECT_EQ(g_reports[1].status, VARN_ERR_CONNECTION_LOST);
  EXPECT_EQ(g_reports[1].user, 77);
  // The record is cleared: more bad news of the same connection reaches nobody.
  notice(0x2A);
  settle();
  EXPECT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(confirmations(), "");
}

TEST_F(Connections, WifiComesUpAndGoesWithItsNotices) {
  varn::subscribeWifi();
  ASSERT_EQ(hs_test::ctl("wifi powered"), 0);
  EXPECT_EQ(TNETWORK_ConnectNetwork("PROFILE_WIFI", onStatus, 1), -1) << "powered but not connected";
  EXPECT_EQ(TNETWORK_GetNetworkStatus(TNETWORK_KIND_WIFI), 0);

  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  EXPECT_TRUE(pumpUntil([&] { return !wifiNotices_.empty(); }, [&](const TKNL_Msg& e) { watch(e); }));
  EXPECT_EQ(TNETWORK_GetNetworkStatus(TNETWORK_KIND_WIFI), 4);
  ASSERT_EQ(TNETWORK_ConnectNetwork("PROFILE_WIFI", onStatus, 2), 1);
  ASSERT_TRUE(reports(1));
  EXPECT_EQ(g_reports[0].kind, TNETWORK_KIND_WIFI);
  EXPECT_EQ(g_reports[0].status, 1);

  ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  ASSERT_TRUE(reports(2));
  EXPECT_EQ(g_reports[1].kind, TNETWORK_KIND_WIFI);
  EXPECT_EQ(g_reports[1].status, VARN_ERR_CONNECTION_LOST);
  EXPECT_TRUE(pumpUntil([&] { return wifiNotices_.size() == 2; }, [&](const TKNL_Msg& e) { watch(e); }));
  EXPECT_EQ(wifiNotices_, (std::vector<int32_t>{6, 7}));
  EXPECT_EQ(confirmations(), "") << "the radio is on";
}

TEST_F(Connections, RequestsThatCannotBeMade) {
  EXPECT_EQ(TNETWORK_ConnectNetwork("profile_kr_mrx", onStatus, 0), VARN_ERR_INVALID);
  EXPECT_EQ(TNETWORK_ConnectNetwork(nullptr, onStatus, 0), VARN_ERR_INVALID);
  EXPECT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", nullptr, 0), VARN_ERR_INVALID);
  EXPECT_EQ(TNETWORK_GetNetworkStatus(TNETWORK_KIND_CELLULAR), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(TNETWORK_DisconnectNetwork(2), -1);
  EXPECT_EQ(TNETWORK_DisconnectNetwork(TNETWORK_KIND_WIFI), 1);
  int32_t linger = -1;
  EXPECT_EQ(TNETWORK_SetDisconnectNetworkLinger(0, 30), 1);
  EXPECT_EQ(TNETWORK_GetDisconnectNetworkLinger(0, &linger), 1);
  EXPECT_EQ(linger, 30);

  // Radio off and no Wi-Fi: the person is told, and the radio is not ready.
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  EXPECT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", onStatus, 0), -1);
  EXPECT_TRUE(hs_test::waitFor([&] { return confirmations().find("-CMERROR 0x27 -report") != std::string::npos; }))
      << confirmations();
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(Connections, NoticesOfTheRequestFollowTheirRules) {
  // The network is down: the request waits for a path and its notices are the test's.
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  ASSERT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", onStatus, 5), 1);
  ASSERT_TRUE(pumpUntil([&] { return token_ != 0; }, [&](const TKNL_Msg& e) { watch(e); }));
  settle();

  notice(0x10);
  notice(0x10);
  settle();
  ASSERT_EQ(g_reports.size(), 1u) << "two connected notices, one report";
  EXPECT_EQ(g_reports[0].status, 1);

  // A repeated failure notice is reported once.
  notice(0x22);
  notice(0x22);
  settle();
  ASSERT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(g_reports[1].status, VARN_ERR_CONNECTION_LOST);
  EXPECT_EQ(g_reports[1].user, 5);
}

TEST_F(Connections, AConnectionThatNeverCameUpHearsOfItsFailure) {
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  ASSERT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", onStatus, 9), 1);
  ASSERT_TRUE(pumpUntil([&] { return token_ != 0; }, [&](const TKNL_Msg& e) { watch(e); }));
  notice(0x21);
  ASSERT_TRUE(reports(1));
  EXPECT_EQ(g_reports[0].status, VARN_ERR_CONNECTION_LOST);
  EXPECT_EQ(g_reports[0].user, 9);
  notice(0x10);
  settle();
  EXPECT_EQ(g_reports.size(), 1u) << "the failed request is over";
}

TEST_F(Connections, AnEventOfAnotherKindDoesNotEndARequestOnItsWay) {
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  ASSERT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", onStatus, 11), 1);
  ASSERT_TRUE(pumpUntil([&] { return token_ != 0; }, [&](const TKNL_Msg& e) { watch(e); }));
  settle();
  // Events the default processing does not know, whose first parameter looks like a loss.
  for (int32_t status : {0x20, 0x22, 0x20}) {
    TKNL_Msg other{0, TKNL_EV_MANAGER_NOTICE, status, 1, 0, 0, 0};
    EXPECT_EQ(TKNL_ProcessDefaultMessage(&other), 0);
  }
  EXPECT_TRUE(g_reports.empty());
  notice(0x10);
  ASSERT_TRUE(reports(1));
  EXPECT_EQ(g_reports[0].status, 1);
  EXPECT_EQ(g_reports[0].user, 11);
}

TEST_F(Connections, AWifiLossWhileWifiStaysIsNotReported) {
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  ASSERT_EQ(TNETWORK_ConnectNetwork("PROFILE_WIFI", onStatus, 3), 1);
  ASSERT_TRUE(reports(1));
  notice(0x2A);
  settle();
  EXPECT_EQ(g_reports.size(), 1u);
  // The record was cleared all the same.
  notice(0x10);
  settle();
  EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(Connections, AReconnectFromTheLossReportKeepsTheNewRequest) {
  static int reconnects = 0;
  auto again = [](int kind, int status, intptr_t user) {
    onStatus(kind, status, user);
    if (status == VARN_ERR_CONNECTION_LOST && reconnects++ == 0) {
      EXPECT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", onStatus, 21), 1);
    }
  };
  ASSERT_EQ(TNETWORK_ConnectNetwork("PROFILE_KR_MRX", again, 20), 1);
  ASSERT_TRUE(reports(1));
  ASSERT_EQ(hs_test::ctl("network lost"), 0);
  ASSERT_TRUE(reports(2));
  ASSERT_EQ(hs_test::ctl("network up"), 0);
  ASSERT_TRUE(reports(3));
  EXPECT_EQ(g_reports[2].status, 1);
  EXPECT_EQ(g_reports[2].user, 21);
}

}  // namespace
