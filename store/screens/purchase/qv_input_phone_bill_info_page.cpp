// The phone-bill payment screen: every showing takes the product and the
// discount from the payment method screen below; paying sends kind 17 with
// method 2 (own carrier) or 0 (another carrier, with the identity number) and
// the chosen coupon, method 3 when the coupon covers the price. The identity
// number never leaves memory: the field and the kept copy are wiped when the
// screen closes, the program's saved copy at exit.
#include "qv_input_phone_bill_info_page.h"

#include <cstring>

#include "component_ui.h"
#include "qv_coupon_block.h"
#include "qv_event_table.h"
#include "qv_payment_looks.h"
#include "qv_header_actions.h"
#include "qv_http_session.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_payment_texts.h"
#include "qv_phone_bill_end.h"
#include "qv_product_detail.h"
#include "qv_product_purchase_texts.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_select_settle_system.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_text_field.h"
#include "t_window_stack.h"

// Holds 13 characters and a terminator. onPaid writes it, and fill reads it only when it is
// exactly 13 characters long.
char g_savedIdentityNumber[14] = {};

namespace {
// Wipes the saved identity number when the program ends.
struct SavedIdentityWipe {
  // This static object's destructor runs at program exit and zeroes the buffer with
  // explicit_bzero.
  ~SavedIdentityWipe() { explicit_bzero(g_savedIdentityNumber, sizeof g_savedIdentityNumber); }
} g_savedIdentityWipe;
}  // namespace

// Named rather than anonymous: the screens compile as unity sources, where the other screens have names like
// these of their own.
namespace phone_bill_info {

// kOwn is this screen's resource set and kPool the shared pool. The tags below are built from one
// or the other through QVPage::resourceId.
constexpr int kOwn = 146;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

// Component tags looked up under the root or under the body container.
constexpr int kEndStore = ownId(0x03);
constexpr int kAfterIdentity = ownId(0x04);
constexpr int kIdentityArea = ownId(0x08);
constexpr int kBody = ownId(0x09);
constexpr int kAmount = ownId(0x0C);
constexpr int kPhone = ownId(0x14);
constexpr int kTitle = ownId(0x18);
constexpr int kSecondAmount = ownId(0x1A);
constexpr int kIdentityField = ownId(0x1C);
constexpr int kPay = ownId(0x20);
constexpr int kCancel = ownId(0x21);
constexpr int kRowA = ownId(0x27);
constexpr int kRowB = ownId(0x28);
// Row A takes its look from the shared pool, row B from the own set.
constexpr int kRowALook = poolId(0x11);
constexpr int kRowBLook = ownId(0x12);

// The pay screen reads the payment method page; on success it fills and opens the end page.
constexpr int kSettlePage = 16;
constexpr int kEndPage = 21;
// Popup ids. The event map covers 3260 to 3280, and onPopupResult treats kPopupNetwork the same as
// kPopupPayAgain.
constexpr int kPopupNetwork = 3260;
constexpr int kPopupCancel = 3274;
constexpr int kPopupProgress = 3275;
constexpr int kPopupAuth = 3276;
constexpr int kPopupPayAgain = 3277;
constexpr int kPopupIdentity = 3279;
constexpr int kKeyClear = 3;
// The event code that the identity field sends to onIdentityEntered.
constexpr int kTextEntered = 38;

QVRequestManager* requests() { return QVRequestManager::getInstance(); }
// Null when page 16 is missing or not a QVSelectSettleSystem; onResume then keeps its earlier
// product and discount.
QVSelectSettleSystem* settle() {
  return dynamic_cast<QVSelectSettleSystem*>(QVPageManager::getInstance()->getPage(kSettlePage));
}

using qv_payment_looks::setLook;

}  // namespace phone_bill_info

QVInputPhoneBillInfoPage::QVInputPhoneBillInfoPage() {
  // Binds the resource file to the own set, so the ownId tags resolve.
  setResource("resources/QVInputPhoneBillInfoPage.res", phone_bill_info::kOwn);
}

// Closed screens have left the request manager already: the message alone goes.
QVInputPhoneBillInfoPage::~QVInputPhoneBillInfoPage() {
  // The local identity copy is wiped before the message goes.
  explicit_bzero(m_identity, sizeof m_identity);
  QVRequestManager::releaseMessage(m_paymentMessage);
}

// Besides actions and popups, identity-field events with kTextEntered go to onIdentityEntered. The
// table is static and shared by all instances.
const TEventMapEntry* QVInputPhoneBillInfoPage::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVInputPhoneBillInfoPage::onAction, -1, -1, kQVAction),
      qvEntry(&QVInputPhoneBillInfoPage::onIdentityEntered, phone_bill_info::kIdentityField,
              phone_bill_info::kIdentityField, phone_bill_info::kTextEntered),
      qvEntry(&QVInputPhoneBillInfoPage::onPopupResult, 3260, 3280, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

QVPaymentMessage* QVInputPhoneBillInfoPage::getPaymentMessage() const {
  // Null when no message exists or when the message is not a payment message.
  return dynamic_cast<QVPaymentMessage*>(m_paymentMessage);
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVInputPhoneBillInfoPage::onCreate() {
  using namespace phone_bill_info;
  // The identity field is looked up only for another carrier. With the own carrier m_identityField
  // stays null, so fill skips the prefill and pay skips the identity check.
  if (TWindow* root = getRootWindow()) {
    m_body = dynamic_cast<TContainer*>(root->findComponentByTag(kBody));
    m_phoneLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kPhone));
    m_amountLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kAmount));
    m_secondAmountLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kSecondAmount));
    m_titleLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kTitle));
    m_identityArea = dynamic_cast<TContainer*>(root->findComponentByTag(kIdentityArea));
    if (QVUtil::isOtherCarrier()) {
      m_identityField = dynamic_cast<TTextField*>(root->findComponentByTag(kIdentityField));
      if (!m_identityField.isNull()) {
        m_identityField->setInPlaceEditingAlways(true);
        m_identityField->setCursorBlink(true);
        m_identityField->setAlwaysShowCursor(false);
        m_identityField->setShowsModeOnSoftkeyComp(true);
        m_identityField->setFocusable(true);
        // A secret: digits shown as stars, and no more than the payment carries, so that nothing typed is
        // dropped without a word.
        qv_payment_looks::maskDigits(m_identityField.get());
        // Limits input to kIdentityLength, the size m_identity holds besides its terminator.
        m_identityField->setMaxLength(kIdentityLength);
      }
      if (!m_identityArea.isNull()) {
        m_identityArea->setFocusable(true);
        m_identityArea->setVisible(true);
      }
    } else if (!m_identityArea.isNull()) {
      m_identityArea->setVisible(false);
    }
    // The row looks are applied only when the body container exists.
    if (!m_body.isNull()) {
      TResourceReader* pool = getResourcePool();
      setLook(pool, m_body->findComponentByTag(kRowA), kRowALook);
      setLook(pool, m_body->findComponentByTag(kRowB), kRowBLook);
    }
  }
  QVCommonPage::onCreate();
}

void QVInputPhoneBillInfoPage::onResume() {
  // The product and discount are overwritten only when page 16 is found.
  if (QVSelectSettleSystem* settlePage = phone_bill_info::settle()) {
    m_product = settlePage->getProduct();
    m_discount = settlePage->getDiscount();
  }
  // The phone number is reread on each showing; a null becomes an empty string.
  const char* phone = QVUtil::getPhoneNumber();
  m_phone = TString(phone ? phone : "");
  fill();
  QVCommonPage::onResume();
}

// A price of 10000 with a discount of 12000 shows 0. Both amount labels get the same text, cut to
// the 128-byte buffer.
void QVInputPhoneBillInfoPage::fill() {
  char text[128];
  if (m_product) {
    if (!m_titleLabel.isNull()) {
      m_titleLabel->setText(TString(m_product->getTitle()));
      m_titleLabel->setEllipsisEnabled(true);
    }
    // A coupon larger than the price leaves nothing to pay, never a negative amount.
    const int left = m_product->getPrice() - m_discount;
    const char* amount = QVUtil::formatNumber(left > 0 ? left : 0);
    QVLStd_snprintf(text, sizeof text, qv_payment_texts::kWonText, amount ? amount : "");
    if (!m_secondAmountLabel.isNull()) m_secondAmountLabel->setText(TString(text));
    if (!m_amountLabel.isNull()) m_amountLabel->setText(TString(text));
  }
  // The formatted number replaces m_phone, and a null result leaves it empty.
  const char* formatted = QVUtil::formatPhoneNumber(m_phone.c_str());
  m_phone = TString(formatted ? formatted : "");
  if (!m_phoneLabel.isNull()) m_phoneLabel->setText(m_phone);
  // The identity field is prefilled only with a saved number of exactly 13 characters.
  if (QVUtil::isOtherCarrier() && !m_identityField.isNull() &&
      std::strlen(g_savedIdentityNumber) == static_cast<size_t>(kIdentityLength))
    m_identityField->setText(TString(g_savedIdentityNumber));
  if (!m_body.isNull()) m_body->repaint();
}

void QVInputPhoneBillInfoPage::onClose() {
  releasePayment();
  // The identity number stays neither on the screen nor in this page once it closes.
  if (!m_identityField.isNull()) m_identityField->setText(TString(""));
  explicit_bzero(m_identity, sizeof m_identity);
  QVCommonPage::onClose();
}

// Calls QVPage::onPause directly, not QVCommonPage's.
void QVInputPhoneBillInfoPage::onPause() { QVPage::onPause(); }
// A retry runs the full pay path, including the identity length check.
void QVInputPhoneBillInfoPage::onRetry() { pay(); }

bool QVInputPhoneBillInfoPage::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVInputPhoneBillInfoPage::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVInputPhoneBillInfoPage::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVInputPhoneBillInfoPage::onBackButton(TEvent*) {
  closeWithSettle();
  return true;
}

// Calls closePage with 0 and then 1. Back, confirmed cancels, a "no" to paying again and cancel
// paths all use it.
void QVInputPhoneBillInfoPage::closeWithSettle() {
  QVPageManager* pages = QVPageManager::getInstance();
  pages->closePage(0);
  pages->closePage(1);
}

bool QVInputPhoneBillInfoPage::handleKey(TEvent* event) {
  // Keys other than kKeyClear return false here without reaching the base class.
  if (!event || event->getKeyValue() != phone_bill_info::kKeyClear) return false;
  if (isMessageShown()) return true;
  QVHttpSession* session = QVHttpSession::getInstance();
  // While a request is under way, clear cancels it, sets both purchase flags and closes without
  // asking.
  if (session && session->isBusy()) {
    phone_bill_info::requests()->cancel();
    g_purchaseOutcomePending = 1;
    g_purchaseCancelled = 1;
    closeWithSettle();
    return true;
  }
  // A key that carries a component is consumed without the cancel question.
  if (event->getComponent()) return true;
  showMessage(phone_bill_info::kPopupCancel, 3, TString(qv_payment_texts::kCancelQuestion), this, false, 0, false, 0);
  return true;
}

bool QVInputPhoneBillInfoPage::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case phone_bill_info::kPay:
      // The only input check happens inside pay, and only for another carrier.
      pay();
      break;
    case phone_bill_info::kCancel:
      showMessage(phone_bill_info::kPopupCancel, 3, TString(qv_payment_texts::kCancelQuestion), this, false, 0, false,
                  0);
      break;
    case phone_bill_info::kEndStore:
      qv_header::endStore();
      break;
    default:
      break;
  }
  return false;
}

// Moves focus to the component tagged kAfterIdentity through its parent. It returns false, so the
// event is not marked handled.
bool QVInputPhoneBillInfoPage::onIdentityEntered(TEvent*) {
  if (TWindow* root = getRootWindow())
    if (TComponent* next = root->findComponentByTag(phone_bill_info::kAfterIdentity))
      if (auto* parent = next->getParent()) parent->setFocusedComponent(next);
  return false;
}

bool QVInputPhoneBillInfoPage::onPopupResult(TEvent* event) {
  using namespace phone_bill_info;
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  const int result = messageBox ? messageBox->getResult() : 0;
  switch (box->getTag()) {
    case kPopupNetwork:
    case kPopupPayAgain:
      // A yes hides the popup and pays again, returning true without calling onMessageResult. A no
      // closes the screens and falls through.
      if (result == 3) {
        hideMessage();
        pay();
        return true;
      }
      if (result == 4) closeWithSettle();
      break;
    case kPopupCancel:
      if (result == 3) closeWithSettle();
      break;
    case kPopupProgress:
      // Cancelling the progress popup sets both purchase flags and cancels a request still under
      // way.
      if (result == 2) {
        g_purchaseOutcomePending = 1;
        g_purchaseCancelled = 1;
        QVHttpSession* session = QVHttpSession::getInstance();
        if (session && session->isBusy()) requests()->cancel();
        closeWithSettle();
      }
      break;
    case kPopupAuth:
      // The auth popup is only hidden, and onMessageResult is not called for it.
      hideMessage();
      return true;
    default:
      break;
  }
  return onMessageResult(event);
}

// ---- paying --------------------------------------------------------------------------------------------------

void QVInputPhoneBillInfoPage::pay() {
  using namespace phone_bill_info;
  // For another carrier, a typed number shorter than 13 characters, such as 12 digits, shows the
  // identity popup for 2000 ms and sends nothing. A long enough number is copied into m_identity.
  if (QVUtil::isOtherCarrier()) {
    TString typed = m_identityField.isNull() ? TString("") : m_identityField->getText();
    if (std::strlen(typed.c_str()) < static_cast<size_t>(kIdentityLength)) {
      showMessage(kPopupIdentity, 1, TString(qv_payment_texts::kCheckIdentity), this, true, 2000, false, 0);
      hideLoading();
      return;
    }
    QVLStd_copyText(m_identity, sizeof m_identity, typed.c_str());
  }
  // Any popup is closed and the progress popup shown before sending.
  hideMessage();
  setMessageOption(false);
  showMessage(kPopupProgress, 6, TString(qv_purchase_texts::kAddingPurchase), this, false, 0, false, 0);
  sendPayment();
}

void QVInputPhoneBillInfoPage::releasePayment() {
  if (!m_paymentMessage) return;
  // A reply still under way finds no listener and leaves the released message alone.
  phone_bill_info::requests()->clearListener();
  QVRequestManager::releaseMessage(m_paymentMessage);
  m_paymentMessage = nullptr;
}

void QVInputPhoneBillInfoPage::sendPayment() {
  // The previous message is released first, so a repeat payment replaces it.
  releasePayment();
  m_paymentMessage = QVRequestManager::createMessage(qvproto::kPayment);
  QVPaymentMessage* message = getPaymentMessage();
  if (!message || !m_product) return;
  message->stampOrder();
  const bool other = QVUtil::isOtherCarrier();
  // Method 0 is used for another carrier and 2 for the own carrier. Param1 carries the full price,
  // and qvApplyCouponBlock adds the coupon for that price.
  message->setPaymentMethod(other ? 0 : 2);
  message->setProductId(m_product->getId());
  message->setProductTitle(m_product->getTitle());
  message->setParam1(m_product->getPrice());
  // The identity number is sent only for another carrier.
  if (other) message->setIdentityNumber(m_identity);
  qvApplyCouponBlock(message, phone_bill_info::settle(), m_product->getPrice());
  // The listener is set before sending, so replies reach onRequestEvent; a false return from send
  // shows showRequestFailed.
  phone_bill_info::requests()->setListener(this, message);
  if (!phone_bill_info::requests()->send(message)) showRequestFailed();
}

void QVInputPhoneBillInfoPage::onRequestEvent(int event, void* context) {
  using namespace phone_bill_info;
  // Cases that return skip QVPage::onRequestEvent, while kAccepted and unknown events reach it.
  // Here the base call goes to QVPage, not to QVCommonPage.
  switch (event) {
    case QVRequestManager::kPosted:
      break;
    case QVRequestManager::kNotAccepted:
      requests()->clearListener();
      hideMessage();
      showMessage(kPopupPayAgain, 3, TString(qv_payment_texts::kPayAgain), this, false, 0, false, 0);
      return;
    case QVRequestManager::kAccepted:
      // The end page is filled in onPaid before openPage, so it has its data when it opens.
      onPaid();
      requests()->clearListener();
      QVPageManager::getInstance()->openPage(kEndPage);
      requests()->clearListener();
      hideMessage();
      break;
    case QVRequestManager::kCancelled:
      requests()->clearListener();
      hideMessage();
      return;
    case QVRequestManager::kRefused:
      requests()->clearListener();
      hideMessage();
      // The auth popup has no timeout; closing it only hides it, through onPopupResult.
      showMessage(kPopupAuth, 1, TString(qv_payment_texts::kAuthError), this, false, 0, false, 0);
      return;
    default:
      requests()->clearListener();
      hideMessage();
      break;
  }
  QVPage::onRequestEvent(event, context);
}

void QVInputPhoneBillInfoPage::onPaid() {
  // For another carrier the paid identity number is saved, so it prefills the next payment in this
  // run.
  if (QVUtil::isOtherCarrier()) QVLStd_copyText(g_savedIdentityNumber, sizeof g_savedIdentityNumber, m_identity);
  if (!m_product) return;
  // The product's price becomes the amount paid, never below zero. Page 21 then gets the product,
  // QVUtil::getOrderId and the reply's order id, or null when no payment message exists.
  const int paid = m_product->getPrice() - m_discount;
  m_product->setPrice(paid > 0 ? paid : 0);
  QVPaymentMessage* message = getPaymentMessage();
  if (auto* end = dynamic_cast<QVPhoneBillEnd*>(QVPageManager::getInstance()->getPage(phone_bill_info::kEndPage)))
    end->setPurchase(m_product, QVUtil::getOrderId(), message ? message->getOrderId() : nullptr);
}
