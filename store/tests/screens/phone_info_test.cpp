// The two phone-bill pages in process on their resource files and no server, on a handset of another carrier (which
// page 30 asks for the identity number; page 20 always asks): what page 20 shows of the product page 16 holds, the
// identity number it requires before anything is sent, the payment it builds, the mismatch notice with the customer
// centre of the store's settings, and the identity number leaving with it; on both pages the identity number is a
// secret shown as stars that takes no more characters than the payment carries, and page 30 fills it in again on the
// next payment of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "object_ref.h"
#include "qv_event_table.h"
#include "qv_input_phone_bill_info_page.h"
#include "qv_input_phone_info.h"
#include "qv_messages.h"
#include "qv_my_guide.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_select_settle_system.h"
#include "qvutil.h"
#include "recording_host.h"
#include "screens_process.h"
#include "store_test_support.h"
#include "t_application.h"
#include "t_label.h"
#include "t_text_field.h"
#include "t_text_model.h"
#include "t_window.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;

constexpr int id(int local) { return QVPage::resourceId(107, local); }
constexpr int kIdentityField = id(0x09), kPay = id(0x20), kCancel = id(0x21);
// Page 30's identity field and pay button.
constexpr int kBillIdentityField = QVPage::resourceId(146, 0x1C), kBillPay = QVPage::resourceId(146, 0x20);
constexpr const char* kIdentity = "8001011234567";

// "[결제 실패]\n휴대폰 소액결제를 위한\n사용자 정보가 일치하지 않습니다.\n확인하시고 다시 시도해주세요.\n문제가 해결되지 않으면\n
// 아래로 문의하세요.\n문의:"
const std::string kMismatch =
    "[\xB0\xE1\xC1\xA6 \xBD\xC7\xC6\xD0]\n\xC8\xDE\xB4\xEB\xC6\xF9 \xBC\xD2\xBE\xD7\xB0\xE1\xC1\xA6\xB8\xA6 \xC0\xA7\xC7\xD1\n"
    "\xBB\xE7\xBF\xEB\xC0\xDA \xC1\xA4\xBA\xB8\xB0\xA1 \xC0\xCF\xC4\xA1\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.\n"
    "\xC8\xAE\xC0\xCE\xC7\xCF\xBD\xC3\xB0\xED \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4.\n"
    "\xB9\xAE\xC1\xA6\xB0\xA1 \xC7\xD8\xB0\xE1\xB5\xC7\xC1\xF6 \xBE\xCA\xC0\xB8\xB8\xE9\n"
    "\xBE\xC6\xB7\xA1\xB7\xCE \xB9\xAE\xC0\xC7\xC7\xCF\xBC\xBC\xBF\xE4.\n\xB9\xAE\xC0\xC7:";
// "2,500원"
constexpr char kPrice[] = "2,500\xBF\xF8";

}  // namespace

// The product screen's place taken by a plain screen, so that nothing of the product screen's own start runs.
QVPage* pages(int page) { return page == 5 ? new QVMyGuide() : nullptr; }

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StorePhoneInfo : public ::testing::Test {
 protected:
  // The handset's profile names a carrier other than "MRX" before anything asks for it.
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_phone_info_test");
    const std::string root = std::getenv("VARN_HANDSET_ROOT");
    ASSERT_EQ(hs_test::ctl("profile set model Other-1"), 0);
    std::filesystem::create_directories(root + "/fs/VARN/system/Other-1");
    std::ofstream(root + "/fs/VARN/system/Other-1/sysinfo.xml") << "[Device]\r\nPROVIDER=KTF\r\n";
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    ASSERT_TRUE(QVUtil::isOtherCarrier());
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    manager = QVPageManager::getInstance();
    product.setId("0000000042");
    product.setTitle("Card Game");
    product.setPrice(2500);
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    g_app = nullptr;
    recreateApplication();
  }

  // A payment page (20 or 30) above the product screen and page 16 holding the product, as a screen of the store
  // would open it.
  template <typename Page>
  Page* openPayment(int id) {
    if (topPageId() != 5) EXPECT_TRUE(manager->openPage(5));
    EXPECT_TRUE(manager->openPage(16));
    auto* settle = dynamic_cast<QVSelectSettleSystem*>(manager->getPage(16));
    if (!settle) return nullptr;
    settle->hideMessage();
    settle->setProduct(&product, 1000);
    EXPECT_TRUE(manager->openPage(id));
    auto* page = dynamic_cast<Page*>(manager->getPage(id));
    if (page) page->hideMessage();
    return page;
  }
  QVInputPhoneInfo* openPhoneInfo() { return openPayment<QVInputPhoneInfo>(20); }
  QVInputPhoneBillInfoPage* openPhoneBill() { return openPayment<QVInputPhoneBillInfoPage>(30); }

  static TComponent* find(QVPage* page, int tag) {
    TComponent* c = page->getRootWindow() ? page->getRootWindow()->findComponentByTag(tag) : nullptr;
    EXPECT_NE(c, nullptr) << std::hex << tag;
    return c;
  }
  static TTextField* identityField(QVPage* page, int tag = kIdentityField) {
    return dynamic_cast<TTextField*>(find(page, tag));
  }
  // What a field draws.
  static std::string shown(TTextField* field) {
    TTextModel* model = field->getTextModel();
    return model ? std::string(model->text().c_str()) : std::string();
  }
  static void act(QVPage* page, int tag) {
    TComponent* c = find(page, tag);
    if (!c) return;
    TEvent e;
    e.setComponentEvent(c, kQVAction, 0);
    page->handleEvent(&e);
  }
  int topPageId() const {
    QVPage* top = manager->getTopPage();
    return top ? top->getPageId() : -1;
  }

  QVPageManager* manager = nullptr;
  QVProductInfo product;
};

// The page shows the title and the full price of page 16's product; the identity field takes digits only, shows
// them as stars and keeps 13 of them.
TEST_F(StorePhoneInfo, ShowsTheProductAndMasksTheIdentityNumber) {
  QVInputPhoneInfo* page = openPhoneInfo();
  ASSERT_NE(page, nullptr);
  auto* title = dynamic_cast<TLabel*>(find(page, id(0x0B)));
  auto* price = dynamic_cast<TLabel*>(find(page, id(0x0C)));
  ASSERT_TRUE(title && price);
  EXPECT_STREQ(title->getText().c_str(), "Card Game");
  EXPECT_STREQ(price->getText().c_str(), kPrice);
  TTextField* field = identityField(page);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getInputRestriction(), TTextField::RESTRICT_DIGITS);
  EXPECT_TRUE(field->isPasswordMode());
  EXPECT_FALSE(field->isDevicePassword());
  // No more characters than the payment carries.
  field->setText(TString("80010112345678901234"));
  EXPECT_STREQ(field->getText().c_str(), kIdentity);
}

// No identity number or one short of 13 characters: popup 3279 and nothing built; 13 characters pay with method
// 0, the full price, the identity number and no coupon block.
TEST_F(StorePhoneInfo, IdentityNumberIsRequiredThenMethodZeroPays) {
  QVInputPhoneInfo* page = openPhoneInfo();
  ASSERT_NE(page, nullptr);
  for (const char* typed : {"", "800101123456"}) {
    SCOPED_TRACE(typed);
    page->hideMessage();
    identityField(page)->setText(TString(typed));
    act(page, kPay);
    EXPECT_TRUE(page->isShowingMessage(3279));
    EXPECT_EQ(page->getPaymentMessage(), nullptr);
  }
  page->hideMessage();
  identityField(page)->setText(TString(kIdentity));
  act(page, kPay);
  const QVPaymentMessage* payment = page->getPaymentMessage();
  ASSERT_NE(payment, nullptr);
  EXPECT_EQ(payment->getPaymentMethod(), 0);
  EXPECT_EQ(payment->getParam1(), 2500);
  EXPECT_FALSE(payment->isCouponUsed());
}

// A refusal shows the mismatch notice ending with the customer centre of the store's settings; none set, it ends
// at its lead. The page stays.
TEST_F(StorePhoneInfo, RefusalNamesTheCustomerCentreOfTheSettings) {
  for (const std::string centre : {"", "MRX Pay 1588-0000"}) {
    SCOPED_TRACE(centre);
    if (!centre.empty()) ASSERT_TRUE(store_test::setStoreSetting(QVInputPhoneInfo::kCentreSetting, centre));
    QVInputPhoneInfo* page = openPhoneInfo();
    ASSERT_NE(page, nullptr);
    identityField(page)->setText(TString(kIdentity));
    act(page, kPay);
    page->onRequestEvent(QVRequestManager::kRefused, nullptr);
    EXPECT_TRUE(page->isShowingMessage(3274));
    EXPECT_EQ(std::string(g_pendingMessage.text), kMismatch + centre);
    EXPECT_EQ(topPageId(), 20);
    page->hideMessage();
    manager->backToRoot(0);
  }
}

// Closing takes the typed identity number and the payment with it; CLEAR and the cancel question's yes close
// page 20 and page 16 together.
TEST_F(StorePhoneInfo, ClosingWipesAndClosesTwoScreens) {
  QVInputPhoneInfo* page = openPhoneInfo();
  ASSERT_NE(page, nullptr);
  TObjectRef<QVInputPhoneInfo> kept(page);
  TObjectRef<TTextField> field(identityField(page));
  field->setText(TString(kIdentity));
  act(page, kPay);
  ASSERT_NE(page->getPaymentMessage(), nullptr);
  TEvent clear;
  clear.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_CLEAR, 0);
  EXPECT_TRUE(page->handleKey(&clear));
  EXPECT_EQ(topPageId(), 5);
  EXPECT_STREQ(field->getText().c_str(), "");
  EXPECT_EQ(page->getPaymentMessage(), nullptr);

  page = openPhoneInfo();
  ASSERT_NE(page, nullptr);
  act(page, kCancel);
  EXPECT_TRUE(page->isShowingMessage(3275));
}

// Page 30's identity field takes digits only, shows stars and keeps no more than the 13 characters the payment
// carries.
TEST_F(StorePhoneInfo, PhoneBillIdentityShowsAsStarsAndTakesThirteenCharacters) {
  QVInputPhoneBillInfoPage* page = openPhoneBill();
  ASSERT_NE(page, nullptr);
  TTextField* field = identityField(page, kBillIdentityField);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isPasswordMode());
  EXPECT_FALSE(field->isDevicePassword());
  EXPECT_EQ(field->getInputRestriction(), TTextField::RESTRICT_DIGITS);
  const struct {
    const char *typed, *kept;
  } cases[] = {{"800101123456", "800101123456"}, {kIdentity, kIdentity}, {"80010112345678901234", kIdentity}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    field->setText(TString(c.typed));
    EXPECT_STREQ(field->getText().c_str(), c.kept);
    EXPECT_EQ(shown(field), std::string(std::strlen(c.kept), '*'));
  }
}

// A paid payment on page 30 keeps the number for the run: the next page 30 shows it filled in, as stars.
TEST_F(StorePhoneInfo, PhoneBillPaidNumberComesBackAsStars) {
  QVInputPhoneBillInfoPage* page = openPhoneBill();
  ASSERT_NE(page, nullptr);
  identityField(page, kBillIdentityField)->setText(TString(kIdentity));
  act(page, kBillPay);
  ASSERT_NE(page->getPaymentMessage(), nullptr);
  page->onRequestEvent(QVRequestManager::kAccepted, nullptr);
  EXPECT_STREQ(g_savedIdentityNumber, kIdentity);
  manager->backToRoot(0);

  page = openPhoneBill();
  ASSERT_NE(page, nullptr);
  TTextField* field = identityField(page, kBillIdentityField);
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(field->getText().c_str(), kIdentity);
  EXPECT_EQ(shown(field), std::string(std::strlen(kIdentity), '*'));
}
