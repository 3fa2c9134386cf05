// The terms screen: each mark toggles its agreement, the links open the
// document screen, and confirm with both agreed sends the member-join
// request and then the user-status request; the accepted status marks the
// home screen authenticated and page 13 replaces this screen. Cancel and CLEAR
// end the store after the quit notice.
#include "qv_member_policy_list.h"

#include "jeppl_system.h"
#include "qv_event_table.h"
#include "qv_main.h"
#include "qv_member_policy_view.h"
#include "qv_member_texts.h"
#include "qv_message.h"
#include "qv_page_manager.h"
#include "qv_screen_host.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_application.h"
#include "t_label.h"

namespace member_policy_list {

// Tags of this screen's own components are built from kOwn, while the shared look is read by an id
// built from kPool.
constexpr int kOwn = 108;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }

constexpr int kEndStore = ownId(0x03);
constexpr int kFocusHolder = ownId(0x07);
constexpr int kReadTerms = ownId(0x08);
constexpr int kUncheckedImage = ownId(0x0A);
constexpr int kCheckedImage = ownId(0x0D);
constexpr int kPrivacyMark = ownId(0x0E);
constexpr int kReadPrivacy = ownId(0x12);
constexpr int kConfirm = ownId(0x2D);
constexpr int kCancel = ownId(0x2E);
constexpr int kTermsMark = ownId(0x2F);
constexpr int kLook = QVPage::resourceId(kPool, 0x0E);

// The kinds passed to QVRequestManager::createMessage: 1 for the member-join request and 0 for the
// user-status request.
constexpr int kJoinKind = 1;
constexpr int kStatusKind = 0;
constexpr int kViewPage = 12;
constexpr int kJoinedPage = 13;
constexpr int kHomePage = 1;
// A refused reply carrying this status sends the store back to root instead of showing the join
// failure.
constexpr int kStatusBackHome = 2100;
constexpr int kStyleOk = 1;
// The two "must agree" notices close by themselves after this many milliseconds.
constexpr int kNoticeMs = 2000;

QVPageManager* pages() { return QVPageManager::getInstance(); }
QVRequestManager* requests() { return QVRequestManager::getInstance(); }

// Nulls the slot after releasing it, so a second release, as onClose and then the destructor do
// for the join message, is a no-op.
void release(QVMessage*& slot) {
  if (slot) QVRequestManager::releaseMessage(slot);
  slot = nullptr;
}

// The document is set before the view opens because the view's onResume reads it to choose which
// heading and text to show.
void openDocument(int document) {
  if (auto* view = dynamic_cast<QVMemberPolicyView*>(pages()->getPage(kViewPage))) view->setDocument(document);
  pages()->openPage(kViewPage);
}

}  // namespace member_policy_list

namespace mpl = member_policy_list;

QVMemberPolicyList::QVMemberPolicyList() { setResource("resources/QVMemberPolicyList.res", mpl::kOwn); }

QVMemberPolicyList::~QVMemberPolicyList() {
  mpl::release(m_joinMessage);
  mpl::release(m_statusMessage);
}

const TEventMapEntry* QVMemberPolicyList::getEventMap() {
  // The popup-closed range 3260–3277 takes in the Popup ids 3274–3276, so every notice this screen
  // shows comes back through onPopupClosed.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVMemberPolicyList::onAction, -1, -1, kQVAction),
      qvEntry(&QVMemberPolicyList::onPopupClosed, 3260, 3277, kQVPopupClosed),
      qvTableEnd()};
  return kTable;
}

void QVMemberPolicyList::onCreate() {
  TWindow* root = getRootWindow();
  TResourceReader* reader = getResourcePool();
  if (root) {
    // Missing components leave their members null, and toggle and the loops below skip a null
    // mark.
    m_termsMark = dynamic_cast<TImageLabel*>(root->findComponentByTag(mpl::kTermsMark));
    m_privacyMark = dynamic_cast<TImageLabel*>(root->findComponentByTag(mpl::kPrivacyMark));
    m_confirmButton = root->findComponentByTag(mpl::kConfirm);
  }
  if (reader) {
    m_checkedImage = reader->getImage(mpl::kCheckedImage, true, -1, -1);
    m_uncheckedImage = reader->getImage(mpl::kUncheckedImage, true, -1, -1);
    m_look = reader->getComponentUi(mpl::kLook, true, nullptr);
  }
  // Each onCreate starts with nothing agreed, and both marks are given the unchecked picture for
  // both values of setImage's second argument.
  m_termsAgreed = 0;
  m_privacyAgreed = 0;
  for (TImageLabel* mark : {m_termsMark, m_privacyMark})
    if (mark && m_uncheckedImage) {
      mark->setImage(m_uncheckedImage, false, false);
      mark->setImage(m_uncheckedImage, true, false);
    }
  QVPage::onCreate();
}

void QVMemberPolicyList::onResume() {}

// Only the join message is released here; the status message stays until the destructor or the
// next requestStatus.
void QVMemberPolicyList::onClose() {
  mpl::release(m_joinMessage);
  QVPage::onClose();
}

// A retry hides the current message and starts over from the member-join request, not from the
// status request.
void QVMemberPolicyList::onRetry() {
  hideMessage();
  requestJoin();
}

// Any key shows the quit notice instead of leaving at once; the store ends only from that notice.
bool QVMemberPolicyList::handleKey(TEvent*) {
  showQuitNotice();
  return true;
}

bool QVMemberPolicyList::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case mpl::kTermsMark:
      toggle(m_termsAgreed, m_termsMark);
      break;
    case mpl::kPrivacyMark:
      toggle(m_privacyAgreed, m_privacyMark);
      break;
    case mpl::kReadTerms:
      mpl::openDocument(QVMemberPolicyView::kTerms);
      break;
    case mpl::kReadPrivacy:
      mpl::openDocument(QVMemberPolicyView::kPrivacy);
      break;
    case mpl::kConfirm:
      // The focus holder is made unfocusable while a notice is up, and onPopupClosed restores it.
      // Terms is checked before privacy, so when neither is agreed only the terms notice appears.
      setConfirmFocusable(false);
      if (!m_termsAgreed)
        showMessage(kPopupTermsRequired, mpl::kStyleOk, TString(qv_member_texts::kTermsRequired), this, true,
                    mpl::kNoticeMs, false, 0);
      else if (!m_privacyAgreed)
        showMessage(kPopupPrivacyRequired, mpl::kStyleOk, TString(qv_member_texts::kPrivacyRequired), this, true,
                    mpl::kNoticeMs, false, 0);
      else
        requestJoin();
      break;
    case mpl::kCancel:
      showQuitNotice();
      break;
    case mpl::kEndStore:
      if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
      break;
    default:
      break;
  }
  return false;
}

// Focus is restored before the base result handling runs, for every popup id in the mapped range.
bool QVMemberPolicyList::onPopupClosed(TEvent* event) {
  setConfirmFocusable(true);
  return onMessageResult(event);
}

void QVMemberPolicyList::setConfirmFocusable(bool on) {
  if (TWindow* root = getRootWindow())
    if (TComponent* holder = root->findComponentByTag(mpl::kFocusHolder)) holder->setFocusable(on);
}

// The flag flips 0→1 or 1→0 even when the mark is missing. The picture changes only if the
// matching image was loaded, but the mark is repainted either way.
void QVMemberPolicyList::toggle(uint8_t& agreed, TImageLabel* mark) {
  agreed = agreed ? 0 : 1;
  if (!mark) return;
  if (TImage* image = agreed ? m_checkedImage : m_uncheckedImage) {
    mark->setImage(image, false, false);
    mark->setImage(image, true, false);
  }
  mark->repaint();
}

void QVMemberPolicyList::showQuitNotice() {
  // A fatal-kind notice with no auto-close time, unlike the agreement notices.
  showMessage(kPopupFatal, mpl::kStyleOk, TString(qv_member_texts::kJoinCancelled), this, false, 0, false, 0);
}

// The state is set before sending so that kAccepted knows which request it answers. If creating or
// sending the message fails, the request-failed message is shown and the state stays kJoinRequest.
void QVMemberPolicyList::requestJoin() {
  mpl::release(m_joinMessage);
  m_joinState = kJoinRequest;
  m_joinMessage = QVRequestManager::createMessage(mpl::kJoinKind);
  mpl::requests()->setListener(this, m_joinMessage);
  if (!m_joinMessage || !mpl::requests()->send(m_joinMessage)) showRequestFailed();
}

void QVMemberPolicyList::requestStatus() {
  mpl::release(m_statusMessage);
  m_joinState = kStatusRequest;
  m_statusMessage = QVRequestManager::createMessage(mpl::kStatusKind);
  mpl::requests()->setListener(this, m_statusMessage);
  // On success the status request continues through onRequestEvent; on failure the listener is
  // dropped and the plain failure text is shown without a code.
  if (m_statusMessage && mpl::requests()->send(m_statusMessage)) return;
  mpl::requests()->clearListener();
  hideLoading();
  showJoinFailed(false);
}

void QVMemberPolicyList::showJoinFailed(bool withResult) {
  char text[QVPendingMessage::kTextSize];
  // With a result, the text is kJoinFailed followed by the join message's result formatted with
  // kErrorCode. Both writes are bounded by their buffers, so over-long text is cut short.
  if (withResult && m_joinMessage) {
    char code[32];
    QVLStd_snprintf(code, sizeof code, qv_member_texts::kErrorCode, m_joinMessage->result);
    QVLStd_snprintf(text, sizeof text, "%s%s", qv_member_texts::kJoinFailed, code);
  } else {
    QVLStd_copyText(text, sizeof text, qv_member_texts::kJoinFailed);
  }
  showMessage(kPopupJoinFailed, mpl::kStyleOk, TString(text), this, false, 0, false, 0);
}

void QVMemberPolicyList::onRequestEvent(int event, void* context) {
  switch (event) {
    // A posted request shows the loading indicator before the base class sees the event.
    case QVRequestManager::kPosted:
      showLoading(0);
      QVPage::onRequestEvent(event, context);
      return;
    case QVRequestManager::kAccepted:
      mpl::requests()->clearListener();
      hideLoading();
      // The first acceptance (join) starts the status request, and the second (status) marks home
      // as authenticated and swaps page 13 in for this screen.
      if (m_joinState == kJoinRequest) {
        requestStatus();
      } else if (m_joinState == kStatusRequest) {
        if (auto* home = dynamic_cast<QVMain*>(mpl::pages()->getPage(mpl::kHomePage))) home->setAuthenticated(true);
        // This object is replaced by the close: nothing of it is touched after.
        QVPageManager* manager = mpl::pages();
        manager->closePage(0);
        manager->openPage(mpl::kJoinedPage);
      }
      return;
    // Not accepted, failed and cancelled all end the same way, with the failure text carrying the
    // join message's result code.
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
    case QVRequestManager::kCancelled:
      mpl::requests()->clearListener();
      hideLoading();
      showJoinFailed(true);
      return;
    case QVRequestManager::kRefused:
      // The status comes from the request manager, not from the event, and the loading indicator
      // is hidden after onServerStatus has run.
      onServerStatus(mpl::requests()->lastStatus());
      hideLoading();
      return;
    default:
      QVPage::onRequestEvent(event, context);
      return;
  }
}

void QVMemberPolicyList::onServerStatus(int status) {
  // Going back to root clears the listener first, so no later request event reaches this screen,
  // and the current application then repaints its dirty areas.
  if (status == mpl::kStatusBackHome) {
    mpl::requests()->clearListener();
    mpl::pages()->backToRoot(1);
    if (TApplication* application = JEPPL_getCurrentAppAddress()) application->repaintDirty();
    return;
  }
  // Any other refused status shows the plain failure text without a code.
  showJoinFailed(false);
}
