// The purchase end screens' shared part. A waiting popup still up when the
// order notice ends is renumbered, so that its closing no longer reads as the
// user's cancellation and the downloader starts.
#include "qv_purchase_end_page.h"

#include "qv_header_actions.h"
#include "qv_http_session.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_payment_texts.h"
#include "qv_product_purchase_texts.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "t_label.h"
#include "t_message_box.h"

// Defined with the screens that set it, as the product screen's purchase flags are.
unsigned char g_paymentEndReturn = 0;

namespace purchase_end {

// Each popup id below is also the tag of its message box, which onPopupResult switches on;
// kPopupWaitDone has no case there, so a box renumbered to it closes without the waiting popup's
// cancel branch.
constexpr int kPopupNetwork = 3260;
constexpr int kPopupLaunchFailed = 3268;
constexpr int kPopupCannotDownload = 3276;
constexpr int kPopupWaitDone = 3277;
constexpr int kPopupWaiting = 3278;
constexpr int kPopupOrderFailed = 3279;
constexpr int kPopupMs = 2000;

QVRequestManager* requests() { return QVRequestManager::getInstance(); }

}  // namespace purchase_end

QVPurchaseEndPage::QVPurchaseEndPage() = default;
// Closed screens have left the request manager already: the message alone goes.
QVPurchaseEndPage::~QVPurchaseEndPage() { QVRequestManager::releaseMessage(m_orderMessage); }

// The pages are closed in this order, the two with closePages and then one more with closePage;
// onBackButton and the launch-failed and cannot-download popups all end here.
void QVPurchaseEndPage::closeThreeScreens() {
  QVPageManager* pages = QVPageManager::getInstance();
  pages->closePages(2, 0);
  pages->closePage(1);
}

// The flag is cleared so that closeWait and requestDownload on a later showing start from the
// loading strip, not from the waiting popup.
void QVPurchaseEndPage::onClose() {
  m_downloadStarted = 0;
  QVCommonPage::onClose();
}

void QVPurchaseEndPage::onPause() {
  m_downloadStarted = 0;
  QVPage::onPause();
}

// A retry always runs with the waiting popup, because the flag is set before requestDownload reads
// it.
void QVPurchaseEndPage::onRetry() {
  hideMessage();
  m_downloadStarted = 1;
  requestDownload();
}

bool QVPurchaseEndPage::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVPurchaseEndPage::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVPurchaseEndPage::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVPurchaseEndPage::onBackButton(TEvent*) {
  closeThreeScreens();
  return true;
}

// The button is disabled first so a second press cannot send a second descriptor request while the
// first is under way.
void QVPurchaseEndPage::startDownload(TComponent* button) {
  if (button) button->setEnabled(false);
  m_downloadStarted = 1;
  requestDownload();
}

// The flag chooses which wait appears, and closeWait later hides the same one. Without a product
// or with an empty id, no request is sent; the wait is closed and the cannot-download popup
// follows, and its closing closes the three screens.
void QVPurchaseEndPage::requestDownload() {
  if (m_downloadStarted)
    showMessage(purchase_end::kPopupWaiting, 6, TString(qv_purchase_texts::kPreparing), this, true,
                purchase_end::kPopupMs, false, 0);
  else
    showLoading(0);
  if (m_product && m_product->getId()[0] != 0) {
    requestDescriptor(m_product, nullptr);
    return;
  }
  closeWait();
  showMessage(purchase_end::kPopupCannotDownload, 1, TString(qv_payment_texts::kCannotDownload), this, true,
              purchase_end::kPopupMs, false, 0);
}

// This hides whichever wait requestDownload put up and clears the flag, so a second call only
// reaches hideLoading.
void QVPurchaseEndPage::closeWait() {
  if (m_downloadStarted) {
    m_downloadStarted = 0;
    hideMessage();
  } else {
    hideLoading();
  }
}

// A descriptor URL does not start the downloader at once: the order notice goes first, and the
// launch follows its reply or its failure popup. The second argument is not used.
void QVPurchaseEndPage::onDownloadEvent(int code, int) {
  using namespace purchase_end;
  switch (code) {
    case kNoDescriptorUrl:
    case kNoReply:
      closeWait();
      showMessage(kPopupCannotDownload, 1, TString(qv_payment_texts::kCannotDownload), this, true, kPopupMs, false, 0);
      break;
    case kDescriptorUrl:
      sendOrderNotice();
      break;
    case kDownloaderFailed:
      closeWait();
      showMessage(kPopupLaunchFailed, 1, TString(qv_purchase_texts::kLaunchFailed), this, true, kPopupMs, false, 0);
      break;
    case kDownloaderStarted:
      g_paymentEndReturn = 1;
      break;
    default:
      break;
  }
}

// An earlier notice message is released first, so a repeated run keeps only one. A missing product
// or order id is sent as an empty text.
void QVPurchaseEndPage::sendOrderNotice() {
  QVRequestManager::releaseMessage(m_orderMessage);
  m_orderMessage = QVRequestManager::createMessage(qvproto::kOrder);
  if (!m_orderMessage) return;
  m_orderMessage->setProductId(m_product ? m_product->getId() : "");
  m_orderMessage->setOrderId(m_replyOrderId ? m_replyOrderId : "");
  purchase_end::requests()->setListener(this, m_orderMessage);
  if (!purchase_end::requests()->send(m_orderMessage)) showRequestFailed();
}

// The listener is cleared before the launch so that later request events no longer reach this
// screen.
void QVPurchaseEndPage::launchAfterNotice() {
  purchase_end::requests()->clearListener();
  // The waiting popup is renumbered only while it is the popup on show; its later closing then
  // counts as finished, not as the user's cancel.
  if (getCurrentMessageId() == purchase_end::kPopupWaiting) renumberMessage(purchase_end::kPopupWaitDone);
  startDownloaderLaunch();
}

// A refused or failed notice removes both kinds of wait and shows the order-failed popup. Closing
// that popup still calls launchAfterNotice, so the download goes ahead either way.
void QVPurchaseEndPage::onRequestEvent(int event, void* context) {
  switch (event) {
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
      hideLoading();
      hideMessage();
      showMessage(purchase_end::kPopupOrderFailed, 1, TString(qv_purchase_texts::kOrderFailed), this, true,
                  purchase_end::kPopupMs, false, 0);
      break;
    case QVRequestManager::kAccepted:
      launchAfterNotice();
      break;
    default:
      QVPage::onRequestEvent(event, context);
      break;
  }
}

// When the component is not a TMessageBox the result is 0, so no result-dependent branch runs. The
// cancel branch of the waiting popup returns without onMessageResult; every other case passes the
// event on to it.
bool QVPurchaseEndPage::onPopupResult(TEvent* event) {
  using namespace purchase_end;
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  const int result = messageBox ? messageBox->getResult() : 0;
  switch (box->getTag()) {
    case kPopupNetwork:
      closeWait();
      // Result 3 runs the download again with the waiting popup; any other result only closes the
      // wait.
      if (result == 3) {
        m_downloadStarted = 1;
        requestDownload();
      }
      break;
    case kPopupLaunchFailed:
    case kPopupCannotDownload:
      closeThreeScreens();
      break;
    case kPopupWaiting:
      if (result == 2) {
        requests()->clearListener();
        QVHttpSession* session = QVHttpSession::getInstance();
        // The HTTP request is cancelled only while the session is busy. The listener is cleared in
        // both cases, so a reply that comes late finds no screen.
        if (session && session->isBusy()) {
          requests()->cancel();
          setLaunchPending(0);
        }
        m_downloadStarted = 0;
        closeThreeScreens();
        return true;
      }
      break;
    case kPopupOrderFailed:
      launchAfterNotice();
      break;
    default:
      break;
  }
  return onMessageResult(event);
}

void QVPurchaseEndPage::showTitleAndPrice(TLabel* title, TLabel* price) const {
  if (!m_product) return;
  if (title) title->setText(TString(m_product->getTitle()));
  // snprintf truncates to the 128 bytes. A null number from formatNumber is printed as an empty
  // text.
  char text[128];
  const char* amount = QVUtil::formatNumber(m_product->getPrice());
  QVLStd_snprintf(text, sizeof text, qv_payment_texts::kWonText, amount ? amount : "");
  if (price) price->setText(TString(text));
}
