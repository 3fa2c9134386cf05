// Page 29. CLEAR closes the screen with the product screen until the request
// starts, and again once it failed; after a success the popup's close decides.
#include "qv_confirm_adult.h"

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_identity_texts.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvutil.h"
#include "t_message_box.h"

namespace confirm_adult {

// Ids here are local numbers inside package 136. kFront uses the same local id (0x09) that the
// shared form looks up as its front field, so its text-changed event drives the form's
// auto-advance.
constexpr int kOwn = 136;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int kFront = ownId(0x09);
constexpr int kConfirm = ownId(0x15);
constexpr int kEndStore = ownId(0x07);
constexpr int kClose = ownId(0x03);
constexpr int kTextChanged = 34;
// Popups 3274, 3275 and 3278 fall inside the 3260–3279 range that the table routes to
// onPopupResult. The form's own popups 3276 and 3277 fall inside it too, and onPopup passes over
// them.
constexpr int kPopupAdult = 3274;
constexpr int kPopupFailed = 3275;
constexpr int kPopupMinor = 3278;
constexpr int kStyleOk = 1;
constexpr int kPopupMs = 2000;
constexpr int kYes = 3;
constexpr int kClearKey = 3;
constexpr int kAdultAge = 19;

}  // namespace confirm_adult

QVConfirmAdult::QVConfirmAdult() { setResource("resources/QVConfirmAdult.res", confirm_adult::kOwn); }
QVConfirmAdult::~QVConfirmAdult() = default;

const TEventMapEntry* QVConfirmAdult::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVConfirmAdult::onAction, -1, -1, kQVAction),
      qvEntry(&QVConfirmAdult::onFrontChanged, confirm_adult::kFront, confirm_adult::kTextChanged),
      QV_HEADER_ENTRIES,
      qvEntry(&QVConfirmAdult::onPopupResult, 3260, 3279, kQVPopupClosed),
      qvTableEnd()};
  return kTable;
}

void QVConfirmAdult::onCreate() {
  m_form.create(this, getRootWindow(), confirm_adult::kOwn);
  QVCommonPage::onCreate();
}

void QVConfirmAdult::onClose() {
  m_form.releaseMessage();
  m_form.clear();
  QVCommonPage::onClose();
}

// A retry sends the number already checked again.
void QVConfirmAdult::onRetry() {
  hideMessage();
  m_form.request(this);
}

// Calls closePage(0) and then closePage(1). CLEAR, the close button, the back button and the minor
// popup all leave through it.
void QVConfirmAdult::closeTwo() {
  QVPageManager* pages = QVPageManager::getInstance();
  pages->closePage(0);
  pages->closePage(1);
}

bool QVConfirmAdult::handleKey(TEvent* event) {
  // CLEAR closes only while m_clearCloses is 1. It starts at 1, drops to 0 when the request is
  // posted and returns to 1 on any failure. After an accepted reply the key is not handled, and
  // the popup decides instead.
  if (event && event->getKeyValue() == confirm_adult::kClearKey && m_clearCloses) {
    closeTwo();
    return true;
  }
  return false;
}

bool QVConfirmAdult::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int tag = source->getTag();
  if (tag == confirm_adult::kConfirm) {
    // The request goes out only when the check passes; a failing check has already shown its own
    // popup.
    if (m_form.check(this)) m_form.request(this);
  } else if (tag == confirm_adult::kEndStore) {
    qv_header::endStore();
  } else if (tag == confirm_adult::kClose) {
    closeTwo();
  }
  // Answers false whichever button was pressed.
  return false;
}

bool QVConfirmAdult::onFrontChanged(TEvent*) {
  m_form.autoAdvance();
  return false;
}

void QVConfirmAdult::onRequestEvent(int event, void* context) {
  // A posted request only locks the form and shows the loading strip before the base class sees
  // the event.
  if (event == QVRequestManager::kPosted) {
    m_clearCloses = 0;
    m_form.requestStarted(this);
    QVCommonPage::onRequestEvent(event, context);
    return;
  }
  // Every other event ends the request: the listener is cleared, the strip is hidden and the
  // fields are unlocked.
  m_form.requestEnded(this);
  if (event == QVRequestManager::kNotAccepted || event == QVRequestManager::kFailed ||
      event == QVRequestManager::kCancelled || event == QVRequestManager::kRefused)
    m_clearCloses = 1;
  // Not-accepted and refused replies show the failure popup and return without reaching the base
  // class. Failed and cancelled replies reach it without a popup from this screen.
  if (event == QVRequestManager::kNotAccepted || event == QVRequestManager::kRefused) {
    showMessage(confirm_adult::kPopupFailed, confirm_adult::kStyleOk, TString(identity_texts::kAdultFailed), this, true,
                confirm_adult::kPopupMs, false, 0);
    return;
  }
  if (event == QVRequestManager::kAccepted) {
    QVMemberInfo* member = QVRequestManager::getInstance()->member();
    if (member) member->setFlagA(true);
    // The member flag is set first. Then page 5, when it is a product detail screen, recomputes
    // its age category.
    if (auto* product = dynamic_cast<QVProductDetail*>(QVPageManager::getInstance()->getPage(5))) product->updateAgeCategory();
    // A missing member counts as age 0, so it gets the minor popup. Example: age 18 is below 19
    // and shows popup 3278, whose close calls closeTwo; age 19 shows 3274, whose close calls
    // closePage(1) only.
    const int age = member ? QVUtil::getAge(member->getBirthDate()) : 0;
    if (age >= confirm_adult::kAdultAge)
      showMessage(confirm_adult::kPopupAdult, confirm_adult::kStyleOk, TString(identity_texts::kAdultDone), this, true,
                  confirm_adult::kPopupMs, false, 0);
    else
      showMessage(confirm_adult::kPopupMinor, confirm_adult::kStyleOk, TString(identity_texts::kMinor), this, true,
                  confirm_adult::kPopupMs, false, 0);
  }
  QVCommonPage::onRequestEvent(event, context);
}

bool QVConfirmAdult::onPopupResult(TEvent* event) {
  // onMessageResult runs for every close, whether or not the source is a message box.
  auto* box = dynamic_cast<TMessageBox*>(event ? event->getComponent() : nullptr);
  if (box) onPopup(box->getTag(), box->getResult());
  return onMessageResult(event);
}

void QVConfirmAdult::onPopup(int id, int result) {
  // A yes on the network popup resends the number already kept, without reading the fields again.
  if (id == kPopupNetwork && result == confirm_adult::kYes) m_form.request(this);
  else if (id == confirm_adult::kPopupAdult) QVPageManager::getInstance()->closePage(1);
  else if (id == confirm_adult::kPopupMinor) closeTwo();
}

bool QVConfirmAdult::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVConfirmAdult::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVConfirmAdult::onSearchButton(TEvent*) { return qv_header::goSearch(); }
bool QVConfirmAdult::onBackButton(TEvent*) {
  // Back always closes both pages, whether or not a request is running.
  closeTwo();
  return true;
}
