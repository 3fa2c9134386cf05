// The search screens in process on the real resource files, fed with replies made in the test (the requests
// they send go nowhere and are cancelled): the request screen's categories, blank words and hand-over, and the
// result screen's request fields, paging codes, page and sort indicators, badge rule, empty-result row and
// popup, failure rebuilds and the hand-over of a row to the product screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qv_http_session.h"
#include "qv_main.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_multi_font_label.h"
#include "qv_page_manager.h"
#include "qv_product_detail_ex.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_search_categories.h"
#include "qv_search_request.h"
#include "qv_search_response.h"
#include "recording_host.h"
#include "screens_process.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_list.h"
#include "t_text_field.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;

class BareHome : public QVMain {
 public:
  void onCreate() override { QVSearchBarPage::onCreate(); }
  void onResume() override {}
};

// The product screen as the opener leaves it: what it was handed, nothing sent.
class BareDetail : public QVProductDetailEx {
 public:
  void onCreate() override {}
  void onResume() override {}
};

QVPage* pages(int id) {
  // Page 0 (the developer index) stands in as another bare home screen.
  if (id == 0 || id == 1) return new BareHome();
  if (id == 5) return new BareDetail();
  if (id == 9) return new QVSearchRequest();
  if (id == 10) return new QVSearchResponse();
  return nullptr;
}

// " 게임 " (with its blanks), "검색어를 입력하세요.", "요청하신 상품이 없습니다.\n"
constexpr char kGameWord[] = " \xB0\xD4\xC0\xD3 ";
constexpr char kNoWord[] = "\xB0\xCB\xBB\xF6\xBE\xEE\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4.";
constexpr char kNoResult[] = "\xBF\xE4\xC3\xBB\xC7\xCF\xBD\xC5 \xBB\xF3\xC7\xB0\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n";

// A page of a search reply: `items` products on page `page` of `pages`, `total` in all.
class Page : public QVSearchMessage {
 public:
  ~Page() override { m_items.deleteAll<QVProductInfo>(); }
  void fill(int page, int pages, int total, int items) {
    m_items.deleteAll<QVProductInfo>();
    m_currentPage = page;
    m_pageCount = pages;
    m_totalCount = total;
    for (int i = 0; i < items; ++i) {
      auto* p = new QVProductInfo();
      p->setTitle(("Found " + std::to_string(i + 1)).c_str());
      p->setPrice(100 * (i + 1));
      std::snprintf(p->m_rating, sizeof p->m_rating, "%d", i % 6);
      m_items.append(p);
    }
  }
};

// The request's bytes as it would go out.
std::string wire(QVMessage* m) {
  QVWriteBuffer buffer(2048);
  int n = m ? m->writeRequest(&buffer) : -1;
  return n > 0 ? std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()) : std::string();
}
bool carries(QVMessage* m, const std::string& part) { return wire(m).find(part) != std::string::npos; }

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class SearchScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_search_screens_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    g_badgeCountReceived = 1;
    g_pendingMessage = QVPendingMessage();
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

  QVSearchRequest* openRequest() {
    auto* request = dynamic_cast<QVSearchRequest*>(manager->getPage(9));
    return request && manager->openPage(9) ? request : nullptr;
  }
  // Page 10 opened as the request screen opens it.
  QVSearchResponse* openResult(int index, const char* word) {
    auto* result = dynamic_cast<QVSearchResponse*>(manager->getPage(10));
    if (!result) return nullptr;
    result->setCategoryIndex(index);
    result->setCategoryCode(qv_search::category(index).code);
    result->setKeyword(TString(word));
    return manager->openPage(10) ? result : nullptr;
  }
  static bool act(QVPage* page, int package, int local) {
    TComponent* c = page->getRootWindow()->findComponentByTag(QVPage::resourceId(package, local));
    EXPECT_NE(c, nullptr) << local;
    if (!c) return false;
    TEvent e;
    e.setComponentEvent(c, 1, 0);
    if (auto* r = dynamic_cast<QVSearchResponse*>(page)) return r->onEvent(&e);
    return static_cast<QVSearchRequest*>(page)->onEvent(&e);
  }
  static std::string indicator(QVSearchResponse* result) {
    std::string s;
    QVMultiFontLabel* info = result->getPageInfo();
    for (int i = 0; info && i < info->getRunCount(); ++i) s += info->getRun(i)->text.c_str();
    return s;
  }

  QVPageManager* manager = nullptr;
};

// The five categories in the box, a blank word refused after its delay with the field emptied, and a word
// handed as typed with the category's index and code to the result screen that takes this one's place.
TEST_F(SearchScreens, RequestHandsCategoryAndWordToTheResult) {
  QVSearchRequest* request = openRequest();
  ASSERT_NE(request, nullptr);
  TComboBox* box = request->getCategoryBox();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(request->getSearchField(), nullptr);
  ASSERT_EQ(box->getItemCount(), 5);
  EXPECT_EQ(box->getSelectedIndex(), 0);
  EXPECT_EQ(box->getDropHeight(), 210);

  request->getSearchField()->setText(TString("   "));
  act(request, 119, 0x0A);
  EXPECT_EQ(g_pendingMessage.id, QVPage::kPopupNoSearchWord);
  EXPECT_EQ(std::string(g_pendingMessage.text), kNoWord);
  EXPECT_TRUE(g_pendingMessage.autoClose);
  EXPECT_EQ(g_pendingMessage.autoCloseMs, 2000);
  EXPECT_EQ(std::string(request->getSearchField()->getText().c_str()), "");
  EXPECT_EQ(manager->getTopPage(), request);

  box->setSelectedIndex(2);
  request->getSearchField()->setText(TString(kGameWord));
  TEvent submit;
  submit.setComponentEvent(request->getSearchField(), 38, 0);
  EXPECT_TRUE(request->onSearchSubmit(&submit));
  auto* result = dynamic_cast<QVSearchResponse*>(manager->getTopPage());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(manager->getPageCount(), 2);  // the home screen below, the request screen gone
  EXPECT_EQ(std::string(result->getKeyword().c_str()), kGameWord);
  EXPECT_EQ(result->getCategoryIndex(), 2);
  EXPECT_EQ(result->getCategoryCode(), 3);
  EXPECT_EQ(result->getCategoryBox()->getSelectedIndex(), 2);
  EXPECT_EQ(std::string(result->getSearchField()->getText().c_str()), kGameWord);
  // The first page of the word in order 1, category code 3 as the DP number.
  QVMessage* sent = result->getSearchRequest();
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->kind, qvproto::kSearch);
  EXPECT_TRUE(carries(sent, "DP03"));
  EXPECT_TRUE(carries(sent, kGameWord));
  EXPECT_EQ(sent->getParam1(), 1);

  // The developer code opens the developer index in place of the bottom screen; the result screen never takes it.
  result->getSearchField()->setText(TString(QVSearchBarPage::kDeveloperCode));
  act(result, 120, 0x09);
  EXPECT_EQ(result->getPagingCode(), QVSearchResponse::kNewSearch);
  EXPECT_EQ(std::string(result->getKeyword().c_str()), QVSearchBarPage::kDeveloperCode);
  manager->closePage(0);
  request = openRequest();
  ASSERT_NE(request, nullptr);
  request->getSearchField()->setText(TString(" #*#*7171*#*# "));
  act(request, 119, 0x0A);
  EXPECT_EQ(manager->getPageCount(), 1);
  EXPECT_EQ(manager->getTopPage(), manager->getPage(0));
  ASSERT_TRUE(manager->openPage(9));
  request = dynamic_cast<QVSearchRequest*>(manager->getTopPage());
  ASSERT_NE(request, nullptr);

  // Category index 4 has the code 8.
  request->getCategoryBox()->setSelectedIndex(4);
  request->getSearchField()->setText(TString("go"));
  act(request, 119, 0x0A);
  result = dynamic_cast<QVSearchResponse*>(manager->getTopPage());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->getCategoryCode(), 8);
  EXPECT_TRUE(carries(result->getSearchRequest(), "DP08"));
}

// Page, order, code and word change only through the paging code: the indicator of zeros while a page loads
// (the page buttons do nothing then), the reply's numbers after it, pages that wrap around, the sort orders with
// the badge on page 1 of order 2 only, the order already chosen doing nothing, and a new search on the screen.
TEST_F(SearchScreens, ResultPagesSortsAndSearchesAgain) {
  QVSearchResponse* result = openResult(2, "word");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->getPagingCode(), QVSearchResponse::kShown);
  EXPECT_EQ(indicator(result), "0 /0 (\xC3\xD1 0 \xB0\xC7)");
  QVMessage* first = result->getSearchRequest();
  act(result, 120, 0x10);
  act(result, 120, 0x07);
  EXPECT_EQ(result->getSearchRequest(), first);

  Page reply;
  reply.fill(1, 3, 25, 10);
  result->acceptReply(&reply);
  EXPECT_EQ(indicator(result), "1 /3 (\xC3\xD1 25 \xB0\xC7)");
  EXPECT_EQ(result->rows().listCount(), 10);
  EXPECT_EQ(result->getList()->getBounds().getY(), 68);
  EXPECT_EQ(result->getList()->getBounds().getHeight(), 1060);
  EXPECT_TRUE(result->getList()->isVisible());
  EXPECT_FALSE(result->rows().row(0)->getComponent(6)->isVisible());
  EXPECT_EQ(result->getSortIndicator()->getImage(false),
            result->getResourcePool()->getImage(QVPage::resourceId(120, 0x33), true, -1, -1));

  // Previous on page 1 asks for the last page; next on the last page for page 1.
  act(result, 120, 0x07);
  EXPECT_EQ(result->getPagingCode(), QVSearchResponse::kPreviousPage);
  EXPECT_EQ(result->getPageNumber(), 3);
  EXPECT_FALSE(result->getList()->isVisible());
  EXPECT_EQ(indicator(result), "0 /0 (\xC3\xD1 0 \xB0\xC7)");
  reply.fill(3, 3, 25, 5);
  result->acceptReply(&reply);
  EXPECT_EQ(result->rows().listCount(), 5);
  EXPECT_EQ(indicator(result), "3 /3 (\xC3\xD1 25 \xB0\xC7)");
  act(result, 120, 0x10);
  EXPECT_EQ(result->getPageNumber(), 1);
  reply.fill(1, 3, 25, 10);
  result->acceptReply(&reply);

  // Sort order 2: page 1 in order 2 with the badge; page 2 without; order 2 again does nothing.
  act(result, 120, 0x23);
  EXPECT_EQ(result->getPagingCode(), QVSearchResponse::kSortOrder2);
  EXPECT_EQ(result->getSortOrder(), 2);
  EXPECT_EQ(result->getPageNumber(), 1);
  EXPECT_EQ(result->getSearchRequest()->getParam1(), 2);
  QVMessage* sorted = result->getSearchRequest();
  act(result, 120, 0x23);
  EXPECT_EQ(result->getSearchRequest(), sorted);
  result->acceptReply(&reply);
  EXPECT_TRUE(result->rows().row(0)->getComponent(6)->isVisible());
  act(result, 120, 0x10);
  reply.fill(2, 3, 25, 10);
  result->acceptReply(&reply);
  EXPECT_FALSE(result->rows().row(0)->getComponent(6)->isVisible());
  act(result, 120, 0x15);
  EXPECT_EQ(result->getSortOrder(), 1);
  EXPECT_EQ(result->getPageNumber(), 1);

  // A new search: the box's category code goes out, the index the opener set stays; blanks send nothing.
  result->getCategoryBox()->setSelectedIndex(1);
  result->getSearchField()->setText(TString("other"));
  act(result, 120, 0x09);
  EXPECT_EQ(result->getPagingCode(), QVSearchResponse::kNewSearch);
  EXPECT_EQ(result->getCategoryCode(), 1);
  EXPECT_EQ(result->getCategoryIndex(), 2);
  EXPECT_EQ(std::string(result->getKeyword().c_str()), "other");
  EXPECT_TRUE(carries(result->getSearchRequest(), "DP01"));
  QVMessage* again = result->getSearchRequest();
  result->getSearchField()->setText(TString("  "));
  act(result, 120, 0x09);
  EXPECT_EQ(result->getSearchRequest(), again);
  EXPECT_EQ(g_pendingMessage.id, QVPage::kPopupNoSearchWord);
  EXPECT_EQ(std::string(g_pendingMessage.text), kNoWord);
}

// A word over 20 bytes goes out empty; rows stop at what the screen holds whatever the reply's count.
TEST_F(SearchScreens, LongWordsAndTooManyRows) {
  QVSearchResponse* result = openResult(0, "abcdefghijklmnopqrstuvwxy");
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(carries(result->getSearchRequest(), "DP00"));
  EXPECT_FALSE(carries(result->getSearchRequest(), "abcdefghij"));
  Page reply;
  reply.fill(1, 1, 300, 300);
  result->acceptReply(&reply);
  EXPECT_EQ(result->rows().listCount(), QVProductRows::kMaxRows);
}

// No result: the empty-result row and its popup, the page shown as 0 whatever the reply says, and the other sort
// order showing the list again without a request. Giving up after a network error and a refused reply rebuild
// from what is held: the empty-result row.
TEST_F(SearchScreens, EmptyResultsAndFailures) {
  QVSearchResponse* result = openResult(0, "none");
  ASSERT_NE(result, nullptr);
  Page reply;
  reply.fill(1, 0, 0, 0);
  result->acceptReply(&reply);
  EXPECT_EQ(result->rows().listCount(), 1);
  EXPECT_EQ(result->getList()->findComponentByTag(3000), nullptr);
  EXPECT_EQ(result->getCurrentMessageId(), QVPage::kPopupNoSearchWord);
  EXPECT_EQ(std::string(g_pendingMessage.text), kNoResult);
  EXPECT_EQ(indicator(result), "0 /0 (\xC3\xD1 0 \xB0\xC7)");

  QVMessage* held = result->getSearchRequest();
  act(result, 120, 0x23);
  EXPECT_EQ(result->getSearchRequest(), held);
  EXPECT_EQ(result->getSortOrder(), 2);
  EXPECT_TRUE(result->getList()->isVisible());
  EXPECT_EQ(result->rows().listCount(), 1);

  // A new request, then a refusal with result 1000: the rebuild of what is held, the empty-result row.
  result->getSearchField()->setText(TString("again"));
  act(result, 120, 0x09);
  result->hideMessage();
  result->setPagingCode(QVSearchResponse::kKeepHeld);
  result->refresh();
  EXPECT_EQ(result->rows().listCount(), 1);
  EXPECT_EQ(result->getList()->findComponentByTag(3000), nullptr);
  EXPECT_EQ(result->getCurrentMessageId(), QVPage::kPopupNoSearchWord);

  // Rows held survive the protocol popup's rebuild; giving up empties the list.
  reply.fill(1, 1, 4, 4);
  result->setPagingCode(QVSearchResponse::kNewSearch);
  result->acceptReply(&reply);
  EXPECT_EQ(result->rows().listCount(), 4);
  result->setPagingCode(QVSearchResponse::kKeepHeld);
  result->refresh();
  EXPECT_EQ(result->rows().listCount(), 4);
  result->setPagingCode(QVSearchResponse::kGaveUp);
  result->refresh();
  EXPECT_EQ(result->rows().listCount(), 1);
  EXPECT_EQ(result->getList()->findComponentByTag(3000), nullptr);

  // A page step hides the list until its reply; giving up shows it again with the empty-result row.
  reply.fill(1, 2, 14, 10);
  result->setPagingCode(QVSearchResponse::kNewSearch);
  result->acceptReply(&reply);
  act(result, 120, 0x10);
  EXPECT_FALSE(result->getList()->isVisible());
  result->setPagingCode(QVSearchResponse::kGaveUp);
  result->refresh();
  EXPECT_TRUE(result->getList()->isVisible());
  EXPECT_EQ(result->rows().listCount(), 1);
}

// A row opens the product screen with the search reply, the row's index, the path of the box's category and the
// page count as list kind.
TEST_F(SearchScreens, RowOpensTheProductScreen) {
  QVSearchResponse* result = openResult(4, "study");
  ASSERT_NE(result, nullptr);
  Page reply;
  reply.fill(1, 2, 12, 10);
  result->acceptReply(&reply);
  TEvent chosen;
  chosen.setComponentEvent(result->getList(), 33, 3);
  EXPECT_FALSE(result->openProduct(&chosen));
  auto* detail = dynamic_cast<QVProductDetail*>(manager->getTopPage());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->getItemIndex(), 3);
  EXPECT_EQ(detail->getListMessage(), result->getSearchRequest());
  // "검색 > 어학/교육"
  EXPECT_EQ(std::string(detail->getPathText().c_str()), "\xB0\xCB\xBB\xF6 > \xBE\xEE\xC7\xD0/\xB1\xB3\xC0\xB0");
}
