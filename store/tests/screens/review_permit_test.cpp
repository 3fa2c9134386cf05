// The review list (page 6) and the handset-not-supported notice (page 8) in
// process: the store's screens over the toolkit with the real request manager
// and HTTP session against the loopback store server, above two plain screens
// standing for the bottom screen and the product screen. What each page asks
// for, what its rows, heading and page buttons show, where the page steps wrap,
// what the notice shows for the handset and the product, and where the back
// buttons lead. (Their pictures are compared in the product program tests.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform_loop.h"
#include "qv_common_page.h"
#include "qv_event_table.h"
#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_page_manager.h"
#include "qv_product_permit_popup.h"
#include "qv_product_review_list.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "recording_host.h"
#include "screens_process.h"
#include "shop_reviews.h"
#include "store_server.h"
#include "toolkit_events.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_window_stack.h"

namespace {

using store_test::Request;
using store_test::StoreServer;

store_test::RecordingApp* g_app = nullptr;

// A screen with nothing of its own on a skeleton's file: the bottom screen and
// the product screen below the two tested ones; it counts its resumes.
class PlainPage : public QVCommonPage {
 public:
  PlainPage(const char* file, int package) { setResource(file, package); }
  const TEventMapEntry* getEventMap() override {
    static constexpr TEventMapEntry kTable[] = {qvTableEnd()};
    return kTable;
  }
  void onResume() override {
    ++resumes;
    QVCommonPage::onResume();
  }
  int resumes = 0;
};

QVPage* testPages(int id) {
  if (id == 1) return new PlainPage("resources/QVNoticeList.res", 134);
  if (id == 5) return new PlainPage("resources/QVProductDetail.res", 114);
  return nullptr;
}

constexpr int kReviewPackage = 117 << 22;
constexpr int kPermitPackage = 116 << 22;
constexpr int kPreviousPage = kReviewPackage | 0x07;
constexpr int kNextPage = kReviewPackage | 0x08;
constexpr int kPageBar = kReviewPackage | 0x06;
constexpr int kHeading = kReviewPackage | 0x09;
constexpr int kRowsList = kReviewPackage | 0x0A;
constexpr int kPermitMessage = kPermitPackage | 0x04;
constexpr int kPermitInfo = kPermitPackage | 0x05;
constexpr int kPermitPhone = kPermitPackage | 0x07;
constexpr int kPermitClose = kPermitPackage | 0x09;
constexpr int kPermitCarrier = kPermitPackage | 0x0A;
constexpr int kPermitModel = kPermitPackage | 0x0C;

// "퍼즐 랜드", the product of 23 reviews; "바둑 마스터", of 3.
constexpr char kPuzzle[] = "\xC6\xDB\xC1\xF1 \xB7\xA3\xB5\xE5";
constexpr char kBaduk[] = "\xB9\xD9\xB5\xCF \xB8\xB6\xBD\xBA\xC5\xCD";
// "해당 상품"
constexpr char kAnyProduct[] = "\xC7\xD8\xB4\xE7 \xBB\xF3\xC7\xB0";

// The catalogue: a product of 23 reviews and one of 3.
std::string catalogueText() {
  return "{\"products\": [" + store_test::productWithReviews("R000000023", store_test::kPuzzleJson, 23) + ", " +
         store_test::productWithReviews("R000000003", store_test::kBadukJson, 3) + "]}";
}

// Big-endian numbers and padded texts of the store protocol, for a reply made by hand.
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string be32(int v) { return be16(v >> 16) + be16(v); }
std::string padded(const std::string& s, size_t n) { return s.substr(0, n) + std::string(n - std::min(n, s.size()), '\0'); }

// A kind-7 reply of one page carrying `count` reviews, as an HTTP answer.
std::string reviewReply(int count) {
  std::string body = be16(0x0312 + 1) + be16(0) + be32(1) + be32(1) + be32(count);
  for (int i = 1; i <= count; ++i)
    body += std::string(1, '\0') + be32(i) + padded("user" + std::to_string(i), 13) + padded("2009.12.01", 16) +
            padded("review " + std::to_string(i), 100) + std::string(1, '\0');
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class ProductSidePages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = store_test::makeScreensRoot("store_review_permit_test");
    root = std::getenv("VARN_HANDSET_ROOT");
    std::filesystem::create_directories(home + "/info");
    store_test::startScreensPlatform();
    QVLStd_timerPrepare();
    const std::string certs = root + "/certs";
    store_test::copyCertificates(root, MAKE_CERTS, certs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(hs_test::ctl("trust '" + certs + "/trusted.pem'"), 0);
    ASSERT_EQ(hs_test::ctl("network up"), 0);
    const std::string work = root + "/server";
    std::filesystem::create_directories(work);
    std::ofstream(work + "/catalogue.json") << catalogueText();
    server = new StoreServer(work, work + "/catalogue.json", certs + "/good");
    ASSERT_NE(server->port("tls"), 0);
    ASSERT_TRUE(server->pointStoreAtIt());
    // A number of a wrong length until the notice's first test has shown it: the store keeps the first number
    // of the right length it reads.
    setPhoneNumber("011123456");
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
    ASSERT_TRUE(manager->openPage(5));
    g_pendingMessage = QVPendingMessage();
    earlierRequests = 0;
    earlierRequests = reviewRequests().size();
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVImageCache::destroyInstance();
    QVHttpSession::destroyInstance();
    g_app = nullptr;
    recreateApplication();
    QVLStd_timerDeleteAll();
  }

  static void setPhoneNumber(const std::string& number) { std::ofstream(home + "/info/mdn.dat") << number; }

  // ---- the review list

  QVProductReviewList* reviews() const { return dynamic_cast<QVProductReviewList*>(manager->getPage(6)); }
  // Opens page 6 for the product, as the product screen does.
  void openReviews(const char* id, const char* title) {
    ASSERT_NE(reviews(), nullptr);
    setPhoneNumber("01012345678");
    reviews()->setProduct(1, id, title);
    ASSERT_TRUE(manager->openPage(6));
  }
  // The kind-7 requests so far.
  // The kind-7 requests of this test.
  std::vector<Request> reviewRequests() const {
    std::vector<Request> out;
    for (const Request& r : server->log())
      if (r.isPost(7)) out.push_back(r);
    out.erase(out.begin(), out.begin() + std::min(out.size(), earlierRequests));
    return out;
  }
  // Waits until the n-th kind-7 request has been answered and its page is shown; that request.
  Request waitForPage(size_t n) {
    bool shown = widget_test::pumpUntil(
        [&] {
          return reviewRequests().size() >= n && !QVRequestManager::getInstance()->isActive() &&
                 !reviews()->isLoadingShown();
        },
        20000);
    EXPECT_TRUE(shown) << "request " << n;
    std::vector<Request> all = reviewRequests();
    return all.size() >= n ? all[n - 1] : Request();
  }
  // An action of the component of that tag, as the screen's table hands it on.
  void act(QVPage* page, int tag) {
    TComponent* c = page->getRootWindow()->findComponentByTag(tag);
    ASSERT_NE(c, nullptr) << tag;
    TEvent e;
    e.setComponentEvent(c, kQVAction, 0);
    page->handleEvent(&e);
  }
  static std::string text(QVPage* page, int tag) {
    auto* label = dynamic_cast<TLabel*>(page->getRootWindow()->findComponentByTag(tag));
    return label ? label->getText().c_str() : "<none>";
  }
  static std::string rowText(QVProductReviewList* list, int row, int child) {
    TContainer* r = list->getRow(row);
    auto* label = r ? dynamic_cast<TLabel*>(r->getComponent(child)) : nullptr;
    return label ? label->getText().c_str() : "<none>";
  }
  static bool visible(QVPage* page, int tag) {
    TComponent* c = page->getRootWindow()->findComponentByTag(tag);
    return c && c->isVisible();
  }

  static std::string root, home;
  static StoreServer* server;
  QVPageManager* manager = nullptr;
  size_t earlierRequests = 0;
};

std::string ProductSidePages::root, ProductSidePages::home;
StoreServer* ProductSidePages::server = nullptr;

// ---- the handset-not-supported notice

QVProductPermitPopup* permit(QVPageManager* manager) {
  return dynamic_cast<QVProductPermitPopup*>(manager->getPage(8));
}

// The texts for the handset and the product: without a title the sentence names "해당 상품", a phone number
// of another length than 10 or 11 digits leaves its label empty; the information box stands below the
// sentence; with a title the sentence names it, and the handset's number is shown with its dashes.
TEST_F(ProductSidePages, PermitNoticeTexts) {
  setPhoneNumber("011123456");
  ASSERT_TRUE(manager->openPage(8));
  QVProductPermitPopup* page = permit(manager);
  ASSERT_NE(page, nullptr);
  const std::string sentence = text(page, kPermitMessage);
  EXPECT_NE(sentence.find(std::string("'") + kAnyProduct + "'"), std::string::npos) << sentence;
  EXPECT_EQ(text(page, kPermitPhone), "");
  EXPECT_EQ(text(page, kPermitCarrier), "MRX");
  const char* model = QVUtil::getDeviceModelName();
  EXPECT_EQ(text(page, kPermitModel), std::string(model ? model : "").substr(0, 19));
  TComponent* message = page->getRootWindow()->findComponentByTag(kPermitMessage);
  TComponent* info = page->getRootWindow()->findComponentByTag(kPermitInfo);
  ASSERT_TRUE(message && info);
  EXPECT_EQ(info->getBounds().getY(), message->getBounds().getHeight() + 20);
  manager->closePage(1);

  setPhoneNumber("01012345678");
  permit(manager)->setProductTitle(kPuzzle);
  ASSERT_TRUE(manager->openPage(8));
  page = permit(manager);
  EXPECT_NE(text(page, kPermitMessage).find(std::string("'") + kPuzzle + "'"), std::string::npos);
  EXPECT_EQ(text(page, kPermitPhone), "010-1234-5678");
}

// The back button and the confirm button both close the notice and the product screen, leaving the screen
// below as it was, without a resume.
TEST_F(ProductSidePages, PermitNoticeLeavesWithTheProductScreen) {
  auto* bottom = dynamic_cast<PlainPage*>(manager->getPage(1));
  ASSERT_NE(bottom, nullptr);
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirm" : "back");
    if (!manager->getPage(5) || manager->getPageCount() < 2) ASSERT_TRUE(manager->openPage(5));
    ASSERT_TRUE(manager->openPage(8));
    const int resumes = bottom->resumes;
    if (confirm) act(permit(manager), kPermitClose);
    else permit(manager)->onBackButton(nullptr);
    EXPECT_EQ(manager->getPageCount(), 1);
    EXPECT_EQ(manager->getTopPage(), bottom);
    EXPECT_EQ(bottom->resumes, resumes);
  }
}

// ---- the review list

// 23 reviews, ten to a page: each page asks for its number and ten reviews of the product with the list
// type, shows the reviews it got with the title and the position in the heading, and the page steps wrap at
// both ends.
TEST_F(ProductSidePages, ReviewPagesStepAndWrap) {
  openReviews("R000000023", kPuzzle);
  Request first = waitForPage(1);
  EXPECT_EQ(first.fields["product_id"], "R000000023");
  EXPECT_EQ(first.fields["review_type"], "1");
  EXPECT_EQ(first.number("page"), 1);
  EXPECT_EQ(first.number("size"), 10);
  QVProductReviewList* list = reviews();
  EXPECT_EQ(text(list, kHeading), std::string(kPuzzle) + " (1/3)");
  EXPECT_EQ(list->getRowsShown(), 10);
  EXPECT_EQ(rowText(list, 0, 1), "1. user01");
  EXPECT_EQ(rowText(list, 0, 2), "[2009.12.01]");
  EXPECT_EQ(rowText(list, 9, 1), "10. user10");
  EXPECT_TRUE(visible(list, kPreviousPage));
  EXPECT_TRUE(visible(list, kNextPage));
  EXPECT_TRUE(list->getRootWindow()->findComponentByTag(kPageBar)->isFocusable());
  auto* rows = dynamic_cast<TList*>(list->getRootWindow()->findComponentByTag(kRowsList));
  ASSERT_NE(rows, nullptr);
  EXPECT_FALSE(rows->isTraversable());
  EXPECT_EQ(rows->getComponentCount(), 10);

  // Previous on the first page: the last page, with its three reviews in the reused rows.
  TContainer* firstRow = list->getRow(0);
  act(list, kPreviousPage);
  EXPECT_EQ(waitForPage(2).number("page"), 3);
  EXPECT_EQ(text(list, kHeading), std::string(kPuzzle) + " (3/3)");
  EXPECT_EQ(list->getRowsShown(), 3);
  EXPECT_EQ(rows->getComponentCount(), 3);
  EXPECT_EQ(list->getRow(0), firstRow);
  EXPECT_EQ(rowText(list, 0, 1), "21. user21");
  EXPECT_EQ(rowText(list, 2, 1), "23. user23");

  // Next on the last page asks for the first page.
  act(list, kNextPage);
  EXPECT_EQ(waitForPage(3).number("page"), 1);
  EXPECT_EQ(text(list, kHeading), std::string(kPuzzle) + " (1/3)");
  EXPECT_EQ(list->getRowsShown(), 10);
  act(list, kNextPage);
  EXPECT_EQ(waitForPage(4).number("page"), 2);
  EXPECT_EQ(rowText(list, 0, 1), "11. user11");
  act(list, kPreviousPage);
  EXPECT_EQ(waitForPage(5).number("page"), 1);
}

// One page of three reviews: no page buttons, the bar out of the focus order, and focus wraps in the rows.
TEST_F(ProductSidePages, ReviewsOfOnePage) {
  openReviews("R000000003", kBaduk);
  waitForPage(1);
  QVProductReviewList* list = reviews();
  EXPECT_EQ(text(list, kHeading), std::string(kBaduk) + " (1/1)");
  EXPECT_EQ(list->getRowsShown(), 3);
  EXPECT_FALSE(visible(list, kPreviousPage));
  EXPECT_FALSE(visible(list, kNextPage));
  EXPECT_FALSE(list->getRootWindow()->findComponentByTag(kPageBar)->isFocusable());
  auto* rows = dynamic_cast<TList*>(list->getRootWindow()->findComponentByTag(kRowsList));
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(rows->isTraversable());
  // Stepping on one page asks for the same page again.
  act(list, kNextPage);
  EXPECT_EQ(waitForPage(2).number("page"), 1);
}

// A reply that carries more reviews than a page has rows shows ten of them; opened without a product the
// screen asks for nothing; its back button leaves the product screen below as it was, without a resume.
TEST_F(ProductSidePages, ReviewListBounds) {
  server->fault({reviewReply(12)});
  openReviews("R000000023", kPuzzle);
  waitForPage(1);
  EXPECT_EQ(reviews()->getReviewsOnPage(), 12);
  EXPECT_EQ(reviews()->getRowsShown(), QVProductReviewList::kRowCount);
  EXPECT_EQ(rowText(reviews(), 9, 1), "10. user10");

  auto* product = dynamic_cast<PlainPage*>(manager->getPage(5));
  ASSERT_NE(product, nullptr);
  const int resumes = product->resumes;
  reviews()->onBackButton(nullptr);
  EXPECT_EQ(manager->getTopPage(), product);
  EXPECT_EQ(product->resumes, resumes);

  const size_t sent = reviewRequests().size();
  ASSERT_TRUE(manager->openPage(6));
  EXPECT_FALSE(QVRequestManager::getInstance()->isActive());
  EXPECT_FALSE(reviews()->isLoadingShown());
  act(reviews(), kNextPage);
  EXPECT_FALSE(QVRequestManager::getInstance()->isActive());
  EXPECT_EQ(reviewRequests().size(), sent);
}

// A page whose exchange fails shows the network error popup; its first button asks for the page again.
TEST_F(ProductSidePages, NetworkErrorRetriesThePage) {
  server->fault({""});
  openReviews("R000000023", kPuzzle);
  TWindowStack* stack = g_app->getWindowStack(0);
  auto box = [&] { return dynamic_cast<TMessageBox*>(stack->getTopWindow()); };
  ASSERT_TRUE(widget_test::pumpUntil([&] { return box() != nullptr; }, 20000));
  EXPECT_EQ(box()->getTag(), QVPage::kPopupNetwork);
  EXPECT_EQ(reviews()->getRowsShown(), 0);
  ASSERT_TRUE(box()->focusButton(TMessageBox::PART_BUTTON1));
  TEvent select = key(0, JEP_KEY_SELECT);
  g_app->dispatchEvent(&select);
  EXPECT_EQ(waitForPage(2).number("page"), 1);
  EXPECT_EQ(reviews()->getRowsShown(), 10);
}

// ---- both screens' header

// Home goes back to the bottom screen and resumes it; my page and search go back to it without a resume and
// open their screens; back closes the review list alone (the product screen below not resumed) and the notice
// together with the product screen (the bottom screen not resumed).
TEST_F(ProductSidePages, HeaderButtons) {
  struct Case {
    int page, button, top, count;
    bool bottomResumed;
  } cases[] = {
      {6, QVCommonPage::kHomeButton, 1, 1, true},    {6, QVCommonPage::kMyPageButton, 15, 2, false},
      {6, QVCommonPage::kSearchButton, 9, 2, false}, {6, QVCommonPage::kBackButton, 5, 2, false},
      {8, QVCommonPage::kHomeButton, 1, 1, true},    {8, QVCommonPage::kMyPageButton, 15, 2, false},
      {8, QVCommonPage::kSearchButton, 9, 2, false}, {8, QVCommonPage::kBackButton, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.button));
    TearDown();
    SetUp();
    auto* bottom = dynamic_cast<PlainPage*>(manager->getPage(1));
    auto* product = dynamic_cast<PlainPage*>(manager->getPage(5));
    ASSERT_TRUE(bottom && product);
    ASSERT_TRUE(manager->openPage(c.page));
    const int bottomResumes = bottom->resumes, productResumes = product->resumes;
    act(manager->getPage(c.page), c.button);
    ASSERT_NE(manager->getTopPage(), nullptr);
    EXPECT_EQ(manager->getTopPage()->getPageId(), c.top);
    EXPECT_EQ(manager->getPageCount(), c.count);
    EXPECT_EQ(bottom->resumes, bottomResumes + (c.bottomResumed ? 1 : 0));
    if (c.top == 5) EXPECT_EQ(product->resumes, productResumes);
  }
}
