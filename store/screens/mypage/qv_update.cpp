// The update screen: the detail and image of one purchased product, then on the update button the size rule of the
// cellular network, the product report and a forced count, the descriptor fetch with the detail reply's order id,
// the order notice and the downloader. The popups and the seller line are the product screen's.
//
// Every index taken from my page's list is checked against the list, and the texts kept of a reply are copied into
// the screen's own bounded buffers.
#include "qv_update.h"

#include <cstdlib>
#include <cstring>

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_http_session.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_product_detail_texts.h"
#include "qv_product_purchase_texts.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qv_screen_host.h"
#include "qv_ui_parts.h"
#include "qv_update_texts.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_container.h"
#include "t_event.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_window_stack.h"

namespace update_screen {

namespace texts = qv_purchase_texts;

// Resource set of the screen's own components; ownId and the resource path in the constructor use
// the same number.
constexpr int kOwn = 206;
// Pool ids of the six star images, loaded in order into m_starImages, so index n is the picture
// shown for a rating of n (0 to 5).
constexpr int kStars[6] = {0x5B, 0x5C, 0x5D, 0x63, 0x6B, 0x6C};
constexpr int kPlaceholder = 0x6A;
constexpr int kDefaultImage = 0x62;
constexpr int kTextLook = 0x0E;
constexpr int kNumberLook = 0x53;

constexpr int kStyleOk = 1;
constexpr int kStyleWaiting = 6;
// Popup lifetimes in milliseconds: ordinary notices stay 2000 ms, the too-large notice stays 5000
// ms.
constexpr int kPopupMs = 2000;
constexpr int kTooLargeMs = 5000;
// Message-box results: 2 is the waiting popup's cancel, 3 and 4 are the network popup's retry and
// give-up, read in onPopupResult.
constexpr int kWaitingCancel = 2;
constexpr int kRetry = 3;
constexpr int kGiveUp = 4;
// Key value that handleKey treats specially; every other key goes to the download page's handler.
constexpr int kClearKey = 3;
// Scroll modes for the title label: 3 while the application runs, 4 while it is paused.
constexpr int kTickerOn = 3;
constexpr int kTickerOff = 4;
// The application event that stops the title tickers while the download popup stands.
constexpr int kTickersStop = 20495;

// Looks up a tag under root and casts it to T; a null root or a component of another type both
// give nullptr, so every caller checks the result.
template <class T>
T* find(TComponent* root, int id) {
  return root ? dynamic_cast<T*>(root->findComponentByTag(id)) : nullptr;
}

// Returns a request to the manager and always nulls the slot, so releasing the same slot twice
// only releases once.
template <class T>
void releaseSlot(T*& slot) {
  if (slot) QVRequestManager::releaseMessage(slot);
  slot = nullptr;
}

// Keeps at most size - 1 bytes and always ends the buffer, so a longer reply text is cut rather
// than overrunning; e.g. size 16 with a 20-character text keeps 15 characters. A null text leaves
// an empty string. Callers pass a size of at least 1.
void copyText(char* out, size_t size, const char* text) {
  out[0] = '\0';
  if (!text) return;
  size_t n = strnlen(text, size - 1);
  memcpy(out, text, n);
  out[n] = '\0';
}

QVRequestManager* requests() { return QVRequestManager::getInstance(); }

}  // namespace update_screen

namespace us = update_screen;

QVUpdate::QVUpdate() { setResource("resources/QVUpdate.res", us::kOwn); }

QVUpdate::~QVUpdate() { releaseMessages(); }

const TEventMapEntry* QVUpdate::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVUpdate::onComponentEvent, -1, -1, kQVAction),
                                             qvEntry(&QVUpdate::onPopupResult, 3260, 3281, kQVPopupClosed),
                                             QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

// A null list or a negative row leaves the earlier value in place, so the page can be reopened
// with only one of the two changed.
void QVUpdate::setProduct(QVMessage* purchaseList, int rowIndex) {
  if (purchaseList) {
    m_purchaseList = purchaseList;
    m_purchaseItems = purchaseList->getItemList();
  }
  if (rowIndex >= 0) m_rowIndex = rowIndex;
}

// Indexes outside 0-5 give nullptr instead of reading past the six pooled images.
TImage* QVUpdate::getStarImage(int stars) const { return stars >= 0 && stars < 6 ? m_starImages[stars].get() : nullptr; }

// ---- the page contract ----------------------------------------------------------------------------------------

void QVUpdate::onCreate() {
  TWindow* root = getRootWindow();
  m_content = us::find<TContainer>(root, ownId(0x03));
  m_panel = us::find<TContainer>(root, ownId(0x05));
  m_imageLabel = us::find<TImageLabel>(root, ownId(0x0B));
  m_titleLabel = us::find<TLabel>(root, ownId(0x09));
  m_sellerLabel = us::find<TLabel>(root, ownId(0x0D));
  m_descriptionLabel = us::find<TLabel>(root, ownId(0x0E));
  m_updateButton = us::find<TButton>(root, ownId(0x0A));
  // The star label is looked up under the content container, not the root, so it stays null when
  // the content container is missing.
  m_starLabel = us::find<TImageLabel>(m_content.get(), ownId(0x0C));
  m_exitButton = us::find<TButton>(root, ownId(0x07));
  if (TResourceReader* pool = getResourcePool()) {
    // Images are taken from the shared pool, not from the screen's own resource, hence poolId
    // rather than ownId.
    for (int i = 0; i < 6; ++i) m_starImages[i] = pool->getImage(poolId(us::kStars[i]), true, -1, -1);
    m_placeholder = pool->getImage(poolId(us::kPlaceholder), true, -1, -1);
    m_defaultImage = pool->getImage(poolId(us::kDefaultImage), true, -1, -1);
    // The pooled looks of the texts.
    TObjectRef<TComponentUi> text = pool->getComponentUi(poolId(us::kTextLook), true, nullptr);
    TObjectRef<TComponentUi> number = pool->getComponentUi(poolId(us::kNumberLook), true, nullptr);
    if (m_descriptionLabel.get() && text.get()) m_descriptionLabel->setComponentUi(text.get(), true);
    if (m_sellerLabel.get() && text.get()) m_sellerLabel->setComponentUi(text.get(), true);
    if (m_titleLabel.get() && number.get()) m_titleLabel->setComponentUi(number.get(), true);
  }
  // The update key shows its picture while it can be touched and while focused too.
  if (TButton* key = m_updateButton.get()) {
    // Copying the normal background into the focusable and focused states keeps the same picture
    // in all three states; without a normal background the button is left as the resource made it.
    if (TBackground* picture = key->getBackground(TComponent::BG_NORMAL)) {
      key->setBackground(picture, TComponent::BG_FOCUSABLE);
      key->setBackground(picture, TComponent::BG_FOCUSED);
    }
  }
  // The base runs last, after every component reference is resolved.
  QVCommonPage::onCreate();
}

void QVUpdate::onResume() {
  // The detail is fetched again only when requestBadgeCount(false) returns true; otherwise the
  // base's onResume is skipped too.
  if (!requestBadgeCount(false)) return;
  restart();
  QVCommonPage::onResume();
}

void QVUpdate::onClose() {
  // The exchange is dropped, which clears the listener, before the requests are released, so a
  // reply still under way no longer reaches this page.
  m_productId = TString();
  if (isSessionBusy()) dropExchange();
  releaseMessages();
  m_downloadShown = 0;
  QVCommonPage::onClose();
}

void QVUpdate::onPause() {
  // With no step, retryStep does nothing and onBadgeCount ignores late badge replies until restart
  // sets a step again.
  m_step = kNoStep;
  m_downloadShown = 0;
  QVPage::onPause();
}

void QVUpdate::onRetry() {
  hideMessage();
  retryStep();
}

void QVUpdate::onAppResume() {
  if (m_titleLabel.get()) m_titleLabel->setScrollMode(us::kTickerOn);
}

void QVUpdate::onAppPause() {
  if (m_titleLabel.get()) m_titleLabel->setScrollMode(us::kTickerOff);
}

// A missing session counts as not busy, so callers then skip the cancel.
bool QVUpdate::isSessionBusy() const {
  QVHttpSession* session = QVHttpSession::getInstance();
  return session && session->isBusy();
}

void QVUpdate::dropExchange() {
  us::requests()->clearListener();
  us::requests()->cancel();
  hideLoading();
}

// Each header button first drops a running exchange so the next page does not receive this page's
// replies.
bool QVUpdate::onHomeButton(TEvent*) {
  if (isSessionBusy()) dropExchange();
  return qv_header::goHome();
}

bool QVUpdate::onMyPageButton(TEvent*) {
  if (isSessionBusy()) dropExchange();
  return qv_header::goMyPage();
}

bool QVUpdate::onSearchButton(TEvent*) {
  if (isSessionBusy()) dropExchange();
  return qv_header::goSearch();
}

bool QVUpdate::onBackButton(TEvent*) {
  if (isSessionBusy()) dropExchange();
  QVPageManager::getInstance()->closePage(1);
  return true;
}

// m_product and m_imageItems point into the detail and image requests, so they are nulled together
// with those requests.
void QVUpdate::releaseMessages() {
  us::releaseSlot(m_detailMessage);
  us::releaseSlot(m_imageMessage);
  us::releaseSlot(m_orderMessage);
  us::releaseSlot(m_reportMessage);
  m_product = nullptr;
  m_imageItems = nullptr;
}

void QVUpdate::sendFromPage(QVMessage* message) {
  // The listener is set before send, so a kPosted event raised during send already reaches
  // onRequestEvent.
  us::requests()->setListener(this, message);
  if (!us::requests()->send(message)) showRequestFailed();
}

// ---- showing the product --------------------------------------------------------------------------------------

void QVUpdate::restart() {
  // Undoes showNoProduct, which made the update button unfocusable.
  if (m_updateButton.get()) m_updateButton->setFocusable(true);
  requestDetail();
}

void QVUpdate::requestDetail() {
  // The placeholder stands until onImageArrived replaces it with the default or the real image.
  if (m_imageLabel.get()) m_imageLabel->setImage(m_placeholder.get(), true, false);
  us::releaseSlot(m_detailMessage);
  m_product = nullptr;
  // A new detail request is created even when no product id is found; it then waits unsent in the
  // slot and m_step keeps its previous value.
  m_detailMessage = dynamic_cast<QVDetailMessage*>(QVRequestManager::createMessage(qvproto::kDetail));
  const int count = m_purchaseItems ? m_purchaseItems->getCount() : 0;
  // The row is checked against the list's count, so a stale index from my page resolves to no item
  // instead of an out-of-range read.
  QVItemInfo* item = m_rowIndex >= 0 && m_rowIndex < count ? m_purchaseItems->at<QVItemInfo>(m_rowIndex) : nullptr;
  if (!item || !item->getId() || !item->getId()[0] || !m_detailMessage) return;
  m_productId = TString(item->getId());
  m_step = kDetailStep;
  m_detailMessage->setProductId(m_productId.c_str());
  sendFromPage(m_detailMessage);
}

void QVUpdate::readDetail() {
  QVProductInfo* product = m_detailMessage ? m_detailMessage->getProduct() : nullptr;
  if (!product) return;
  m_product = product;
  // snprintf cuts the title to kTitleSize characters; a null title becomes an empty string.
  QVLStd_snprintf(m_title, sizeof m_title, "%s", product->getTitle() ? product->getTitle() : "");
  us::copyText(m_seller, sizeof m_seller, product->getCode13());
  // The date keeps at most 10 characters, although the buffer has room for kDateSize - 1.
  us::copyText(m_dateText, 11, product->getDateText());
  us::copyText(m_ratingText, sizeof m_ratingText, product->getRatingText());
  QVMessage* reply = m_detailMessage;
  // A negative value keeps the size from the previous detail; startUpdate compares this size
  // against the cellular limit.
  if (reply->getCurrentPage() >= 0) m_contentSize = reply->getCurrentPage();
  if (const char* description = m_detailMessage->getLongText()) m_description = TString(description);
  // The texts are shown before the image request goes out, so they appear while the image is still
  // loading.
  showProduct();
  requestImage();
}

void QVUpdate::showProduct() {
  if (m_titleLabel.get()) m_titleLabel->setText(TString(m_title));
  if (m_sellerLabel.get())
    m_sellerLabel->setText(QVProductDetail::makeProviderLine(m_sellerLabel.get(), m_seller, m_dateText));
  if (m_descriptionLabel.get()) m_descriptionLabel->setText(m_description);
  // A rating outside 0-5 (or no number at all) keeps the stars shown before.
  char* end = nullptr;
  // strtol sets end to the start of the text when no digits are read; e.g. "4" shows the four-star
  // image, while "7", "-1" or "" leave the label as it was.
  long rating = std::strtol(m_ratingText, &end, 10);
  if (end != m_ratingText && rating >= 0 && rating <= 5 && m_starLabel.get())
    m_starLabel->setImage(m_starImages[rating].get(), true, false);
  if (m_content.get()) m_content->repaint();
}

void QVUpdate::showNoProduct() {
  if (m_titleLabel.get()) m_titleLabel->setText(TString(qv_product_texts::kNoProductTitle));
  if (m_sellerLabel.get()) m_sellerLabel->setText(TString(qv_update_texts::kNoProductSeller));
  if (m_descriptionLabel.get()) m_descriptionLabel->setText(TString(""));
  if (m_updateButton.get()) m_updateButton->setFocusable(false);
  // The zero-star image clears any rating shown before.
  if (m_starLabel.get()) m_starLabel->setImage(m_starImages[0].get(), true, false);
  if (m_content.get()) m_content->repaint();
}

void QVUpdate::showDefaultImage() {
  if (!m_imageLabel.get()) return;
  m_imageLabel->setImage(m_defaultImage.get(), true, false);
  m_imageLabel->repaint();
}

void QVUpdate::requestImage() {
  us::releaseSlot(m_imageMessage);
  m_imageItems = nullptr;
  if (!m_product) return;
  // The image request is built from the product record, so it needs a successful readDetail first.
  m_imageMessage = static_cast<QVImageMessage*>(QVRequestManager::createImageRequest(m_product));
  if (!m_imageMessage) return;
  m_imageItems = static_cast<QVMessage*>(m_imageMessage)->getItemList();
  m_step = kImageStep;
  sendFromPage(m_imageMessage);
}

void QVUpdate::onImageArrived(QVMessage* message) {
  // The default image goes up first, so a batch whose first item has no image still replaces the
  // placeholder.
  showDefaultImage();
  QVRecordList* images = message ? message->getItemList() : nullptr;
  const int count = images ? images->getCount() : 0;
  auto* first = count > 0 ? images->at<QVImageItem>(0) : nullptr;
  if (TImage* image = first ? first->getImage() : nullptr) {
    if (m_imageLabel.get()) {
      m_imageLabel->setImage(image, true, false);
      m_imageLabel->repaint();
    }
  }
  // More images of the batch to come: the page stays their listener.
  if (message && message->kind == qvproto::kImageBatch && count > 0 && message->getPageCount() < count - 1) return;
  us::requests()->clearListener();
  endProgress();
}

void QVUpdate::endProgress() {
  // While the download popup is up, the wait is a message, not the loading popup, so the other
  // hide is used; content regains focus in both cases.
  if (m_downloadShown) {
    m_downloadShown = 0;
    hideMessage();
  } else {
    hideLoading();
  }
  setContentFocusable(true);
}

void QVUpdate::setContentFocusable(bool on) {
  if (m_content.get()) m_content->setFocusable(on);
}

// ---- the update button and the download sequence ------------------------------------------------------------

bool QVUpdate::onComponentEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case ownId(0x0A):
      startUpdate();
      return true;
    case ownId(0x07):
      qv_header::endStore();
      return true;
    default:
      // Tags other than the update and exit buttons go to the top menu's handler.
      return onTopMenuEvent(event);
  }
}

void QVUpdate::startUpdate() {
  // Only a cellular connection applies the limit: a content size of 10485760 bytes or more is
  // refused there with the 5000 ms notice, and nothing is sent.
  if (QVLStd_getNetworkKind() == QVLSTD_NET_CELLULAR && m_contentSize >= kCellularSizeLimit) {
    showMessage(kPopupTooLarge, us::kStyleOk, TString(us::texts::kTooLarge), this, true, us::kTooLargeMs, false, 0);
    return;
  }
  // Without a detail record there is nothing to download, so the failure popup is shown instead of
  // the report.
  if (!m_product) {
    endProgress();
    showMessage(kPopupDownloadFailed, us::kStyleOk, TString(us::texts::kDownloadFailed), this, true, us::kPopupMs, false, 0);
    return;
  }
  // The report is the first request of the update sequence: report, then badge count, then
  // descriptor, then order notice, then the downloader.
  sendProductReport();
}

void QVUpdate::sendProductReport() {
  us::releaseSlot(m_reportMessage);
  m_reportMessage = dynamic_cast<QVProductReportMessage*>(QVRequestManager::createMessage(qvproto::kProductReport));
  if (!m_reportMessage) return;
  m_reportMessage->setProductId(m_productId.c_str());
  m_step = kReportStep;
  sendFromPage(m_reportMessage);
}

// The descriptor fetch starts only on an accepted badge reply after the report has been answered,
// so badge replies at other steps only update the base.
void QVUpdate::onBadgeCount(int event, int word) {
  QVCommonPage::onBadgeCount(event, word);
  if (event != QVRequestManager::kAccepted || m_step != kReportAnswered) return;
  updateBadge();
  hideLoading();
  m_step = kDescriptorStep;
  startDescriptorFetch();
}

void QVUpdate::startDescriptorFetch() {
  if (!m_product) return;
  // The detail reply's extra text travels with the descriptor request and is also the order id in
  // sendOrderNotice.
  requestDescriptor(m_product, m_detailMessage ? m_detailMessage->getExtraText() : nullptr);
}

void QVUpdate::sendOrderNotice() {
  us::releaseSlot(m_orderMessage);
  m_orderMessage = dynamic_cast<QVOrderMessage*>(QVRequestManager::createMessage(qvproto::kOrder));
  if (!m_orderMessage) return;
  m_orderMessage->setProductId(m_productId.c_str());
  // Without a detail request, the order id is sent as an empty string.
  m_orderMessage->setOrderId(m_detailMessage ? m_detailMessage->getExtraText() : "");
  m_step = kOrderStep;
  sendFromPage(m_orderMessage);
}

void QVUpdate::onOrderFailed() {
  us::requests()->clearListener();
  endProgress();
  showMessage(kPopupOrderFailed, us::kStyleOk, TString(us::texts::kOrderFailed), this, true, us::kPopupMs, false, 0);
  // The default image replaces whatever image was shown before the order failed.
  showDefaultImage();
}

void QVUpdate::onDownloadEvent(int code, int requestKind) {
  // Only events of the descriptor request are handled; events of other download kinds are ignored.
  if (requestKind != kDescriptorRequest) return;
  switch (code) {
    case kDescriptorSent:
      // The flag makes endProgress close the popup with hideMessage rather than hideLoading.
      m_downloadShown = 1;
      setContentFocusable(false);
      hideLoading();
      if (m_step == kDescriptorStep) {
        // The tickers are stopped and the waiting popup with no timeout is shown only while the
        // step is still the descriptor step; otherwise only the flag and the focus change.
        if (QVScreenHost* host = QVScreenHost::get()) host->postDelayedEvent(us::kTickersStop, 1);
        setMessageOption(true);
        applyMessageOption();
        showMessage(kPopupPreparing, us::kStyleWaiting, TString(us::texts::kPreparing), this, false, 0, false, 0);
      }
      break;
    case kNoDescriptorUrl:
    case kNoReply:
      endProgress();
      showMessage(kPopupDownloadFailed, us::kStyleOk, TString(us::texts::kDownloadFailed), this, true, us::kPopupMs, false, 0);
      break;
    case kDescriptorUrl:
      // A descriptor URL moves the sequence on to the order notice, and its acceptance launches
      // the downloader.
      sendOrderNotice();
      break;
    case kDownloaderFailed:
      endProgress();
      // hideMessage is called again here because endProgress only hides the loading popup when the
      // download flag is clear.
      hideMessage();
      showMessage(kPopupLaunchFailed, us::kStyleOk, TString(us::texts::kLaunchFailed), this, true, us::kPopupMs, false, 0);
      break;
    case kDownloaderStarted:
      endProgress();
      // After a successful launch, the window stack skips its next flush.
      if (TWindowStack* stack = QVUi_windowStack()) stack->suppressNextFlush();
      break;
    case kUnexpectedReply:
      endProgress();
      break;
    default:
      break;
  }
}

// Resends the request the current step is waiting on; kNoStep and kReportAnswered resend nothing.
void QVUpdate::retryStep() {
  switch (m_step) {
    case kDetailStep:
      requestDetail();
      break;
    case kImageStep:
      requestImage();
      break;
    case kDescriptorStep:
      startDescriptorFetch();
      break;
    case kOrderStep:
      sendOrderNotice();
      break;
    case kReportStep:
      sendProductReport();
      break;
    default:
      break;
  }
}

// ---- the request listener -------------------------------------------------------------------------------------

void QVUpdate::onRequestEvent(int event, void* context) {
  auto* message = static_cast<QVMessage*>(context);
  // Badge-count replies belong to the common page and never touch the step logic here.
  if (message && message->kind == qvproto::kBadgeCount) {
    QVCommonPage::onRequestEvent(event, context);
    return;
  }
  bool runBase = true;
  switch (event) {
    case QVRequestManager::kPosted:
      // On the order step, the wait is marked as the download popup, so endProgress later closes
      // it as a message.
      m_downloadShown = m_step == kOrderStep ? 1 : 0;
      showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
    case QVRequestManager::kRefused:
      switch (m_step) {
        case kDetailStep:
          // The failed detail request is reset and the record pointer dropped, so startUpdate
          // later shows the download-failed popup.
          if (m_detailMessage) m_detailMessage->reset();
          m_product = nullptr;
          showMessage(kPopupNotUsable, us::kStyleOk, TString(qv_product_texts::kNotUsable), this, true, us::kPopupMs, false,
                      0);
          showDefaultImage();
          showNoProduct();
          endProgress();
          break;
        case kImageStep:
          // A failed image request is handled like an empty batch: the default image, then the end
          // of the wait.
          onImageArrived(nullptr);
          break;
        case kOrderStep:
          onOrderFailed();
          // The order-failed popup is already up, and the base's own failure handling is skipped.
          runBase = false;
          break;
        case kReportStep:
          us::requests()->clearListener();
          m_step = kReportAnswered;
          showDefaultImage();
          // A failed report does not stop the update: the badge count is still requested, and its
          // reply starts the descriptor fetch.
          requestBadgeCount(false);
          runBase = false;
          break;
        default:
          endProgress();
          break;
      }
      break;
    case QVRequestManager::kAccepted:
      switch (m_step) {
        case kDetailStep:
          us::requests()->clearListener();
          readDetail();
          break;
        case kOrderStep:
          us::requests()->clearListener();
          // The downloader starts only after the order notice is accepted.
          startDownloaderLaunch();
          break;
        case kReportStep:
          us::requests()->clearListener();
          m_step = kReportAnswered;
          requestBadgeCount(true);
          break;
        default:
          break;
      }
      // The detail goes on to its image request, whose wait stays up.
      if (m_step != kImageStep && m_step != kReportAnswered) endProgress();
      break;
    case QVRequestManager::kImageStep:
      onImageArrived(message);
      break;
    case QVRequestManager::kCancelled:
      // A cancelled request shows the not-usable popup; on the report step the sequence still goes
      // on through the badge count.
      showMessage(kPopupNotUsable, us::kStyleOk, TString(qv_product_texts::kNotUsable), this, true, us::kPopupMs, false, 0);
      endProgress();
      us::requests()->clearListener();
      if (m_step == kReportStep) {
        m_step = kReportAnswered;
        requestBadgeCount(true);
      }
      break;
    default:
      endProgress();
      break;
  }
  // The base sees every event except badge counts and the two failures that set runBase to false.
  if (runBase) QVPage::onRequestEvent(event, context);
}

// ---- popups and keys ------------------------------------------------------------------------------------------

bool QVUpdate::onPopupResult(TEvent* event) {
  auto* box = dynamic_cast<TMessageBox*>(event ? event->getComponent() : nullptr);
  if (!box) return false;
  const int result = box->getResult();
  // Every popup result is also passed to onMessageResult at the end, handled here or not.
  switch (box->getTag()) {
    case kPopupNetwork:
      if (result == us::kRetry) {
        // Retry resends the current step's request; give-up shows the empty product view.
        retryStep();
      } else if (result == us::kGiveUp) {
        showNoProduct();
        endProgress();
      }
      break;
    case kPopupProtocol:
      showNoProduct();
      endProgress();
      break;
    case kPopupLaunchFailed:
    case 3275:
    case kPopupDownloadFailed:
      // After these failure popups, the product is fetched again and the update button becomes
      // focusable.
      restart();
      break;
    case kPopupPreparing:
      if (result == us::kWaitingCancel) {
        // Cancel only reaches the request manager and clears the pending launch while the session
        // is busy; the product is fetched again either way.
        if (isSessionBusy()) {
          us::requests()->cancel();
          setLaunchPending(0);
        }
        restart();
      }
      break;
    case kPopupOrderFailed:
      // Even after the order notice fails, the exchange is cancelled and the downloader is
      // launched.
      us::requests()->cancel();
      us::requests()->clearListener();
      startDownloaderLaunch();
      break;
    case kPopupNotUsable:
      // The popup ends the wait and gives focus back to the content.
      setContentFocusable(true);
      hideLoading();
      break;
    default:
      break;
  }
  return onMessageResult(event);
}

bool QVUpdate::handleKey(TEvent* event) {
  if (!event || event->getKeyValue() != us::kClearKey) return QVDownloadPage::handleKey(event);
  const bool busy = isSessionBusy();
  // During the detail fetch, the clear key leaves the page only while a request is running and no
  // message is shown; a shown message swallows the key.
  if (m_step == kDetailStep) {
    if (isMessageShown()) return true;
    if (busy) {
      us::requests()->clearListener();
      QVPageManager::getInstance()->closePage(1);
      return true;
    }
  } else if (m_step == kDescriptorStep) {
    if (isMessageShown()) return true;
    // During the descriptor fetch, the clear key cancels it and starts over from the detail
    // instead of leaving the page.
    if (busy) {
      us::requests()->cancel();
      setLaunchPending(0);
      endProgress();
      restart();
      return true;
    }
  }
  endProgress();
  if (m_content.get()) m_content->repaint();
  // In every other case the wait ends, and false lets the key go on to other handlers.
  return false;
}
