// The product screen in process on the real resource file, fed with detail replies made in the test (the network
// stays out: requests the screen sends go nowhere and are cancelled): the provider line cut on whole characters,
// the star and price texts, five review rows whatever the reply announces, the neighbour titles and the stepping
// of item lists and paged lists, the adult restriction by age class, and the No Product view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qv_http_session.h"
#include "qv_main.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_product_detail_ex.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qvutil.h"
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
  if (id == 5) return new QVProductDetailEx();
  return nullptr;
}

// A detail reply with the numbers the screen reads through the message's getters.
class Detail : public QVDetailMessage {
 public:
  int total = 0, size = 0, state = 0;
  int getTotalCount() const override { return total; }
  int getCurrentPage() const override { return size; }
  int getPageCount() const override { return state; }
};

// A paged list reply of one page.
class Paged : public QVCategoryProductMessage {
 public:
  void fill(int page, int pages, int items, int firstNumber) {
    clearLists();
    m_currentPage = page;
    m_pageCount = pages;
    for (int i = 0; i < items; ++i) {
      auto* p = new QVProductInfo();
      char id[11];
      std::snprintf(id, sizeof id, "00006%05d", firstNumber + i);
      p->setId(id);
      p->setTitle(("Paged " + std::to_string(firstNumber + i)).c_str());
      m_items.append(p);
    }
  }
  int requestedPage() const { return m_param2; }
  int requestedSize() const { return m_param3; }
  int requestedOrder() const { return m_param1; }
  const char* requestedCode() const { return m_code; }
};

QVProductInfo* product(const char* id, const char* title, int grade = 0) {
  auto* p = new QVProductInfo();
  p->setId(id);
  p->setTitle(title);
  p->m_digit = grade;
  return p;
}

// "홍" (a double-byte character) repeated, then the rest of a provider text.
std::string wideProvider(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\xC8\xAB";
  return s;
}

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class ProductDetail : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_product_detail_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    g_badgeCountReceived = 1;
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(1));
    // Opened with no item source: the screen sends nothing.
    ASSERT_TRUE(manager->openPage(5));
    screen = dynamic_cast<QVProductDetailEx*>(manager->getPage(5));
    ASSERT_NE(screen, nullptr);
    items.empty();
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    QVRequestManager::getInstance()->cancel();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVHttpSession::destroyInstance();
    items.deleteAll<QVProductInfo>();
    g_app = nullptr;
    recreateApplication();
  }

  // The reply for a product: price, rating, the purchase state, `total` reviews announced and `records` held.
  void reply(Detail& d, int price, const char* rating, int total, int records, int state = 0) {
    QVProductInfo* p = d.getProduct();
    p->setTitle("Puzzle Land");
    p->setPrice(price);
    std::snprintf(p->m_rating, sizeof p->m_rating, "%s", rating);
    std::snprintf(p->m_code13, sizeof p->m_code13, "%s", "MRX");
    std::snprintf(p->m_date, sizeof p->m_date, "%s", "2012-03-01 09:00");
    p->m_count = 1234;
    d.total = total;
    d.size = 1234567;
    d.state = state;
    for (int i = 0; i < records; ++i) {
      auto* r = new QVReviewInfo();
      r->number = i + 1;
      std::snprintf(r->writer, sizeof r->writer, "user%d", i + 1);
      std::snprintf(r->text, sizeof r->text, "review %d", i + 1);
      d.getReviewList()->append(r);
    }
  }
  void showItems(int count, int index) {
    for (int i = 0; i < count; ++i) {
      char id[11];
      std::snprintf(id, sizeof id, "00005%05d", i + 1);
      items.append(product(id, ("Item " + std::to_string(i + 1)).c_str()));
    }
    screen->setItemList(&items, index, TString("HOME"), -1);
  }
  static std::string text(TLabel* label) { return label ? std::string(label->getText().c_str()) : std::string("?"); }

  QVPageManager* manager = nullptr;
  QVProductDetailEx* screen = nullptr;
  QVRecordList items{8};
};

TEST_F(ProductDetail, ProviderLineIsCutOnWholeCharacters) {
  // Measured as 10 pixels a byte: "By " and the provider whole up to 92 pixels, cut past 90 otherwise.
  auto width = [](const TString& text, void*) { return 10 * text.length(); };
  auto line = [&](const std::string& provider) {
    return std::string(QVProductDetail::makeProviderLine(provider.c_str(), "2012-03-01", width, nullptr).c_str());
  };
  EXPECT_EQ(line("MRX"), "By MRX (2012-03-01)");
  EXPECT_EQ(line("MRX Ga"), "By MRX Ga (2012-03-01)");
  // The character with which the line passes 90 pixels stays, then "..".
  EXPECT_EQ(line("MRX Games"), "By MRX Gam.. (2012-03-01)");
  // A double-byte character is never split: byte by byte the line would pass 90 pixels within the third one.
  const std::string wide = "AB" + wideProvider(5);
  EXPECT_EQ(line(wide), "By AB" + wideProvider(3) + ".. (2012-03-01)");
  // A lead byte at the very end of the text counts as one character of its own.
  EXPECT_EQ(line("ABCDEFGHI\xC8"), "By ABCDEFG.. (2012-03-01)");
}

TEST_F(ProductDetail, DetailShowsTheProductAndFiveReviewRows) {
  showItems(2, 0);
  struct Case {
    int total, records;
    int rows;
    bool button;
  } cases[] = {{6, 6, 5, true}, {5, 5, 5, false}, {2, 2, 2, false}, {40, 3, 3, true}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    Detail d;
    d.initialize();
    reply(d, 1500, "3", c.total, c.records);
    screen->readDetail(&d);
    EXPECT_EQ(screen->getReviewRowCount(), c.rows) << c.total;
    ASSERT_NE(screen->getAllReviewsButton(), nullptr);
    EXPECT_EQ(screen->getAllReviewsButton()->isVisible(), c.button) << c.total;
    ASSERT_NE(screen->getReviewRowsList(), nullptr);
    if (c.rows > 0) EXPECT_EQ(screen->getReviewRowsList()->getComponentCount(), c.rows) << c.total;
    d.getReviewList()->deleteAll<QVReviewInfo>();
  }
  EXPECT_EQ(text(screen->getTitleLabel()), "Puzzle Land");
  EXPECT_EQ(text(screen->getProviderLabel()), "By MRX (2012-03-01)");
  EXPECT_EQ(text(screen->getPriceLabel()), "1,500\xBF\xF8");
  EXPECT_EQ(text(screen->getCountLabel()), "1,234");
  EXPECT_EQ(text(screen->getSizeLabel()), std::string(QVUtil::formatSize(1234567)));
  EXPECT_FALSE(screen->isFree());
  EXPECT_EQ(screen->getStarLabel()->getImage(true), screen->getStarImage(3));
  EXPECT_NE(screen->getStarImage(3), nullptr);
  EXPECT_TRUE(std::string(screen->getDescription().c_str()).find("[\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5") !=
              std::string::npos);
}

TEST_F(ProductDetail, RatingOutsideZeroToFiveKeepsTheStarsAndPriceZeroIsFree) {
  showItems(1, 0);
  Detail first;
  first.initialize();
  reply(first, 0, "2", 0, 0);
  screen->readDetail(&first);
  EXPECT_TRUE(screen->isFree());
  EXPECT_EQ(text(screen->getPriceLabel()), "0\xBF\xF8");
  EXPECT_EQ(screen->getStarLabel()->getImage(true), screen->getStarImage(2));
  Detail second;
  second.initialize();
  reply(second, 0, "7", 0, 0);
  screen->readDetail(&second);
  EXPECT_EQ(screen->getStarLabel()->getImage(true), screen->getStarImage(2));
}

TEST_F(ProductDetail, PurchaseStateSwapsBuyAndDownloadButtons) {
  showItems(1, 0);
  for (int state : {1, 0, 2}) {
    Detail d;
    d.initialize();
    reply(d, 1500, "1", 0, 0, state);
    screen->readDetail(&d);
    EXPECT_EQ(screen->getDownloadButton(0)->isVisible(), state == 1) << state;
    EXPECT_EQ(screen->getDownloadButton(1)->isVisible(), state == 1) << state;
    EXPECT_EQ(screen->getBuyButton(0)->isVisible(), state != 1) << state;
    EXPECT_EQ(screen->getBuyButton(1)->isVisible(), state != 1) << state;
  }
}

TEST_F(ProductDetail, NeighbourTitlesOfItemLists) {
  showItems(1, 0);
  screen->updateNeighbourTitles();
  EXPECT_FALSE(screen->getNeighbourPanel()->isVisible());
  items.deleteAll<QVProductInfo>();
  showItems(2, 0);
  screen->updateNeighbourTitles();
  EXPECT_TRUE(screen->getNeighbourPanel()->isVisible());
  EXPECT_EQ(text(screen->getPreviousLabel()), "Item 2");
  EXPECT_EQ(text(screen->getNextLabel()), "Item 2");
  // Stepping wraps around both ends.
  screen->stepNext();
  EXPECT_EQ(screen->getItemIndex(), 1);
  screen->stepNext();
  EXPECT_EQ(screen->getItemIndex(), 0);
  screen->stepPrevious();
  EXPECT_EQ(screen->getItemIndex(), 1);
  EXPECT_EQ(screen->getCurrentTab(), QVProductDetail::kTabStart);
}

TEST_F(ProductDetail, PagedListStepsFetchTheNeighbouringPages) {
  Paged list;
  list.fill(3, 5, 10, 21);
  list.setCategoryCode("C0301");
  list.setDpNumber(3);
  list.setParam1(2);
  screen->setListMessage(&list, 9, "CATEGORY", 2, 7);
  ASSERT_EQ(screen->getEntryMode(), QVProductDetail::kModePagedList);
  // Next on the tenth item of page 3 of 5 asks page 4 with the list message as kind 16.
  screen->stepNext();
  EXPECT_EQ(screen->getRequestState(), QVProductDetail::kNextPage);
  EXPECT_EQ(list.requestedPage(), 4);
  EXPECT_EQ(list.requestedSize(), 10);
  EXPECT_EQ(list.kind, qvproto::kReusedList);
  // The same list asked again: its category, DP and order kept.
  EXPECT_STREQ(list.requestedCode(), "C0301");
  EXPECT_EQ(list.getDpNumber(), 3);
  EXPECT_EQ(list.requestedOrder(), 2);
  QVRequestManager::getInstance()->cancel();
  // Page 4 arrives: its first item.
  list.fill(4, 5, 10, 31);
  screen->setRequestState(QVProductDetail::kNextPage);
  screen->onRequestEvent(QVRequestManager::kAccepted, &list);
  EXPECT_EQ(screen->getItemIndex(), 0);
  EXPECT_STREQ(screen->getProductId(), "0000600031");
  QVRequestManager::getInstance()->cancel();
  // Previous on the first item of page 1 asks for the last page, and its last item shows.
  list.fill(1, 5, 10, 1);
  screen->setListMessage(&list, 0, nullptr, -1, 7);
  screen->stepPrevious();
  EXPECT_EQ(screen->getRequestState(), QVProductDetail::kPreviousPage);
  EXPECT_EQ(list.requestedPage(), 5);
  QVRequestManager::getInstance()->cancel();
  list.fill(5, 5, 4, 41);
  screen->setRequestState(QVProductDetail::kPreviousPage);
  screen->onRequestEvent(QVRequestManager::kAccepted, &list);
  EXPECT_EQ(screen->getItemIndex(), 3);
  EXPECT_STREQ(screen->getProductId(), "0000600044");
  QVRequestManager::getInstance()->cancel();
  // Next on the last item of the short last page starts again at page 1.
  screen->stepNext();
  EXPECT_EQ(screen->getRequestState(), QVProductDetail::kNextPage);
  EXPECT_EQ(list.requestedPage(), 1);
  QVRequestManager::getInstance()->cancel();
}

TEST_F(ProductDetail, AdultProductsByAgeClass) {
  items.append(product("0000500004", "Adult", 4));
  screen->setItemList(&items, 0, TString("HOME"), -1);
  // Unknown age: the restricted view and the popup 3284.
  screen->setAgeClass(QVProductDetail::kAgeUnknown);
  {
    Detail d;
    d.initialize();
    reply(d, 3000, "1", 0, 0);
    screen->readDetail(&d);
    EXPECT_TRUE(screen->isShowingMessage(QVProductDetail::kPopupAdultCheck));
    EXPECT_NE(std::string(screen->getDescription().c_str()).find("\xBC\xBA\xC0\xCE"), std::string::npos);
    screen->hideMessage();
  }
  // Nineteen or more: shown as any product.
  screen->setAgeClass(QVProductDetail::kAge19);
  {
    Detail d;
    d.initialize();
    reply(d, 3000, "1", 0, 0);
    screen->readDetail(&d);
    EXPECT_FALSE(screen->isMessageShown());
    EXPECT_TRUE(screen->isShownOnce());
  }
  // Under 19 reached by stepping from a product that was shown: the restricted view, no popup.
  screen->setAgeClass(QVProductDetail::kAge14To18);
  {
    Detail d;
    d.initialize();
    reply(d, 3000, "1", 0, 0);
    screen->readDetail(&d);
    EXPECT_FALSE(screen->isMessageShown());
    EXPECT_NE(std::string(screen->getDescription().c_str()).find("\xBC\xBA\xC0\xCE"), std::string::npos);
  }
  // Under 19 reached directly: the popup 3286 (whose closing closes the screen).
  screen->setShownOnce(false);
  screen->setAgeClass(QVProductDetail::kAge14To18);
  {
    Detail d;
    d.initialize();
    reply(d, 3000, "1", 0, 0);
    screen->readDetail(&d);
    EXPECT_TRUE(screen->isShowingMessage(QVProductDetail::kPopupMinorRestricted));
  }
}

TEST_F(ProductDetail, RefusedDetailShowsNoProduct) {
  showItems(1, 0);
  screen->requestDetail();
  ASSERT_EQ(screen->getRequestState(), QVProductDetail::kDetailRequest);
  QVRequestManager::getInstance()->cancel();
  screen->onRequestEvent(QVRequestManager::kNotAccepted, screen->getDetailMessage());
  EXPECT_EQ(text(screen->getTitleLabel()), "No Product");
  EXPECT_TRUE(screen->isShowingMessage(QVProductDetail::kPopupNotUsable));
  EXPECT_STREQ(screen->getProductId(), "");
  EXPECT_TRUE(screen->getMainPane()->isFocusable());
}

TEST_F(ProductDetail, ScreenshotsTwoByTwoWithinFourLabels) {
  showItems(1, 0);
  screen->setTab(QVProductDetail::kTabScreenshots);
  // One screenshot sits in the middle; four stand two by two below the tab strip (54) and its gap.
  screen->layoutScreenshots(1);
  EXPECT_EQ(screen->getScreenshotLabel(0)->getBounds(), TRectangle(161, 76, 158, 211));
  screen->layoutScreenshots(4);
  const TRectangle at[4] = {{73, 76, 158, 211}, {252, 76, 158, 211}, {73, 309, 158, 211}, {252, 309, 158, 211}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(screen->getScreenshotLabel(i)->getBounds(), at[i]) << i;
    EXPECT_EQ(screen->getScreenshotLabel(i)->getParent(), screen->getScreenshotPanel()) << i;
  }
  EXPECT_EQ(screen->getScreenshotPanel()->getBounds().getHeight(), 73 + 2 * 233);

  // A reply of six screenshots lays out four labels and asks for the images; an image index past the four labels
  // changes nothing.
  screen->requestScreenshots();
  QVRequestManager::getInstance()->cancel();
  auto* previews = dynamic_cast<QVPreviewListMessage*>(screen->getScreenshotMessage());
  ASSERT_NE(previews, nullptr);
  for (int i = 0; i < 6; ++i) {
    auto* item = new QVItemInfo();
    item->setImageUrl(("/img/s" + std::to_string(i + 1) + ".png").c_str());
    item->setId(("S" + std::to_string(i + 1)).c_str());
    previews->getPreviewList()->append(item);
  }
  screen->onRequestEvent(QVRequestManager::kAccepted, previews);
  EXPECT_EQ(screen->getScreenshotCount(), 6);
  int shown = 0;
  for (int i = 0; i < 4; ++i) shown += screen->getScreenshotLabel(i)->getParent() == screen->getScreenshotPanel();
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(screen->getRequestState(), QVProductDetail::kScreenshotImages);
  QVRequestManager::getInstance()->cancel();
  QVMessage* images = screen->getScreenshotImageMessage();
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->getItemList()->getCount(), 6);
  images->kind = qvproto::kImageBatch;
  // The sixth image (past the labels) ends the batch: the screen is usable again, the labels stay in place.
  images->setPageCount(5);
  screen->onRequestEvent(QVRequestManager::kImageStep, images);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(screen->getScreenshotLabel(i)->getBounds(), at[i]) << i;
  EXPECT_TRUE(screen->getFocusBox()->isFocusable());
  EXPECT_TRUE(screen->getScreenshotPanel()->isFocusable());
}

TEST_F(ProductDetail, ResourceHoldsTheComponentsTheScreenDrives) {
  const TComponent* parts[] = {screen->getTitleLabel(),   screen->getProviderLabel(),    screen->getCountLabel(),
                               screen->getSizeLabel(),    screen->getPriceLabel(),       screen->getDescriptionLabel(),
                               screen->getPreviousLabel(), screen->getNextLabel(),       screen->getStarLabel(),
                               screen->getReviewRowsList(), screen->getAllReviewsButton(), screen->getBuyButton(0),
                               screen->getBuyButton(1),   screen->getDownloadButton(0),  screen->getDownloadButton(1),
                               screen->getNeighbourPanel(), screen->getMainPane(),       screen->getContentPane(),
                               screen->getInformationPanel(), screen->getReviewPanel(),  screen->getScreenshotPanel(),
                               screen->getBottomArea(),   screen->getFocusBox()};
  for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i) EXPECT_NE(parts[i], nullptr) << i;
  // Until a product loads, the main pane takes no touch.
  EXPECT_FALSE(screen->getMainPane()->isFocusable());
}
