// The developer screens in process on their resource files, above a plain bottom screen: the server mode screen's
// mode buttons, the mode file and the addresses on each network, the information screen's texts, the member data
// screen's labels, the image test's kept picture, the GPOS page's second soft key, and where each screen's header
// buttons lead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qv_common_page.h"
#include "qv_download_gpos.h"
#include "qv_event_table.h"
#include "qv_http_session.h"
#include "qv_information.h"
#include "qv_leak.h"
#include "qv_my_info.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_server_setting.h"
#include "qvlstd.h"
#include "recording_host.h"
#include "screens_process.h"
#include "store_test_support.h"
#include "t_application.h"
#include "t_check_box.h"
#include "t_label.h"
#include "t_text_field.h"
#include "t_window.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;
std::string g_home;

// A screen with nothing of its own on a skeleton's file: the bottom screen and the pages the headers open.
class PlainPage : public QVCommonPage {
 public:
  const TEventMapEntry* getEventMap() override {
    static const TEventMapEntry kTable[] = {qvTableEnd()};
    return kTable;
  }
  PlainPage() { setResource("resources/QVHttp.res", 124); }
};

constexpr int kSetting = 33, kInformation = 34, kMyInfo = 35, kLeak = 36, kHttp = 31, kGpos = 28;

constexpr int settingId(int local) { return QVPage::resourceId(132, local); }
constexpr int leakId(int local) { return QVPage::resourceId(144, local); }
constexpr int myInfoId(int local) { return QVPage::resourceId(141, local); }

// "이름없음"
constexpr char kNoName[] = "\xC0\xCC\xB8\xA7\xBE\xF8\xC0\xBD";

}  // namespace

QVPage* pages(int page) {
  for (int plain : {1, 9, 15, 22, 37})
    if (page == plain) return new PlainPage();
  return nullptr;
}

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StoreDeveloperPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_home = store_test::makeScreensRoot("store_developer_pages_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    // The store's start makes its "info" folder.
    std::filesystem::create_directories(g_home + "/info");
    std::filesystem::remove(g_home + "/info/ServerMode.dat");
    QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
    QVHttpSession::destroyInstance();
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(1));
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVHttpSession::destroyInstance();
    QVLStd_destroySplashImage();
    g_app = nullptr;
    recreateApplication();
  }

  template <class Screen>
  Screen* open(int id) {
    EXPECT_TRUE(manager->openPage(id));
    return dynamic_cast<Screen*>(manager->getPage(id));
  }
  static TComponent* find(QVPage* page, int tag) {
    TComponent* c = page->getRootWindow() ? page->getRootWindow()->findComponentByTag(tag) : nullptr;
    EXPECT_NE(c, nullptr) << std::hex << tag;
    return c;
  }
  static void raise(QVPage* page, int tag, int code, intptr_t parameter = 0) {
    TComponent* c = find(page, tag);
    if (!c) return;
    TEvent e;
    e.setComponentEvent(c, code, parameter);
    page->handleEvent(&e);
  }
  static std::string text(QVPage* page, int tag) {
    TComponent* c = find(page, tag);
    if (auto* field = dynamic_cast<TTextField*>(c)) return field->getText().c_str();
    if (auto* label = dynamic_cast<TLabel*>(c)) return label->getText().c_str();
    return "(none)";
  }
  static bool selected(QVPage* page, int tag) {
    auto* button = dynamic_cast<TRadioButton*>(find(page, tag));
    return button && button->isSelected();
  }
  int topPageId() const {
    QVPage* top = manager->getTopPage();
    return top ? top->getPageId() : -1;
  }
  static std::string modeFile() { return hs_test::readFile(g_home + "/info/ServerMode.dat"); }

  QVPageManager* manager = nullptr;
};

// Without a mode file the commercial button is selected with the commercial addresses. Each mode button and its
// caption choose the mode: the session's at once, the file for the next start (written whole, nothing left
// beside it), one button of the group selected, and the addresses of the mode on the network of the moment.
TEST_F(StoreDeveloperPages, ServerModeButtonsWriteTheModeFileAndShowTheAddresses) {
  auto* screen = open<QVServerSetting>(kSetting);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(selected(screen, settingId(0x0e)));
  EXPECT_EQ(text(screen, settingId(0x06)), "https://shop.kivo.mrx:444/shop_client/scproxy.zel");
  EXPECT_EQ(text(screen, settingId(0x07)), "http://buy.kivo.mrx:7004/INTF/buy.jsp?P=");

  const std::string staging = std::string("SERVER_MODE_STAGING") + std::string(13, '\0');
  const std::string develop = std::string("SERVER_MODE_DEVELOP") + std::string(13, '\0');
  struct Case {
    int tag;
    int network;
    int mode;
    int button;
    std::string file, store, descriptor;
  } cases[] = {
      {settingId(0x05), QVLSTD_NET_CELLULAR, QVHttpSession::kStaging, 0x05, staging,
       "https://stshop.kivo.mrx:446/shop_client/scproxy.zel", "http://stbuy.kivo.mrx:7004/INTF/buy.jsp?P="},
      {settingId(0x0c), QVLSTD_NET_WIFI, QVHttpSession::kStaging, 0x05, staging,
       "https://stshop.kivo.mrx:446/shop_client/scproxy.zel", "https://stbuy.kivo.mrx:9104/INTF/buy.jsp?P="},
      {settingId(0x0a), QVLSTD_NET_WIFI, QVHttpSession::kDevelop, 0x04, develop,
       "https://devshop.kivo.mrx:446/shop_client/scproxy.zel", "http://devbuy.kivo.mrx:7004/INTF/buy.jsp?P="},
      {settingId(0x04), QVLSTD_NET_CELLULAR, QVHttpSession::kDevelop, 0x04, develop,
       "https://devshop.kivo.mrx:446/shop_client/scproxy.zel", "http://devbuy.kivo.mrx:7004/INTF/buy.jsp?P="},
      {settingId(0x0d), QVLSTD_NET_WIFI, QVHttpSession::kCommercial, 0x0e, "",
       "https://shop.kivo.mrx:444/shop_client/scproxy.zel", "https://buy.kivo.mrx:9104/INTF/buy.jsp?P="},
      {settingId(0x0e), QVLSTD_NET_CELLULAR, QVHttpSession::kCommercial, 0x0e, "",
       "https://shop.kivo.mrx:444/shop_client/scproxy.zel", "http://buy.kivo.mrx:7004/INTF/buy.jsp?P="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tag & 0xFF) + " on network " + std::to_string(c.network));
    QVLStd_setNetworkKind(c.network);
    // Commercial first, so that every case changes the file.
    if (c.mode == QVHttpSession::kCommercial) {
      QVHttpSession::getInstance()->setServerMode(QVHttpSession::kStaging);
      screen->showMode();
    }
    raise(screen, c.tag, kQVAction);
    EXPECT_EQ(QVHttpSession::getInstance()->getServerMode(), c.mode);
    EXPECT_EQ(modeFile(), c.file);
    EXPECT_EQ(std::filesystem::exists(g_home + "/info/ServerMode.dat"), !c.file.empty());
    EXPECT_FALSE(std::filesystem::exists(g_home + "/info/ServerMode.dat.new"));
    for (int button : {0x04, 0x05, 0x0e}) EXPECT_EQ(selected(screen, settingId(button)), button == c.button) << button;
    EXPECT_EQ(text(screen, settingId(0x06)), c.store);
    EXPECT_EQ(text(screen, settingId(0x07)), c.descriptor);
  }

  // The file chosen here is the mode of the next start.
  raise(screen, settingId(0x05), kQVAction);
  QVHttpSession::destroyInstance();
  EXPECT_EQ(QVHttpSession::getInstance()->getServerMode(), QVHttpSession::kStaging);
  // Another component's action changes nothing.
  raise(screen, settingId(0x06), kQVAction);
  EXPECT_EQ(modeFile(), staging);
}

// A mode file that cannot be put in place (its place is a folder) leaves the session's mode chosen and nothing
// half-written behind.
TEST_F(StoreDeveloperPages, AModeFileThatCannotBeWrittenLeavesNoTemporary) {
  std::filesystem::create_directories(g_home + "/info/ServerMode.dat");
  QVHttpSession::getInstance()->setServerMode(QVHttpSession::kStaging);
  EXPECT_EQ(QVHttpSession::getInstance()->getServerMode(), QVHttpSession::kStaging);
  EXPECT_TRUE(std::filesystem::is_directory(g_home + "/info/ServerMode.dat"));
  EXPECT_FALSE(std::filesystem::exists(g_home + "/info/ServerMode.dat.new"));
  std::filesystem::remove(g_home + "/info/ServerMode.dat");
}

TEST_F(StoreDeveloperPages, InformationShowsTheVersionAndTheBuildDate) {
  auto* screen = open<QVInformation>(kInformation);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(text(screen, QVPage::resourceId(133, 0x05)), "1.18.00");
  EXPECT_EQ(text(screen, QVPage::resourceId(133, 0x06)), "2012-02-07 17:26:18");
}

// A record no reply filled shows its defaults; a changed record shows when the screen is shown again.
TEST_F(StoreDeveloperPages, MemberDataShowsTheRecordAsItStands) {
  auto* screen = open<QVMyInfo>(kMyInfo);
  ASSERT_NE(screen, nullptr);
  struct Label {
    int local;
    std::string fresh, filled;
  } labels[] = {{0x04, kNoName, "Hong"},   {0x06, "", "Gildong"}, {0x08, "", "800101"}, {0x0a, "1", "2"},
                {0x0d, "", "member01"}, {0x10, "0", "1"},      {0x11, "0", "1"},      {0x13, "0", "3"}};
  for (const Label& l : labels) EXPECT_EQ(text(screen, myInfoId(l.local)), l.fresh) << l.local;

  QVMemberInfo* member = QVRequestManager::getInstance()->member();
  ASSERT_NE(member, nullptr);
  member->setName("Hong");
  qvSetText(member->m_secondName, "Gildong");
  qvSetText(member->m_birthDate, "800101");
  member->m_nationality = 2;
  qvSetText(member->m_memberId, "member01");
  member->setFlagA(true);
  member->m_age14 = true;
  member->m_userStatus = 3;
  for (const Label& l : labels) EXPECT_EQ(text(screen, myInfoId(l.local)), l.fresh) << l.local;
  screen->onResume();
  for (const Label& l : labels) EXPECT_EQ(text(screen, myInfoId(l.local)), l.filled) << l.local;
  *member = QVMemberInfo();
}

// The kept picture outlives the screen; keeping again replaces it in the slot; the create-and-destroy button uses
// a picture of its own and leaves the kept one alone.
TEST_F(StoreDeveloperPages, TheImageTestKeepsItsPictureBeyondTheScreen) {
  std::filesystem::copy_file(SPLASH_PICTURE, g_home + "/loading_bg.png", std::filesystem::copy_options::overwrite_existing);
  auto* screen = open<QVLeak>(kLeak);
  ASSERT_NE(screen, nullptr);
  raise(screen, leakId(0x05), kQVAction);  // nothing kept: nothing to use
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), QVLSTD_FAIL);
  raise(screen, leakId(0x04), kQVAction);
  raise(screen, leakId(0x04), kQVAction);
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), QVLSTD_OK);
  raise(screen, leakId(0x03), kQVAction);
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), QVLSTD_OK);
  manager->closePage(1);
  EXPECT_EQ(topPageId(), 1);
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), QVLSTD_OK);
  screen = open<QVLeak>(kLeak);
  ASSERT_NE(screen, nullptr);
  raise(screen, leakId(0x06), kQVAction);
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), QVLSTD_FAIL);
  raise(screen, leakId(0x06), kQVAction);  // nothing left to destroy
  // Without the picture the kept handle is empty and the buttons do nothing.
  std::filesystem::remove(g_home + "/loading_bg.png");
  raise(screen, leakId(0x04), kQVAction);
  raise(screen, leakId(0x03), kQVAction);
  raise(screen, leakId(0x05), kQVAction);
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), QVLSTD_FAIL);
}

// Only a press of the second soft key that the container hands on closes the page; its release, its repeat and
// any other key leave it.
TEST_F(StoreDeveloperPages, OnlyAPressOfTheSecondSoftKeyClosesTheGposPage) {
  auto* screen = open<QVDownloadGpos>(kGpos);
  ASSERT_NE(screen, nullptr);
  const int body = QVPage::resourceId(138, 0x02);
  EXPECT_TRUE(find(screen, body)->hasBehavior());
  EXPECT_TRUE(find(screen, body)->isFocused());
  struct Key {
    TEvent::KeyEventType type;
    JepKeyValue value;
  } stays[] = {{TEvent::KEY_RELEASED, JEP_KEY_SOFT2},
               {TEvent::KEY_REPEATED, JEP_KEY_SOFT2},
               {TEvent::KEY_PRESSED, JEP_KEY_SOFT1},
               {TEvent::KEY_PRESSED, JEP_KEY_SELECT}};
  for (const Key& k : stays) {
    TEvent key;
    key.setKeyEvent(k.type, k.value, 0);
    raise(screen, body, 4, reinterpret_cast<intptr_t>(&key));
    EXPECT_EQ(topPageId(), kGpos) << k.type << " " << k.value;
  }
  TEvent press;
  press.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SOFT2, 0);
  raise(screen, body, 4, reinterpret_cast<intptr_t>(&press));
  EXPECT_EQ(topPageId(), 1);
}

// Home and back close the screen, my page and search open on top of it; the member data screen's home goes to
// the bottom screen and the store guide, and its back ends the store.
TEST_F(StoreDeveloperPages, HeaderButtonsOfEachScreen) {
  struct Case {
    int page, button, top, count, shutdowns;
  } cases[] = {
      {kSetting, 800, 1, 1, 0},     {kSetting, 801, 15, 3, 0},     {kSetting, 802, 9, 3, 0},
      {kSetting, 803, 1, 1, 0},     {kInformation, 800, 1, 1, 0},  {kInformation, 801, 15, 3, 0},
      {kInformation, 802, 9, 3, 0}, {kInformation, 803, 1, 1, 0},  {kLeak, 800, 1, 1, 0},
      {kLeak, 801, 15, 3, 0},       {kLeak, 802, 9, 3, 0},         {kLeak, 803, 1, 1, 0},
      {kHttp, 800, 1, 1, 0},        {kHttp, 801, 15, 3, 0},        {kHttp, 802, 9, 3, 0},
      {kHttp, 803, 1, 1, 0},        {kMyInfo, 800, 22, 2, 0},      {kMyInfo, 801, 15, 3, 0},
      {kMyInfo, 802, 9, 3, 0},      {kMyInfo, 803, kMyInfo, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " button " + std::to_string(c.button));
    manager->backToRoot(0);
    g_app->shutdowns = 0;
    ASSERT_TRUE(manager->openPage(c.page));
    raise(manager->getPage(c.page), c.button, kQVAction);
    EXPECT_EQ(topPageId(), c.top);
    EXPECT_EQ(manager->getPageCount(), c.count);
    EXPECT_EQ(g_app->shutdowns, c.shutdowns);
  }
}
