// The home screen's lists in process, over the store's build of the toolkit
// and the real screen resource files on a handset root, fed with home-lists
// replies made in the test (the loading chain and the network stay out): the
// rows growing by ten with the "more" row, the banner arrows, a banner and the
// notice line opening their screens, the first-row badge by tab, and replies
// whose counts exceed what the screen holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "qv_http_session.h"
#include "qv_main.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_notice_list.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_screen_host.h"
#include "screens_process.h"
#include "t_application.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"
#include "t_window_stack.h"

namespace {

class TestApp : public TApplication, public QVScreenHost {
 public:
  void postDelayedEvent(int, int) override {}
  void postDelayedEvent2(int, int) override {}
  void terminate() override {}
  void shutdown() override {}
  bool isForeground() override { return true; }
};
TestApp* g_app = nullptr;

// The home screen without its start-up: the layout and the bases only.
class ListsOnly : public QVMain {
 public:
  void onCreate() override {
    buildLayout();
    QVSearchBarPage::onCreate();
  }
  void onResume() override { QVSearchBarPage::onResume(); }
};

QVPage* listsOnlyHome(int id) { return id == 1 ? new ListsOnly() : nullptr; }

constexpr int kOwn = 104 << 22;
constexpr int kBody = kOwn | 0x08;
constexpr int kBannerStrip = kOwn | 0x0E;
constexpr int kList = kOwn | 0x0F;
constexpr int kNoticeLine = kOwn | 0x20;
constexpr int kPrevBanner = kOwn | 0x05;
constexpr int kNextBanner = kOwn | 0x06;

// "HOME > 배너"
constexpr char kBannerPath[] = "HOME > \xB9\xE8\xB3\xCA";
// "공지사항이 없습니다", and with the full stop
constexpr char kNoNotices[] = "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
constexpr char kNoNoticesEnd[] = "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class HomeLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_home_lists_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, listsOnlyHome));
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(1));
    main = dynamic_cast<QVMain*>(manager->getPage(1));
    ASSERT_NE(main, nullptr);
    root = main->getRootWindow();
  }

  void TearDown() override {
    QVRequestManager::releaseMessage(lists);
    QVRequestManager::releaseMessage(notices);
    lists = notices = nullptr;
    store_test::removeScreensHost();
    g_app = nullptr;
    recreateApplication();
  }

  // A home-lists reply of that many banners (ids "B0".. unless blank) and
  // products ("P0".., rating i % 7, price 100 × i), shown in the mode.
  void showLists(int banners, int products, int mode = 5, bool blankIds = false) {
    QVRequestManager::releaseMessage(lists);
    lists = QVRequestManager::createMessage(2);
    auto* reply = dynamic_cast<QVBannerListMessage*>(lists);
    ASSERT_NE(reply, nullptr);
    for (int i = 0; i < banners; ++i)
      reply->getBannerList()->append(
          new QVBannerInfo("/banner.png", blankIds ? "" : ("B" + std::to_string(i)).c_str(), 1));
    for (int i = 0; i < products; ++i) {
      auto* p = new QVProductInfo();
      p->setId(("P" + std::to_string(i)).c_str());
      p->setTitle(("Game " + std::to_string(i)).c_str());
      p->setPrice(100 * i);
      std::snprintf(p->m_rating, sizeof p->m_rating, "%d", i % 7);
      reply->getProductList()->append(p);
    }
    main->takeHomeLists(lists);
    main->showListMode(mode);
  }

  // An action of the component of that tag, as its table hands it on.
  bool act(int tag) {
    TComponent* c = root->findComponentByTag(tag);
    EXPECT_NE(c, nullptr) << tag;
    if (!c) return false;
    TEvent e;
    e.setComponentEvent(c, 1, 0);
    return main->onAction(&e);
  }

  TList* list() const { return dynamic_cast<TList*>(root->findComponentByTag(kList)); }
  TComponent* moreRow() const { return root->findComponentByTag(QVMain::kMoreRowTag); }
  TScrollPane* bannerStrip() const { return dynamic_cast<TScrollPane*>(root->findComponentByTag(kBannerStrip)); }
  TContainer* row(int i) const { return dynamic_cast<TContainer*>(list()->findComponentByTag(QVMain::kRowTag + i)); }
  static std::string text(TComponent* c) {
    auto* label = dynamic_cast<TLabel*>(c);
    return label ? label->getText().c_str() : "<none>";
  }

  QVPageManager* manager = nullptr;
  QVMain* main = nullptr;
  TWindow* root = nullptr;
  QVMessage* lists = nullptr;
  QVMessage* notices = nullptr;
};

// Rows come ten at a time up to fifty, the "more" row below them while more
// products wait, whatever number of products the reply carries.
TEST_F(HomeLists, RowsGrowByTenUpToFiftyWithTheMoreRow) {
  struct Case {
    const char* name;
    int products;
    int presses;
    int rows;        // rows in the list
    int moreY;       // -1: the "more" row hidden
  } cases[] = {
      {"five products: no more row", 5, 0, 5, -1},
      {"thirty products: ten rows and the more row", 30, 0, 10, 10 * 106 + 212},
      {"thirty, more once", 30, 1, 20, 20 * 106 + 212},
      {"thirty, more twice: rows 0-29, the more row hidden", 30, 2, 30, -1},
      {"fifty, more four times", 50, 4, 50, -1},
      {"a reply of three hundred products stops at fifty", 300, 4, 50, -1},
      {"presses beyond the end add nothing", 300, 7, 50, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    showLists(3, c.products);
    for (int i = 0; i < c.presses; ++i) act(QVMain::kMoreButtonTag);
    EXPECT_EQ(list()->getComponentCount(), c.rows);
    EXPECT_EQ(list()->getBounds().getHeight(), c.rows * 106);
    EXPECT_EQ(list()->getBounds().getY(), 204);
    EXPECT_EQ(moreRow()->isVisible(), c.moreY >= 0);
    if (c.moreY >= 0) EXPECT_EQ(moreRow()->getBounds().getY(), c.moreY);
    EXPECT_LE(main->getLastRow(), 49);
    // Each row shows its place, title, rating and price.
    int last = c.rows - 1;
    ASSERT_NE(row(last), nullptr);
    EXPECT_EQ(text(row(last)->getComponent(1)), std::to_string(last + 1) + " \xC0\xA7. Game " + std::to_string(last));
    EXPECT_EQ(text(row(last)->getComponent(2)), std::to_string(last % 7) + "\xC1\xA1");
    EXPECT_EQ(text(row(last)->getComponent(4)), std::to_string(100 * last) + " \xBF\xF8 ");
  }
}

// The banner arrows: back to the start of the banner the strip stands in, or
// one banner back, from the first to the last; forward one banner, from the
// last to the first.
TEST_F(HomeLists, BannerArrowsStepAndWrap) {
  struct Case {
    const char* name;
    int banners;
    int from;
    int arrow;
    int to;
  } cases[] = {
      {"back from between two banners snaps to the first's start", 3, 500, kPrevBanner, 480},
      {"back from between the first two", 3, 200, kPrevBanner, 0},
      {"back from the first jumps to the last", 3, 0, kPrevBanner, 960},
      {"back from the last", 3, 960, kPrevBanner, 480},
      {"forward", 3, 480, kNextBanner, 960},
      {"forward from the last wraps to the first", 3, 960, kNextBanner, 0},
      {"a single banner stays", 1, 0, kNextBanner, 0},
      {"back from the first of a single banner", 1, 0, kPrevBanner, 0},
      {"no banners: the arrows do nothing", 0, 0, kNextBanner, 0},
      {"a reply of two hundred banners: the last label is 127", 200, 0, kPrevBanner, 127 * 480},
      {"and forward from it wraps", 200, 127 * 480, kNextBanner, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    showLists(c.banners, 3);
    bannerStrip()->setScrollPosition(CJepPoint(c.from, 0));
    act(c.arrow);
    EXPECT_EQ(bannerStrip()->getScrollPosition().x, c.to);
    // One label per banner the screen holds, or the default banner.
    EXPECT_EQ(bannerStrip()->getComponentCount(), c.banners == 0 ? 1 : std::min(c.banners, QVMain::kMaxBanners));
  }
}

// The first three banners open the product screen with the banner list; a
// banner without an id, or a further banner, opens nothing.
TEST_F(HomeLists, BannersOpenTheProductScreen) {
  struct Case {
    const char* name;
    int banners;
    bool blankIds;
    int tag;
    bool opens;
  } cases[] = {
      {"the second banner", 3, false, 10001, true},
      {"the third banner", 3, false, 10002, true},
      {"a banner without an id", 3, true, 10000, false},
      {"the fourth banner", 5, false, 10003, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    showLists(c.banners, 3, 5, c.blankIds);
    act(c.tag);
    QVPage* top = manager->getTopPage();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getPageId(), c.opens ? 5 : 1);
    if (!c.opens) continue;
    auto* detail = dynamic_cast<QVProductDetail*>(top);
    ASSERT_NE(detail, nullptr);
    EXPECT_STREQ(detail->getPathText().c_str(), kBannerPath);
    EXPECT_EQ(detail->getItemIndex(), c.tag - 10000);
    EXPECT_EQ(detail->getBannerList(), dynamic_cast<QVBannerListMessage*>(lists)->getBannerList());
  }
}

// The first row's badge shows on the paid and free best-seller tabs only.
TEST_F(HomeLists, FirstRowBadgeOnTheBestSellerTabsOnly) {
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE(tab);
    main->selectTab(tab + 2);
    showLists(3, 12, tab + 2);
    EXPECT_EQ(main->getCurrentTab(), tab);
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->getComponent(5)->isVisible(), tab < 2);
    EXPECT_FALSE(row(1)->getComponent(5)->isVisible());
  }
}

// The notice line shows the first notice after the server mode's mark and
// opens the notice list; without notices it says so in a popup and opens
// nothing.
TEST_F(HomeLists, NoticeLine) {
  auto* line = dynamic_cast<TLabel*>(root->findComponentByTag(kNoticeLine));
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->getText().c_str(), "Loading ..");

  // A failed request before any notice.
  main->showNoticeFailure();
  EXPECT_STREQ(line->getText().c_str(), kNoNoticesEnd);

  // An empty reply, in the developer server mode.
  QVHttpSession::getInstance()->setServerMode(1);
  notices = QVRequestManager::createMessage(22);
  main->showNotices(notices);
  QVHttpSession::getInstance()->setServerMode(0);
  EXPECT_EQ(std::string(line->getText().c_str()), std::string("[DEVELOP]") + kNoNotices);
  act(kNoticeLine);
  EXPECT_EQ(manager->getTopPage()->getPageId(), 1);
  EXPECT_EQ(main->getCurrentMessageId(), QVMain::kPopupNoNotice);
  main->hideMessage();

  // A reply with notices: the first one's title, and the action opens the list with it.
  auto* notice = new QVNoticeInfo();
  std::strcpy(notice->title, "Server maintenance");
  notices->getSecondList()->append(notice);
  main->showNotices(notices);
  EXPECT_STREQ(line->getText().c_str(), "Server maintenance");
  // A later failure keeps the notice shown.
  main->showNoticeFailure();
  EXPECT_STREQ(line->getText().c_str(), "Server maintenance");
  act(kNoticeLine);
  QVPage* top = manager->getTopPage();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->getPageId(), 24);
  EXPECT_NE(dynamic_cast<QVNoticeList*>(top), nullptr);
}
