// Page 27. The code check needs the consent record of an accepted kind-20
// reply; after a refused reply the auth message is reset, so the guardian is
// asked to request a new number rather than sending an empty consent. The
// registration number, phone, code and the tokens never leave memory and are
// wiped when the screen closes.
#include "qv_parent_agree.h"

#include <strings.h>

#include <cstring>

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_identity_texts.h"
#include "qv_messages.h"
#include "qv_payment_looks.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_combo_box.h"
#include "t_message_box.h"
#include "t_text_field.h"
#include "t_window.h"

namespace parent_agree {

// kOwn picks this screen's resource file; kPool supplies the field and row looks through
// resourceId.
constexpr int kOwn = 137;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int kForm = ownId(0x0E);
constexpr int kFormRow = ownId(0x19);
constexpr int kCarrier = ownId(0x06);
constexpr int kName = ownId(0x08);
constexpr int kFront = ownId(0x09);
constexpr int kBack = ownId(0x0D);
constexpr int kPhone = ownId(0x0B);
constexpr int kCode = ownId(0x0C);
constexpr int kRequestNumber = ownId(0x24);
constexpr int kConfirm = ownId(0x05);
constexpr int kEndStore = ownId(0x18);
// These three more components take the row look in onCreate.
constexpr int kLooked[] = {ownId(0x21), ownId(0x02), ownId(0x1B)};
constexpr int kFieldLook = QVPage::resourceId(kPool, 0x75);
constexpr int kRowLook = QVPage::resourceId(kPool, 0x0E);
// kTextChanged is the event kind from the front field that goes to onFrontChanged. The combo box
// lists kCarriers in this order, so m_carrier is the chosen index, 0 to 2.
constexpr int kTextChanged = 34;
constexpr const char* kCarriers[] = {"MRX", "KTF", "LGT"};

// These popup ids lie inside the 3260 to 3282 range the event map sends to onPopupResult.
constexpr int kPopupSent = 3274;
constexpr int kPopupWrongInfo = 3275;
constexpr int kPopupName = 3276;
constexpr int kPopupNumber = 3277;
constexpr int kPopupPhone = 3278;
constexpr int kPopupCodeLength = 3279;
constexpr int kPopupDone = 3280;
constexpr int kPopupCodeFailed = 3281;
constexpr int kStyleOk = 1;
constexpr int kPopupMs = 2000;
constexpr int kYes = 3;
// Lengths are measured after trimming. The 6-character front and 7-character back make the 13
// characters of m_identity; a phone needs at least 10 characters, and a code exactly 6.
constexpr int kFrontLength = 6;
constexpr int kBackLength = 7;
constexpr int kMinPhoneLength = 10;
constexpr int kCodeLength = 6;
// m_step records which request was last started, so resendStep and the reply popups know whether a
// number request or a code check is in play.
constexpr int kStepNumber = 0;
constexpr int kStepCode = 1;

QVRequestManager* requests() { return QVRequestManager::getInstance(); }

}  // namespace parent_agree

QVParentAgree::QVParentAgree() { setResource("resources/QVParentAgree.res", parent_agree::kOwn); }
QVParentAgree::~QVParentAgree() {
  // Messages are released before the secrets are wiped, the same order onClose uses.
  releaseMessages();
  clearSecrets();
}

const TEventMapEntry* QVParentAgree::getEventMap() {
  // Actions go to onAction, text changes of the front field go to onFrontChanged, and popups 3260
  // to 3282 go to onPopupResult.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVParentAgree::onAction, -1, -1, kQVAction),
      qvEntry(&QVParentAgree::onFrontChanged, parent_agree::kFront, parent_agree::kTextChanged),
      qvEntry(&QVParentAgree::onPopupResult, 3260, 3282, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

void QVParentAgree::onCreate() {
  if (TWindow* root = getRootWindow()) {
    m_form = dynamic_cast<TContainer*>(root->findComponentByTag(parent_agree::kForm));
    m_formRow = root->findComponentByTag(parent_agree::kFormRow);
    m_carrierBox = dynamic_cast<TComboBox*>(root->findComponentByTag(parent_agree::kCarrier));
    m_nameField = dynamic_cast<TTextField*>(root->findComponentByTag(parent_agree::kName));
    m_front = dynamic_cast<TTextField*>(root->findComponentByTag(parent_agree::kFront));
    m_back = dynamic_cast<TTextField*>(root->findComponentByTag(parent_agree::kBack));
    m_phoneField = dynamic_cast<TTextField*>(root->findComponentByTag(parent_agree::kPhone));
    m_codeField = dynamic_cast<TTextField*>(root->findComponentByTag(parent_agree::kCode));
    TResourceReader* reader = getResourcePool();
    // The box starts on the first carrier, so checkForm reads index 0 if the user never changes
    // it.
    if (!m_carrierBox.isNull()) {
      for (const char* carrier : parent_agree::kCarriers) m_carrierBox->addItem(TString(carrier));
      m_carrierBox->setSelectedIndex(0);
    }
    // Each of the five fields is edited in place without a forced cursor and takes the field look
    // when the pool has it; missing fields are skipped.
    for (TTextField* field : {m_nameField.get(), m_front.get(), m_back.get(), m_phoneField.get(), m_codeField.get()}) {
      if (!field) continue;
      field->setInPlaceEditingAlways(true);
      field->setAlwaysShowCursor(false);
      field->setShowsModeOnSoftkeyComp(true);
      if (TComponentUi* look = reader ? reader->getComponentUi(parent_agree::kFieldLook, true, nullptr) : nullptr)
        field->setComponentUi(look, true);
    }
    for (TTextField* field : {m_front.get(), m_back.get()})
      if (field) field->setHintText(TString(identity_texts::kIdentityHint));
    // The field shows no stars for text it could take in other modes: digits only, then stars.
    qv_payment_looks::maskDigits(m_back.get());
    for (int tag : parent_agree::kLooked)
      if (TComponent* c = root->findComponentByTag(tag))
        if (TComponentUi* look = reader ? reader->getComponentUi(parent_agree::kRowLook, true, nullptr) : nullptr)
          c->setComponentUi(look, true);
  }
  QVCommonPage::onCreate();
}

void QVParentAgree::onClose() {
  releaseMessages();
  clearSecrets();
  QVCommonPage::onClose();
}

TString QVParentAgree::fieldText(const TObjectRef<TTextField>& field) const {
  return field.isNull() ? TString() : field->getText().trim();
}

// Checks run in the order name, identity number, phone, and stop at the first failure with its
// popup. Each good value is copied before the next check, so a later failure leaves earlier copies
// in place.
bool QVParentAgree::checkForm() {
  auto refuse = [this](int id, const char* text) {
    showMessage(id, parent_agree::kStyleOk, TString(text), this, true, parent_agree::kPopupMs, false, 0);
    return false;
  };
  const TString name = fieldText(m_nameField);
  if (name.isEmpty()) return refuse(parent_agree::kPopupName, identity_texts::kNameAgain);
  QVLStd_copyText(m_name, sizeof m_name, name.c_str());
  const TString front = fieldText(m_front);
  const TString back = fieldText(m_back);
  if (front.length() != parent_agree::kFrontLength || back.length() != parent_agree::kBackLength)
    return refuse(parent_agree::kPopupNumber, identity_texts::kIdentityAgain);
  // These copies rely on the exact length check above: bytes 0 to 5 come from the front, 6 to 12
  // from the back, and the terminator goes at 13.
  std::memcpy(m_identity, front.c_str(), parent_agree::kFrontLength);
  std::memcpy(m_identity + parent_agree::kFrontLength, back.c_str(), parent_agree::kBackLength);
  m_identity[parent_agree::kFrontLength + parent_agree::kBackLength] = '\0';
  const TString phone = fieldText(m_phoneField);
  if (phone.length() < parent_agree::kMinPhoneLength) return refuse(parent_agree::kPopupPhone, identity_texts::kPhoneAgain);
  QVLStd_copyText(m_phone, sizeof m_phone, phone.c_str());
  // The carrier is the combo box index, or 0 when there is no combo box.
  m_carrier = m_carrierBox.isNull() ? 0 : m_carrierBox->getSelectedIndex();
  return true;
}

// The code is copied on a correct length even when the consent check after it then fails.
bool QVParentAgree::checkCode() {
  const TString code = fieldText(m_codeField);
  if (code.length() != parent_agree::kCodeLength) {
    showMessage(parent_agree::kPopupCodeLength, parent_agree::kStyleOk, TString(identity_texts::kCodeAgain), this, true,
                parent_agree::kPopupMs, false, 0);
    return false;
  }
  QVLStd_copyText(m_codeText, sizeof m_codeText, code.c_str());
  // Without the record of an accepted number request there is nothing to check the code against.
  if (!m_consentReady || !m_auth || !m_auth->getRecord()) {
    showMessage(parent_agree::kPopupCodeFailed, parent_agree::kStyleOk, TString(identity_texts::kNewCodeNeeded), this,
                true, parent_agree::kPopupMs, false, 0);
    return false;
  }
  return true;
}

void QVParentAgree::requestNumber() {
  // The step is set before anything else, so a retry after a failed send comes back to the number
  // request.
  m_step = parent_agree::kStepNumber;
  // The code message points into the old auth message's record, which goes with it.
  releaseMessages();
  m_auth = dynamic_cast<QVGuardianAuthMessage*>(QVRequestManager::createMessage(qvproto::kGuardianAuth));
  // With no message or no record, nothing is sent and no popup shows; m_auth stays held until the
  // next release.
  if (!m_auth || !m_auth->getRecord()) return;
  m_auth->setName(m_name);
  m_auth->setCarrier(m_carrier);
  m_auth->setPhone(m_phone);
  m_auth->setIdentityText(m_identity);
  parent_agree::requests()->setListener(this, m_auth);
  if (!parent_agree::requests()->send(m_auth)) showRequestFailed();
}

// Only the code message is replaced, and m_auth keeps its record for setConsent. Both callers run
// checkCode first, which has confirmed that m_auth and its record exist.
void QVParentAgree::requestCode() {
  m_step = parent_agree::kStepCode;
  if (m_code) QVRequestManager::releaseMessage(m_code);
  m_code = dynamic_cast<QVGuardianCodeMessage*>(QVRequestManager::createMessage(qvproto::kGuardianCode));
  if (!m_code) return;
  m_code->setCode(m_codeText);
  m_code->setConsent(m_auth->getRecord());
  parent_agree::requests()->setListener(this, m_code);
  if (!parent_agree::requests()->send(m_code)) showRequestFailed();
}

// The current step's input checked again and its request sent again.
void QVParentAgree::resendStep() {
  if (m_step == parent_agree::kStepNumber) {
    if (checkForm()) requestNumber();
  } else if (m_step == parent_agree::kStepCode) {
    if (checkCode()) requestCode();
  }
}

// Repeats whichever step m_step names, its input checks included.
void QVParentAgree::onRetry() {
  hideLoading();
  hideMessage();
  resendStep();
}

// Returns false in every case, whether or not a tag matched.
bool QVParentAgree::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int tag = source->getTag();
  if (tag == parent_agree::kRequestNumber) {
    if (checkForm()) requestNumber();
  } else if (tag == parent_agree::kConfirm) {
    if (checkCode()) requestCode();
  } else if (tag == parent_agree::kEndStore) {
    qv_header::endStore();
  }
  return false;
}

// Focus moves on only when the trimmed front holds 6 characters and the cursor sits at 6. Typing
// the sixth digit moves to the back field; editing at position 3 of a full field stays put.
bool QVParentAgree::onFrontChanged(TEvent*) {
  if (m_front.isNull() || m_back.isNull() || m_form.isNull()) return false;
  if (fieldText(m_front).length() == parent_agree::kFrontLength && m_front->getCursorPosition() == parent_agree::kFrontLength)
    m_form->setFocusedComponent(m_back.get());
  return false;
}

// This is the shared end of every reply except kPosted: the listener is cleared, loading is
// hidden, and the form can take focus again after kPosted turned that off.
void QVParentAgree::requestEnded() {
  parent_agree::requests()->clearListener();
  hideLoading();
  if (!m_form.isNull()) m_form->setFocusable(true);
}

void QVParentAgree::onRequestEvent(int event, void* context) {
  auto popup = [this](int id, const char* text) {
    showMessage(id, parent_agree::kStyleOk, TString(text), this, true, parent_agree::kPopupMs, false, 0);
  };
  switch (event) {
    case QVRequestManager::kPosted:
      showLoading(0);
      if (!m_form.isNull()) m_form->setFocusable(false);
      break;
    // The loading strip goes before the popup comes: the popup's dimmed backdrop would keep it on the screen.
    case QVRequestManager::kNotAccepted:
      requestEnded();
      // The popup text follows m_step: wrong info after a number request, wrong code after a code
      // check.
      popup(m_step == parent_agree::kStepNumber ? parent_agree::kPopupWrongInfo : parent_agree::kPopupCodeFailed,
            m_step == parent_agree::kStepNumber ? identity_texts::kWrongInfo : identity_texts::kWrongCode);
      if (m_auth) m_auth->reset();
      m_consentReady = false;
      break;
    case QVRequestManager::kAccepted:
      requestEnded();
      if (m_step == parent_agree::kStepNumber) {
        popup(parent_agree::kPopupSent, identity_texts::kCodeSent);
        // Consent is ready only when the accepted reply left a record on m_auth; without one, a
        // second popup follows the sent notice.
        m_consentReady = m_auth && m_auth->getRecord();
        if (!m_consentReady) popup(parent_agree::kPopupCodeFailed, identity_texts::kCodeCheckFailed);
      } else {
        // An accepted code check only shows kPopupDone; moving on happens when that popup closes,
        // in onPopup.
        popup(parent_agree::kPopupDone, identity_texts::kPersonDone);
      }
      break;
    default:
      requestEnded();
      break;
  }
  QVCommonPage::onRequestEvent(event, context);
}

bool QVParentAgree::onPopupResult(TEvent* event) {
  // A component that is not a message box skips onPopup but still reaches onMessageResult.
  auto* box = dynamic_cast<TMessageBox*>(event ? event->getComponent() : nullptr);
  if (box) onPopup(box->getTag(), box->getResult());
  return onMessageResult(event);
}

// On kPopupDone with a member, this sets m_age14 and updates page 5 if it is a QVProductDetail. It
// then closes page 1 for a free purchase or replaces with page 16 for a paid one. With no member,
// the code-check-failed popup shows instead.
void QVParentAgree::onPopup(int id, int result) {
  if (id == parent_agree::kPopupDone) {
    if (QVMemberInfo* member = parent_agree::requests()->member()) {
      member->m_age14 = true;
      QVPageManager* pages = QVPageManager::getInstance();
      if (auto* product = dynamic_cast<QVProductDetail*>(pages->getPage(5))) product->updateAgeCategory();
      if (m_free) pages->closePage(1);
      else pages->replacePage(16);
    } else {
      showMessage(parent_agree::kPopupCodeFailed, parent_agree::kStyleOk, TString(identity_texts::kCodeCheckFailed), this,
                  true, parent_agree::kPopupMs, false, 0);
    }
  } else if (id == kPopupNetwork) {
    hideLoading();
    hideMessage();
    if (result == parent_agree::kYes) resendStep();
  }
}

// The code message goes before the auth message whose record it was given. Each pointer is nulled,
// so a second call does nothing but clear consent readiness.
void QVParentAgree::releaseMessages() {
  if (m_code) QVRequestManager::releaseMessage(m_code);
  m_code = nullptr;
  if (m_auth) QVRequestManager::releaseMessage(m_auth);
  m_auth = nullptr;
  m_consentReady = false;
}

// explicit_bzero keeps these stores from being dropped as dead writes. The fields are emptied
// afterwards so nothing typed shows on a later return.
void QVParentAgree::clearSecrets() {
  explicit_bzero(m_identity, sizeof m_identity);
  explicit_bzero(m_phone, sizeof m_phone);
  explicit_bzero(m_codeText, sizeof m_codeText);
  explicit_bzero(m_name, sizeof m_name);
  for (TTextField* field : {m_nameField.get(), m_front.get(), m_back.get(), m_phoneField.get(), m_codeField.get()})
    if (field) field->setText(TString());
}

bool QVParentAgree::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVParentAgree::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVParentAgree::onSearchButton(TEvent*) { return qv_header::goSearch(); }
bool QVParentAgree::onBackButton(TEvent*) {
  // Back closes page 1 and counts as handled.
  QVPageManager::getInstance()->closePage(1);
  return true;
}
