// The update screen in process on the screens' resource files and no server: the size rule of the cellular
// network, the row index checked against my page's list, the stars of the rating text, and the download sequence's
// popups (preparing, order-notice failure and the downloader started all the same). The flow against the real
// programs and the server is in store/tests/mypage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qv_message_popup.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_update.h"
#include "qvlstd.h"
#include "recording_host.h"
#include "screens_process.h"
#include "t_application.h"
#include "t_label.h"
#include "t_message_box.h"
#include "toolkit_events.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;

constexpr int kUpdatePage = 39;
// "다운로드 정보 전송을 실패했습니다."
const char kOrderFailed[] =
    "\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC1\xA4\xBA\xB8 \xC0\xFC\xBC\xDB\xC0\xBB \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0"
    "\xB4\xCF\xB4\xD9.";

}  // namespace

// The update screen with what a detail reply would give it set by hand.
class UpdateUnderTest : public QVUpdate {
 public:
  void showDetail(QVProductInfo* product, int size, const char* rating) {
    m_product = product;
    m_productId = TString("0000500003");
    m_contentSize = size;
    std::strncpy(m_ratingText, rating, sizeof m_ratingText - 1);
    showProduct();
  }
  void setStep(int step) { m_step = step; }
  void sendReport() { startUpdate(); }
};

QVPage* updatePages(int id) { return id == kUpdatePage ? new UpdateUnderTest() : nullptr; }

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StoreUpdate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_update_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, updatePages));
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(kUpdatePage));
    page = dynamic_cast<UpdateUnderTest*>(manager->getPage(kUpdatePage));
    ASSERT_NE(page, nullptr);
    page->hideMessage();
    g_pendingMessage = QVPendingMessage();
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    g_app = nullptr;
    recreateApplication();
    QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
  }

  QVPageManager* manager = nullptr;
  UpdateUnderTest* page = nullptr;
};

// 10 MB or more on the cellular network is refused with its popup and sends nothing; one byte less, or any size on
// Wi-Fi, sends the product report.
TEST_F(StoreUpdate, CellularSizeRule) {
  const struct {
    int network, size;
    bool refused;
  } cases[] = {
      {QVLSTD_NET_CELLULAR, 10485760, true},
      {QVLSTD_NET_CELLULAR, 10485759, false},
      {QVLSTD_NET_WIFI, 10485760, false},
      {QVLSTD_NET_WIFI, 50000000, false},
  };
  QVProductInfo product;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.network) + " " + std::to_string(c.size));
    page->hideMessage();
    QVRequestManager::getInstance()->clearListener();
    QVLStd_setNetworkKind(c.network);
    page->showDetail(&product, c.size, "3");
    page->setStep(QVUpdate::kNoStep);
    page->sendReport();
    EXPECT_EQ(page->isShowingMessage(QVUpdate::kPopupTooLarge), c.refused);
    EXPECT_EQ(page->getStep(), c.refused ? QVUpdate::kNoStep : QVUpdate::kReportStep);
  }
}

// A rating of 0 to 5 shows that many stars; other texts leave the stars shown before.
TEST_F(StoreUpdate, RatingStars) {
  QVProductInfo product;
  ASSERT_NE(page->getStarLabel(), nullptr);
  page->showDetail(&product, 0, "3");
  EXPECT_EQ(page->getStarLabel()->getImage(true), page->getStarImage(3));
  for (const char* other : {"9", "-1", "x"}) {
    page->showDetail(&product, 0, other);
    EXPECT_EQ(page->getStarLabel()->getImage(true), page->getStarImage(3)) << other;
  }
  page->showDetail(&product, 0, "0");
  EXPECT_EQ(page->getStarLabel()->getImage(true), page->getStarImage(0));
}

// The row index handed over by my page is checked against its list: a row past the list sends no detail request.
TEST_F(StoreUpdate, RowIndexCheckedAgainstTheList) {
  auto* list = QVRequestManager::createMessage(qvproto::kPurchaseList);
  ASSERT_NE(list, nullptr);
  auto* item = new QVProductInfo();
  item->setId("0000500003");
  list->getItemList()->append(item);
  for (int row : {1, 5}) {
    page->setProduct(list, row);
    page->setStep(QVUpdate::kNoStep);
    page->restart();
    EXPECT_EQ(page->getStep(), QVUpdate::kNoStep) << row;
  }
  page->setProduct(list, 0);
  page->restart();
  EXPECT_EQ(page->getStep(), QVUpdate::kDetailStep);
  EXPECT_STREQ(page->getProductIdText().c_str(), "0000500003");
  // A negative index keeps the row.
  page->setProduct(nullptr, -1);
  EXPECT_EQ(page->getRowIndex(), 0);
  QVRequestManager::getInstance()->clearListener();
  page->onClose();
  QVRequestManager::releaseMessage(list);
}

// The descriptor fetch shows the preparing popup, its URL sends the order notice; a failed notice shows its popup
// and, when that closes, the downloader is started all the same.
TEST_F(StoreUpdate, OrderNoticeFailureStillStartsTheDownloader) {
  QVProductInfo product;
  page->showDetail(&product, 100, "3");
  page->setStep(QVUpdate::kDescriptorStep);
  page->onDownloadEvent(QVDownloadPage::kDescriptorSent, QVDownloadPage::kDescriptorRequest);
  EXPECT_TRUE(page->isShowingMessage(QVUpdate::kPopupPreparing));
  EXPECT_TRUE(page->isDownloadShown());
  page->hideMessage();
  page->onDownloadEvent(QVDownloadPage::kDescriptorUrl, QVDownloadPage::kDescriptorRequest);
  EXPECT_EQ(page->getStep(), QVUpdate::kOrderStep);
  page->onRequestEvent(QVRequestManager::kFailed, nullptr);
  EXPECT_TRUE(page->isShowingMessage(QVUpdate::kPopupOrderFailed));
  EXPECT_STREQ(g_pendingMessage.text, kOrderFailed);
  EXPECT_EQ(page->getImageLabel()->getImage(true), page->getDefaultImage());
  EXPECT_FALSE(page->isLaunchScheduled());
  TMessageBox* box = page->getMessagePopup() ? page->getMessagePopup()->getBox() : nullptr;
  ASSERT_NE(box, nullptr);
  TEvent closed;
  closed.setComponentEvent(box, TMessageBox::EV_CLOSED, 0);
  page->onPopupResult(&closed);
  EXPECT_TRUE(page->isLaunchScheduled());
}
