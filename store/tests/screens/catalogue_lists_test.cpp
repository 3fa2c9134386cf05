// The catalogue's list screens in process on the real resource files, fed with replies made in the test (the
// network stays out: the requests the screens send go nowhere and are cancelled): the shared product rows with
// each screen's geometry and the star rule, the category product list's paging codes, page indicator and sort
// strip, and the sub-category screen's titles, rows and hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qv_game_genre_list.h"
#include "qv_game_genre_main.h"
#include "qv_http_session.h"
#include "qv_main.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_multi_font_label.h"
#include "qv_page_manager.h"
#include "qv_product_rows.h"
#include "qv_records.h"
#include "recording_host.h"
#include "screens_process.h"
#include "t_label.h"
#include "t_list.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;

class BareHome : public QVMain {
 public:
  void onCreate() override { QVSearchBarPage::onCreate(); }
  void onResume() override {}
};

QVPage* pages(int id) {
  if (id == 1) return new BareHome();
  if (id == 3) return new QVGameGenreMain();
  if (id == 4) return new QVGameGenreList();
  return nullptr;
}

// "게임", "퍼즐", "가" (a double-byte character).
constexpr char kGame[] = "\xB0\xD4\xC0\xD3";
constexpr char kPuzzle[] = "\xC6\xDB\xC1\xF1";
constexpr char kWide[] = "\xB0\xA1";

// A page of a category product reply: `items` products on page `page` of `pages`, `total` in all.
class Page : public QVCategoryProductMessage {
 public:
  ~Page() override { m_items.deleteAll<QVProductInfo>(); }
  void fill(int page, int pages, int total, int items) {
    m_items.deleteAll<QVProductInfo>();
    m_currentPage = page;
    m_pageCount = pages;
    m_totalCount = total;
    for (int i = 0; i < items; ++i) {
      auto* p = new QVProductInfo();
      p->setTitle(("Product " + std::to_string(i + 1)).c_str());
      p->setDescription("about it");
      p->setPrice(500 * (i + 1));
      std::snprintf(p->m_rating, sizeof p->m_rating, "%d", i % 7);
      m_items.append(p);
    }
  }
};

std::string text(TComponent* c) {
  auto* label = dynamic_cast<TLabel*>(c);
  return label ? std::string(label->getText().c_str()) : std::string("?");
}

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class CatalogueLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_catalogue_lists_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    g_badgeCountReceived = 1;
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(1));
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    QVRequestManager::getInstance()->cancel();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVHttpSession::destroyInstance();
    g_app = nullptr;
    recreateApplication();
  }

  // Page 4 opened on category "C0301" of menu 3 ("FUN", "퍼즐").
  QVGameGenreList* openList() {
    auto* list = dynamic_cast<QVGameGenreList*>(manager->getPage(4));
    if (!list) return nullptr;
    list->setCategory(3, TString("FUN"));
    list->setCategoryName(TString(kPuzzle));
    list->setCategoryCode(TString("C0301"));
    return manager->openPage(4) ? list : nullptr;
  }
  static bool act(QVGameGenreList* list, int local) {
    TComponent* c = list->getRootWindow()->findComponentByTag(QVPage::resourceId(102, local));
    EXPECT_NE(c, nullptr) << local;
    if (!c) return false;
    TEvent e;
    e.setComponentEvent(c, 1, 0);
    return list->onEvent(&e);
  }
  static std::string indicator(QVGameGenreList* list) {
    std::string s;
    QVMultiFontLabel* info = list->getPageInfo();
    for (int i = 0; info && i < info->getRunCount(); ++i) s += info->getRun(i)->text.c_str();
    return s;
  }

  QVPageManager* manager = nullptr;
};

// Every screen's rows come from one builder with the screen's own geometry: the children and where they stand,
// the badge on row 0 only (on every row of the home list, shown on row 0 only), the texts and the stars.
TEST_F(CatalogueLists, RowsTakeEachScreensGeometry) {
  struct Case {
    const QVRowGeometry* geometry;
    int row0Children, row1Children, titleY, badgeChild;
    const char* title;
    const char* rating;
  } cases[] = {
      {&QVRowGeometry::ranking(), 6, 5, 30, 5, "2 \xC0\xA7. B", "3\xC1\xA1"},
      {&QVRowGeometry::home(), 6, 6, 23, 5, "2 \xC0\xA7. B", "3\xC1\xA1"},
      {&QVRowGeometry::categoryList(), 7, 6, 17, 6, "B", "3\xC1\xA1"},
      {&QVRowGeometry::searchResult(), 7, 6, 17, 6, "B", "3 \xC1\xA1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleY);
    TObjectRef<TList> list(new TList());
    QVProductRows rows(*c.geometry);
    rows.setList(list.get());
    QVProductInfo a, b;
    a.setTitle("A");
    b.setTitle("B");
    std::snprintf(b.m_rating, sizeof b.m_rating, "3");
    b.setPrice(1500);
    ASSERT_TRUE(rows.fill(0, &a, true));
    ASSERT_TRUE(rows.fill(1, &b, true));
    EXPECT_EQ(list->getComponentCount(), 2);
    EXPECT_EQ(rows.row(0)->getComponentCount(), c.row0Children);
    EXPECT_EQ(rows.row(1)->getComponentCount(), c.row1Children);
    EXPECT_EQ(rows.row(1)->getTag(), 3001);
    EXPECT_EQ(rows.row(1)->getComponent(1)->getBounds().getY(), c.titleY);
    EXPECT_EQ(text(rows.row(1)->getComponent(1)), c.title);
    EXPECT_EQ(text(rows.row(1)->getComponent(2)), c.rating);
    EXPECT_EQ(text(rows.row(1)->getComponent(4)), "1500 \xBF\xF8 ");
    EXPECT_TRUE(rows.row(0)->getComponent(c.badgeChild)->isVisible());
    rows.showBadge(false);
    EXPECT_FALSE(rows.row(0)->getComponent(c.badgeChild)->isVisible());
    if (c.row1Children > c.badgeChild) EXPECT_FALSE(rows.row(1)->getComponent(c.badgeChild)->isVisible());
    // A row refilled stays in its place; rows past what the screen holds are never built.
    ASSERT_TRUE(rows.fill(1, &b, false));
    EXPECT_EQ(list->getComponentCount(), 2);
    EXPECT_FALSE(rows.fill(QVProductRows::kMaxRows, &b, false));
    EXPECT_FALSE(rows.fill(-1, &b, false));
    EXPECT_FALSE(rows.setImage(QVProductRows::kMaxRows, nullptr));
    rows.showEmptyRow(QVProductRows::kNoProducts);
    EXPECT_EQ(list->getComponentCount(), 1);
  }
}

TEST_F(CatalogueLists, StarRuleAndDescriptionCut) {
  const std::pair<int, int> stars[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {9, 5}, {-1, 5}, {-7, 5}};
  for (const auto& s : stars) EXPECT_EQ(QVGameGenreList::getStarIndex(s.first), s.second) << s.first;
  EXPECT_EQ(QVProductRows::ratingValue(""), 0);
  EXPECT_EQ(QVProductRows::ratingValue("4"), 4);
  EXPECT_EQ(QVProductRows::ratingValue(nullptr), 0);
  // Forty two-byte characters show their first fifteen; a cut inside a character keeps it out.
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += kWide;
  EXPECT_EQ(std::string(QVProductRows::shortDescription(wide.c_str()).c_str()), wide.substr(0, 30));
  EXPECT_EQ(std::string(QVProductRows::shortDescription(("A" + wide).c_str()).c_str()), "A" + wide.substr(0, 28));
  EXPECT_EQ(std::string(QVProductRows::shortDescription("short").c_str()), "short");
  EXPECT_EQ(std::string(QVProductRows::shortDescription(nullptr).c_str()), "");
}

// The list's title, its indicator of zeros while the first page loads (the page buttons do nothing then), the
// reply's page, count and total, the page steps that wrap around and the sort orders.
TEST_F(CatalogueLists, CategoryListPagesAndSortOrders) {
  QVGameGenreList* list = openList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(text(list->getTitleLabel()), std::string("FUN > ") + kPuzzle);
  EXPECT_EQ(list->getPagingCode(), QVGameGenreList::kShown);
  EXPECT_EQ(indicator(list), "0 /0 (\xC3\xD1 0 \xB0\xC7)");
  QVMessage* first = list->getListRequest();
  ASSERT_NE(first, nullptr);
  act(list, 0x0B);
  act(list, 0x0A);
  EXPECT_EQ(list->getListRequest(), first);
  EXPECT_EQ(list->getPagingCode(), QVGameGenreList::kShown);

  Page reply;
  reply.fill(1, 5, 47, 10);
  list->acceptReply(&reply);
  EXPECT_EQ(indicator(list), "1 /5 (\xC3\xD1 47 \xB0\xC7)");
  EXPECT_EQ(list->getPageCount(), 5);
  EXPECT_EQ(list->rows().listCount(), 10);
  EXPECT_EQ(list->rows().getList()->getBounds().getY(), 74);
  EXPECT_EQ(list->rows().getList()->getBounds().getHeight(), 1060);
  EXPECT_FALSE(list->rows().row(0)->getComponent(6)->isVisible());
  // Previous on page 1 asks for the last page, its indicator back at zeros until the reply.
  act(list, 0x0A);
  EXPECT_EQ(list->getPagingCode(), QVGameGenreList::kPreviousPage);
  EXPECT_EQ(list->getPageNumber(), 5);
  EXPECT_NE(list->getListRequest(), nullptr);
  EXPECT_EQ(indicator(list), "0 /0 (\xC3\xD1 0 \xB0\xC7)");
  reply.fill(5, 5, 47, 7);
  list->acceptReply(&reply);
  EXPECT_EQ(list->rows().listCount(), 7);
  EXPECT_EQ(list->getPageCount(), 5);
  // Next on the last page asks for page 1.
  act(list, 0x0B);
  EXPECT_EQ(list->getPageNumber(), 1);
  reply.fill(1, 5, 47, 10);
  list->acceptReply(&reply);

  // Sort order 2: page 1 in order 2, the badge on row 0 of page 1 only; order 2 again does nothing.
  act(list, 0x0D);
  EXPECT_EQ(list->getPagingCode(), QVGameGenreList::kSortOrder2);
  EXPECT_EQ(list->getSortOrder(), 2);
  EXPECT_EQ(list->getPageNumber(), 1);
  QVMessage* sorted = list->getListRequest();
  EXPECT_TRUE(act(list, 0x0D));
  EXPECT_EQ(list->getListRequest(), sorted);
  list->acceptReply(&reply);
  EXPECT_TRUE(list->rows().row(0)->getComponent(6)->isVisible());
  act(list, 0x0B);
  reply.fill(2, 5, 47, 10);
  list->acceptReply(&reply);
  EXPECT_FALSE(list->rows().row(0)->getComponent(6)->isVisible());
  act(list, 0x0C);
  EXPECT_EQ(list->getSortOrder(), 1);
  EXPECT_EQ(list->getPageNumber(), 1);

  // An empty page shows the empty-list row alone.
  reply.fill(1, 0, 0, 0);
  list->acceptReply(&reply);
  EXPECT_EQ(list->rows().listCount(), 1);
  EXPECT_EQ(list->rows().getList()->findComponentByTag(3000), nullptr);
}

// A refusal with result 1000 (or the protocol popup closed) rebuilds from what is held, which after a new request
// is nothing: the empty-list row, the list shown; giving up shows the empty-list row.
TEST_F(CatalogueLists, CategoryListRebuildsAfterFailures) {
  QVGameGenreList* list = openList();
  ASSERT_NE(list, nullptr);
  Page reply;
  reply.fill(1, 1, 4, 4);
  list->acceptReply(&reply);
  EXPECT_EQ(list->rows().listCount(), 4);
  list->setPagingCode(QVGameGenreList::kGaveUp);
  list->refresh();
  EXPECT_EQ(list->rows().listCount(), 1);
  EXPECT_EQ(list->rows().getList()->findComponentByTag(3000), nullptr);
  EXPECT_TRUE(list->rows().getList()->isVisible());

  list->acceptReply(&reply);
  act(list, 0x0D);  // a new request: the list hidden, nothing held
  EXPECT_FALSE(list->rows().getList()->isVisible());
  list->setPagingCode(QVGameGenreList::kKeepHeld);
  list->refresh();
  EXPECT_EQ(list->rows().listCount(), 1);
  EXPECT_EQ(list->rows().getList()->findComponentByTag(3000), nullptr);
  EXPECT_TRUE(list->rows().getList()->isVisible());
  EXPECT_EQ(indicator(list), "0 /0 (\xC3\xD1 0 \xB0\xC7)");
}

TEST_F(CatalogueLists, ListRowsStopAtWhatTheScreenHolds) {
  QVGameGenreList* list = openList();
  ASSERT_NE(list, nullptr);
  Page reply;
  reply.fill(1, 1, 300, 300);
  list->acceptReply(&reply);
  EXPECT_EQ(list->rows().listCount(), QVProductRows::kMaxRows);
}

// The sub-category screen: its titles by menu, a row per category (at most fifty), the empty-list row, and the
// hand-over of a category to the product list.
TEST_F(CatalogueLists, SubCategoriesOpenTheirList) {
  auto* genres = dynamic_cast<QVGameGenreMain*>(manager->getPage(3));
  ASSERT_NE(genres, nullptr);
  genres->setMenu(4);
  ASSERT_TRUE(manager->openPage(3));
  QVCategoryListMessage reply;
  reply.initialize();
  auto add = [&](int n) {
    for (int i = 0; i < n; ++i) {
      auto* c = new QVCategoryInfo();
      std::snprintf(c->code, sizeof c->code, "C%04d", i + 1);
      std::snprintf(c->name, sizeof c->name, "%s%d", kGame, i + 1);
      c->count = 10 + i;
      reply.getDisplayList()->append(c);
    }
  };
  add(3);
  genres->acceptReply(&reply);
  // "생활/위치"
  EXPECT_EQ(std::string(genres->getMenuHeading().c_str()), "\xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1");
  EXPECT_EQ(genres->getList()->getComponentCount(), 3);
  EXPECT_EQ(genres->getList()->getBounds().getHeight(), 258);
  EXPECT_EQ(text(genres->getRow(1)->getComponent(1)), std::string(kGame) + "2 (11)");
  add(60);
  genres->acceptReply(&reply);
  EXPECT_EQ(genres->getList()->getComponentCount(), QVGameGenreMain::kMaxRows);
  reply.getDisplayList()->deleteAll<QVCategoryInfo>();
  genres->acceptReply(&reply);
  EXPECT_EQ(genres->getList()->getComponentCount(), 1);
  EXPECT_EQ(genres->getList()->findComponentByTag(3000), nullptr);

  add(3);
  genres->acceptReply(&reply);
  genres->openCategoryAt(2);
  auto* list = dynamic_cast<QVGameGenreList*>(manager->getPage(4));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(manager->getTopPage(), list);
  EXPECT_EQ(list->getDpNumber(), 4);
  EXPECT_EQ(std::string(list->getCategoryCode().c_str()), "C0003");
  EXPECT_EQ(text(list->getTitleLabel()), "\xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1 > " + std::string(kGame) + "3");
  reply.getDisplayList()->deleteAll<QVCategoryInfo>();
}
