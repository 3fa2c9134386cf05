// The connection manager over the scripted network: connection names,
// requests and their status notices as handsetctl changes the network, Wi-Fi
// and the radio; registered windows; the detailed status list; and the
// registry's state values kept in step.
#include <gtest/gtest.h>

#include <vector>

#include "connmgr_status.h"
#include "handset.h"
#include "handset_testkit.h"
#include "regext.h"
#include "windows.h"

namespace {

// Holds one application-range message as the test window received it.
struct Notice {
  UINT message;
  WPARAM status;
  LPARAM param;
};
// A global, because recordProc has no per-window state; SetUp clears it for each test.
std::vector<Notice> g_notices;

LRESULT recordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Ids from RegisterWindowMessageW lie in 0xC000–0xFFFF, above WM_APP, so the status notices land
  // here while ordinary messages go to the default procedure.
  if (msg >= WM_APP) {
    g_notices.push_back({msg, wp, lp});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

class ConnMgr : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh handset root, so network, Wi-Fi and radio state does not carry over
    // between tests.
    hs_test::makeRoot();
    g_notices.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = u"ConnMgrTest";
    // The return value is not checked, so a class left registered by an earlier test does not stop
    // setup.
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"ConnMgrTest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    statusMsg = RegisterWindowMessageW(CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG);
  }
  void TearDown() override {
    // Every connection a test requested is released here. A test that releases one itself clears
    // the list, so the handle is not released twice.
    for (HANDLE c : connections) ConnMgrReleaseConnection(c, 0);
    DestroyWindow(window);
  }

  HANDLE request(const GUID& destination, LPARAM param) {
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof info;
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = CONNMGR_FLAG_NO_ERROR_MSGS;
    info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
    info.guidDestNet = destination;
    info.hWnd = window;
    info.uMsg = statusMsg;
    info.lParam = param;
    HANDLE c = nullptr;
    // EXPECT rather than ASSERT, because the helper returns a value; even on failure the handle is
    // still recorded for TearDown.
    EXPECT_EQ(ConnMgrEstablishConnection(&info, &c), S_OK);
    connections.push_back(c);
    return c;
  }

  // Pumps the window's messages until a notice with the status and parameter came.
  bool heard(DWORD status, LPARAM param) {
    // Pending messages are dispatched on every poll, because the notices arrive through the
    // window's queue. Notices are never removed, so one heard earlier still matches.
    return hs_test::waitFor([&] {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      for (const auto& n : g_notices)
        if (n.message == statusMsg && n.status == status && n.param == param) return true;
      return false;
    });
  }

  GUID named(const char16_t* name) {
    GUID g{};
    EXPECT_EQ(ConnMgrMapConRef(ConRefType_NAP, name, &g), S_OK);
    return g;
  }

  HWND window = nullptr;
  UINT statusMsg = 0;
  std::vector<HANDLE> connections;
};

TEST_F(ConnMgr, ConnectionNamesMapToStableDestinations) {
  // The profile lists connection names separated by '|'.
  HsProfileSet("connmgr.names", "\xeb\xac\xb4\xec\x84\xa0 \xec\x9d\xb8\xed\x84\xb0\xeb\x84\xb7|MRX IE GPRS");  // 무선 인터넷
  // The lookup ignores case: "mrx ie gprs" finds the name listed as "MRX IE GPRS", and both
  // spellings give the same destination.
  GUID korean = named(u"무선 인터넷"), gprs = named(u"mrx ie gprs");
  EXPECT_FALSE(IsEqualGUID(korean, gprs));
  EXPECT_FALSE(IsEqualGUID(korean, IID_DestNetInternet));
  EXPECT_TRUE(IsEqualGUID(gprs, named(u"MRX IE GPRS")));
  GUID g;
  // Apart from case, the name must match exactly: without its space it is not found.
  EXPECT_EQ(ConnMgrMapConRef(ConRefType_NAP, u"무선인터넷", &g), E_FAIL);
  EXPECT_EQ(ConnMgrMapConRef(ConRefType_NAP, nullptr, &g), E_INVALIDARG);
}

TEST_F(ConnMgr, CellularConnectionComesUpAndIsLost) {
  request(named(u"MRX IE GPRS"), 0x1234);
  EXPECT_TRUE(heard(CONNMGR_STATUS_CONNECTED, 0x1234));
  ASSERT_EQ(hs_test::ctl("network lost"), 0);
  // A lost network drops the cellular connection with a link failure, not a plain disconnect.
  EXPECT_TRUE(heard(CONNMGR_STATUS_CONNECTIONLINKFAILED, 0x1234));
}

TEST_F(ConnMgr, RequestWaitsForTheNetworkThenConnects) {
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  request(named(u"MRX IE GPRS"), 7);
  // With the network down, the request waits rather than failing, then connects once the network
  // comes back.
  EXPECT_TRUE(heard(CONNMGR_STATUS_WAITINGFORPATH, 7));
  ASSERT_EQ(hs_test::ctl("network up"), 0);
  EXPECT_TRUE(heard(CONNMGR_STATUS_CONNECTED, 7));
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  EXPECT_TRUE(heard(CONNMGR_STATUS_PHONEOFF, 7));
}

TEST_F(ConnMgr, InternetOverWifiEndsWhenWifiGoes) {
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  request(IID_DestNetInternet, 4);
  EXPECT_TRUE(heard(CONNMGR_STATUS_CONNECTED, 4));
  // The cellular network coming and going does not touch a Wi-Fi connection.
  ASSERT_EQ(hs_test::ctl("network up"), 0);
  ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  EXPECT_TRUE(heard(CONNMGR_STATUS_DISCONNECTED, 4));
}

// A registered window hears every change with a parameter of 0, besides the request's own notice
// with 9.
TEST_F(ConnMgr, RegisteredWindowHearsEveryChangeAndRelease) {
  ASSERT_EQ(ConnMgrRegisterForStatusChangeNotification(TRUE, window), S_OK);
  HANDLE c = request(IID_DestNetInternet, 9);
  EXPECT_TRUE(heard(CONNMGR_STATUS_CONNECTED, 9));
  EXPECT_TRUE(heard(CONNMGR_STATUS_CONNECTED, 0));
  ASSERT_EQ(ConnMgrReleaseConnection(c, 30), S_OK);
  // The list is cleared because the connection is already released; a second release of the same
  // handle gives E_HANDLE.
  connections.clear();
  EXPECT_TRUE(heard(CONNMGR_STATUS_DISCONNECTED, 0));
  EXPECT_EQ(ConnMgrReleaseConnection(c, 0), E_HANDLE);
  EXPECT_EQ(ConnMgrRegisterForStatusChangeNotification(FALSE, window), S_OK);
  // Registering a null window is refused.
  EXPECT_EQ(ConnMgrRegisterForStatusChangeNotification(TRUE, nullptr), E_HANDLE);
  // A window destroyed while registered can still be taken off, once.
  HWND gone = CreateWindowExW(0, u"ConnMgrTest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(ConnMgrRegisterForStatusChangeNotification(TRUE, gone), S_OK);
  DestroyWindow(gone);
  EXPECT_EQ(ConnMgrRegisterForStatusChangeNotification(FALSE, gone), S_OK);
  EXPECT_EQ(ConnMgrRegisterForStatusChangeNotification(FALSE, gone), E_HANDLE);
}

TEST_F(ConnMgr, UnknownDestinationHasNoPath) {
  // An arbitrary GUID that no name maps to.
  GUID nowhere = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  request(nowhere, 5);
  EXPECT_TRUE(heard(CONNMGR_STATUS_NOPATHTODESTINATION, 5));
  CONNMGR_CONNECTIONINFO info{};
  HANDLE c;
  // The zeroed info does not set CONNMGR_PARAM_GUIDDESTNET in dwParams.
  EXPECT_EQ(ConnMgrEstablishConnection(&info, &c), E_INVALIDARG);  // no destination given
}

TEST_F(ConnMgr, DetailedStatusFollowsTheNetwork) {
  // A first call with no buffer fails with ERROR_INSUFFICIENT_BUFFER and reports the size. The
  // second call fills a list linked through pNext, which ends at null.
  auto statuses = [] {
    DWORD size = 0;
    EXPECT_EQ(ConnMgrQueryDetailedStatus(nullptr, &size), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    std::vector<unsigned char> buf(size);
    auto* list = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(buf.data());
    EXPECT_EQ(ConnMgrQueryDetailedStatus(list, &size), S_OK);
    std::vector<std::pair<DWORD, DWORD>> out;  // type, status
    for (auto* e = list; e; e = e->pNext) out.emplace_back(e->dwType, e->dwConnectionStatus);
    return out;
  };
  using V = std::vector<std::pair<DWORD, DWORD>>;
  // At the start, cellular is connected and Wi-Fi is off, listed in that order.
  EXPECT_EQ(statuses(), (V{{CM_CONNTYPE_CELLULAR, CONNMGR_STATUS_CONNECTED}, {CM_CONNTYPE_NIC, CONNMGR_STATUS_DISCONNECTED}}));
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  EXPECT_EQ(statuses(), (V{{CM_CONNTYPE_CELLULAR, CONNMGR_STATUS_DISCONNECTED}, {CM_CONNTYPE_NIC, CONNMGR_STATUS_CONNECTED}}));
}

TEST_F(ConnMgr, HandsetctlKeepsTheStateValuesInStep) {
  auto value = [](const char16_t* key, const char16_t* name) {
    // The value stays 0xDEAD when nothing can be read, so a missing value never passes as 0.
    DWORD v = 0xDEAD;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, name, &v);
    return v;
  };
  struct Step {
    const char* command;
    const char16_t* key;
    const char16_t* name;
    DWORD expected;
  } steps[] = {
      {"wifi on", u"System\\State\\Hardware", u"WiFi", 0x12},
      {"wifi powered", u"\\System\\State\\Hardware", u"Wifi", 0x02},
      {"wifi off", u"System\\State\\Hardware", u"WiFi", 0x00},
      {"radio off", u"System\\State\\Phone", u"Status", 0x10},
      {"radio off", u"\\System\\State\\Phone", u"Radio Ready State", 0},
      {"roaming on", u"System\\State\\Phone", u"Status", 0x210},
      {"radio on", u"System\\State\\Phone", u"Status", 0x200},
      {"radio on", u"System\\State\\Phone", u"Radio Ready State", 1},
      {"roaming off", u"System\\State\\Phone", u"Status", 0},
  };
  // The steps run in order, each expecting the state left by those before it. The key is given
  // with and without a leading backslash, and the Wi-Fi name in two cases, yet each is expected to
  // read the same state.
  for (const auto& s : steps) {
    ASSERT_EQ(hs_test::ctl(s.command), 0) << s.command;
    EXPECT_EQ(value(s.key, s.name), s.expected) << s.command;
  }
  std::string out;
  ASSERT_EQ(hs_test::ctl("network", &out), 0);
  // After the steps, the network is up, Wi-Fi is off, the radio is on and roaming is off.
  EXPECT_EQ(out, "network up\nwifi off\nradio on\nroaming off\nstatus 0x0\n");
  // handsetctl exits with 2 for an argument it does not know.
  EXPECT_EQ(hs_test::ctl("wifi sideways"), 2);
}

}  // namespace
