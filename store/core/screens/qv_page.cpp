// The screens' base: the page contract's default operations, the popups every
// screen shares and the texts of network, protocol, server and payment failures.
#include "qv_page.h"

#include "jeppl_system.h"
#include "qv_http_session.h"
#include "qv_loading_popup.h"
#include "qv_message_popup.h"
#include "qv_page_manager.h"
#include "qv_page_texts.h"
#include "qv_screen_host.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_application.h"
#include "t_message_box.h"

// One pending popup serves every page: showMessage overwrites every field, so a second call made
// before a delayed popup is shown replaces the first one's id, text, buttons and caller.
QVPendingMessage g_pendingMessage;
// Raised by showNetworkError for the Wi-Fi failure codes. The first two failures show the retry
// popup, and any later one shows the switch popup.
int g_wifiFailureCount = 0;

namespace {

// Set by QVScreenHost::install and read by QVScreenHost::get. It stays null until a host is
// installed, and every use here checks for null before calling the host.
QVScreenHost* g_host = nullptr;

constexpr int kSsmLook = 0x1D8000AB;  // the pool's look of the SSM handsets' middle header part
constexpr int kRetryDelayMs = 500;
constexpr int kMemoryCloseMs = 3000;
constexpr int kCellular = 3;

// Cancels the exchange of the shared HTTP session. The fatal, memory and Wi-Fi switch paths call
// it before the store ends or gives up.
void cancelExchange() { QVHttpSession::getInstance()->cancel(); }

// The retry comes back as the host's kRetry event 500 ms later, which the page contract turns into
// onRetry. Without a host, nothing is posted.
void postRetry() {
  if (QVScreenHost* host = QVScreenHost::get()) host->postDelayedEvent(QVScreenHost::kRetry, kRetryDelayMs);
}

// Formats up to three integers into a buffer the size of the pending popup's text, so the result
// always fits in g_pendingMessage.text.
TString formatted(const char* format, int a, int b = 0, int c = 0) {
  char text[QVPendingMessage::kTextSize];
  QVLStd_snprintf(text, sizeof text, format, a, b, c);
  return TString(text);
}

// The introduction followed by a code's detail; a detail that stands alone replaces it.
void appendDetail(TString& text, const qv_texts::CodeText* detail) {
  // For example, with the intro "A" and a detail "B", the result is "AB" when B does not replace,
  // and just "B" when it does.
  if (detail->replaces) text = detail->text;
  else text += detail->text;
}

}  // namespace

QVScreenHost* QVScreenHost::get() { return g_host; }
void QVScreenHost::install(QVScreenHost* host) { g_host = host; }

QVPage::QVPage() = default;

QVPage::~QVPage() {
  // A delayed popup whose caller is gone is answered by the page that shows it.
  if (g_pendingMessage.caller == this) g_pendingMessage.caller = nullptr;
  // A box that stays on the stack (not on top when it was closed) no longer calls this page.
  if (m_messagePopup) m_messagePopup->setCaller(nullptr);
  // The message popup belongs to the page and is deleted here. The loading popup is
  // reference-counted, so it is released rather than deleted.
  delete m_messagePopup;
  m_messagePopup = nullptr;
  if (m_loadingPopup) m_loadingPopup->release();
  m_loadingPopup = nullptr;
  m_rootWindow = nullptr;
}

// For example, package 3 gives the root id (3 << 22) | 0x65, which is 12582912 + 101 = 12583013.
void QVPage::setResource(const char* file, int package) {
  m_resourceFile = file;
  m_resourcePackage = package;
  m_rootComponentId = resourceId(package, kRootLocalId);
}

bool QVPage::handleEvent(TEvent* event) {
  // A handler may close this screen, which replaces the page object: it lives until the event is through.
  TObject::DispatchScope hold(this);
  return TNotificationHandler::handleEvent(event);
}

// ---- the contract's defaults ------------------------------------------------------------------------------------

void QVPage::onCreate() {
  // Only SSM models get the look, and only once the screen manager has set the root window; that
  // happens before it calls onCreate.
  if (!QVUtil::isSsmModel() || m_rootWindow.isNull()) return;
  TComponent* c = m_rootWindow.get();
  // Walks from the root to its component 0, then to that one's component 2, then to that one's
  // component 2. If a level is not a container or lacks the child, it stops without changing
  // anything.
  for (int index : {0, 2, 2}) {
    auto* container = dynamic_cast<TContainer*>(c);
    c = container ? container->getComponent(index) : nullptr;
    if (!c) return;
  }
  if (TResourceReader* pool = getResourcePool())
    if (TComponentUi* look = pool->getComponentUi(kSsmLook, true, nullptr)) c->setComponentUi(look, true);
}

void QVPage::onResume() {}

// Unlike onPause, this leaves the message popup alone; closePage pops a message box that lies on
// top of the window stack itself.
void QVPage::onClose() {
  hideLoading();
  QVRequestManager::getInstance()->clearListener();
}

void QVPage::onPause() {
  hideMessage();
  hideLoading();
  QVRequestManager::getInstance()->clearListener();
}

void QVPage::onRetry() {}
void QVPage::onAppResume() {}
void QVPage::onAppPause() {}
void QVPage::onLoadingTick() {}
bool QVPage::handleKey(TEvent*) { return false; }

TResourceReader* QVPage::getResourcePool() { return QVPageManager::getInstance()->getResourceReader(); }

// ---- popups -------------------------------------------------------------------------------------------------

void QVPage::showMessage(int id, int type, const TString& text, QVPage* caller, bool autoClose, int autoCloseMs,
                         bool useButtonTexts, int delayMs, const char* firstButton, const char* secondButton) {
  // Everything is copied into the global first, because a delayed show reads it only when the
  // host's kShowPending event arrives. Both button texts are cleared first so that an earlier
  // popup's buttons never carry over.
  QVPendingMessage& m = g_pendingMessage;
  m.id = id;
  m.type = type;
  m.caller = caller;
  m.autoClose = autoClose;
  m.autoCloseMs = autoCloseMs;
  m.useButtonTexts = useButtonTexts;
  QVLStd_copyText(m.text, sizeof m.text, text.c_str());
  m.firstButton[0] = m.secondButton[0] = 0;
  if (firstButton) QVLStd_copyText(m.firstButton, sizeof m.firstButton, firstButton);
  if (secondButton) QVLStd_copyText(m.secondButton, sizeof m.secondButton, secondButton);
  // A delay below 1 ms shows the popup now. Otherwise the host posts kShowPending after the delay;
  // with no host, the popup is never shown.
  if (delayMs < 1) {
    showPendingMessage();
  } else if (QVScreenHost* host = QVScreenHost::get()) {
    host->postDelayedEvent2(QVScreenHost::kShowPending, delayMs);
  }
}

void QVPage::showPendingMessage() {
  // The popup is created on first use. When one is already shown on this page, the pending message
  // is dropped here but stays in g_pendingMessage.
  if (!m_messagePopup) m_messagePopup = new QVMessagePopup();
  if (m_messageShown) return;
  const QVPendingMessage& m = g_pendingMessage;
  m_currentMessageId = m.id;
  // A false option set by setMessageOption applies to this one popup only: it is passed on, and
  // the option then goes back to 1.
  m_messagePopup->option = m_messageOption != 0;
  if (m_messageOption == 0) m_messageOption = 1;
  m_messagePopup->configure(m.id, m.type, TString(m.text), m.autoClose, m.autoCloseMs, m.useButtonTexts,
                            m.firstButton[0] ? m.firstButton : nullptr, m.secondButton[0] ? m.secondButton : nullptr);
  // The result goes to the recorded caller, or to this page when the caller is null, as it is
  // after the caller's destructor ran.
  m_messagePopup->setCaller(m.caller ? m.caller : this);
  m_messagePopup->show();
  m_messageShown = 1;
}

void QVPage::hideMessage() {
  // Closing the popup runs its result handler, which may close this screen and so replace the page object: it lives
  // until the hiding is through.
  TObject::DispatchScope hold(this);
  if (m_messagePopup && m_messageShown) m_messagePopup->close();
  // The flag is cleared even when there was no popup to close, so a later show is not dropped.
  m_messageShown = 0;
}

bool QVPage::isShowingMessage(int id) const {
  return m_messageShown && m_messagePopup && m_messagePopup->isShowing(id);
}

void QVPage::renumberMessage(int id) {
  if (!m_messageShown || !m_messagePopup) return;
  m_currentMessageId = id;
  if (TMessageBox* box = m_messagePopup->getBox()) box->setTag(id);
}

void QVPage::setMessageText(const TString& text) {
  if (m_messagePopup) m_messagePopup->setText(text);
}

void QVPage::setMessageOption(bool on) {
  m_messageOption = on;
  if (m_messagePopup) m_messagePopup->option = on;
}

void QVPage::applyMessageOption() {
  if (m_messagePopup) m_messagePopup->applyOption();
}

void QVPage::showBasePopup(int id, int type, const TString& text, bool closeFirst, int autoCloseMs,
                           const char* firstButton, const char* secondButton) {
  // Base popups normally close a shown popup first; otherwise showPendingMessage would drop the
  // new one. The fatal network popups pass false.
  if (closeFirst && m_messageShown) hideMessage();
  // The popup auto-closes only when autoCloseMs is positive, and uses button texts only when a
  // first button is given.
  showMessage(id, type, text, this, autoCloseMs > 0, autoCloseMs, firstButton != nullptr, 0, firstButton,
              secondButton);
}

bool QVPage::onMessageResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  // A component that is not a message box counts as result 0, which none of the cases below acts
  // on.
  int result = messageBox ? messageBox->getResult() : 0;
  switch (box->getTag()) {
    case kPopupFatal:
    case kPopupMemory:
      cancelExchange();
      if (QVScreenHost* host = QVScreenHost::get()) host->terminate();
      break;
    case kPopupWifiRetry:
      // On the retry popup, result 4 switches the network kind to kCellular and retries, and
      // result 3 retries on the current kind. On the switch popup, 3 switches and retries and 4
      // cancels the exchange.
      if (result == 4) QVLStd_setNetworkKind(kCellular);
      if (result == 3 || result == 4) postRetry();
      break;
    case kPopupWifiSwitch:
      if (result == 3) {
        QVLStd_setNetworkKind(kCellular);
        postRetry();
      } else if (result == 4) {
        cancelExchange();
      }
      break;
    case kPopupQuit:
      if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
      break;
    default:
      break;
  }
  // Every popup result ends here with the flag cleared and true returned, so the table walk stops
  // at this handler.
  m_messageShown = 0;
  return true;
}

// ---- requests -----------------------------------------------------------------------------------------------

void QVPage::onRequestEvent(int event, void*) {
  QVRequestManager* requests = QVRequestManager::getInstance();
  switch (event) {
    case QVRequestManager::kNotAccepted:
      // A request that was not accepted prefers the protocol result over the network error, while
      // a failed one prefers the network error. When neither is set, the reply error is shown with
      // kind 1 or kind 2.
      if (requests->lastResult() != 0) showProtocolError(requests->lastResult());
      else if (requests->lastError() != 0) showNetworkError(requests->lastError());
      else showReplyError(1, 0, 0);
      break;
    case QVRequestManager::kFailed:
      if (requests->lastError() != 0) showNetworkError(requests->lastError());
      else if (requests->lastResult() != 0) showProtocolError(requests->lastResult());
      else showReplyError(2, 0, 0);
      break;
    case QVRequestManager::kAccepted:
    case QVRequestManager::kImageStep:
      // Accepted replies and image steps only repaint, and they return early so the loading strip
      // stays up. Unknown events return without hiding it.
      if (!m_rootWindow.isNull()) m_rootWindow->repaint();
      if (TApplication* application = JEPPL_getCurrentAppAddress()) application->repaintDirty();
      return;
    case QVRequestManager::kCancelled:
      requests->clearListener();
      break;
    case QVRequestManager::kRefused:
      showServerStatus(requests->lastStatus());
      break;
    default:
      return;
  }
  // Reached after not-accepted, failed, cancelled and refused events, so each of these ends the
  // loading strip.
  hideLoading();
}

// ---- failure popups -----------------------------------------------------------------------------------------

void QVPage::showNetworkError(int code) {
  using namespace qv_texts;
  TString text(kNetworkIntro);
  switch (code) {
    // These codes show the fatal popup without closing a shown one; closing the fatal popup
    // cancels the exchange and terminates the store.
    case -89:
    case -1026:
      showBasePopup(kPopupFatal, 1, TString(kNoWireless), false);
      return;
    case -90:
      showBasePopup(kPopupFatal, 1, TString(kRoaming), false);
      return;
    case 0:
      showBasePopup(kPopupNetwork, 3, TString(kNetworkFine));
      return;
    case -1020:
    case -1019: {
      // A network popup that is shown is replaced. The counter is not raised while the retry popup
      // is already up. Traced: the first failure goes 0 to 1 and the second 1 to 2, each showing
      // the retry popup; the third finds 2 and shows the switch popup.
      QVPage* top = QVPageManager::getInstance()->getTopPage();
      int topId = top ? top->getCurrentMessageId() : -1;
      if (m_messageShown && topId == kPopupNetwork) hideMessage();
      if (g_wifiFailureCount < 2) {
        if (!(m_messageShown && topId == kPopupWifiRetry)) ++g_wifiFailureCount;
        TString retry(kWifiRetry1);
        retry += kNetworkWord;
        retry += kWifiRetry2;
        TString switchButton(kNetworkWord);
        switchButton += kWifiSwitchButton;
        showBasePopup(kPopupWifiRetry, 3, retry, true, 0, kWifiRetryButton, switchButton.c_str());
      } else {
        TString failed(kWifiFail1);
        failed += kNetworkWord;
        failed += kWifiFail2;
        failed += kModemWord;
        failed += kWifiFail3;
        showBasePopup(kPopupWifiSwitch, 3, failed, true, 0, kYes, kNo);
      }
      return;
    }
    case -1017:
      // The detail carries the status of the last response head.
      text += formatted(find(kNetworkDetails, code)->text, QVRequestManager::getInstance()->lastHttpStatus);
      break;
    default:
      // A listed code appends its detail text, and any other code appends the unknown-code text
      // with the number filled in.
      if (const CodeText* detail = find(kNetworkDetails, code)) text += detail->text;
      else text += formatted(kNetworkUnknown, code);
      break;
  }
  showBasePopup(kPopupNetwork, 3, text);
}

bool QVPage::showProtocolError(int code) {
  using namespace qv_texts;
  // Code 1000 shows nothing and returns false; code 0 replaces the intro with its own text.
  if (code == 1000) return false;
  TString text(kProtocolIntro);
  if (code == 0) text = kProtocolFine;
  else if (const CodeText* detail = find(kProtocolDetails, code)) appendDetail(text, detail);
  else text += formatted(kProtocolOther, code);
  showBasePopup(kPopupProtocol, 1, text);
  return true;
}

bool QVPage::showReplyError(int kind, int a, int b) {
  using namespace qv_texts;
  TString text(kReplyIntro);
  if (kind == 1) text += formatted(kReplyParsing, a, b);
  else if (kind == 2) text += formatted(kReplyOsp, a, b);
  else text += formatted(kReplyStatus, kind, a, b);
  showBasePopup(kPopupReply, 1, text);
  return true;
}

bool QVPage::showServerStatus(int status) {
  using namespace qv_texts;
  TString text(kServerIntro);
  if (const CodeText* detail = find(kServerStatus, status)) {
    appendDetail(text, detail);
  } else {
    // An unlisted status is tried as a payment result before the generic server text is used.
    if (showPaymentResult(status)) return true;
    text += formatted(kServerOther, status);
  }
  showBasePopup(kPopupServer, 1, text);
  return true;
}

bool QVPage::showPaymentResult(int status) {
  using namespace qv_texts;
  // For example, status 3000 gives code 0 and the payment-done text. A listed code such as one
  // found in kPaymentResults gets its detail. Any other code returns false, so showServerStatus
  // shows kServerOther instead.
  int code = status - 3000;
  TString text(kPaymentIntro);
  if (code == 0) {
    text = kPaymentDone;
  } else if (const CodeText* detail = find(kPaymentResults, code)) {
    appendDetail(text, detail);
  } else {
    return false;
  }
  showBasePopup(kPopupPayment, 1, text);
  return true;
}

bool QVPage::showRequestFailed() {
  showBasePopup(kPopupRequestFailed, 1, TString(qv_texts::kRequestFailed));
  return true;
}

bool QVPage::showMemoryError() {
  // The exchange is cancelled before the popup. The popup closes itself after 3000 ms, and its
  // result terminates the store.
  cancelExchange();
  showBasePopup(kPopupMemory, 1, TString(qv_texts::kMemory), true, kMemoryCloseMs);
  return true;
}

// ---- loading strip ------------------------------------------------------------------------------------------

void QVPage::showLoading(int autoHideMs) {
  // The strip is created once and held by a reference until the destructor releases it.
  if (!m_loadingPopup) {
    m_loadingPopup = new QVLoadingPopup();
    m_loadingPopup->addRef();
  }
  // While the strip is shown, a second call does nothing and its autoHideMs is ignored.
  if (isLoadingShown()) return;
  m_loadingPopup->show(autoHideMs);
  m_loadingShown = 1;
}

bool QVPage::isLoadingShown() const { return m_loadingShown && m_loadingPopup && m_loadingPopup->isShown(); }

void QVPage::hideLoading() {
  // Only a strip this page marked as shown is hidden, even if the strip has already hidden itself.
  if (!m_loadingShown) return;
  if (m_loadingPopup) m_loadingPopup->hide();
  m_loadingShown = 0;
}
