// The older phone-bill payment screen: no coupons, method 0 and the identity
// number on every handset. The identity number never leaves memory: the field
// and the kept copy are wiped when the screen closes, and the notice of a
// mismatch names the customer centre from the store's settings.
#include "qv_input_phone_info.h"

#include <cstring>

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_http_session.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_payment_looks.h"
#include "qv_payment_texts.h"
#include "qv_phone_bill_end.h"
#include "qv_product_purchase_texts.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_select_settle_system.h"
#include "qvlstd.h"
#include "qvlstd_settings.h"
#include "qvutil.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_text_field.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace phone_info {

// kOwn picks this screen's resource file and kPool a shared pool of looks. Each constant below is
// a tag or look id that QVPage::resourceId builds from one of the two numbers and a local number.
constexpr int kOwn = 107;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kBody = ownId(0x02);
constexpr int kEndStore = ownId(0x03);
constexpr int kIdentityField = ownId(0x09);
constexpr int kIdentityLead = ownId(0x0A);
constexpr int kTitle = ownId(0x0B);
constexpr int kPrice = ownId(0x0C);
constexpr int kPhoneLead = ownId(0x0F);
constexpr int kPhone = ownId(0x14);
constexpr int kPay = ownId(0x20);
constexpr int kCancel = ownId(0x21);
constexpr int kRowA = ownId(0x27);
constexpr int kRowB = ownId(0x28);
constexpr int kFieldLook = poolId(0x75);
constexpr int kRowLook = poolId(0x53);
constexpr int kTextLook = poolId(0x0E);

// These are page numbers in the page manager. onResume asks kSettlePage for the product, and
// kEndPage receives the result of an accepted payment. The popup ids lie inside the 3260 to 3279
// range that the event map routes to onPopupResult.
constexpr int kSettlePage = 16;
constexpr int kEndPage = 21;
constexpr int kPopupNetwork = 3260;
constexpr int kPopupMismatch = 3274;
constexpr int kPopupCancel = 3275;
constexpr int kPopupPayAgain = 3276;
constexpr int kPopupProgress = 3278;
constexpr int kPopupIdentity = 3279;
// This is the only key value handleKey acts on; any other key is returned unhandled.
constexpr int kKeyClear = 3;

QVRequestManager* requests() { return QVRequestManager::getInstance(); }

using qv_payment_looks::setLook;

}  // namespace phone_info

// Binds the page to its resource file under kOwn, the number that ownId folds into each of the
// screen's own tags.
QVInputPhoneInfo::QVInputPhoneInfo() { setResource("resources/QVInputPhoneInfo.res", phone_info::kOwn); }

// Closed screens have left the request manager already: the message alone goes.
QVInputPhoneInfo::~QVInputPhoneInfo() {
  // The identity number is wiped here as well as in onClose, so a page that is destroyed without
  // closing still leaves none behind.
  explicit_bzero(m_identity, sizeof m_identity);
  QVRequestManager::releaseMessage(m_paymentMessage);
}

// Any action goes to onAction, which sorts by the source's tag. Closed popups numbered 3260 to
// 3279 go to onPopupResult, which finally hands them to onMessageResult.
const TEventMapEntry* QVInputPhoneInfo::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVInputPhoneInfo::onAction, -1, -1, kQVAction),
                                              qvEntry(&QVInputPhoneInfo::onPopupResult, 3260, 3279, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

QVPaymentMessage* QVInputPhoneInfo::getPaymentMessage() const {
  // Returns null when no message is held or createMessage gave another kind; sendPayment and the
  // accepted reply both check for that.
  return dynamic_cast<QVPaymentMessage*>(m_paymentMessage);
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVInputPhoneInfo::onCreate() {
  using namespace phone_info;
  // Components are looked up once and kept as object refs. A missing one stays null, and later
  // uses test isNull or pass through helpers that skip null.
  if (TWindow* root = getRootWindow()) {
    m_body = dynamic_cast<TContainer*>(root->findComponentByTag(kBody));
    m_titleLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kTitle));
    m_priceLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kPrice));
    m_phoneLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kPhone));
    m_identityField = dynamic_cast<TTextField*>(root->findComponentByTag(kIdentityField));
    qv_payment_looks::maskDigits(m_identityField.get());
    // No more than the payment carries, so that nothing typed is dropped without a word.
    if (!m_identityField.isNull()) m_identityField->setMaxLength(kIdentityLength);
  }
  QVCommonPage::onCreate();
}

void QVInputPhoneInfo::onResume() {
  // The product is taken again on each resume, so a new choice on the payment method screen shows
  // here. If that page is not a QVSelectSettleSystem, the last product stays.
  if (auto* settle = dynamic_cast<QVSelectSettleSystem*>(QVPageManager::getInstance()->getPage(phone_info::kSettlePage)))
    m_product = settle->getProduct();
  const char* phone = QVUtil::getPhoneNumber();
  m_phone = TString(phone ? phone : "");
  fill();
  QVCommonPage::onResume();
}

void QVInputPhoneInfo::fill() {
  using namespace phone_info;
  char text[128];
  if (m_product) {
    if (!m_titleLabel.isNull()) m_titleLabel->setText(TString(m_product->getTitle()));
    const char* amount = QVUtil::formatNumber(m_product->getPrice());
    QVLStd_snprintf(text, sizeof text, qv_payment_texts::kWonText, amount ? amount : "");
    if (!m_priceLabel.isNull()) m_priceLabel->setText(TString(text));
  }
  // m_phone is replaced by its formatted form. onResume resets it to the raw number before each
  // fill, so formatting always starts from the raw digits.
  const char* formatted = QVUtil::formatPhoneNumber(m_phone.c_str());
  m_phone = TString(formatted ? formatted : "");
  if (!m_phoneLabel.isNull()) m_phoneLabel->setText(m_phone);
  // Looks are set on every fill. setLook skips a null component or pool, so a missing row or label
  // is passed over.
  TResourceReader* pool = getResourcePool();
  setLook(pool, m_identityField.get(), kFieldLook);
  if (TWindow* root = getRootWindow()) {
    setLook(pool, root->findComponentByTag(kRowA), kRowLook);
    setLook(pool, root->findComponentByTag(kRowB), kRowLook);
    for (int id : {kTitle, kPrice, kPhone, kPhoneLead, kIdentityLead}) setLook(pool, root->findComponentByTag(id), kTextLook);
  }
  if (!m_body.isNull()) m_body->repaint();
}

void QVInputPhoneInfo::onClose() {
  // Releasing the payment first clears the request listener, so a reply that comes later does not
  // reach a closing page.
  releasePayment();
  // The identity number stays neither on the screen nor in this page once it closes.
  if (!m_identityField.isNull()) m_identityField->setText(TString(""));
  explicit_bzero(m_identity, sizeof m_identity);
  QVCommonPage::onClose();
}

void QVInputPhoneInfo::onRetry() {
  // Runs the whole pay path again, the length check included.
  hideMessage();
  pay();
}

bool QVInputPhoneInfo::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVInputPhoneInfo::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVInputPhoneInfo::onSearchButton(TEvent*) { return qv_header::goSearch(); }

// Back does the same as the clear key: it closes with the settle page, and the event counts as
// handled.
bool QVInputPhoneInfo::onBackButton(TEvent*) {
  closeWithSettle();
  return true;
}

void QVInputPhoneInfo::closeWithSettle() {
  QVPageManager* pages = QVPageManager::getInstance();
  pages->closePage(0);
  pages->closePage(1);
}

bool QVInputPhoneInfo::handleKey(TEvent* event) {
  if (!event || event->getKeyValue() != phone_info::kKeyClear) return false;
  closeWithSettle();
  return true;
}

// Returns false in every case, whether or not a tag matched.
bool QVInputPhoneInfo::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case phone_info::kPay:
      pay();
      break;
    case phone_info::kCancel:
      // This popup only asks the question; closing happens in onPopupResult when kPopupCancel
      // returns result 3.
      showMessage(phone_info::kPopupCancel, 3, TString(qv_payment_texts::kCancelQuestion), this, false, 0, false, 0);
      break;
    case phone_info::kEndStore:
      qv_header::endStore();
      break;
    default:
      break;
  }
  return false;
}

bool QVInputPhoneInfo::onPopupResult(TEvent* event) {
  using namespace phone_info;
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  // A box that is not a TMessageBox gives result 0, which none of the cases below acts on, so only
  // onMessageResult handles it.
  const int result = messageBox ? messageBox->getResult() : 0;
  switch (box->getTag()) {
    case kPopupNetwork:
      hideMessage();
      if (result == 3) pay();
      break;
    case kPopupCancel:
      if (result == 3) closeWithSettle();
      break;
    // Result 3 pays again and result 4 closes with the settle page; any other result does nothing
    // here.
    case kPopupPayAgain:
      if (result == 3) pay();
      if (result == 4) closeWithSettle();
      break;
    case kPopupProgress:
      // Result 2 cancels the request only while the HTTP session is busy, then closes in either
      // case.
      if (result == 2) {
        QVHttpSession* session = QVHttpSession::getInstance();
        if (session && session->isBusy()) requests()->cancel();
        closeWithSettle();
      }
      break;
    default:
      break;
  }
  return onMessageResult(event);
}

// ---- paying --------------------------------------------------------------------------------------------------

void QVInputPhoneInfo::pay() {
  TString typed = m_identityField.isNull() ? TString("") : m_identityField->getText();
  // Only the length is checked. With the field capped at kIdentityLength, 12 characters show
  // kPopupIdentity for 2000 ms and stop, while 13 pass on.
  if (std::strlen(typed.c_str()) < static_cast<size_t>(kIdentityLength)) {
    showMessage(phone_info::kPopupIdentity, 1, TString(qv_payment_texts::kCheckIdentity), this, true, 2000, false, 0);
    hideLoading();
    return;
  }
  // The typed number is kept in m_identity, 13 characters plus the terminator, for sendPayment to
  // set on the message.
  QVLStd_copyText(m_identity, sizeof m_identity, typed.c_str());
  sendPayment();
}

void QVInputPhoneInfo::releasePayment() {
  // Does nothing when no message is held, so onClose, sendPayment and the destructor path can each
  // call it without a check.
  if (!m_paymentMessage) return;
  // A reply still under way finds no listener and leaves the released message alone.
  phone_info::requests()->clearListener();
  QVRequestManager::releaseMessage(m_paymentMessage);
  m_paymentMessage = nullptr;
}

void QVInputPhoneInfo::sendPayment() {
  // Any earlier message is released first, so at most one payment message is held at a time.
  releasePayment();
  m_paymentMessage = QVRequestManager::createMessage(qvproto::kPayment);
  QVPaymentMessage* message = getPaymentMessage();
  // With no message or no product, nothing is sent and no popup appears; the new message stays
  // held until the next release.
  if (!message || !m_product) return;
  message->stampOrder();
  message->setPaymentMethod(0);
  message->setProductId(m_product->getId());
  message->setProductTitle(m_product->getTitle());
  message->setParam1(m_product->getPrice());
  message->setIdentityNumber(m_identity);
  // The listener is set before send so that the posted event, and the progress popup it brings,
  // reach this page.
  phone_info::requests()->setListener(this, message);
  // A send that fails at once shows the request-failed notice instead of waiting for events.
  if (!phone_info::requests()->send(message)) showRequestFailed();
}

void QVInputPhoneInfo::showMismatch() {
  char centre[128] = {};
  // A failed read leaves an empty string, so the 512-byte notice is the mismatch lead followed by
  // nothing.
  if (!QVLStd_readStoreSetting(kCentreSetting, centre, sizeof centre)) centre[0] = 0;
  char text[512];
  QVLStd_snprintf(text, sizeof text, "%s%s", qv_payment_texts::kUserDataMismatch, centre);
  showMessage(phone_info::kPopupMismatch, 1, TString(text), this, false, 0, false, 0);
}

void QVInputPhoneInfo::onRequestEvent(int event, void* context) {
  using namespace phone_info;
  // kPosted keeps the listener, and every other event clears it. Not accepted, cancelled and
  // refused return early; posted, accepted and unknown events reach QVPage::onRequestEvent.
  switch (event) {
    case QVRequestManager::kPosted:
      showMessage(kPopupProgress, 6, TString(qv_purchase_texts::kAddingPurchase), this, false, 0, false, 0);
      break;
    case QVRequestManager::kNotAccepted:
      requests()->clearListener();
      hideMessage();
      showMessage(kPopupPayAgain, 3, TString(qv_payment_texts::kPayAgain), this, false, 0, false, 0);
      return;
    case QVRequestManager::kAccepted: {
      QVPaymentMessage* message = getPaymentMessage();
      // The end screen gets the product, result text and order id before it opens. A missing
      // message passes nulls, and setPurchase then keeps only the product.
      if (auto* end = dynamic_cast<QVPhoneBillEnd*>(QVPageManager::getInstance()->getPage(kEndPage)))
        end->setPurchase(m_product, message ? message->getResultText() : nullptr,
                         message ? message->getOrderId() : nullptr);
      requests()->clearListener();
      QVPageManager::getInstance()->openPage(kEndPage);
      requests()->clearListener();
      hideMessage();
      break;
    }
    case QVRequestManager::kCancelled:
      requests()->clearListener();
      hideMessage();
      return;
    case QVRequestManager::kRefused:
      requests()->clearListener();
      hideMessage();
      showMismatch();
      return;
    default:
      requests()->clearListener();
      hideMessage();
      break;
  }
  QVPage::onRequestEvent(event, context);
}
