// Page 26. After the real-name reply the member record holds the confirmed
// birth date, from which the success popup's close decides the way on.
#include "qv_confirm_person.h"

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_identity_texts.h"
#include "qv_page_manager.h"
#include "qv_parent_agree.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvutil.h"
#include "t_message_box.h"
#include "t_text_field.h"
#include "t_window.h"

namespace confirm_person {

// Ids are local numbers in package 142. kFront and kBack share local ids 0x09 and 0x0A with the
// fields the identity form looks up. kRow is where the focus goes after an entry.
constexpr int kOwn = 142;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int kRow = ownId(0x04);
constexpr int kName = ownId(0x08);
constexpr int kFront = ownId(0x09);
constexpr int kBack = ownId(0x0A);
constexpr int kConfirm = ownId(0x15);
constexpr int kEndStore = ownId(0x07);
constexpr int kClose = ownId(0x03);
constexpr int kTextChanged = 34;
// Both popups fall inside the 3260–3278 range routed to onPopupResult. So do the form's 3276 and
// 3277, which onPopup passes over.
constexpr int kPopupDone = 3274;
constexpr int kPopupFailed = 3275;
constexpr int kStyleOk = 1;
constexpr int kPopupMs = 2000;
constexpr int kYes = 3;
constexpr int kConsentAge = 14;

}  // namespace confirm_person

QVConfirmPerson::QVConfirmPerson() { setResource("resources/QVConfirmPerson.res", confirm_person::kOwn); }
QVConfirmPerson::~QVConfirmPerson() = default;

const TEventMapEntry* QVConfirmPerson::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVConfirmPerson::onAction, -1, -1, kQVAction),
      qvEntry(&QVConfirmPerson::onEntryFinished, confirm_person::kName, kQVEntryFinished),
      qvEntry(&QVConfirmPerson::onEntryFinished, confirm_person::kBack, kQVEntryFinished),
      qvEntry(&QVConfirmPerson::onEntryFinished, confirm_person::kFront, kQVEntryFinished),
      qvEntry(&QVConfirmPerson::onFrontChanged, confirm_person::kFront, confirm_person::kTextChanged),
      QV_HEADER_ENTRIES,
      qvEntry(&QVConfirmPerson::onPopupResult, 3260, 3278, kQVPopupClosed),
      qvTableEnd()};
  return kTable;
}

void QVConfirmPerson::onCreate() {
  m_form.create(this, getRootWindow(), confirm_person::kOwn);
  QVCommonPage::onCreate();
}

void QVConfirmPerson::onClose() {
  m_form.releaseMessage();
  m_form.clear();
  QVCommonPage::onClose();
}

// A retry reads and checks the fields again before sending, so edits made after the failure are
// the ones sent.
void QVConfirmPerson::onRetry() {
  hideMessage();
  if (m_form.check(this)) m_form.request(this);
}

bool QVConfirmPerson::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int tag = source->getTag();
  if (tag == confirm_person::kConfirm) {
    if (m_form.check(this)) m_form.request(this);
  } else if (tag == confirm_person::kEndStore) {
    qv_header::endStore();
  } else if (tag == confirm_person::kClose) {
    // The close button and the back button both call closePage(1) alone, not the two closes the
    // adult screen makes.
    QVPageManager::getInstance()->closePage(1);
  }
  return false;
}

// Finishing entry in the name, front or back field moves the focus to the row, when both the
// window and the row are found.
bool QVConfirmPerson::onEntryFinished(TEvent*) {
  if (TWindow* root = getRootWindow())
    if (TComponent* row = root->findComponentByTag(confirm_person::kRow)) root->setFocusedComponent(row);
  return false;
}

bool QVConfirmPerson::onFrontChanged(TEvent*) {
  m_form.autoAdvance();
  return false;
}

void QVConfirmPerson::onRequestEvent(int event, void* context) {
  // Posting locks the form; no CLEAR state is kept on this screen.
  if (event == QVRequestManager::kPosted) {
    m_form.requestStarted(this);
    QVCommonPage::onRequestEvent(event, context);
    return;
  }
  m_form.requestEnded(this);
  // Not-accepted and refused replies end in the failure popup and return before the base class.
  // Failed and cancelled replies reach it with no popup of their own.
  if (event == QVRequestManager::kNotAccepted || event == QVRequestManager::kRefused) {
    showMessage(confirm_person::kPopupFailed, confirm_person::kStyleOk, TString(identity_texts::kPersonFailed), this, true,
                confirm_person::kPopupMs, false, 0);
    return;
  }
  if (event == QVRequestManager::kAccepted) {
    // The member flag is set before page 5, when it is a product detail screen, recomputes its age
    // category.
    if (QVMemberInfo* member = QVRequestManager::getInstance()->member()) member->setFlagA(true);
    if (auto* product = dynamic_cast<QVProductDetail*>(QVPageManager::getInstance()->getPage(5))) product->updateAgeCategory();
    showMessage(confirm_person::kPopupDone, confirm_person::kStyleOk, TString(identity_texts::kPersonDone), this, true,
                confirm_person::kPopupMs, false, 0);
  }
  QVCommonPage::onRequestEvent(event, context);
}

bool QVConfirmPerson::onPopupResult(TEvent* event) {
  auto* box = dynamic_cast<TMessageBox*>(event ? event->getComponent() : nullptr);
  if (box) onPopup(box->getTag(), box->getResult());
  return onMessageResult(event);
}

void QVConfirmPerson::onPopup(int id, int result) {
  // A yes on the network popup repeats the check before resending.
  if (id == kPopupNetwork && result == confirm_person::kYes) {
    if (m_form.check(this)) m_form.request(this);
  } else if (id == confirm_person::kPopupDone) {
    QVPageManager* pages = QVPageManager::getInstance();
    QVMemberInfo* member = QVRequestManager::getInstance()->member();
    // Age comes from the member's birth date, and no member counts as 0, which goes to consent.
    // Example: 13 replaces this screen with page 27; 14 with m_free 1 calls closePage(1); 14 with
    // m_free 0 replaces it with page 16.
    const int age = member ? QVUtil::getAge(member->getBirthDate()) : 0;
    if (age < confirm_person::kConsentAge) {
      // The consent screen is made by the replacement; the free byte goes to the new screen.
      const uint8_t free = m_free;
      pages->replacePage(27);
      // When page 27 is not a parent-agreement screen after the replacement, the free flag is
      // simply not passed on.
      if (auto* consent = dynamic_cast<QVParentAgree*>(pages->getPage(27))) consent->setFree(free);
    } else if (m_free) {
      pages->closePage(1);
    } else {
      pages->replacePage(16);
    }
  }
}

bool QVConfirmPerson::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVConfirmPerson::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVConfirmPerson::onSearchButton(TEvent*) { return qv_header::goSearch(); }
bool QVConfirmPerson::onBackButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}
