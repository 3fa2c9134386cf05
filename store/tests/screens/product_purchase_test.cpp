// The product screen's purchase flow in process, on the screens' resource files and no server: where the member
// checks send a free purchase (and whether it waits for the member screens), the result popups the purchase flags
// make after a load, what CLEAR does while a purchase's popup stands, and where the flow's popups lead when they
// close. The flow against the real programs and the server is in store/tests/product.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "object_ref.h"
#include "qv_confirm_person.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_parent_agree.h"
#include "qv_product_detail_ex.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "recording_host.h"
#include "screens_process.h"
#include "t_application.h"
#include "t_label.h"
#include "toolkit_events.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;

constexpr int kProductPage = 5;
constexpr int kConfirmPersonPage = 26;
constexpr int kParentAgreePage = 27;
constexpr int kConfirmAdultPage = 29;

// The texts of the result popups, as the screen's own texts file has them ("해당 컨텐츠의\n구매가 완료되었습니다.\n
// 다운로드 후 이용해주세요.", "해당 컨텐츠를\n다시 구매해 주세요", "해당 컨텐츠의\n구매가 취소되었습니다.").
const char kCompleted[] =
    "\xC7\xD8\xB4\xE7 \xC4\xC1\xC5\xD9\xC3\xF7\xC0\xC7\n\xB1\xB8\xB8\xC5\xB0\xA1 \xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA"
    "\xBD\xC0\xB4\xCF\xB4\xD9.\n\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC8\xC4 \xC0\xCC\xBF\xEB\xC7\xD8\xC1\xD6\xBC\xBC"
    "\xBF\xE4.";
const char kBuyAgain[] =
    "\xC7\xD8\xB4\xE7 \xC4\xC1\xC5\xD9\xC3\xF7\xB8\xA6\n\xB4\xD9\xBD\xC3 \xB1\xB8\xB8\xC5\xC7\xD8 \xC1\xD6\xBC\xBC"
    "\xBF\xE4";
const char kCancelled[] =
    "\xC7\xD8\xB4\xE7 \xC4\xC1\xC5\xD9\xC3\xF7\xC0\xC7\n\xB1\xB8\xB8\xC5\xB0\xA1 \xC3\xEB\xBC\xD2\xB5\xC7\xBE\xFA"
    "\xBD\xC0\xB4\xCF\xB4\xD9.";

// The birth date "YYMMDD" of someone `years` old (born a day more than `years` years ago).
std::string bornYearsAgo(int years) {
  std::time_t now = std::time(nullptr) - 86400;
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d%02d", (local.tm_year + 1900 - years) % 100, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

}  // namespace

// The product screen with what a detail reply and a list item would give it set by hand.
class ProductUnderTest : public QVProductDetailEx {
 public:
  void own(QVProductInfo* product, const char* id, int itemFlag) {
    m_product = product;
    std::strcpy(m_productId, id);
    m_purchaseState = 1;
    m_itemFlag = itemFlag;
  }
};

QVPage* productPages(int id) { return id == kProductPage ? new ProductUnderTest() : nullptr; }

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StoreProductPurchase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_product_purchase_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, productPages));
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(kProductPage));
    page = dynamic_cast<QVProductDetail*>(manager->getPage(kProductPage));
    ASSERT_NE(page, nullptr);
    page->hideMessage();
    g_purchaseOutcomePending = g_purchaseCompleted = g_purchaseCancelled = 0;
    QVMemberInfo* member = QVRequestManager::getInstance()->member();
    std::strcpy(member->m_birthDate, "800101");
    member->m_age14 = false;
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    g_app = nullptr;
    recreateApplication();
    g_purchaseOutcomePending = g_purchaseCompleted = g_purchaseCancelled = 0;
  }

  int topPageId() const {
    QVPage* top = manager->getTopPage();
    return top ? top->getPageId() : -1;
  }

  QVPageManager* manager = nullptr;
  QVProductDetail* page = nullptr;
};

// After a load the flags tell what became of the last purchase: completed while the store was covered (3292), or
// left by the user: owned now (3290), to be bought again (3291), or cancelled (3291 with its own text). The flags
// that were read are cleared.
TEST_F(StoreProductPurchase, ResultPopupsTellThePurchaseOutcome) {
  const struct {
    unsigned char completed, pending, cancelled;
    bool owned;
    int popup;  // -1 for none
    const char* text;
    unsigned char cancelledAfter;
  } cases[] = {
      {1, 0, 0, false, 3292, kCompleted, 0}, {0, 1, 0, true, 3290, kCompleted, 0}, {0, 1, 0, false, 3291, kBuyAgain, 0},
      {0, 1, 1, false, 3291, kCancelled, 0}, {0, 1, 1, true, 3290, kCompleted, 0}, {0, 0, 1, false, -1, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.completed) + std::to_string(c.pending) + std::to_string(c.cancelled) +
                 (c.owned ? " owned" : ""));
    page->hideMessage();
    g_pendingMessage = QVPendingMessage();
    g_purchaseCompleted = c.completed, g_purchaseOutcomePending = c.pending, g_purchaseCancelled = c.cancelled;
    ASSERT_NE(page->getDownloadButton(0), nullptr);
    page->getDownloadButton(0)->setVisible(c.owned);
    page->showPurchaseResults();
    if (c.popup < 0) {
      EXPECT_FALSE(page->isMessageShown());
    } else {
      EXPECT_TRUE(page->isShowingMessage(c.popup));
      EXPECT_STREQ(g_pendingMessage.text, c.text);
    }
    EXPECT_EQ(g_purchaseCompleted, 0);
    EXPECT_EQ(g_purchaseOutcomePending, 0);
    EXPECT_EQ(g_purchaseCancelled, c.cancelledAfter);
  }
}

// The provisioning accepted a free product: an unknown age goes to the identity confirmation, a member under 14
// without consent to the guardian's consent (from one item too, where nothing else would end the wait), and the
// purchase waits for them with the pending byte (not for the identity from one item); an adult or a minor with
// consent pays at once.
TEST_F(StoreProductPurchase, MemberChecksDecideWhereTheFreePurchaseGoes) {
  const struct {
    const char* name;
    int ageClass;
    int age;
    bool consent, fromOne;
    int screen;  // the screen on top afterwards
    bool pending;
    bool pays;
  } cases[] = {
      {"unknown age", 0, 30, false, false, kConfirmPersonPage, true, false},
      {"unknown age, one item", 0, 30, false, true, kConfirmPersonPage, false, false},
      {"under 14", 3, 12, false, false, kParentAgreePage, true, false},
      {"under 14, one item", 3, 12, false, true, kParentAgreePage, true, false},
      {"under 14 with consent", 3, 12, true, false, kProductPage, false, true},
      {"adult", 1, 30, false, false, kProductPage, false, true},
  };
  QVItemInfo item;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (HasFatalFailure()) return;
    if (c.fromOne) page->setSingleItem(&item, "HOME");
    QVMemberInfo* member = QVRequestManager::getInstance()->member();
    std::strcpy(member->m_birthDate, bornYearsAgo(c.age).c_str());
    member->m_age14 = c.consent;
    page->setAgeClass(c.ageClass);
    page->onDownloadEvent(QVDownloadPage::kProvisioningOk, QVDownloadPage::kProvisioningRequest);
    EXPECT_EQ(topPageId(), c.screen);
    EXPECT_EQ(page->isPurchasePending(), c.pending);
    EXPECT_EQ(page->getRequestState() == QVProductDetail::kFreePayment, c.pays);
    if (c.screen == kParentAgreePage)
      EXPECT_EQ(dynamic_cast<QVParentAgree*>(manager->getPage(kParentAgreePage))->getFree(), 1);
    if (c.screen == kConfirmPersonPage)
      EXPECT_EQ(dynamic_cast<QVConfirmPerson*>(manager->getPage(kConfirmPersonPage))->getFree(), 1);
  }
}

// The download of an owned product whose list item carries flag 1 goes through the product report and a forced
// count before its descriptor request, whatever the report's end; without the flag it asks for the descriptor at
// once; without the downloader it shows popup 3278 instead.
TEST_F(StoreProductPurchase, OwnedProductReportsBeforeItsDescriptor) {
  const std::string folder = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs/VARN/app/l0000zeldl";
  // A file of its own in place of the image's program (which the root shares).
  std::filesystem::create_directories(folder);
  std::filesystem::remove(folder + "/l0000zeldl.exe");
  std::ofstream(folder + "/l0000zeldl.exe") << "program";
  QVProductInfo product;
  auto* owned = static_cast<ProductUnderTest*>(page);
  for (int end : {QVRequestManager::kAccepted, QVRequestManager::kFailed, QVRequestManager::kCancelled}) {
    SCOPED_TRACE(end);
    owned->own(&product, "0000500003", 1);
    owned->setLaunchPending(0);
    owned->download();
    EXPECT_EQ(owned->getRequestState(), QVProductDetail::kProductReport);
    EXPECT_EQ(owned->getLaunchPending(), 0) << "no descriptor yet";
    owned->onPurchaseReply(end, nullptr);
    EXPECT_EQ(owned->getRequestState(), QVProductDetail::kBadgeRefresh);
    EXPECT_EQ(owned->getLaunchPending(), 0) << "no descriptor yet";
    owned->onBadgeCount(QVRequestManager::kAccepted, 0);
    EXPECT_EQ(owned->getRequestState(), QVProductDetail::kDownloadRequest);
    EXPECT_EQ(owned->getLaunchPending(), 1) << "the descriptor asked for";
    owned->hideMessage();
  }
  owned->own(&product, "0000500003", 0);
  owned->setLaunchPending(0);
  owned->download();
  EXPECT_EQ(owned->getRequestState(), QVProductDetail::kDownloadRequest);
  EXPECT_EQ(owned->getLaunchPending(), 1);
  owned->hideMessage();

  std::filesystem::remove(folder + "/l0000zeldl.exe");
  owned->setLaunchPending(0);
  owned->setRequestState(QVProductDetail::kNoRequest);
  owned->download();
  EXPECT_TRUE(owned->isShowingMessage(QVProductDetail::kPopupNoDownloader));
  EXPECT_EQ(owned->getLaunchPending(), 0);
  EXPECT_EQ(owned->getRequestState(), QVProductDetail::kNoRequest);
}

// CLEAR while a purchase's popup stands is taken and changes nothing but the outcome flag it always clears; with
// no request and no popup it is left to the screen base.
TEST_F(StoreProductPurchase, ClearIsTakenWhileAPurchasePopupStands) {
  TEvent clear = key(0, JEP_KEY_CLEAR);
  page->setRequestState(QVProductDetail::kFreePayment);
  page->showMessage(QVProductDetail::kPopupAddingPurchase, 6, TString("x"), page, false, 0, false, 0);
  g_purchaseOutcomePending = 1;
  EXPECT_TRUE(page->handleKey(&clear));
  EXPECT_TRUE(page->isShowingMessage(QVProductDetail::kPopupAddingPurchase));
  EXPECT_EQ(g_purchaseOutcomePending, 0);
  EXPECT_EQ(g_purchaseCancelled, 0);
  EXPECT_EQ(page->getRequestState(), QVProductDetail::kFreePayment);

  page->hideMessage();
  page->setRequestState(QVProductDetail::kNoRequest);
  EXPECT_FALSE(page->handleKey(&clear));
  EXPECT_EQ(topPageId(), kProductPage);
}

// Where the flow's popups lead when they close: the payment popup's cancel records the cancellation, the adult
// check opens the adult verification, the minor's restriction closes the screen.
TEST_F(StoreProductPurchase, ClosingPopupsLeadOn) {
  page->onPurchasePopup(QVProductDetail::kPopupAddingPurchase, 2);
  EXPECT_EQ(g_purchaseOutcomePending, 1);
  EXPECT_EQ(g_purchaseCancelled, 1);
  g_purchaseOutcomePending = g_purchaseCancelled = 0;
  page->onPurchasePopup(QVProductDetail::kPopupAddingPurchase, 6);
  EXPECT_EQ(g_purchaseOutcomePending, 0);
  EXPECT_EQ(g_app->timer1.back(), std::make_pair(20494, 3000)) << "the tickers start again";

  page->onPurchasePopup(QVProductDetail::kPopupAdultCheck, 6);
  EXPECT_EQ(topPageId(), kConfirmAdultPage);
  manager->closePage(0);
  ASSERT_EQ(topPageId(), kProductPage);
  page->setLaunchPending(1);
  TObjectRef<QVProductDetail> closing(page);  // the manager lets go of it
  page->onPurchasePopup(QVProductDetail::kPopupMinorRestricted, 6);
  EXPECT_EQ(page->getLaunchPending(), 0);
  EXPECT_EQ(manager->getPageCount(), 0) << "the screen closed";
}
