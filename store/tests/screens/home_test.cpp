// The home screen's start-up in process: the store's screens over the
// toolkit, the real request manager and HTTP session talking to the loopback
// store server on a handset root of the program's own. What the checks refuse
// and with which popup, what the member's authentication leads to, and where
// a launch target of the command line goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "handset_testkit.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "platform_loop.h"
#include "port_bootstrap.h"
#include "qv_connect_notice.h"
#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_main.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_screen_host.h"
#include "recording_host.h"
#include "screens_process.h"
#include "qv_search_response.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "store_server.h"
#include "store_test_support.h"
#include "t_application.h"
#include "t_message_box.h"
#include "t_window_stack.h"
#include "toolkit_events.h"
#include "timer_bind.h"
#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace {

using store_test::StoreServer;

using TestApp = store_test::RecordingApp;

TestApp* g_app = nullptr;
// Whether the home screen finds its connection notice shown already, as on the
// resume after the upgrade program's answer.
bool g_noticeShown = false;

class ResumedMain : public QVMain {
 public:
  void onCreate() override {
    QVMain::onCreate();
    if (g_noticeShown && getConnectNotice()) getConnectNotice()->show();
  }
};

QVPage* homePages(int id) { return id == 1 ? new ResumedMain() : nullptr; }

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StoreHomeStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = store_test::makeScreensRoot("store_home_test");
    root = std::getenv("VARN_HANDSET_ROOT");
    std::filesystem::create_directories(home + "/info");
    store_test::startScreensPlatform();
    QVLStd_timerPrepare();
    certs = root + "/certs";
    store_test::copyCertificates(root, MAKE_CERTS, certs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(hs_test::ctl("trust '" + certs + "/trusted.pem'"), 0);
    ASSERT_EQ(hs_test::ctl("network up"), 0);
  }

  void SetUp() override {
    QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, homePages));
    manager = QVPageManager::getInstance();
    stack = g_app->getWindowStack(0);
    g_noticeShown = false;
    g_pendingMessage = QVPendingMessage();
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVImageCache::destroyInstance();
    QVHttpSession::destroyInstance();
    g_app = nullptr;
    recreateApplication();
    server.reset();
    QVLStd_timerDeleteAll();
  }

  // The handset's values the checks read.
  static void setDevice(const char* phone, const char* model) {
    std::filesystem::remove(home + "/info/mdn.dat");
    std::filesystem::remove(home + "/info/model.dat");
    if (phone) std::ofstream(home + "/info/mdn.dat") << phone;
    if (model) std::ofstream(home + "/info/model.dat") << model;
  }

  // The loopback server with the checked-in catalogue, the member's status code
  // and the kind-0 status changed, pointed at by the store.
  void startServer(const std::string& userStatus = "US000501", int status = 1000) {
    std::string text = hs_test::readFile(STORE_CATALOGUE);
    const std::string held = "\"US000502\"";
    size_t at = text.find(held);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, held.size(), "\"" + userStatus + "\"");
    const std::string folder = std::filesystem::path(STORE_CATALOGUE).parent_path().string();
    text.replace(text.find('{'), 1,
                 "{\"folder\": \"" + folder + "\", \"statuses\": {\"0\": " + std::to_string(status) + "}, ");
    const std::string work = root + "/server-" + std::to_string(++servers);
    std::filesystem::create_directories(work);
    std::ofstream(work + "/catalogue.json") << text;
    server.reset(new StoreServer(work, work + "/catalogue.json", certs + "/good"));
    ASSERT_NE(server->port("tls"), 0);
    ASSERT_TRUE(server->pointStoreAtIt());
  }

  // The kinds the server was asked for, in order.
  std::vector<int> kinds() const {
    std::vector<int> out;
    if (!server) return out;
    for (const std::string& line : server->requests()) {
      size_t at = line.find("\"kind\": ");
      if (at != std::string::npos) out.push_back(std::atoi(line.c_str() + at + 8));
    }
    return out;
  }

  static bool pumpUntil(const std::function<bool()>& done, int ms = 20000) {
    return widget_test::pumpUntil(done, ms);
  }

  QVMain* main() const { return static_cast<QVMain*>(manager->getPage(1)); }
  int topId() const { return manager->getTopPage() ? manager->getTopPage()->getPageId() : -1; }
  std::string pendingText() const { return g_pendingMessage.text; }
  // The delay of the last popup put off through the application, or -1.
  int popupDelay() const {
    for (auto it = g_app->timer2.rbegin(); it != g_app->timer2.rend(); ++it)
      if (it->first == QVScreenHost::kShowPending) return it->second;
    return -1;
  }
  TMessageBox* topBox() const { return dynamic_cast<TMessageBox*>(stack->getTopWindow()); }

  static std::string root, home, certs;
  static int servers;
  std::unique_ptr<StoreServer> server;
  QVPageManager* manager = nullptr;
  TWindowStack* stack = nullptr;
};

std::string StoreHomeStart::root, StoreHomeStart::home, StoreHomeStart::certs;
int StoreHomeStart::servers = 0;

// The handset checks of the first showing, in their order: each refusal is the
// fatal popup (closing by itself after 3 s, ending the store) with its text and
// delay, the later checks do not run and nothing is sent.
TEST_F(StoreHomeStart, RefusalsOfTheHandsetChecks) {
  struct Case {
    const char* name;
    const char* phone;
    const char* model;
    bool roaming;
    char popup;
    int delay;
  } cases[] = {
      // The values are cached once they have their length (other screens read the model code too): the
      // cases without them come first.
      {"no phone number, roaming and a short model code too", nullptr, "M71", true, 'A', 800},
      {"a 9-digit number", "011123456", "M71", true, 'A', 800},
      {"a 3-character model code", "0111234567", "M71", true, 'B', 700},
      {"roaming", "0111234567", "M710", true, 'C', 800},
      {"no self-upgrade program", "0111234567", "M710", false, 'D', 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    startServer();
    setDevice(c.phone, c.model);
    ASSERT_EQ(hs_test::ctl(c.roaming ? "roaming on" : "roaming off"), 0);
    // In process the store's own folder is the test program's, beside which no upgrade program lies: the
    // cases before the upgrade step find the notice not shown, as at a cold start.
    ASSERT_FALSE(QVLStd_hasUpgrader());
    ASSERT_TRUE(manager->openPage(1));
    EXPECT_EQ(g_pendingMessage.id, QVPage::kPopupFatal);
    EXPECT_EQ(pendingText(), QVMain::popupText(c.popup));
    EXPECT_TRUE(g_pendingMessage.autoClose);
    EXPECT_EQ(g_pendingMessage.autoCloseMs, 3000);
    EXPECT_EQ(popupDelay(), c.delay);
    // The connection notice is up only while the store may still run.
    EXPECT_FALSE(main()->getConnectNotice() && main()->getConnectNotice()->isShown());
    EXPECT_EQ(main()->isStartupNoticeMode(), c.popup != 'D');
    if (&c == &cases[0]) {
      // Shown when its delay ends, the popup closes itself 3 s later and the store ends.
      main()->showPendingMessage();
      ASSERT_NE(topBox(), nullptr);
      EXPECT_EQ(topBox()->getTag(), QVPage::kPopupFatal);
      auto shown = std::chrono::steady_clock::now();
      EXPECT_TRUE(pumpUntil([] { return g_app->terminated > 0; }, 10000));
      EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(2900));
    } else {
      widget_test::pumpFor(200);
    }
    EXPECT_TRUE(kinds().empty());
  }
  ASSERT_EQ(hs_test::ctl("roaming off"), 0);
}

// What the member's authentication (kind 0, over TLS) leads to on a handset of
// the operator's own carrier, with the connection notice up as after the
// upgrade program's answer.
TEST_F(StoreHomeStart, OutcomesOfTheAuthentication) {
  setDevice("0111234567", "M710");
  ASSERT_FALSE(QVUtil::isOtherCarrier());
  {
    SCOPED_TRACE("user status 2: the join-failure screen, and the lists are never asked for");
    startServer("US000502");
    g_noticeShown = true;
    ASSERT_TRUE(manager->openPage(1));
    ASSERT_TRUE(pumpUntil([&] { return topId() == 14; }));
    EXPECT_FALSE(main()->isStartupNoticeMode());
    EXPECT_EQ(main()->getConnectNotice(), nullptr);
    widget_test::pumpFor(300);
    EXPECT_EQ(kinds(), std::vector<int>{0});
    EXPECT_TRUE(server->requests()[0].find("\"tls\": true") != std::string::npos) << server->requests()[0];
  }
  struct Case {
    const char* name;
    int status;
    int popup;
    const char* text;
  } cases[] = {
      {"status 2007 asks to join", 2007, QVMain::kPopupNotMember, QVMain::popupText('H')},
      {"status 2204 the same", 2204, QVMain::kPopupNotMember, QVMain::popupText('H')},
      {"another status fails the authentication", 3000, QVMain::kPopupAuthFailed, QVMain::popupText('J')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    startServer("US000501", c.status);
    g_noticeShown = true;
    ASSERT_TRUE(manager->openPage(1));
    ASSERT_TRUE(pumpUntil([&] { return topBox() != nullptr; }));
    EXPECT_EQ(topBox()->getTag(), c.popup);
    EXPECT_EQ(pendingText(), c.text);
    EXPECT_FALSE(main()->isStartupNoticeMode());
    EXPECT_EQ(kinds(), std::vector<int>{0});
    ASSERT_TRUE(topBox()->focusButton(TMessageBox::PART_BUTTON1));
    TEvent select = key(0, JEP_KEY_SELECT);
    g_app->dispatchEvent(&select);
    if (c.popup == QVMain::kPopupNotMember) {
      // The member policies open; a later retry asks for the lists.
      EXPECT_EQ(topId(), 11);
      EXPECT_EQ(main()->getRequestStage(), QVMain::kStageHomeLists);
      EXPECT_EQ(g_app->shutdowns, 0);
    } else {
      EXPECT_EQ(g_app->shutdowns, 1);
    }
  }
}

// A transport failure of the authentication on Wi-Fi (last error -1019) leaves
// the screen base's Wi-Fi question in place of the network-error popup.
TEST_F(StoreHomeStart, AWifiFailureOfTheAuthenticationAsksAboutWifi) {
  setDevice("0111234567", "M710");
  startServer();
  ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  QVLStd_setNetworkKind(QVLSTD_NET_WIFI);
  g_noticeShown = true;
  ASSERT_TRUE(manager->openPage(1));
  ASSERT_TRUE(pumpUntil([&] { return topBox() != nullptr; }, 60000));
  EXPECT_EQ(QVRequestManager::getInstance()->lastError(), -1019);
  EXPECT_TRUE(topBox()->getTag() == QVPage::kPopupWifiRetry || topBox()->getTag() == QVPage::kPopupWifiSwitch)
      << topBox()->getTag();
  EXPECT_NE(pendingText(), QVMain::popupText('G'));
  EXPECT_FALSE(main()->isStartupNoticeMode());
  EXPECT_TRUE(kinds().empty());
  QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
}

// The same refusal on another carrier's handset ends the store, naming the web
// site of the store's settings.
TEST_F(StoreHomeStart, AnotherCarriersHandsetIsSentToTheWebSite) {
  ASSERT_EQ(hs_test::ctl("profile set model Other-1"), 0);
  std::filesystem::create_directories(root + "/fs/VARN/system/Other-1");
  std::ofstream(root + "/fs/VARN/system/Other-1/sysinfo.xml") << "[Device]\r\nPROVIDER=KTF\r\n";
  ASSERT_TRUE(QVUtil::isOtherCarrier());
  ASSERT_TRUE(store_test::setStoreSetting("WebSiteHost", "shop.example.test"));
  setDevice("0111234567", "M710");
  startServer("US000501", 2007);
  g_noticeShown = true;
  ASSERT_TRUE(manager->openPage(1));
  ASSERT_TRUE(pumpUntil([&] { return topBox() != nullptr; }));
  EXPECT_EQ(topBox()->getTag(), QVPage::kPopupFatal);
  // "회원인증에 실패했습니다.\nKivo store 웹사이트\n(" host ")에서\n가입후 이용해주세요.\n\n"
  EXPECT_EQ(pendingText(),
            "\xC8\xB8\xBF\xF8\xC0\xCE\xC1\xF5\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.\nKivo store "
            "\xC0\xA5\xBB\xE7\xC0\xCC\xC6\xAE\n(shop.example.test)\xBF\xA1\xBC\xAD\n\xB0\xA1\xC0\xD4\xC8\xC4 "
            "\xC0\xCC\xBF\xEB\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4.\n\n");
  ASSERT_TRUE(topBox()->focusButton(TMessageBox::PART_BUTTON1));
  TEvent select = key(0, JEP_KEY_SELECT);
  g_app->dispatchEvent(&select);
  EXPECT_EQ(g_app->terminated, 1);
  EXPECT_EQ(topId(), 1);
}

// Where a launch target of the command line goes once the member is
// authenticated; its arguments are outside input.
TEST_F(StoreHomeStart, LaunchTargetsAfterTheAuthentication) {
  setDevice("0111234567", "M710");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int top;
    std::vector<int> kinds;  // what the server was asked for
  } cases[] = {
      {"SEARCH opens the results with the category and word", {"m100s00301", "SEARCH", "2", "puzzle"}, 10, {0, 9}},
      {"SEARCH with a category past the last searches all", {"m100s00301", "SEARCH", "7", "puzzle"}, 10, {0, 9}},
      {"SEARCH with a negative category searches all", {"m100s00301", "SEARCH", "-3", "puzzle"}, 10, {0, 9}},
      // The product screen asks for the count, then for its product.
      {"PRODUCT opens the product", {"m100s00301", "PRODUCT", "0000123456", "4"}, 5, {0, 31, 6}},
      {"PRODUCT with an id longer than a product id opens nothing", {"m100s00301", "PRODUCT", "00001234567", "4"}, 1, {0}},
      {"UPDATE opens the update list without the home lists", {"m100s00301", "UPDATE", "x"}, 15, {0}},
      {"no target loads the home lists", {"m100s00301"}, 1, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    startServer();
    g_app->arguments = c.arguments;
    g_noticeShown = true;
    ASSERT_TRUE(manager->openPage(1));
    ASSERT_TRUE(pumpUntil([&] { return kinds().size() >= c.kinds.size() && !main()->isStartupNoticeMode(); }));
    widget_test::pumpFor(300);
    EXPECT_EQ(topId(), c.top);
    // The lists' request starts the chain, the product's and the search's their own, whose later requests (the
    // thumbnails) are not looked at here.
    std::vector<int> asked = kinds();
    if ((c.kinds.back() == 2 || c.kinds.back() == 6 || c.kinds.back() == 9) && asked.size() > c.kinds.size())
      asked.resize(c.kinds.size());
    EXPECT_EQ(asked, c.kinds);
    EXPECT_EQ(main()->getLaunchTarget(), 0);
    EXPECT_TRUE(main()->isAuthenticated());
    if (c.top == 10) {
      auto* search = static_cast<QVSearchResponse*>(manager->getPage(10));
      const bool known = c.arguments[2] == "2";
      EXPECT_EQ(search->getCategoryIndex(), known ? 2 : 0);
      EXPECT_EQ(search->getCategoryCode(), known ? 3 : 0);
      EXPECT_STREQ(search->getKeyword().c_str(), "puzzle");
    }
    if (c.top == 5) {
      auto* detail = static_cast<QVProductDetail*>(manager->getPage(5));
      ASSERT_NE(detail->getSingleItem(), nullptr);
      EXPECT_STREQ(detail->getSingleItem()->getId(), "0000123456");
      EXPECT_STREQ(detail->getSingleItem()->getImageUrl(), "test");
      EXPECT_EQ(static_cast<QVBannerInfo*>(detail->getSingleItem())->getValue(), 4);
      EXPECT_STREQ(detail->getPathText().c_str(), "HOME");
    }
    if (c.top == 10 || c.top == 15) {
      // Back on the home screen, its data check finds the lists missing and asks for them.
      size_t before = kinds().size();
      manager->closePage(1);
      EXPECT_TRUE(pumpUntil([&] {
        std::vector<int> k = kinds();
        return std::find(k.begin() + static_cast<long>(std::min(before, k.size())), k.end(), 2) != k.end();
      })) << c.name;
    }
  }
}
