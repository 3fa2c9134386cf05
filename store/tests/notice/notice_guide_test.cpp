// The notice and guide screens in process on the screens' resource files and no server: the notice list's rows, the
// notice detail's steps through its list and the id it asks for, the store guide's tabs and index, and the
// data-charge notice's network line, check box and marker file. The screens as the handset shows them, against the
// loopback server, are in notice_guide_program_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "handset_testkit.h"
#include "qv_charge_guide.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_multi_font_label.h"
#include "qv_my_guide.h"
#include "qv_notice_detail.h"
#include "qv_notice_list.h"
#include "qv_page_manager.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "recording_host.h"
#include "screens_process.h"
#include "t_application.h"
#include "t_check_box.h"
#include "t_image.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;
std::string g_home;

constexpr int kGuidePage = 22, kChargePage = 23, kListPage = 24, kDetailPage = 25;
constexpr int guideId(int local) { return QVPage::resourceId(126, local); }
constexpr int chargeId(int local) { return QVPage::resourceId(131, local); }
// "데이터가 없습니다.", "공지사항이 없습니다."
const char kNoData[] = "\xB5\xA5\xC0\xCC\xC5\xCD\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kNoNotice[] = "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

// The home page that the data-charge notice puts in its place: a page on a file the screens have.
class HomeStub : public QVPage {
 public:
  HomeStub() { setResource("resources/QVChargeGuide.res", 131); }
};

QVPage* testPages(int id) { return id == 1 ? new HomeStub() : nullptr; }

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StoreNoticeGuide : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_home = store_test::makeScreensRoot("store_notice_guide_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, testPages));
    manager = QVPageManager::getInstance();
    g_pendingMessage = QVPendingMessage();
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    g_app = nullptr;
    recreateApplication();
    QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
    if (notices) QVRequestManager::releaseMessage(notices);
  }

  // A notice-list reply of `count` notices "N0001".. (the second one's id `secondId` when given).
  void makeNotices(int count, const char* secondId = nullptr) {
    if (notices) QVRequestManager::releaseMessage(notices);
    notices = QVRequestManager::createMessage(qvproto::kNoticeList);
    ASSERT_NE(notices, nullptr);
    for (int i = 0; i < count; ++i) {
      auto* notice = new QVNoticeInfo();
      char id[32];
      std::snprintf(id, sizeof id, "N%04d", i + 1);
      std::strcpy(notice->id, i == 1 && secondId ? "" : id);
      if (i == 1 && secondId) std::strncpy(notice->id, secondId, sizeof notice->id - 1);
      std::snprintf(notice->title, sizeof notice->title, "Notice %d", i + 1);
      std::strcpy(notice->date, "20120301");
      notices->getSecondList()->append(notice);
    }
  }
  // The id the last notice request carries.
  static std::string requestedId(QVNoticeDetail* detail) {
    auto* request = dynamic_cast<QVNoticeMessage*>(detail->getRequest());
    return request && request->getNotice() ? request->getNotice()->id : "(none)";
  }
  static void act(QVPage* page, TComponent* source) {
    TEvent event;
    event.setComponentEvent(source, 1, 0);
    if (auto* guide = dynamic_cast<QVMyGuide*>(page)) guide->onEvent(&event);
    if (auto* charge = dynamic_cast<QVChargeGuide*>(page)) charge->onEvent(&event);
  }
  TComponent* find(QVPage* page, int id) const {
    return page && page->getRootWindow() ? page->getRootWindow()->findComponentByTag(id) : nullptr;
  }

  QVPageManager* manager = nullptr;
  QVMessage* notices = nullptr;
};

// Three notices fill rows 0 to 2 with badges 1 to 3 and the dates with dots; the list stays 860 pixels high. More
// than ten show ten; no list shows the single row "데이터가 없습니다.".
TEST_F(StoreNoticeGuide, NoticeListRows) {
  makeNotices(12);
  auto* list = dynamic_cast<QVNoticeList*>(manager->getPage(kListPage));
  ASSERT_NE(list, nullptr);
  list->setFirstPage(notices);
  ASSERT_TRUE(manager->openPage(kListPage));
  EXPECT_EQ(list->getRowsShown(), 10);
  ASSERT_NE(list->getList(), nullptr);
  EXPECT_EQ(list->getList()->getBounds().getHeight(), QVNoticeList::kListHeight);

  manager->closePage(0);
  makeNotices(3);
  list = dynamic_cast<QVNoticeList*>(manager->getPage(kListPage));
  list->setFirstPage(notices);
  ASSERT_TRUE(manager->openPage(kListPage));
  EXPECT_EQ(list->getRowsShown(), 3);
  EXPECT_EQ(list->getList()->getBounds().getHeight(), 860);
  for (int i = 0; i < 3; ++i) {
    TContainer* row = list->getRow(i);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->getTag(), 3000 + i);
    auto* badge = dynamic_cast<TImageLabel*>(row->getComponent(0));
    ASSERT_NE(badge, nullptr);
    EXPECT_NE(badge->getImage(true), nullptr);
    EXPECT_EQ(badge->getImage(true), list->getNumberImage(i));
    auto* date = dynamic_cast<TLabel*>(row->getComponent(2));
    ASSERT_NE(date, nullptr);
    EXPECT_STREQ(date->getText().c_str(), "2012.03.01");
  }
  EXPECT_EQ(list->getRow(3), nullptr);

  manager->closePage(0);
  list = dynamic_cast<QVNoticeList*>(manager->getPage(kListPage));
  list->setFirstPage(nullptr);
  ASSERT_TRUE(manager->openPage(kListPage));
  EXPECT_EQ(list->getRowsShown(), 0);
  ASSERT_EQ(list->getList()->getComponentCount(), 1);
  auto* only = dynamic_cast<TLabel*>(list->getList()->getItemContent(0));
  ASSERT_NE(only, nullptr);
  EXPECT_STREQ(only->getText().c_str(), kNoData);
}

// Previous from the first notice shows the last, next from the last the first; with one notice both ask for it
// again. An id of 17 characters is not put into the request.
TEST_F(StoreNoticeGuide, NoticeDetailSteps) {
  makeNotices(3);
  auto* detail = dynamic_cast<QVNoticeDetail*>(manager->getPage(kDetailPage));
  ASSERT_NE(detail, nullptr);
  detail->setNotice(notices, 0);
  ASSERT_TRUE(manager->openPage(kDetailPage));
  EXPECT_EQ(requestedId(detail), "N0001");
  detail->showPreviousNotice();
  EXPECT_EQ(detail->getIndex(), 2);
  EXPECT_EQ(requestedId(detail), "N0003");
  detail->showNextNotice();
  EXPECT_EQ(detail->getIndex(), 0);
  EXPECT_EQ(requestedId(detail), "N0001");

  // A cancelled request leaves the "no notice" view.
  detail->onRequestEvent(QVRequestManager::kCancelled, detail->getRequest());
  ASSERT_NE(detail->getTitleLabel(), nullptr);
  EXPECT_STREQ(detail->getTitleLabel()->getText().c_str(), kNoNotice);
  ASSERT_NE(detail->getBody(), nullptr);
  EXPECT_STREQ(detail->getBody()->getText().c_str(), "");

  manager->closePage(0);
  makeNotices(2, "N000000000000017");  // 16 characters: taken
  detail = dynamic_cast<QVNoticeDetail*>(manager->getPage(kDetailPage));
  detail->setNotice(notices, 1);
  ASSERT_TRUE(manager->openPage(kDetailPage));
  EXPECT_EQ(requestedId(detail), "N000000000000017");

  manager->closePage(0);
  makeNotices(1);
  detail = dynamic_cast<QVNoticeDetail*>(manager->getPage(kDetailPage));
  detail->setNotice(notices, 0);
  ASSERT_TRUE(manager->openPage(kDetailPage));
  for (int step = 0; step < 2; ++step) {
    QVMessage* before = detail->getRequest();
    step ? detail->showNextNotice() : detail->showPreviousNotice();
    EXPECT_EQ(detail->getIndex(), 0);
    EXPECT_NE(detail->getRequest(), before) << "asked again";
    EXPECT_EQ(requestedId(detail), "N0001");
  }
}

// A reply's notice fills the title, the body and a date label "(", "2012-03-01", ")" in white.
TEST_F(StoreNoticeGuide, NoticeDetailReply) {
  makeNotices(1);
  auto* detail = dynamic_cast<QVNoticeDetail*>(manager->getPage(kDetailPage));
  detail->setNotice(notices, 0);
  ASSERT_TRUE(manager->openPage(kDetailPage));
  auto* reply = dynamic_cast<QVNoticeMessage*>(detail->getRequest());
  ASSERT_NE(reply, nullptr);
  std::strcpy(reply->getNotice()->title, "Title");
  std::strcpy(reply->getNotice()->date, "20120301");
  std::strcpy(reply->getNotice()->body, "Body");
  detail->onRequestEvent(QVRequestManager::kAccepted, reply);
  EXPECT_STREQ(detail->getTitleLabel()->getText().c_str(), "Title");
  EXPECT_STREQ(detail->getBody()->getText().c_str(), "Body");
  QVMultiFontLabel* date = detail->getDateLabel();
  ASSERT_NE(date, nullptr);
  ASSERT_EQ(date->getRunCount(), 3);
  const char* runs[] = {"(", "2012-03-01", ")"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(date->getRun(i)->text.c_str(), runs[i]);
    EXPECT_EQ(date->getRun(i)->color, 0xFFFFFF);
  }
  // A second reply replaces the date label.
  detail->onRequestEvent(QVRequestManager::kAccepted, reply);
  EXPECT_NE(detail->getDateLabel(), date);
}

// The store guide's tabs and index (and the upgrade notice's address): the pressed tab's button loses its focus whatever; a tab change shows its page
// and title, and back on tab 0 the index and the pane start over; the index entries move only tab 0's pane, a
// selected entry again scrolls back to it without changing the pictures.
TEST_F(StoreNoticeGuide, GuideTabsAndIndex) {
  // The upgrade notice names the mobile web site of the store's settings.
  ASSERT_TRUE(store_test::setStoreSetting("MobileWebAddress", "m.shop.example.test"));
  ASSERT_TRUE(manager->openPage(kGuidePage));
  auto* guide = dynamic_cast<QVMyGuide*>(manager->getPage(kGuidePage));
  ASSERT_NE(guide, nullptr);
  auto* notice = dynamic_cast<TLabel*>(find(guide, guideId(0x53)));
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(std::string(notice->getText().c_str()).find("\n(m.shop.example.test)"), std::string::npos);
  TComponent* tab0 = find(guide, guideId(0x06));
  ASSERT_NE(tab0, nullptr);
  ASSERT_NE(guide->getPane(0), nullptr);
  tab0->setFocusable(true);
  guide->pressTab(0);
  EXPECT_FALSE(tab0->isFocusable());
  EXPECT_EQ(guide->getGuideTab(), 0);

  const int offsets[] = {0, 418, 772, 942, 1264};
  for (int entry : {1, 2, 3, 4, 0}) {
    guide->pressIndex(entry);
    EXPECT_EQ(guide->getGuideIndex(), entry);
    EXPECT_EQ(guide->getPane(0)->getScrollPosition().getY(), offsets[entry]) << entry;
    for (int e = 0; e < 5; ++e) EXPECT_EQ(guide->getIndexButton(e)->getImage(true), guide->getIndexImage(e, e == entry));
  }
  guide->pressIndex(2);
  guide->getPane(0)->setScrollPosition(CJepPoint(0, 5));
  guide->pressIndex(2);
  EXPECT_EQ(guide->getPane(0)->getScrollPosition().getY(), 772);
  EXPECT_EQ(guide->getIndexButton(2)->getImage(true), guide->getIndexImage(2, true));

  guide->pressTab(2);
  EXPECT_EQ(guide->getGuideTab(), 2);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(guide->getTabPage(t)->isVisible(), t == 2) << t;
  EXPECT_EQ(guide->getTitleLabel()->getImage(true), guide->getTitleImage(2));
  EXPECT_TRUE(tab0->isFocusable());
  EXPECT_FALSE(find(guide, guideId(0x08))->isFocusable());
  // An index entry while another tab shows moves tab 0's pane only.
  guide->getPane(2)->setScrollPosition(CJepPoint(0, 40));
  guide->pressIndex(3);
  EXPECT_EQ(guide->getPane(0)->getScrollPosition().getY(), 942);
  EXPECT_EQ(guide->getPane(2)->getScrollPosition().getY(), 40);

  guide->pressTab(0);
  EXPECT_EQ(guide->getGuideIndex(), 0);
  EXPECT_EQ(guide->getPane(0)->getScrollPosition().getY(), 0);
  EXPECT_EQ(guide->getIndexButton(0)->getImage(true), guide->getIndexImage(0, true));
  EXPECT_EQ(guide->getIndexButton(3)->getImage(true), guide->getIndexImage(3, false));
  EXPECT_EQ(guide->getTitleLabel()->getImage(true), guide->getTitleImage(0));

  // The upgrade key's popup.
  act(guide, find(guide, guideId(0x2E)));
  EXPECT_EQ(g_pendingMessage.id, 3274);
  EXPECT_STREQ(g_pendingMessage.text,
               "W/M\xBF\xEB Store\xB4\xC2 \xB9\xAB\xBC\xB1\xC0\xCE\xC5\xCD\xB3\xDD\xC0\xBB \xC5\xEB\xC7\xD1 \xBE\xF7"
               "\xB1\xD7\xB7\xB9\xC0\xCC\xB5\xE5\xB8\xA6 \xC1\xF6\xBF\xF8\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4"
               "\xD9.");
}

// The network line by the network kind: Wi-Fi, cellular, none, and the resource text for any other kind.
TEST_F(StoreNoticeGuide, ChargeGuideNetworkLine) {
  const struct {
    int kind;
    const char* text;
  } cases[] = {
      {7, "\xC1\xA2\xBC\xD3\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 : \xB9\xAB\xBC\xB1\xB7\xA3"},
      {3, "\xC1\xA2\xBC\xD3\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 : 3G\xB9\xAB\xBC\xB1\xC0\xCE\xC5\xCD\xB3\xDD"},
      {-1, "\xC1\xA2\xBC\xD3\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 : \xBE\xF8\xC0\xBD"},
      // "접속네트워크 : 확인 중", as the resource file has it
      {5, "\xC1\xA2\xBC\xD3\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 : \xC8\xAE\xC0\xCE \xC1\xDF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    QVLStd_setNetworkKind(c.kind);
    ASSERT_TRUE(manager->openPage(kChargePage));
    auto* line = dynamic_cast<TLabel*>(find(manager->getPage(kChargePage), chargeId(0x09)));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_STREQ(line->getText().c_str(), c.text);
    manager->closePage(0);
  }
}

// OK with the box unchecked writes nothing and puts the home page in the notice's place; the caption checks the box,
// and OK then writes exactly the 23-byte marker, replacing an older file.
TEST_F(StoreNoticeGuide, ChargeGuideChoice) {
  const std::string marker = g_home + "/info/QVChargeGuide.dat";
  std::filesystem::remove_all(g_home + "/info");
  for (bool check : {false, true}) {
    SCOPED_TRACE(check);
    ASSERT_TRUE(manager->openPage(kChargePage));
    auto* guide = dynamic_cast<QVChargeGuide*>(manager->getPage(kChargePage));
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(guide->getCheckBox(), nullptr);
    EXPECT_FALSE(guide->getCheckBox()->isChecked());
    EXPECT_FALSE(find(guide, chargeId(0x05))->isVisible());
    if (check) {
      std::filesystem::create_directories(g_home + "/info");
      std::ofstream(marker, std::ios::binary) << std::string(40, 'x');
      act(guide, find(guide, chargeId(0x0C)));
      EXPECT_TRUE(guide->getCheckBox()->isChecked());
    }
    act(guide, guide->getOkButton());
    EXPECT_EQ(manager->getPageCount(), 1);
    ASSERT_NE(manager->getTopPage(), nullptr);
    EXPECT_EQ(manager->getTopPage()->getPageId(), 1);
    if (check)
      EXPECT_EQ(hs_test::readFile(marker), std::string("Don't Show ChargeGuide\0", 23));
    else
      EXPECT_FALSE(std::filesystem::exists(marker));
    manager->closePage(0);
  }
}

// OK first unpacks a resource pack that waits in the application folder: its file goes into "resources/" and both
// pack files go.
TEST_F(StoreNoticeGuide, ChargeGuideUnpacksAWaitingPack) {
  std::string table(1800, '\0');
  table.replace(0, 10, "packed.txt");
  table[32] = 5;  // the size, 32-bit little-endian
  std::ofstream(g_home + "/header.h", std::ios::binary) << table;
  std::ofstream(g_home + "/resources.res", std::ios::binary) << "hello";
  ASSERT_TRUE(manager->openPage(kChargePage));
  auto* guide = dynamic_cast<QVChargeGuide*>(manager->getPage(kChargePage));
  ASSERT_NE(guide, nullptr);
  act(guide, guide->getOkButton());
  EXPECT_EQ(hs_test::readFile(g_home + "/resources/packed.txt"), "hello");
  EXPECT_FALSE(std::filesystem::exists(g_home + "/header.h"));
  EXPECT_FALSE(std::filesystem::exists(g_home + "/resources.res"));
  EXPECT_EQ(manager->getTopPage()->getPageId(), 1);
  std::filesystem::remove(g_home + "/resources/packed.txt");
}
