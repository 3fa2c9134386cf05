// Page 18. The input checks run in a fixed order and the first failure shows
// its popup; a payment asked again after a failed reply skips them. The typed
// card data and identity number live only in the fields, these members and the
// payment message: all are wiped when the screen closes, and none is logged.
#include "qv_input_my_info.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "qv_coupon_block.h"
#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_http_session.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_payment_looks.h"
#include "qv_product_detail.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_select_settle_system.h"
#include "qv_settle_end.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"
#include "t_text_field.h"

namespace input_my_info {

// kOwn selects this screen's own resource set and kPool the shared pool. QVPage::resourceId turns
// a local number into a tag inside one of them, so the tags below only match components loaded
// from the matching resource.
constexpr int kOwn = 106;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

// These are tags of the screen's components, found in the root window by findComponentByTag. A tag
// that is absent from the resource makes the lookup return null, and each user of these tags
// checks for that.
constexpr int kTitle = ownId(0x0E);
constexpr int kPrice = ownId(0x0F);
constexpr int kPriceRow = ownId(0x09);
constexpr int kScrollArea = ownId(0x11);
constexpr int kCardNumber = ownId(0x26);
constexpr int kValidity1 = ownId(0x14);
constexpr int kValidity2 = ownId(0x15);
constexpr int kPassword = ownId(0x2A);
constexpr int kIdentityBack = ownId(0x2D);
constexpr int kIdentityFront = ownId(0x16);
constexpr int kSubmit = ownId(0x2F);
constexpr int kCancel = ownId(0x30);
constexpr int kEndStore = ownId(0x03);
constexpr int kScreenLook = ownId(0x07);
// kFieldLook and kTextLook come from the shared pool, while kScreenLook comes from the own set.
// fill applies all of them through the resource reader.
constexpr int kFieldLook = poolId(0x75);
constexpr int kTextLook = poolId(0x53);
constexpr int kFieldAlignment = 18;
// These are the six text fields that hold card and identity data. fill styles every one of them
// and clearSecrets empties every one, so a field added here gets both treatments.
constexpr int kFields[] = {kCardNumber, kValidity1, kValidity2, kPassword, kIdentityBack, kIdentityFront};
// The device model id whose price row gets fixed bounds in onCreate.
constexpr int kWideModel = 151;

// Popup ids. The event map routes popup-closed events only for ids 3260 to 3282 to onPopupResult,
// so an id outside that range never reaches onPopup.
constexpr int kPopupCancel = 3274;
constexpr int kPopupProgress = 3275;
constexpr int kPopupCardNumber = 3276;
constexpr int kPopupPassword = 3277;
constexpr int kPopupIdentity = 3278;
constexpr int kPopupValidity = 3279;
constexpr int kPopupCheckInput = 3280;
constexpr int kPopupPayAgain = 3281;
// Styles passed to showMessage. kStyleOk, with the kPopupMs timeout, is used for failed checks and
// refusals. kStyleQuestion is used for yes/no questions and kStyleWaiting for the progress popup.
constexpr int kStyleOk = 1;
constexpr int kStyleQuestion = 3;
constexpr int kStyleWaiting = 6;
constexpr int kPopupMs = 2000;
// These are TMessageBox results as onPopup reads them. kWaitingCancel is the result it acts on for
// the progress popup.
constexpr int kYes = 3;
constexpr int kNo = 4;
constexpr int kWaitingCancel = 2;
// The only key value handleKey acts on; every other key goes to the base class.
constexpr int kClearKey = 3;
constexpr int kCardMethod = 1;
// checkInput uses these limits on trimmed text. The card number needs at least 14 characters, the
// password exactly 2, the identity back part at least 7 and the front part at least 6. Each
// validity part must be exactly 2 characters untrimmed.
constexpr int kMinCardDigits = 14;
constexpr int kValidityLength = 2;
constexpr int kPasswordLength = 2;
constexpr int kFrontLength = 6;
constexpr int kBackLength = 7;

// "구매를 취소하시겠습니까?"
constexpr char kCancelQuestion[] = "\xB1\xB8\xB8\xC5\xB8\xA6 \xC3\xEB\xBC\xD2\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";
// "카드번호를 확인해주세요"
constexpr char kCardNumberCheck[] = "\xC4\xAB\xB5\xE5\xB9\xF8\xC8\xA3\xB8\xA6 \xC8\xAE\xC0\xCE\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4";
// "카드 유효기간을 확인해주세요"
constexpr char kValidityCheck[] = "\xC4\xAB\xB5\xE5 \xC0\xAF\xC8\xBF\xB1\xE2\xB0\xA3\xC0\xBB \xC8\xAE\xC0\xCE\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4";
// "비밀번호를 확인해주세요"
constexpr char kPasswordCheck[] = "\xBA\xF1\xB9\xD0\xB9\xF8\xC8\xA3\xB8\xA6 \xC8\xAE\xC0\xCE\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4";
// "주민등록번호를 확인해주세요."
constexpr char kIdentityCheck[] = "\xC1\xD6\xB9\xCE\xB5\xEE\xB7\xCF\xB9\xF8\xC8\xA3\xB8\xA6 \xC8\xAE\xC0\xCE\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4.";
// "구매 목록에 추가합니다."
constexpr char kAdding[] = "\xB1\xB8\xB8\xC5 \xB8\xF1\xB7\xCF\xBF\xA1 \xC3\xDF\xB0\xA1\xC7\xD5\xB4\xCF\xB4\xD9.";
// "[결제 오류!]\n결제를 실패했습니다.\n다시 결제 하시겠습니까?"
constexpr char kPayAgain[] = "[\xB0\xE1\xC1\xA6 \xBF\xC0\xB7\xF9!]\n\xB0\xE1\xC1\xA6\xB8\xA6 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.\n\xB4\xD9\xBD\xC3 \xB0\xE1\xC1\xA6 \xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";
// "[결제 오류!]\n입력하신 정보를 확인해주세요."
constexpr char kCheckInput[] = "[\xB0\xE1\xC1\xA6 \xBF\xC0\xB7\xF9!]\n\xC0\xD4\xB7\xC2\xC7\xCF\xBD\xC5 \xC1\xA4\xBA\xB8\xB8\xA6 \xC8\xAE\xC0\xCE\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4.";
// "주민등록번호"
constexpr char kIdentityHint[] = "\xC1\xD6\xB9\xCE\xB5\xEE\xB7\xCF\xB9\xF8\xC8\xA3";
// "%s원"
constexpr char kWon[] = "%s\xBF\xF8";

// Both managers are reached through their singletons on every call; nothing is cached here.
QVPageManager* pages() { return QVPageManager::getInstance(); }
QVRequestManager* requests() { return QVRequestManager::getInstance(); }
// Page 16 supplies the product, the discount and the coupon. The cast yields null when that page
// is missing or of another type.
QVSelectSettleSystem* settlePage() { return dynamic_cast<QVSelectSettleSystem*>(pages()->getPage(16)); }
// A missing session counts as idle.
bool isSessionBusy() {
  QVHttpSession* session = QVHttpSession::getInstance();
  return session && session->isBusy();
}

}  // namespace input_my_info


// Binds the resource file to this screen's own set, so the ownId tags resolve.
QVInputMyInfo::QVInputMyInfo() { setResource("resources/QVInputMyInfo.res", input_my_info::kOwn); }
// Runs the same cleanup as onClose, so the message and the secrets go even without a close. Both
// steps can repeat: releasePayment nulls the pointer, and clearSecrets only zeroes again.
QVInputMyInfo::~QVInputMyInfo() {
  releasePayment();
  clearSecrets();
}

// Actions from any component go to onAction, and popups closing with ids 3260 to 3282 go to
// onPopupResult. The header entries follow. The table is static, so it is built once for all
// instances.
const TEventMapEntry* QVInputMyInfo::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVInputMyInfo::onAction, -1, -1, kQVAction),
      qvEntry(&QVInputMyInfo::onPopupResult, 3260, 3282, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// A null name is stored as an empty string.
void QVInputMyInfo::setCardName(const char* name) { m_cardName = TString(name ? name : ""); }

void QVInputMyInfo::onCreate() {
  // The root is kept as a TObjectRef. Every later lookup first tests it for null.
  m_root = getRootWindow();
  if (!m_root.isNull()) {
    // The labels are looked up only when page 16 exists. Otherwise they stay null, and fill leaves
    // them untouched.
    if (input_my_info::settlePage()) {
      m_titleLabel = dynamic_cast<TLabel*>(m_root->findComponentByTag(input_my_info::kTitle));
      m_priceLabel = dynamic_cast<TLabel*>(m_root->findComponentByTag(input_my_info::kPrice));
    }
    if (QVLStd_getDeviceModelId() == input_my_info::kWideModel)
      if (TComponent* row = m_root->findComponentByTag(input_my_info::kPriceRow)) row->setBounds(20, 196, 430, 70);
    // The password field and the identity back field show their digits masked.
    for (int tag : {input_my_info::kPassword, input_my_info::kIdentityBack})
      qv_payment_looks::maskDigits(dynamic_cast<TTextField*>(m_root->findComponentByTag(tag)));
  }
  // The base onCreate runs after the lookups and the masking.
  QVCommonPage::onCreate();
}

// Each showing rereads the product and the discount, so a change on page 16 shows up here. Without
// that page the product is null and the discount 0, so fill writes an empty title and a price of
// 0.
void QVInputMyInfo::onResume() {
  QVSelectSettleSystem* settle = input_my_info::settlePage();
  m_product = settle ? settle->getProduct() : nullptr;
  m_discount = settle ? settle->getDiscount() : 0;
  fill();
  if (!m_root.isNull())
    if (auto* area = dynamic_cast<TScrollPane*>(m_root->findComponentByTag(input_my_info::kScrollArea))) area->setScrollPosition(CJepPoint(0, 0));
  QVCommonPage::onResume();
}

// The title and price are written on every call. With a price of 10000 and a discount of 3000,
// formatNumber receives 7000 and the result is put into kWon. A null result from formatNumber
// prints "0", and snprintf cuts the text to 63 characters.
void QVInputMyInfo::fill() {
  if (!m_titleLabel.isNull()) m_titleLabel->setText(TString(m_product ? m_product->getTitle() : ""));
  if (!m_priceLabel.isNull()) {
    char text[64];
    const char* amount = QVUtil::formatNumber(m_product ? m_product->getPrice() - m_discount : 0);
    std::snprintf(text, sizeof text, input_my_info::kWon, amount ? amount : "0");
    m_priceLabel->setText(TString(text));
  }
  // Everything from here needs the root, so a screen without one only gets its labels set.
  if (m_root.isNull()) return;
  TResourceReader* reader = getResourcePool();
  // Fetches the look from the resource pool and applies it. Nothing changes when the component,
  // the reader or the look is missing.
  auto applyLook = [&](int tag, int look) {
    TComponent* c = m_root->findComponentByTag(tag);
    TComponentUi* ui = (c && reader) ? reader->getComponentUi(look, true, nullptr) : nullptr;
    if (ui) c->setComponentUi(ui, true);
  };
  for (int tag : {input_my_info::kTitle, input_my_info::kPrice, input_my_info::kPriceRow}) applyLook(tag, input_my_info::kScreenLook);
  // Each secret field gets the field look and the same alignment.
  for (int tag : input_my_info::kFields) {
    applyLook(tag, input_my_info::kFieldLook);
    if (auto* field = dynamic_cast<TTextField*>(m_root->findComponentByTag(tag))) field->setAlignment(input_my_info::kFieldAlignment);
  }
  // Both identity parts carry the same hint text.
  for (int tag : {input_my_info::kIdentityBack, input_my_info::kIdentityFront})
    if (auto* field = dynamic_cast<TTextField*>(m_root->findComponentByTag(tag))) field->setHintText(TString(input_my_info::kIdentityHint));
  // Own components 0x18 and 0x19 take the text look; they are not in kFields, so clearSecrets
  // leaves them alone.
  for (int local : {0x18, 0x19}) applyLook(input_my_info::ownId(local), input_my_info::kTextLook);
}

// Returns the trimmed text, or an empty string when the root or the field is missing. The checks
// therefore treat a missing field as empty input.
TString QVInputMyInfo::fieldText(int tag) {
  auto* field = m_root.isNull() ? nullptr : dynamic_cast<TTextField*>(m_root->findComponentByTag(tag));
  return field ? field->getText().trim() : TString();
}

// The checks run card, validity, password, identity, and stop at the first failure. A 13-character
// card number shows only the card popup, even if every other field is also wrong.
bool QVInputMyInfo::checkInput() {
  // Shows an OK popup that closes after kPopupMs and returns false, so each check can end with
  // return refuse(...).
  auto refuse = [this](int id, const char* text) {
    showMessage(id, input_my_info::kStyleOk, TString(text), this, true, input_my_info::kPopupMs, false, 0);
    return false;
  };
  const TString card = fieldText(input_my_info::kCardNumber);
  if (card.isEmpty() || card.length() < input_my_info::kMinCardDigits) return refuse(input_my_info::kPopupCardNumber, input_my_info::kCardNumberCheck);
  // The validity counts as typed: two digits each, spaces included.
  auto* first = m_root.isNull() ? nullptr : dynamic_cast<TTextField*>(m_root->findComponentByTag(input_my_info::kValidity1));
  auto* second = m_root.isNull() ? nullptr : dynamic_cast<TTextField*>(m_root->findComponentByTag(input_my_info::kValidity2));
  if (!first || !second || first->getText().length() != input_my_info::kValidityLength || second->getText().length() != input_my_info::kValidityLength)
    return refuse(input_my_info::kPopupValidity, input_my_info::kValidityCheck);
  // An exact length is required: "1" and "123" both fail.
  if (fieldText(input_my_info::kPassword).length() != input_my_info::kPasswordLength) return refuse(input_my_info::kPopupPassword, input_my_info::kPasswordCheck);
  // A short back part or a short front part gives the same identity popup.
  if (fieldText(input_my_info::kIdentityBack).length() < input_my_info::kBackLength || fieldText(input_my_info::kIdentityFront).length() < input_my_info::kFrontLength)
    return refuse(input_my_info::kPopupIdentity, input_my_info::kIdentityCheck);
  return true;
}

// Closes any open popup and puts up the waiting popup before sending. collect must run before
// request, because request reads m_expiry1, m_expiry2, m_password and m_identity.
void QVInputMyInfo::pay() {
  hideMessage();
  setMessageOption(false);
  showMessage(input_my_info::kPopupProgress, input_my_info::kStyleWaiting, TString(input_my_info::kAdding), this, false, 0, false, 0);
  collect();
  request();
}

void QVInputMyInfo::collect() {
  // atoi reads leading digits, so "07" gives 7 and text that is not a number gives 0.
  m_expiry2 = std::atoi(fieldText(input_my_info::kValidity1).c_str());
  m_expiry1 = std::atoi(fieldText(input_my_info::kValidity2).c_str());
  QVLStd_copyText(m_password, sizeof m_password, fieldText(input_my_info::kPassword).c_str());
  // The front part goes first, then the back part: 6 and 7 characters give 13, which fits
  // m_identity[16] with its terminator.
  TString identity = fieldText(input_my_info::kIdentityFront);
  identity += fieldText(input_my_info::kIdentityBack);
  QVLStd_copyText(m_identity, sizeof m_identity, identity.c_str());
}

void QVInputMyInfo::request() {
  // Any earlier message is released first, so a repeat payment replaces it rather than adding a
  // second one.
  releasePayment();
  m_payment = dynamic_cast<QVPaymentMessage*>(QVRequestManager::createMessage(qvproto::kPayment));
  if (!m_payment) return;
  m_payment->stampOrder();
  m_payment->setPaymentMethod(input_my_info::kCardMethod);
  // Param1 carries the full price, not the discounted one. qvApplyCouponBlock gets the same price
  // together with page 16 to add the coupon.
  const int price = m_product ? m_product->getPrice() : 0;
  m_payment->setProductId(m_product ? m_product->getId() : "");
  m_payment->setProductTitle(m_product ? m_product->getTitle() : "");
  m_payment->setParam1(price);
  m_payment->setCardNumber(fieldText(input_my_info::kCardNumber).c_str());
  m_payment->setCardExpiry1(m_expiry1);
  m_payment->setCardExpiry2(m_expiry2);
  m_payment->setIdentityNumber(m_identity);
  m_payment->setCardPassword(m_password);
  qvApplyCouponBlock(m_payment, input_my_info::settlePage(), price);
  // The listener is set before sending, so every reply for m_payment reaches onRequestEvent. When
  // send returns false, showRequestFailed is called.
  input_my_info::requests()->setListener(this, m_payment);
  if (!input_my_info::requests()->send(m_payment)) showRequestFailed();
}

void QVInputMyInfo::releasePayment() {
  // Releasing only a non-null message and then nulling it makes repeated calls harmless.
  if (m_payment) QVRequestManager::releaseMessage(m_payment);
  m_payment = nullptr;
}

// Stores the amount actually paid, never below zero: a price of 10000 with a discount of 12000
// becomes 0. It then gives page 19 the product, the card number from the field, and the reply's
// texts and order id. It reads m_payment without a test, so its caller checks that first.
void QVInputMyInfo::onPaid() {
  if (m_product) {
    const int paid = m_product->getPrice() - m_discount;
    m_product->setPrice(paid > 0 ? paid : 0);
  }
  if (auto* end = dynamic_cast<QVSettleEnd*>(input_my_info::pages()->getPage(19))) {
    end->setProduct(m_product);
    end->setCardNumber(fieldText(input_my_info::kCardNumber).c_str());
    end->setApprovalText(m_payment->getThirdResultText());
    end->setCardCompanyText(m_payment->getSecondResultText());
    end->setReplyOrderId(m_payment->getOrderId());
  }
}

// Cases that return skip the base handler; kAccepted and unknown events fall through to
// QVCommonPage::onRequestEvent. The pay-again question raised on kNotAccepted leads, on yes, to
// pay() without checkInput.
void QVInputMyInfo::onRequestEvent(int event, void* context) {
  switch (event) {
    case QVRequestManager::kPosted:
      break;
    case QVRequestManager::kNotAccepted:
      input_my_info::requests()->clearListener();
      hideMessage();
      showMessage(input_my_info::kPopupPayAgain, input_my_info::kStyleQuestion, TString(input_my_info::kPayAgain), this, false, 0, false, 0);
      return;
    case QVRequestManager::kAccepted:
      // Page 19 is filled before openPage, so it has its data when it opens.
      if (m_payment) onPaid();
      input_my_info::requests()->clearListener();
      input_my_info::pages()->openPage(19);
      input_my_info::requests()->clearListener();
      hideMessage();
      break;
    // A cancelled request only drops the listener and the popup; the screen stays open.
    case QVRequestManager::kCancelled:
      input_my_info::requests()->clearListener();
      hideMessage();
      return;
    case QVRequestManager::kRefused:
      input_my_info::requests()->clearListener();
      hideMessage();
      // The refusal popup closes by itself after kPopupMs, and the typed data is kept for a
      // correction.
      showMessage(input_my_info::kPopupCheckInput, input_my_info::kStyleOk, TString(input_my_info::kCheckInput), this, true, input_my_info::kPopupMs, false, 0);
      return;
    default:
      input_my_info::requests()->clearListener();
      hideMessage();
      break;
  }
  QVCommonPage::onRequestEvent(event, context);
}

// A retry pays again without the input checks.
void QVInputMyInfo::onRetry() { pay(); }

// Calls closePage with 0 and then 1. Back, a confirmed cancel, a "no" to paying again and every
// cancel path use it.
void QVInputMyInfo::closeTwo() {
  input_my_info::pages()->closePage(0);
  input_my_info::pages()->closePage(1);
}

// Only kClearKey is handled here, and it is swallowed while a popup is shown. While a request is
// under way it cancels the request, sets both purchase flags and closes without asking. A key that
// carries a component is consumed without a popup; otherwise the cancel question is shown.
bool QVInputMyInfo::handleKey(TEvent* event) {
  if (!event || event->getKeyValue() != input_my_info::kClearKey) return QVCommonPage::handleKey(event);
  if (isMessageShown()) return true;
  if (input_my_info::isSessionBusy()) {
    input_my_info::requests()->cancel();
    g_purchaseOutcomePending = 1;
    g_purchaseCancelled = 1;
    closeTwo();
    return true;
  }
  if (event->getComponent()) return true;
  showMessage(input_my_info::kPopupCancel, input_my_info::kStyleQuestion, TString(input_my_info::kCancelQuestion), this, false, 0, false, 0);
  return true;
}

// Submit pays only after every check passes. The method always returns false, so the event is not
// marked handled.
bool QVInputMyInfo::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int tag = source->getTag();
  if (tag == input_my_info::kSubmit) {
    if (checkInput()) pay();
  } else if (tag == input_my_info::kCancel) {
    showMessage(input_my_info::kPopupCancel, input_my_info::kStyleQuestion, TString(input_my_info::kCancelQuestion), this, false, 0, false, 0);
  } else if (tag == input_my_info::kEndStore) {
    qv_header::endStore();
  }
  return false;
}

// The screen's own reaction runs first, then QVCommonPage::onMessageResult gets the event in every
// case, including events whose component is not a message box.
bool QVInputMyInfo::onPopupResult(TEvent* event) {
  auto* box = dynamic_cast<TMessageBox*>(event ? event->getComponent() : nullptr);
  if (box) onPopup(box->getTag(), box->getResult());
  return onMessageResult(event);
}

void QVInputMyInfo::onPopup(int id, int result) {
  // A yes here pays again without checkInput, and a no closes.
  if (id == kPopupNetwork || id == input_my_info::kPopupPayAgain) {
    if (result == input_my_info::kYes) pay();
    else if (result == input_my_info::kNo) closeTwo();
  } else if (id == input_my_info::kPopupCancel) {
    if (result == input_my_info::kYes) closeTwo();
  } else if (id == input_my_info::kPopupProgress && result == input_my_info::kWaitingCancel) {
    g_purchaseOutcomePending = 1;
    g_purchaseCancelled = 1;
    if (input_my_info::isSessionBusy()) input_my_info::requests()->cancel();
    closeTwo();
  }
}

// explicit_bzero is used so the wiping of these buffers is not dropped as a dead store. Without a
// root only the members are cleared.
void QVInputMyInfo::clearSecrets() {
  explicit_bzero(m_password, sizeof m_password);
  explicit_bzero(m_identity, sizeof m_identity);
  if (m_root.isNull()) return;
  for (int tag : input_my_info::kFields)
    if (auto* field = dynamic_cast<TTextField*>(m_root->findComponentByTag(tag))) field->setText(TString());
}

// The message is released and the secrets wiped before the base close runs.
void QVInputMyInfo::onClose() {
  releasePayment();
  clearSecrets();
  QVCommonPage::onClose();
}

// The header buttons delegate to the shared header actions.
bool QVInputMyInfo::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVInputMyInfo::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVInputMyInfo::onSearchButton(TEvent*) { return qv_header::goSearch(); }
// Back closes the same pages as a confirmed cancel, without asking.
bool QVInputMyInfo::onBackButton(TEvent*) {
  closeTwo();
  return true;
}
