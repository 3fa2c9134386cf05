// The maker's section's screens in process, over the store's build of the toolkit and the real screen resource
// files on a handset root, fed with replies made in the test (the requests and the network stay out): on the main
// screen the category rows with their texts and DP icons, the cap on rows and banner slots whatever a reply
// carries, the banner arrows wrapping at both ends, and the reply without banners or categories; on the list
// screen the category box, the cap on rows and the page indicator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qv_message.h"
#include "qv_multi_font_label.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_product_rows.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_samsung_mall_list.h"
#include "qv_samsung_mall_main.h"
#include "qv_screen_host.h"
#include "screens_process.h"
#include "t_application.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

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

// The main screen without its requests: the count and the menu stay out.
class SectionOnly : public QVSamsungMallMain {
 public:
  void onResume() override { QVCommonPage::onResume(); }
};

// The list screen without its requests.
class ListOnly : public QVSamsungMallList {
 public:
  void onResume() override { QVCommonPage::onResume(); }
};

QVPage* sectionOnly(int id) {
  if (id == 37) return new SectionOnly();
  return id == 38 ? new ListOnly() : nullptr;
}

// A page reply with its numbers set as a read reply sets them.
class PageReply : public QVMallListMessage {
 public:
  PageReply(int products, int page, int pages, int total) {
    for (int i = 0; i < products; ++i) {
      auto* p = new QVProductInfo();
      p->setId(("P" + std::to_string(i)).c_str());
      m_items.append(p);
    }
    m_currentPage = page;
    m_pageCount = pages;
    m_totalCount = total;
  }
};

constexpr int kOwn = 147 << 22;
constexpr int kBannerPane = kOwn | 0x0D;
constexpr int kList = kOwn | 0x09;
constexpr int kPreviousBanner = kOwn | 0x03;
constexpr int kNextBanner = kOwn | 0x0E;

struct Category {
  const char* code;
  const char* name;
  int count;
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class MakerMain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_maker_screens_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, sectionOnly));
    ASSERT_TRUE(QVPageManager::getInstance()->openPage(37));
    section = dynamic_cast<QVSamsungMallMain*>(QVPageManager::getInstance()->getPage(37));
    ASSERT_NE(section, nullptr);
    root = section->getRootWindow();
  }

  void TearDown() override {
    QVRequestManager::releaseMessage(reply);
    reply = nullptr;
    store_test::removeScreensHost();
    g_app = nullptr;
    recreateApplication();
  }

  // A main reply of that many banners (ids "B0"..) and these categories, its DP numbers read from the codes as the
  // protocol reads them.
  void showReply(int banners, const std::vector<Category>& categories) {
    QVRequestManager::releaseMessage(reply);
    reply = QVRequestManager::createMessage(qvproto::kMallMain);
    auto* main = dynamic_cast<QVMallMainMessage*>(reply);
    ASSERT_NE(main, nullptr);
    for (int i = 0; i < banners; ++i)
      main->getBannerList()->append(new QVBannerInfo("/banner.png", ("B" + std::to_string(i)).c_str(), 1));
    for (const Category& c : categories) {
      auto* d = new QVDisplayInfo;
      std::strncpy(d->code, c.code, sizeof d->code - 1);
      std::strncpy(d->name, c.name, sizeof d->name - 1);
      d->count = c.count;
      if (d->code[0]) d->dpNumber = qvDpNumber(d->code);
      main->getDisplayList()->append(d);
    }
    section->takeMainReply(reply);
  }

  void act(int tag) {
    TComponent* c = root->findComponentByTag(tag);
    ASSERT_NE(c, nullptr) << tag;
    TEvent e;
    e.setComponentEvent(c, 1, 0);
    section->onEvent(&e);
  }

  TList* list() const { return dynamic_cast<TList*>(root->findComponentByTag(kList)); }
  TScrollPane* bannerPane() const { return dynamic_cast<TScrollPane*>(root->findComponentByTag(kBannerPane)); }
  // The texts of the labels in a component's tree, one a line.
  static std::string textsIn(TComponent* c) {
    std::string texts;
    if (auto* label = dynamic_cast<TLabel*>(c)) texts += std::string(label->getText().c_str()) + "\n";
    if (auto* box = dynamic_cast<TContainer*>(c))
      for (int i = 0; i < box->getComponentCount(); ++i) texts += textsIn(box->getComponent(i));
    return texts;
  }
  int bannerX() const { return bannerPane()->getScrollPosition().x; }
  TContainer* row(int i) const {
    return dynamic_cast<TContainer*>(list()->findComponentByTag(QVSamsungMallMain::kRowTag + i));
  }

  QVSamsungMallMain* section = nullptr;
  TWindow* root = nullptr;
  QVMessage* reply = nullptr;
};

// Rows of 86 pixels below the banners, "name (count)" and the icon of the DP number: DP numbers 0 and 2 and those
// outside 0 to 8 have none; the eighth category and beyond get no row.
TEST_F(MakerMain, CategoryRowsTheirIconsAndTheirCap) {
  struct Case {
    const char* name;
    std::vector<Category> categories;
    int rows;
  } cases[] = {
      {"three categories",
       {{"DP01", "Games", 23}, {"DP03", "Life", 12}, {"DP02", "Tools", 3}},
       3},
      {"numbers outside the table and an empty code",
       {{"DP12", "Themes", 1}, {"", "None", 0}, {"DP09", "Nine", 9}, {"DP08", "Eight", 8}},
       4},
      {"nine categories: seven rows",
       {{"DP00", "C0", 0}, {"DP01", "C1", 1}, {"DP02", "C2", 2}, {"DP03", "C3", 3}, {"DP04", "C4", 4},
        {"DP05", "C5", 5}, {"DP06", "C6", 6}, {"DP07", "C7", 7}, {"DP08", "C8", 8}},
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    showReply(2, c.categories);
    ASSERT_EQ(list()->getComponentCount(), c.rows);
    EXPECT_EQ(list()->getBounds().getY(), 176);
    EXPECT_EQ(list()->getBounds().getHeight(), c.rows * 86);
    for (int i = 0; i < c.rows; ++i) {
      const Category& category = c.categories[static_cast<size_t>(i)];
      TContainer* r = row(i);
      ASSERT_NE(r, nullptr) << i;
      auto* label = dynamic_cast<TLabel*>(r->getComponent(1));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(std::string(label->getText().c_str()),
                std::string(category.name) + " (" + std::to_string(category.count) + ")");
      int dp = category.code[0] ? qvDpNumber(category.code) : 0;
      bool hasIcon = dp == 1 || (dp >= 3 && dp <= 8);
      auto* icon = dynamic_cast<TImageLabel*>(r->getComponent(0));
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(icon->getImage(true) != nullptr, hasIcon) << category.code;
    }
  }
  EXPECT_EQ(section->dpIcon(-1), nullptr);
  EXPECT_EQ(section->dpIcon(9), nullptr);
  EXPECT_NE(section->dpIcon(8), nullptr);
}

// With five banners, next and previous step one banner and wrap at both ends; a reply of more banners than the
// screen holds gets its 128 slots, the last of them where previous from the first goes.
TEST_F(MakerMain, BannerArrowsWrapAroundAndSlotsStopAt128) {
  showReply(5, {{"DP01", "Games", 1}});
  EXPECT_EQ(bannerPane()->getComponentCount(), 5);
  EXPECT_EQ(bannerX(), 0);
  act(kNextBanner);
  EXPECT_EQ(bannerX(), 480);
  act(kPreviousBanner);
  EXPECT_EQ(bannerX(), 0);
  act(kPreviousBanner);
  EXPECT_EQ(bannerX(), 1920);
  act(kNextBanner);
  EXPECT_EQ(bannerX(), 0);

  TearDown();
  SetUp();
  showReply(130, {{"DP01", "Games", 1}});
  EXPECT_EQ(bannerPane()->getComponentCount(), QVSamsungMallMain::kMaxBannerSlots);
  act(kPreviousBanner);
  EXPECT_EQ(bannerX(), (QVSamsungMallMain::kMaxBannerSlots - 1) * 480);
  act(kNextBanner);
  EXPECT_EQ(bannerX(), 0);
}

// A reply without banners or categories: the default banner alone, the single empty-list row; the arrows do
// nothing.
TEST_F(MakerMain, EmptyReplyShowsTheDefaultBannerAndTheEmptyRow) {
  showReply(0, {});
  ASSERT_EQ(list()->getComponentCount(), 1);
  EXPECT_NE(textsIn(list()->getComponent(0)).find(QVProductRows::kNoProducts), std::string::npos);
  ASSERT_EQ(bannerPane()->getComponentCount(), 1);
  auto* banner = dynamic_cast<TImageLabel*>(bannerPane()->getComponent(0));
  ASSERT_NE(banner, nullptr);
  EXPECT_NE(banner->getImage(true), nullptr);
  act(kNextBanner);
  act(kPreviousBanner);
  EXPECT_EQ(bannerX(), 0);
}

// The list screen opened on the second of three categories, as the main screen opens it.
class MakerList : public MakerMain {
 protected:
  void SetUp() override {
    MakerMain::SetUp();
    showReply(1, {{"DP01", "Games", 23}, {"DP03", "Life", 12}, {"DP02", "Tools", 3}});
    QVPageManager* pages = QVPageManager::getInstance();
    mall = dynamic_cast<QVSamsungMallList*>(pages->getPage(38));
    ASSERT_NE(mall, nullptr);
    mall->categoryIndex = 1;
    mall->categories = section->getCategoryList();
    ASSERT_TRUE(pages->openPage(38));
    listRoot = mall->getRootWindow();
    mall->setPagingCode(QVSamsungMallList::kSortOrder1);
  }

  TList* rows() const { return dynamic_cast<TList*>(listRoot->findComponentByTag((148 << 22) | 0x0E)); }
  std::vector<std::string> indicator() const {
    std::vector<std::string> runs;
    QVMultiFontLabel* info = mall->getPageInfo();
    for (int i = 0; info && i < info->getRunCount(); ++i) runs.push_back(info->getRun(i)->text.c_str());
    return runs;
  }

  QVSamsungMallList* mall = nullptr;
  TWindow* listRoot = nullptr;
};

// One item a category, a blank before its name, the chosen one selected.
TEST_F(MakerList, CategoryBoxHoldsTheSectionsCategories) {
  auto* box = dynamic_cast<TComboBox*>(listRoot->findComponentByTag((148 << 22) | 0x03));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->getItemCount(), 3);
  EXPECT_STREQ(box->getList()->getItemText(0).c_str(), " Games");
  EXPECT_STREQ(box->getList()->getItemText(2).c_str(), " Tools");
  EXPECT_EQ(box->getSelectedIndex(), 1);
  EXPECT_STREQ(mall->categoryName(1), "Life");
  EXPECT_STREQ(mall->categoryName(3), "");
}

// A reply of more products than the screen holds gets its 256 rows; the indicator reads the reply's page, page
// count and total, and "0 " for the page while the reply has no pages.
TEST_F(MakerList, RowsStopAt256AndTheIndicatorReadsTheReply) {
  mall->acceptReply(new PageReply(300, 2, 30, 300));
  EXPECT_EQ(rows()->getComponentCount(), QVProductRows::kMaxRows);
  EXPECT_EQ(rows()->getBounds().getY(), 74);
  EXPECT_EQ(rows()->getBounds().getHeight(), QVProductRows::kMaxRows * 106);
  EXPECT_EQ(indicator(), (std::vector<std::string>{"2 ", "/30 ", "(\xC3\xD1 ", "300", " \xB0\xC7)"}));
  EXPECT_EQ(mall->getPageCount(), 30);

  mall->acceptReply(new PageReply(0, 1, 0, 0));
  EXPECT_EQ(rows()->getComponentCount(), 1);
  EXPECT_EQ(indicator()[0], "0 ");
  EXPECT_EQ(indicator()[1], "/0 ");
}
