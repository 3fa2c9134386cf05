// The product screen's purchase and download flow: buy, download and wish; the network, size, age and membership
// checks; the provisioning and descriptor requests of the download page; the free payment, the order notice and the
// product report; the hand-over to the downloader program; the waiting and result popups; CLEAR.
//
// A free purchase runs: buy -> provisioning (state 4) -> provisioning accepted -> [member screens 26, 27 or 29 and
// back, with the purchase-pending byte] -> free payment (state 3, popup 3282) -> descriptor request (state 5, popup
// 3281) -> descriptor URL stored -> order notice (state 8) -> launch timer -> the downloader runs. A product the user
// owns goes from download (with the product report and a forced count first when its list item says so) straight to the
// descriptor request. The outcome of a purchase the user left, or that went on while the store was covered, rides on
// the purchase flags until the next load of this screen shows it.
#include "qv_product_detail.h"

#include "qv_confirm_person.h"
#include "qv_http_session.h"
#include "qv_message_popup.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_parent_agree.h"
#include "qv_product_permit_popup.h"
#include "qv_product_purchase_texts.h"
#include "qv_records.h"
#include "qv_screen_host.h"
#include "qv_select_settle_system.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "t_container.h"
#include "t_event.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_window.h"
#include "t_window_stack.h"

unsigned char g_purchaseOutcomePending = 0;
unsigned char g_purchaseCompleted = 0;
unsigned char g_purchaseCancelled = 0;

namespace {

namespace texts = qv_purchase_texts;

constexpr int kPermitPage = 8;
constexpr int kSettlePage = 16;
constexpr int kConfirmPersonPage = 26;
constexpr int kParentAgreePage = 27;
constexpr int kConfirmAdultPage = 29;

constexpr int kWishKind = 13;
constexpr int kPaymentKind = 17;
constexpr int kOrderKind = 25;
constexpr int kReportKind = 32;
// The free payment is paid by the store itself: the method of the alternate path.
constexpr int kFreePaymentMethod = 0;

// The application events that stop and start the title tickers.
constexpr int kTickersStart = 20494;
constexpr int kTickersStop = 20495;
constexpr int kTickersStartDelayMs = 3000;

constexpr int kClearKey = 3;
constexpr int kAdultAge = 19;
constexpr int kConsentAge = 14;
constexpr int kPopupMs = 2000;
constexpr int kTooLargeMs = 5000;
// Popup styles: one button, and the waiting popup with its cancel button (result 2).
constexpr int kStyleOk = 1;
constexpr int kStyleWaiting = 6;
constexpr int kWaitingCancel = 2;
// The network error popup's buttons.
constexpr int kRetry = 3;
constexpr int kGiveUp = 4;

QVRequestManager* requests() { return QVRequestManager::getInstance(); }
QVPageManager* pages() { return QVPageManager::getInstance(); }

template <typename Page>
Page* pageOf(int id) {
  return dynamic_cast<Page*>(pages()->getPage(id));
}

void postEvent(int code, int delayMs) {
  if (QVScreenHost* host = QVScreenHost::get()) host->postDelayedEvent(code, delayMs);
}

void skipNextFlush() {
  if (TWindowStack* stack = QVUi_windowStack()) stack->suppressNextFlush();
}

// Releases the message of the slot and takes a new one of the kind (null when none can be had).
template <typename Message>
Message* renew(Message*& slot, int kind) {
  if (slot) QVRequestManager::releaseMessage(slot);
  slot = dynamic_cast<Message*>(QVRequestManager::createMessage(kind));
  return slot;
}

// Sends a purchase request with the screen as its listener; the request-failed popup when it cannot go.
void sendFrom(QVProductDetail* page, QVMessage* message) {
  requests()->setListener(page, message);
  if (!requests()->send(message)) page->showRequestFailed();
}

bool isRefusal(int event) { return event == QVRequestManager::kNotAccepted || event == QVRequestManager::kRefused; }

}  // namespace

// ---- the actions ---------------------------------------------------------------------------------------------

bool QVProductDetail::checkCellularSize() {
  if (QVLStd_getNetworkKind() != QVLSTD_NET_CELLULAR || m_size < kCellularSizeLimit) return false;
  showMessage(kPopupTooLarge, kStyleOk, TString(texts::kTooLarge), this, true, kTooLargeMs, false, 0);
  return true;
}

void QVProductDetail::buy() {
  if (checkCellularSize()) return;
  if (m_purchaseState != 0 && m_purchaseState != 2) return;
  QVUtil::makeOrderId();
  m_requestState = kProvisioning;
  requestProvisioning(m_productId);
}

void QVProductDetail::download() {
  if (checkCellularSize()) return;
  if (!m_product) {
    closeWait();
    showMessage(kPopupDownloadFailed, kStyleOk, TString(texts::kDownloadFailed), this, true, kPopupMs, false, 0);
    return;
  }
  if (m_itemFlag == 1) {
    requestProductReport();
    return;
  }
  requestDownload();
}

void QVProductDetail::addToWishList() {
  if (!m_productId[0] || !renew(m_wishMessage, kWishKind)) return;
  m_wishMessage->setProductId(m_productId);
  m_requestState = kWishRequest;
  sendFrom(this, m_wishMessage);
}

bool QVProductDetail::isDownloaderInstalled() const { return QVLStd_isDownloaderInstalled(); }

void QVProductDetail::requestDownload() {
  if (!m_product) return;
  // Without the downloader there is nothing to hand the descriptor to.
  if (!isDownloaderInstalled()) {
    closeWait();
    showMessage(kPopupNoDownloader, kStyleOk, TString(texts::kNoDownloader), this, true, kPopupMs, false, 0);
    return;
  }
  m_requestState = kDownloadRequest;
  const char* orderId = m_purchaseState == 1 && m_detailMessage ? m_detailMessage->getExtraText() : nullptr;
  requestDescriptor(m_product, orderId);
}

void QVProductDetail::requestProductReport() {
  if (!m_productId[0] || !renew(m_reportMessage, kReportKind)) return;
  m_reportMessage->setProductId(m_productId);
  m_requestState = kProductReport;
  sendFrom(this, m_reportMessage);
}

void QVProductDetail::requestFreePayment() {
  if (!renew(m_paymentMessage, kPaymentKind)) return;
  m_paymentMessage->setProductId(m_productId);
  m_paymentMessage->setParam1(m_price);
  m_paymentMessage->setPaymentMethod(kFreePaymentMethod);
  m_paymentMessage->setProductTitle(m_title);
  m_paymentMessage->stampOrder();
  m_requestState = kFreePayment;
  sendFrom(this, m_paymentMessage);
}

void QVProductDetail::requestOrderNotice() {
  if (!renew(m_orderMessage, kOrderKind)) return;
  m_orderMessage->setProductId(m_productId);
  // The order of a product the user owned already is the detail reply's; a new one is the payment's.
  const char* orderId = m_purchaseState == 1 && m_detailMessage ? m_detailMessage->getExtraText()
                        : m_paymentMessage                      ? m_paymentMessage->getOrderId()
                                                                : "";
  m_orderMessage->setOrderId(orderId);
  m_requestState = kOrderNotice;
  sendFrom(this, m_orderMessage);
}

// ---- the provisioning answer and the member checks ---------------------------------------------------------

void QVProductDetail::decidePurchase() {
  if (!m_free) {
    if (auto* settle = pageOf<QVSelectSettleSystem>(kSettlePage)) settle->setProduct(m_product, m_size);
  }
  if (m_ageClass == kAgeUnknown) {
    if (auto* confirm = pageOf<QVConfirmPerson>(kConfirmPersonPage)) confirm->setFree(m_free);
    pages()->openPage(kConfirmPersonPage);
    closeWait();
    if (!m_openedFromOne && m_free) m_purchasePending = 1;
    return;
  }
  const QVMemberInfo* member = requests()->member();
  const int age = member ? QVUtil::getAge(member->getBirthDate()) : 0;
  if (age < kConsentAge && !(member && member->isAge14OrOver())) {
    // A screen opened from one item goes to the guardian's consent too: nothing else would end its wait.
    if (m_free) m_purchasePending = 1;
    if (auto* agree = pageOf<QVParentAgree>(kParentAgreePage)) agree->setFree(m_free);
    pages()->openPage(kParentAgreePage);
    closeWait();
    return;
  }
  if (m_free) {
    m_waitingPopup = 1;
    requestFreePayment();
    return;
  }
  m_requestState = kNoRequest;
  m_currentTab = kTabStart;
  m_purchasePending = 0;
  pages()->openPage(kSettlePage);
  closeWait();
}

void QVProductDetail::continuePendingPurchase() {
  const QVMemberInfo* member = requests()->member();
  switch (m_ageClass) {
    case kAge19:
      break;
    case kAge14To18:
    case kAgeUnder14:
      if (isRestrictedItem()) {
        closeWait();
        showMessage(kPopupMinorRestricted, kStyleOk, TString(texts::kMinorRestricted), this, true, kPopupMs, false, 0);
        return;
      }
      if (m_ageClass == kAgeUnder14 && !(member && member->isAge14OrOver())) return;
      break;
    default:
      return;
  }
  m_purchasePending = 0;
  requestFreePayment();
}

void QVProductDetail::prepareAdultVerification() {
  if (!m_free) {
    if (auto* settle = pageOf<QVSelectSettleSystem>(kSettlePage)) settle->setProduct(m_product, m_size);
  } else if (!m_openedFromOne) {
    m_purchasePending = 1;
  }
}

// ---- replies -------------------------------------------------------------------------------------------------

bool QVProductDetail::onPurchaseReply(int event, QVMessage*) {
  // The exchange ends in a popup the user closes.
  auto endWithPopup = [this](int popup, const auto& text) {
    requests()->clearListener();
    closeWait();
    showMessage(popup, kStyleOk, TString(text), this, true, kPopupMs, false, 0);
    return true;
  };
  switch (m_requestState) {
    case kWishRequest:
      if (event == QVRequestManager::kAccepted) {
        closeWait();
        showMessage(kPopupWishAdded, kStyleOk, TString(texts::kWishAdded), this, true, kPopupMs, false, 0);
        requests()->clearListener();
        return true;
      }
      if (isRefusal(event)) return endWithPopup(kPopupWishPresent, texts::kWishPresent);
      return false;
    case kFreePayment:
      if (event == QVRequestManager::kAccepted) {
        requests()->clearListener();
        requestDownload();
        ++m_count;
        if (!m_countLabel.isNull()) m_countLabel->setText(TString(QVUtil::formatNumber(m_count)));
        showOwnedButtons(true);
        return true;
      }
      if (isRefusal(event)) return endWithPopup(kPopupPurchaseFailed, texts::kPurchaseFailed);
      return false;
    case kOrderNotice:
      if (event == QVRequestManager::kAccepted) {
        requests()->clearListener();
        startDownloaderLaunch();
        return true;
      }
      // The product is paid for: whatever kept the notice from the server, the download goes on after the popup.
      if (isRefusal(event) || event == QVRequestManager::kFailed)
        return endWithPopup(kPopupOrderFailed, texts::kOrderFailed);
      return false;
    case kProductReport:
      // Whatever the end, the count is asked again and the download follows it.
      if (event == QVRequestManager::kPosted) return false;
      requests()->clearListener();
      m_requestState = kBadgeRefresh;
      requestBadgeCount(true);
      return true;
    default:
      return false;
  }
}

void QVProductDetail::onBadgeCount(int event, int) {
  switch (event) {
    case QVRequestManager::kPosted:
      showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
    case QVRequestManager::kAccepted:
    case QVRequestManager::kImageStep:
    case QVRequestManager::kCancelled:
      hideLoading();
      if (event == QVRequestManager::kAccepted) updateBadge();
      m_requestState = kIconRequest;
      requestDownload();
      break;
    default:
      hideLoading();
      break;
  }
}

void QVProductDetail::onDownloadEvent(int code, int requestKind) {
  m_downloaderMode = requestKind;
  if (requestKind == kDescriptorRequest) {
    switch (code) {
      case kDescriptorSent:
        m_waitingPopup = 1;
        startWait();
        break;
      case kNoDescriptorUrl:
      case kNoReply:
        closeWait();
        showMessage(kPopupDownloadFailed, kStyleOk, TString(texts::kDownloadFailed), this, true, kPopupMs, false, 0);
        break;
      case kDescriptorUrl:
        requestOrderNotice();
        break;
      case kDownloaderFailed:
        closeWait();
        hideMessage();
        showMessage(kPopupLaunchFailed, kStyleOk, TString(texts::kLaunchFailed), this, true, kPopupMs, false, 0);
        break;
      case kDownloaderStarted:
        closeWait();
        skipNextFlush();
        break;
      case kUnexpectedReply:
        closeWait();
        break;
      default:
        break;
    }
    return;
  }
  if (requestKind != kProvisioningRequest) return;
  switch (code) {
    case kProvisioningSent:
      m_waitingPopup = 0;
      startWait();
      break;
    case kProvisioningOk:
      decidePurchase();
      break;
    case kProvisioningRefused:
      if (auto* permit = pageOf<QVProductPermitPopup>(kPermitPage)) permit->setProductTitle(m_title);
      closeWait();
      pages()->openPage(kPermitPage);
      break;
    case kNoReply:
      closeWait();
      showMessage(kPopupProvisioningFailed, kStyleOk, TString(texts::kProvisioningFailed), this, true, kPopupMs, false,
                  0);
      break;
    case kUnexpectedReply:
      closeWait();
      break;
    default:
      break;
  }
}

// ---- waiting -------------------------------------------------------------------------------------------------

void QVProductDetail::startWait() {
  setMainPaneFocusable(false);
  if (!m_waitingPopup) {
    showLoading(0);
    return;
  }
  hideLoading();
  if (m_requestState == kFreePayment) {
    postEvent(kTickersStop, 1);
    setMessageOption(false);
    showMessage(kPopupAddingPurchase, kStyleWaiting, TString(texts::kAddingPurchase), this, false, 0, false, 0);
  } else if (m_requestState == kDownloadRequest) {
    postEvent(kTickersStop, 1);
    setMessageOption(true);
    applyMessageOption();
    if (!isMessageShown()) {
      showMessage(kPopupPreparing, kStyleWaiting, TString(texts::kPreparing), this, false, 0, false, 0);
    } else if (QVMessagePopup* popup = getMessagePopup()) {
      // The payment's waiting popup stays up and becomes the download's.
      popup->setText(TString(texts::kPreparing));
      if (TMessageBox* box = popup->getBox()) box->setTag(kPopupPreparing);
    }
  }
}

void QVProductDetail::closePopups() {
  hideMessage();
  hideLoading();
}

// ---- popups --------------------------------------------------------------------------------------------------

bool QVProductDetail::onPurchasePopup(int id, int result) {
  switch (id) {
    case kPopupNetwork:
      if (result == kRetry) {
        resendRequest();
      } else if (result == kGiveUp) {
        showNoProduct();
        updateNeighbourTitles();
        layoutTabs();
        closeWait();
        g_purchaseOutcomePending = 0;
        g_purchaseCompleted = 0;
      }
      return true;
    case kPopupProtocol:
      showNoProduct();
      updateNeighbourTitles();
      layoutTabs();
      closeWait();
      return true;
    case kPopupLaunchFailed:
    case kPopupNoDownloader:
    case kPopupDownloadFailed:
    case kPopupProvisioningFailed:
      m_currentTab = kTabStart;
      loadProduct();
      return true;
    case kPopupWishAdded:
    case kPopupWishAdded2:
    case kPopupWishPresent:
      return true;
    case kPopupPreparing:
      if (result == kWaitingCancel) {
        if (isSessionBusy()) {
          requests()->cancel();
          setLaunchPending(0);
        }
        m_currentTab = kTabStart;
        loadProduct();
      } else {
        m_currentTab = kTabStart;
        postEvent(kTickersStart, kTickersStartDelayMs);
      }
      return true;
    case kPopupAddingPurchase:
      if (result == kWaitingCancel) {
        requests()->cancel();
        closeWait();
        m_currentTab = kTabStart;
        loadProduct();
        g_purchaseOutcomePending = 1;
        g_purchaseCancelled = 1;
      } else {
        postEvent(kTickersStart, kTickersStartDelayMs);
      }
      return true;
    case kPopupAdultCheck:
      skipNextFlush();
      pages()->openPage(kConfirmAdultPage);
      return true;
    case kPopupMinorRestricted:
      setLaunchPending(0);
      skipNextFlush();
      pages()->closePage(1);
      return true;
    case kPopupNotUsable:
      setMainPaneFocusable(true);
      hideLoading();
      return true;
    case kPopupOrderFailed:
      requests()->cancel();
      requests()->clearListener();
      startDownloaderLaunch();
      return true;
    default:
      closeWait();
      return true;
  }
}

void QVProductDetail::showPurchaseResults() {
  if (g_purchaseCompleted) {
    g_purchaseCompleted = 0;
    showMessage(kPopupCompleted, kStyleOk, TString(texts::kCompleted), this, false, 0, false, 0);
  }
  if (!g_purchaseOutcomePending) return;
  g_purchaseOutcomePending = 0;
  TButton* download = getDownloadButton(0);
  if (download && download->isVisible())
    showMessage(kPopupOwned, kStyleOk, TString(texts::kCompleted), this, false, 0, false, 0);
  else
    showMessage(kPopupBuyAgain, kStyleOk, TString(g_purchaseCancelled ? texts::kCancelled : texts::kBuyAgain), this,
                false, 0, false, 0);
  g_purchaseCancelled = 0;
}

// ---- CLEAR ---------------------------------------------------------------------------------------------------

bool QVProductDetail::handleKey(TEvent* event) {
  if (!event || event->getKeyValue() != kClearKey) return QVDownloadPage::handleKey(event);
  g_purchaseOutcomePending = 0;
  const bool busy = isSessionBusy();
  if (m_requestState == kDetailRequest && busy) {
    requests()->clearListener();
    pages()->closePage(1);
    return true;
  }
  if (m_requestState == kWishRequest && busy) {
    requests()->cancel();
    closeWait();
    return true;
  }
  if (m_requestState == kFreePayment || m_requestState == kDownloadRequest || m_downloaderMode == kDescriptorRequest) {
    if (isMessageShown()) return true;
    if (busy) {
      requests()->cancel();
      closeWait();
      m_currentTab = kTabStart;
      loadProduct();
      g_purchaseCancelled = 1;
      g_purchaseOutcomePending = 1;
      return true;
    }
  } else if (m_downloaderMode == kProvisioningRequest) {
    if (isMessageShown()) return true;
    if (busy) {
      requests()->cancel();
      setLaunchPending(0);
      closeWait();
      m_currentTab = kTabStart;
      loadProduct();
      return true;
    }
  }
  closeWait();
  if (!m_mainPane.isNull()) m_mainPane->repaint();
  return QVDownloadPage::handleKey(event);
}
