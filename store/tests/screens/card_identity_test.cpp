// The card road (pages 17 and 18) and the identity, adult and guardian consent
// screens (pages 26, 29, 27) in process on the screens' resource files and no
// server: the input checks in their order, the card choice, the payment request
// they build, where a confirmation leads, and the secrets leaving with a screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "object_ref.h"
#include "qv_confirm_adult.h"
#include "qv_confirm_person.h"
#include "qv_event_table.h"
#include "qv_input_my_info.h"
#include "qv_messages.h"
#include "qv_my_guide.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_parent_agree.h"
#include "qv_product_detail_ex.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_select_card.h"
#include "qv_select_settle_system.h"
#include "recording_host.h"
#include "screens_process.h"
#include "t_application.h"
#include "t_combo_box.h"
#include "t_text_field.h"
#include "t_window.h"

namespace {

using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;

constexpr int id(int package, int local) { return QVPage::resourceId(package, local); }
constexpr int kCard = 121, kCardData = 106, kPerson = 142, kAdult = 136, kConsent = 137;

// "하나카드"
constexpr char kHana[] = "\xC7\xCF\xB3\xAA\xC4\xAB\xB5\xE5";
// "인증번호를 다시 요청해 주세요."
constexpr char kNewCodeNeeded[] = "\xC0\xCE\xC1\xF5\xB9\xF8\xC8\xA3\xB8\xA6 \xB4\xD9\xBD\xC3 \xBF\xE4\xC3\xBB\xC7\xD8 \xC1\xD6\xBC\xBC\xBF\xE4.";
// "홍길동"
constexpr char kName[] = "\xC8\xAB\xB1\xE6\xB5\xBF";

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

// The product screen's place taken by a plain screen, so that nothing of the product screen's own start runs.
QVPage* pages(int page) { return page == 5 ? new QVMyGuide() : nullptr; }

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StoreCardIdentity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    store_test::makeScreensRoot("store_card_identity_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    manager = QVPageManager::getInstance();
    product.setId("0000000042");
    product.setTitle("Card Game");
    product.setPrice(2500);
    std::strcpy(QVRequestManager::getInstance()->member()->m_birthDate, "800101");
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    g_app = nullptr;
    recreateApplication();
  }

  // Opens the page and answers it as its class.
  template <class Page>
  Page* open(int page) {
    EXPECT_TRUE(manager->openPage(page));
    auto* screen = dynamic_cast<Page*>(manager->getPage(page));
    EXPECT_NE(screen, nullptr) << page;
    if (screen) screen->hideMessage();
    return screen;
  }

  // The card road as page 16 leaves it: the payment method screen holding the product, then pages 17 and 18.
  QVInputMyInfo* openCardData() {
    auto* settle = open<QVSelectSettleSystem>(16);
    if (!settle) return nullptr;
    settle->setProduct(&product, 1000);
    if (!open<QVSelectCard>(17)) return nullptr;
    return open<QVInputMyInfo>(18);
  }

  static TComponent* find(QVPage* page, int tag) {
    TComponent* c = page->getRootWindow() ? page->getRootWindow()->findComponentByTag(tag) : nullptr;
    EXPECT_NE(c, nullptr) << std::hex << tag;
    return c;
  }
  static void type(QVPage* page, int tag, const char* text) {
    if (auto* field = dynamic_cast<TTextField*>(find(page, tag))) field->setText(TString(text));
  }
  // An action of the component of that tag, through the screen's table.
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

// Page 18's checks run in order and the first failure shows its popup and sends nothing: a card number of 13
// characters (14 pass, spaces trimmed), a validity field of 1 or 3 characters, a password of one character or of
// two blanks, short identity parts. Input that passes pays by card (method 1) at the full price.
TEST_F(StoreCardIdentity, CardDataChecksRunInOrder) {
  QVInputMyInfo* page = openCardData();
  ASSERT_NE(page, nullptr);
  const struct {
    const char *card, *first, *second, *password, *front, *back;
    int popup;  // 0: all checks pass
  } cases[] = {
      {"1234567890123", "12", "28", "12", "800101", "1234567", 3276},
      {"", "12", "28", "12", "800101", "1234567", 3276},
      {" 12345678901234 ", "1", "28", "12", "800101", "1234567", 3279},
      {"12345678901234", "12", "123", "12", "800101", "1234567", 3279},
      {"12345678901234", "12", "28", "1", "800101", "1234567", 3277},
      {"12345678901234", "12", "28", "  ", "800101", "1234567", 3277},
      {"12345678901234", "12", "28", "12", "80010", "1234567", 3278},
      {"12345678901234", "12", "28", "12", "800101", "123456", 3278},
      {" 12345678901234 ", "12", "28", "12", "800101", "1234567", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.card) + "|" + c.first + "|" + c.second + "|" + c.password + "|" + c.front + "|" + c.back);
    page->hideMessage();
    type(page, id(kCardData, 0x26), c.card);
    type(page, id(kCardData, 0x14), c.first);
    type(page, id(kCardData, 0x15), c.second);
    type(page, id(kCardData, 0x2A), c.password);
    type(page, id(kCardData, 0x16), c.front);
    type(page, id(kCardData, 0x2D), c.back);
    act(page, id(kCardData, 0x2F));
    for (int popup : {3276, 3277, 3278, 3279}) EXPECT_EQ(page->isShowingMessage(popup), popup == c.popup) << popup;
    EXPECT_EQ(page->getPaymentMessage() != nullptr, c.popup == 0);
  }
  const QVPaymentMessage* payment = page->getPaymentMessage();
  ASSERT_NE(payment, nullptr);
  EXPECT_EQ(payment->getPaymentMethod(), 1);
  EXPECT_EQ(payment->getParam1(), 2500);
  EXPECT_FALSE(payment->isCouponUsed()) << "page 16 holds no coupons";
}

// The typed card data leaves with the screen: the fields are empty and the payment message is gone.
TEST_F(StoreCardIdentity, CardDataLeavesWithTheScreen) {
  QVInputMyInfo* page = openCardData();
  ASSERT_NE(page, nullptr);
  TObjectRef<QVInputMyInfo> kept(page);
  std::vector<TObjectRef<TTextField>> fields;
  for (int local : {0x26, 0x14, 0x15, 0x2A, 0x16, 0x2D}) {
    fields.emplace_back(dynamic_cast<TTextField*>(find(page, id(kCardData, local))));
    ASSERT_FALSE(fields.back().isNull()) << local;
  }
  const char* texts[] = {"1234567890123456", "12", "28", "12", "800101", "1234567"};
  for (size_t i = 0; i < fields.size(); ++i) fields[i]->setText(TString(texts[i]));
  act(page, id(kCardData, 0x2F));
  ASSERT_NE(page->getPaymentMessage(), nullptr);
  manager->closePage(0);
  EXPECT_EQ(topPageId(), 17);
  for (const auto& field : fields) EXPECT_STREQ(field->getText().c_str(), "");
  EXPECT_EQ(page->getPaymentMessage(), nullptr);
}

// A picture button selects its company; a company of the drop-down list wins on next ("하나카드", index 9), and
// coming back to page 17 starts again from the first company.
TEST_F(StoreCardIdentity, CardChoiceGoesToTheCardData) {
  auto* settle = open<QVSelectSettleSystem>(16);
  ASSERT_NE(settle, nullptr);
  settle->setProduct(&product, 1000);
  auto* page = open<QVSelectCard>(17);
  ASSERT_NE(page, nullptr);
  act(page, id(kCard, 0x13));
  EXPECT_EQ(page->getSelectedCard(), 3);
  act(page, id(kCard, 0x27));
  EXPECT_EQ(page->getSelectedCard(), 6) << "the twin of the seventh picture";
  auto* list = dynamic_cast<TComboBox*>(find(page, id(kCard, 0x2D)));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getItemCount(), 6);
  list->setSelectedIndex(2);
  act(page, id(kCard, 0x2B));
  EXPECT_EQ(page->getSelectedCard(), 9);
  EXPECT_STREQ(QVSelectCard::cardName(9), kHana);
  EXPECT_STREQ(QVSelectCard::cardName(13), "");
  EXPECT_EQ(topPageId(), 18);
  manager->closePage(1);
  EXPECT_EQ(topPageId(), 17);
  EXPECT_EQ(page->getSelectedCard(), 0);
}

// The shared form of pages 26 and 29: a name of blanks, then registration number parts of 6 and 6 digits are
// refused; 6 and 7 digits pass and go to the real-name request.
TEST_F(StoreCardIdentity, IdentityFormChecksNameAndNumber) {
  for (int page : {26, 29}) {
    SCOPED_TRACE(page);
    const int package = page == 26 ? kPerson : kAdult;
    auto* screen = open<QVCommonPage>(page);
    ASSERT_NE(screen, nullptr);
    const struct {
      const char *name, *front, *back;
      int popup;
    } cases[] = {{"   ", "800101", "1234567", 3276}, {kName, "800101", "123456", 3277}, {kName, "80010", "1234567", 3277},
                 {kName, "800101", "1234567", 0}};
    for (const auto& c : cases) {
      screen->hideMessage();
      type(screen, id(package, 0x08), c.name);
      type(screen, id(package, 0x09), c.front);
      type(screen, id(package, 0x0A), c.back);
      act(screen, id(package, 0x15));
      for (int popup : {3276, 3277}) EXPECT_EQ(screen->isShowingMessage(popup), popup == c.popup) << c.popup;
    }
    QVRequestManager::getInstance()->clearListener();
    manager->closePage(0);
  }
}

// The identity number's back part is a secret: pages 26, 29 and 27 show it as stars.
TEST_F(StoreCardIdentity, IdentityBackPartShowsAsStars) {
  const struct {
    int page, package, back;
  } cases[] = {{26, kPerson, 0x0A}, {29, kAdult, 0x0A}, {27, kConsent, 0x0D}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto* screen = open<QVCommonPage>(c.page);
    ASSERT_NE(screen, nullptr);
    auto* back = dynamic_cast<TTextField*>(find(screen, id(c.package, c.back)));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isPasswordMode());
    QVRequestManager::getInstance()->clearListener();
    manager->closePage(0);
  }
}

// Page 27: a 9-digit phone and a 5-digit code are refused; a code typed while no accepted number request holds a
// consent record asks for a new number instead of going out.
TEST_F(StoreCardIdentity, GuardianChecks) {
  auto* page = open<QVParentAgree>(27);
  ASSERT_NE(page, nullptr);
  type(page, id(kConsent, 0x08), kName);
  type(page, id(kConsent, 0x09), "800101");
  type(page, id(kConsent, 0x0D), "1234567");
  type(page, id(kConsent, 0x0B), "010123456");
  act(page, id(kConsent, 0x24));
  EXPECT_TRUE(page->isShowingMessage(3278));
  EXPECT_EQ(page->getStep(), -1);

  page->hideMessage();
  type(page, id(kConsent, 0x0C), "12345");
  act(page, id(kConsent, 0x05));
  EXPECT_TRUE(page->isShowingMessage(3279));

  page->hideMessage();
  type(page, id(kConsent, 0x0C), "123456");
  act(page, id(kConsent, 0x05));
  EXPECT_TRUE(page->isShowingMessage(3281));
  EXPECT_STREQ(g_pendingMessage.text, kNewCodeNeeded);
  EXPECT_FALSE(page->hasConsent());
  EXPECT_EQ(page->getStep(), -1) << "no code request";
}

// After an accepted real-name reply a member of 13 goes from page 26 to the guardian's consent with page 26's
// free byte.
TEST_F(StoreCardIdentity, ConfirmedMinorGoesToTheGuardian) {
  QVMemberInfo* member = QVRequestManager::getInstance()->member();
  std::strcpy(member->m_birthDate, bornYearsAgo(13).c_str());
  auto* person = open<QVConfirmPerson>(26);
  ASSERT_NE(person, nullptr);
  person->setFree(0);
  person->onRequestEvent(QVRequestManager::kAccepted, nullptr);
  EXPECT_TRUE(person->isShowingMessage(3274));
  EXPECT_TRUE(member->getFlagA());
  TObjectRef<QVConfirmPerson> replaced(person);
  person->onPopup(3274, 6);
  EXPECT_EQ(topPageId(), 27);
  auto* consent = dynamic_cast<QVParentAgree*>(manager->getPage(27));
  ASSERT_NE(consent, nullptr);
  EXPECT_EQ(consent->getFree(), 0);
}

// On page 29 a member of 18 is told that adult content is closed and leaves with the product screen.
TEST_F(StoreCardIdentity, AdultCheckTurnsAwayAMinor) {
  QVMemberInfo* member = QVRequestManager::getInstance()->member();
  std::strcpy(member->m_birthDate, bornYearsAgo(18).c_str());
  ASSERT_TRUE(manager->openPage(22)) << "a screen below the product screen";
  ASSERT_TRUE(manager->openPage(5));
  auto* adult = open<QVConfirmAdult>(29);
  ASSERT_NE(adult, nullptr);
  adult->onRequestEvent(QVRequestManager::kAccepted, nullptr);
  EXPECT_TRUE(adult->isShowingMessage(3278));
  TObjectRef<QVConfirmAdult> closing(adult);  // the manager lets go of it, as the event's table walk keeps it
  adult->hideMessage();  // the popup's close hands its result to the screen
  EXPECT_EQ(topPageId(), 22);
}
