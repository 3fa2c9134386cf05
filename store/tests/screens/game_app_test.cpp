// The catalogue ranking screen (page 2) in process: the store's screens over
// the toolkit with the real request manager and HTTP session against the
// loopback store server serving the catalogue store (catalogue_shop.py). What
// the screen asks for by menu and tab, how its rows grow by ten with the
// "more" bar, where the first-place badge shows, how the thumbnails pause
// while the list moves and resume for the rows in view, the search field and
// the product it opens. (Its pictures are compared in the catalogue program
// tests.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "platform_loop.h"
#include "qv_common_page.h"
#include "qv_event_table.h"
#include "qv_game_app.h"
#include "qv_game_genre_main.h"
#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_request_manager.h"
#include "qv_search_response.h"
#include "qvlstd.h"
#include "recording_host.h"
#include "screens_process.h"
#include "store_server.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_text_field.h"
#include "t_window_stack.h"

namespace {

using store_test::Request;
using store_test::StoreServer;

store_test::RecordingApp* g_app = nullptr;

// The bottom screen below the ranking screen: nothing of its own.
class PlainPage : public QVCommonPage {
 public:
  PlainPage() { setResource("resources/QVNoticeList.res", 134); }
  const TEventMapEntry* getEventMap() override {
    static constexpr TEventMapEntry kTable[] = {qvTableEnd()};
    return kTable;
  }
};

QVPage* testPages(int id) { return id == 1 ? new PlainPage() : nullptr; }

constexpr int kOwn = 129 << 22;
constexpr int kTitle = kOwn | 0x06;
constexpr int kList = kOwn | 0x0F;
constexpr int kTabPaid = kOwn | 0x0A;
constexpr int kTabFree = kOwn | 0x0C;
constexpr int kTabRating = kOwn | 0x0D;
constexpr int kTabNew = kOwn | 0x0B;
constexpr int kSubCategory = kOwn | 0x44;

// "생활/위치", " > 무료BEST", "검색어를 입력하세요."
constexpr char kLifeTitle[] = "\xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1";
constexpr char kFreeSuffix[] = " > \xB9\xAB\xB7\xE1" "BEST";
constexpr char kNoWord[] = "\xB0\xCB\xBB\xF6\xBE\xEE\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4.";
// "판매 중인 상품이 없습니다."
constexpr char kNoProducts[] = "\xC6\xC7\xB8\xC5 \xC1\xDF\xC0\xCE \xBB\xF3\xC7\xB0\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class GameAppScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = store_test::makeScreensRoot("store_game_app_test");
    root = std::getenv("VARN_HANDSET_ROOT");
    std::filesystem::create_directories(home + "/info");
    std::ofstream(home + "/info/mdn.dat") << "01012345678";
    store_test::startScreensPlatform();
    QVLStd_timerPrepare();
    const std::string certs = root + "/certs";
    store_test::copyCertificates(root, MAKE_CERTS, certs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(hs_test::ctl("trust '" + certs + "/trusted.pem'"), 0);
    ASSERT_EQ(hs_test::ctl("network up"), 0);
    work = root + "/server";
    const std::string shop = root + "/shop";
    ASSERT_EQ(std::system((std::string(VARN_PYTHON) + " -S " + CATALOGUE_SHOP + " '" + shop + "'").c_str()), 0);
    std::filesystem::create_directories(work);
    server = new StoreServer(work, shop + "/catalogue.json", certs + "/good");
    ASSERT_NE(server->port("tls"), 0);
    ASSERT_TRUE(server->pointStoreAtIt());
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
    g_app = new store_test::RecordingApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, testPages));
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(1));
    g_pendingMessage = QVPendingMessage();
    earlier = server->log().size();
  }

  void TearDown() override {
    std::filesystem::remove(work + "/status");
    std::filesystem::remove(work + "/fault");
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVImageCache::destroyInstance();
    QVHttpSession::destroyInstance();
    g_app = nullptr;
    recreateApplication();
    QVLStd_timerDeleteAll();
  }

  // The requests of this test so far.
  std::vector<Request> log() const {
    std::vector<Request> all = server->log();
    all.erase(all.begin(), all.begin() + std::min(all.size(), earlier));
    return all;
  }
  std::vector<Request> rankings() const {
    std::vector<Request> out;
    for (const Request& r : log())
      if (r.isPost(3)) out.push_back(r);
    return out;
  }
  // The thumbnails fetched so far, by product number from 1 ("img/p07.png": 7).
  std::vector<int> thumbnails() const {
    std::vector<int> out;
    for (const Request& r : log()) {
      size_t at = r.path.find("/img/p");
      if (r.method == "GET" && at != std::string::npos) out.push_back(std::atoi(r.path.c_str() + at + 6));
    }
    return out;
  }

  QVGameApp* app() const { return dynamic_cast<QVGameApp*>(manager->getPage(2)); }
  TList* list() const { return dynamic_cast<TList*>(app()->getRootWindow()->findComponentByTag(kList)); }
  TComponent* moreBar() const { return app()->getRootWindow()->findComponentByTag(QVGameApp::kMoreBarTag); }
  TContainer* row(int i) const {
    return dynamic_cast<TContainer*>(list()->findComponentByTag(QVProductRows::kRowTag + i));
  }
  bool settled() const {
    return !QVRequestManager::getInstance()->isActive() && !app()->isLoadingShown();
  }
  // Waits until the screen has its n-th ranking reply and every thumbnail it started.
  void waitForRanking(size_t n) {
    EXPECT_TRUE(widget_test::pumpUntil([&] { return rankings().size() >= n && settled(); }, 20000)) << n;
  }
  // Opens the ranking screen on the menu as the top menu does, and waits for its list.
  void openMenu(int menu) {
    ASSERT_NE(app(), nullptr);
    app()->setMenu(menu);
    ASSERT_TRUE(manager->openPage(2));
    waitForRanking(1);
  }
  void act(int tag) {
    TComponent* c = app()->getRootWindow()->findComponentByTag(tag);
    ASSERT_NE(c, nullptr) << tag;
    TEvent e;
    e.setComponentEvent(c, kQVAction, 0);
    app()->handleEvent(&e);
  }
  void listEvent(int tag, int code, int parameter) {
    TComponent* c = app()->getRootWindow()->findComponentByTag(tag);
    ASSERT_NE(c, nullptr) << tag;
    TEvent e;
    e.setComponentEvent(c, code, parameter);
    app()->handleEvent(&e);
  }
  static std::string text(TComponent* c) {
    auto* label = dynamic_cast<TLabel*>(c);
    return label ? label->getText().c_str() : "<none>";
  }
  // Whether the component or one inside it is a label with the text.
  static bool holdsText(TComponent* c, const std::string& wanted) {
    if (!c) return false;
    if (text(c) == wanted) return true;
    auto* box = dynamic_cast<TContainer*>(c);
    for (int i = 0; box && i < box->getComponentCount(); ++i)
      if (holdsText(box->getComponent(i), wanted)) return true;
    return false;
  }
  bool badgeVisible() const {
    TContainer* first = row(0);
    TComponent* badge = first ? first->getComponent(5) : nullptr;
    return badge && badge->isVisible();
  }

  static std::string root, home, work;
  static StoreServer* server;
  QVPageManager* manager = nullptr;
  size_t earlier = 0;
};

std::string GameAppScreen::root, GameAppScreen::home, GameAppScreen::work;
StoreServer* GameAppScreen::server = nullptr;

// The FUN menu opens on tab NEW with its title and top-menu item, asks for DP03 in order 3 from page 0 at fifty
// a page, and shows its 23 products ten at a time with the more bar below the rows; the thumbnails of the first
// ten rows come with the list.
TEST_F(GameAppScreen, FunMenuOpensOnNewAndGrowsByTen) {
  openMenu(3);
  ASSERT_EQ(rankings().size(), 1u);
  const Request r = rankings()[0];
  EXPECT_EQ(r.number("dp"), 3);  // sent as "DP03"
  EXPECT_EQ(r.number("order"), 3);
  EXPECT_EQ(r.number("page"), 0);
  EXPECT_EQ(r.number("size"), 50);
  EXPECT_EQ(text(app()->getRootWindow()->findComponentByTag(kTitle)), "FUN");
  EXPECT_EQ(app()->getTopMenuId(), 602);
  EXPECT_EQ(app()->getTab(), 3);
  std::vector<int> thumbs = thumbnails();
  std::sort(thumbs.begin(), thumbs.end());
  EXPECT_EQ(thumbs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(app()->getShownImageCount(), 10);

  struct Step {
    int rows;
    int moreY;  // -1: hidden
  } steps[] = {{10, 1113}, {20, 20 * 106 + 53}, {23, -1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) act(QVGameApp::kMoreButtonTag);
    widget_test::pumpUntil([&] { return settled(); }, 20000);
    EXPECT_EQ(list()->getComponentCount(), steps[i].rows);
    EXPECT_EQ(list()->getBounds().getHeight(), steps[i].rows * 106);
    EXPECT_EQ(list()->getBounds().getY(), 54);
    EXPECT_EQ(moreBar()->isVisible(), steps[i].moreY >= 0);
    if (steps[i].moreY >= 0) {
      EXPECT_EQ(moreBar()->getBounds().getY(), steps[i].moreY);
      EXPECT_EQ(moreBar()->getBounds().getHeight(), 106);
    }
    const int last = steps[i].rows - 1;
    ASSERT_NE(row(last), nullptr);
    EXPECT_EQ(text(row(last)->getComponent(1)).substr(0, std::to_string(last + 1).size() + 5),
              std::to_string(last + 1) + " \xC0\xA7. ");
  }
  // The rows added by "more" fetched their own thumbnails.
  thumbs = thumbnails();
  for (int n : {11, 20, 21, 23}) EXPECT_NE(std::find(thumbs.begin(), thumbs.end(), n), thumbs.end()) << n;
}

// The game menu's fifty products: four presses of "more", then the list is 5300 pixels high with no bar.
TEST_F(GameAppScreen, FiftyProductsReachTheEnd) {
  openMenu(1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(moreBar()->isVisible()) << i;
    act(QVGameApp::kMoreButtonTag);
    widget_test::pumpUntil([&] { return settled(); }, 20000);
  }
  EXPECT_EQ(list()->getComponentCount(), 50);
  EXPECT_EQ(list()->getBounds().getHeight(), 5300);
  EXPECT_FALSE(moreBar()->isVisible());
  EXPECT_EQ(app()->getLastRow(), 49);
}

// Tab NEW while shown sends nothing; paid BEST sends order 0, and again when chosen while shown; the badge shows
// on row 0 under paid and free BEST only.
TEST_F(GameAppScreen, TabsAskForTheirOrderAndTheBadgeFollows) {
  openMenu(3);
  EXPECT_FALSE(badgeVisible());
  act(kTabNew);
  widget_test::pumpUntil([&] { return settled(); }, 2000);
  EXPECT_EQ(rankings().size(), 1u);
  struct Case {
    int tab;
    int order;
    bool badge;
  } cases[] = {{kTabPaid, 0, true}, {kTabPaid, 0, true}, {kTabFree, 1, true}, {kTabRating, 2, false},
               {kTabNew, 3, false}};
  size_t sent = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    act(c.tab);
    waitForRanking(++sent);
    ASSERT_EQ(rankings().size(), sent);
    EXPECT_EQ(rankings().back().number("order"), c.order);
    EXPECT_EQ(rankings().back().number("dp"), 3);
    EXPECT_EQ(app()->getTab(), c.order);
    EXPECT_EQ(list()->getComponentCount(), 10);
    EXPECT_EQ(badgeVisible(), c.badge);
    // The chosen tab takes no focus, the others do.
    for (int t : {kTabPaid, kTabFree, kTabRating, kTabNew})
      EXPECT_EQ(app()->getRootWindow()->findComponentByTag(t)->isFocusable(), t != c.tab) << t;
  }
}

// Another menu's item starts again on NEW with that menu; the current menu's item does nothing.
TEST_F(GameAppScreen, TopMenuItemsChangeTheMenu) {
  openMenu(3);
  act(kTabPaid);
  waitForRanking(2);
  act(602);
  widget_test::pumpUntil([&] { return settled(); }, 2000);
  EXPECT_EQ(rankings().size(), 2u);
  act(603);
  waitForRanking(3);
  EXPECT_EQ(rankings().back().number("dp"), 4);
  EXPECT_EQ(rankings().back().number("order"), 3);
  EXPECT_EQ(app()->getTab(), 3);
  EXPECT_EQ(app()->getTopMenuId(), 603);
  EXPECT_EQ(text(app()->getRootWindow()->findComponentByTag(kTitle)), kLifeTitle);
  // DP04 has no products: the single empty-list row.
  ASSERT_EQ(list()->getComponentCount(), 1);
  EXPECT_FALSE(moreBar()->isVisible());
  const bool found = holdsText(list()->getComponent(0), kNoProducts);
  EXPECT_TRUE(found);
}

// A drag stops the thumbnail transfer; the fling's end fetches from the first visible row without an image.
TEST_F(GameAppScreen, ScrollingPausesTheThumbnailsAndTheFlingEndResumesThem) {
  openMenu(1);
  ASSERT_GT(app()->getShownImageCount(), 0);
  act(QVGameApp::kMoreButtonTag);
  // The list moves while rows 10 to 19 fetch: the transfer stops.
  listEvent(kList, kQVRowsChanged, 14);
  EXPECT_TRUE(app()->isReloadPending());
  EXPECT_FALSE(QVRequestManager::getInstance()->isActive());
  const size_t before = thumbnails().size();
  listEvent(kOwn | 0x08, kQVChanged, 0);
  EXPECT_FALSE(app()->isReloadPending());
  ASSERT_TRUE(widget_test::pumpUntil([&] { return settled() && thumbnails().size() > before; }, 20000));
  // The first fetched after the stop is the first row from 14 (widened by two above when the span is short)
  // still without its picture, and row 14's picture came.
  std::vector<int> thumbs = thumbnails();
  const int resumed = thumbs[before];
  EXPECT_GE(resumed, 13);
  EXPECT_LE(resumed, 15);
  EXPECT_NE(std::find(thumbs.begin(), thumbs.end(), 15), thumbs.end());
}

// The search field: blanks give the no-word popup after 500 ms and an empty field; a word opens the search
// results over all categories with the word trimmed.
TEST_F(GameAppScreen, SearchFieldOpensTheSearchResults) {
  openMenu(3);
  TTextField* field = app()->getSearchField();
  ASSERT_NE(field, nullptr);
  field->setText(TString("   "));
  act(QVSearchBarPage::kSearchBarButton);
  EXPECT_EQ(g_pendingMessage.id, QVPage::kPopupNoSearchWord);
  EXPECT_STREQ(g_pendingMessage.text, kNoWord);
  bool delayed = false;
  for (const auto& t : g_app->timer2) delayed = delayed || (t.first == QVScreenHost::kShowPending && t.second == 500);
  EXPECT_TRUE(delayed);
  EXPECT_STREQ(field->getText().c_str(), "");

  field->setText(TString(" abc "));
  act(QVSearchBarPage::kSearchBarButton);
  auto* result = dynamic_cast<QVSearchResponse*>(manager->getPage(10));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(manager->getTopPage()->getPageId(), 10);
  EXPECT_STREQ(result->getKeyword().c_str(), "abc");
  EXPECT_EQ(result->getCategoryIndex(), 0);
}

// A row opens the product screen with the product list, its index, the menu's heading with the tab's suffix and
// the menu as genre; the sub-category button opens page 3.
TEST_F(GameAppScreen, RowsOpenTheProductAndTheButtonTheSubCategories) {
  openMenu(3);
  act(kTabFree);
  waitForRanking(2);
  listEvent(kList, kQVItemChosen, 4);
  auto* detail = dynamic_cast<QVProductDetail*>(manager->getTopPage());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(std::string(detail->getPathText().c_str()), std::string("FUN") + kFreeSuffix);
  EXPECT_EQ(detail->getItemIndex(), 4);
  EXPECT_EQ(detail->getGenre(), 3);
  manager->closePage(0);
  ASSERT_EQ(manager->getTopPage()->getPageId(), 2);
  act(kSubCategory);
  auto* genres = dynamic_cast<QVGameGenreMain*>(manager->getTopPage());
  ASSERT_NE(genres, nullptr);
  EXPECT_EQ(genres->getPageId(), 3);
  EXPECT_EQ(genres->getMenu(), 3);
}

// A reply the transport fails: the network popup. Its first button asks again, its second shows the empty-list
// row.
TEST_F(GameAppScreen, TheNetworkPopupRetriesOrGivesUp) {
  struct Case {
    const char* name;
    int button;
    bool serverMended;
    int rows;
    bool empty;
  } cases[] = {{"retry", 3, true, 10, false}, {"give up", 4, false, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::ofstream(work + "/status") << "3 500\n";
    app()->setMenu(3);
    ASSERT_TRUE(manager->openPage(2));
    ASSERT_TRUE(widget_test::pumpUntil([&] { return g_pendingMessage.id == QVPage::kPopupNetwork; }, 20000));
    EXPECT_FALSE(QVRequestManager::getInstance()->isActive());
    if (c.serverMended) std::filesystem::remove(work + "/status");
    const size_t before = rankings().size();
    app()->showPendingMessage();
    auto* box = dynamic_cast<TMessageBox*>(g_app->getWindowStack(0)->getTopWindow());
    ASSERT_NE(box, nullptr);
    TApplication::setTouchMode(false);
    ASSERT_TRUE(box->focusButton(c.button));
    TEvent select;
    select.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
    box->handleKeyEvent(&select);
    TApplication::setTouchMode(true);
    if (c.serverMended) {
      waitForRanking(before + 1);
    } else {
      widget_test::pumpUntil([&] { return settled(); }, 2000);
      EXPECT_EQ(rankings().size(), before);
      EXPECT_EQ(app()->getViewCode(), QVGameApp::kViewGaveUp);
    }
    EXPECT_EQ(list()->getComponentCount(), c.rows);
    EXPECT_EQ(holdsText(list()->getComponent(0), kNoProducts), c.empty);
    if (c.serverMended) continue;
    // Shown again after giving up, the screen asks again and shows the list that comes.
    std::filesystem::remove(work + "/status");
    app()->onResume();
    waitForRanking(before + 1);
    EXPECT_EQ(list()->getComponentCount(), 10);
    EXPECT_FALSE(holdsText(list()->getComponent(0), kNoProducts));
  }
}

// A ranking reply refused with the result 1000 shows the list held, which after the new request is none: the
// empty-list row, without a popup.
TEST_F(GameAppScreen, AReplyRefusedWithResult1000ShowsTheEmptyRowWithoutAPopup) {
  openMenu(3);
  ASSERT_EQ(list()->getComponentCount(), 10);
  // The next connection answers with a reply header of kind 3 carrying the result 1000 (0x03E8).
  const std::string body("\x02\x13\x03\xE8", 4);
  const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n" + body;
  std::ofstream(work + "/fault.tmp", std::ios::binary) << "0\n" << reply.size() << "\n" << reply;
  std::filesystem::rename(work + "/fault.tmp", work + "/fault");
  act(kTabPaid);
  ASSERT_TRUE(widget_test::pumpUntil([&] { return rankings().size() >= 2 && settled(); }, 20000));
  EXPECT_EQ(QVRequestManager::getInstance()->lastResult(), 1000);
  EXPECT_EQ(app()->getViewCode(), QVGameApp::kViewHeld);
  ASSERT_EQ(list()->getComponentCount(), 1);
  EXPECT_TRUE(holdsText(list()->getComponent(0), kNoProducts));
  EXPECT_EQ(g_pendingMessage.id, 0);
  EXPECT_FALSE(app()->isMessageShown());
}
