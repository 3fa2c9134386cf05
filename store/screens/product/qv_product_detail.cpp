// The product detail screen's page contract, its item sources, the detail and icon requests and their replies,
// and stepping through the list it was opened from. What it draws is laid out by qv_product_detail_layout.cpp.
//
// Every index the screen takes from a list is checked against the list, and the texts it keeps of a reply are
// copied into its own bounded buffers.
#include "qv_product_detail.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "qv_event_table.h"
#include "qv_http_session.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_product_detail_texts.h"
#include "qv_product_review_list.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"

namespace {

// Page ids passed to the page manager: the catalogue is matched in the history, and the others are
// opened or replace this page.
constexpr int kCataloguePage = 2;
constexpr int kSubCategoryPage = 3;
constexpr int kReviewListPage = 6;
constexpr int kMyPage = 15;
constexpr int kSearchPage = 9;
constexpr int kSsmSearchPage = 37;
constexpr int kTitleAlignment = 17;
// Scroll modes for the title and heading: on while the application runs, off while it is paused
// and for a heading outside the catalogue.
constexpr int kTickerOn = 3;
constexpr int kTickerOff = 4;

// Copies at most size - 1 bytes of a text (none for null) into a buffer of `size`, ending it.
void copyText(char* out, size_t size, const char* text) {
  // Example: with size 8 and the text "ABCDEFGHIJ", strnlen stops at 7, so "ABCDEFG" is copied and
  // ended at out[7]. A null text leaves an empty string. A null buffer or size 0 leaves it
  // untouched.
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!text) return;
  size_t n = strnlen(text, size - 1);
  memcpy(out, text, n);
  out[n] = '\0';
}

// Releases a message through the request manager and clears its slot.
template <class T>
void releaseSlot(T*& slot) {
  // The slot is nulled after release, so a second call on the same slot releases nothing.
  if (slot) QVRequestManager::releaseMessage(slot);
  slot = nullptr;
}

}  // namespace

QVProductDetail::QVProductDetail() = default;

// The order message is released only here; onClose keeps it.
QVProductDetail::~QVProductDetail() {
  releaseMessages();
  releaseSlot(m_paymentMessage);
  releaseSlot(m_orderMessage);
  releaseSlot(m_reportMessage);
}

const TEventMapEntry* QVProductDetail::getEventMap() {
  // Popups tagged 3260 to 3294 reach onPopupResult, which gives the purchase flow the result
  // before the base handler.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVProductDetail::onComponentEvent, -1, -1, kQVAction),
      qvEntry(&QVSearchBarPage::onSearchSubmit, QVSearchBarPage::kSearchField, kQVEntryFinished),
      qvEntry(&QVProductDetail::onPopupResult, 3260, 3294, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// ---- the item sources -----------------------------------------------------------------------------------------

void QVProductDetail::setItemList(QVRecordList* products, int index, const TString& heading, int genre) {
  // A null list is ignored, and the previous source, index and mode stay.
  if (!products) return;
  m_itemList = products;
  enterList(kModeItems, index, heading, genre);
}

void QVProductDetail::setBannerList(QVRecordList* banners, int index, const TString& heading, int genre) {
  if (!banners) return;
  m_bannerList = banners;
  enterList(kModeBanners, index, heading, genre);
}

// A negative index or an empty heading keeps what the page already had.
void QVProductDetail::enterList(int mode, int index, const TString& heading, int genre) {
  // The mode always changes. Example: index -1 keeps the current m_index. An empty heading keeps
  // both the heading and the genre, because the genre is taken only together with a heading.
  m_entryMode = mode;
  if (index >= 0) m_index = index;
  if (heading.length() > 0) {
    m_heading = heading;
    m_genre = genre;
  }
}

void QVProductDetail::setSingleItem(QVItemInfo* item, const char* heading) {
  // A null item changes nothing. With a null heading, the item is stored but the mode, heading and
  // m_openedFromOne stay as they were.
  if (!item) return;
  m_singleItem = item;
  if (!heading) return;
  m_heading = TString(heading);
  m_entryMode = kModeSingleItem;
  m_openedFromOne = 1;
}

void QVProductDetail::setListMessage(QVMessage* listMessage, int index, const char* heading, int listKind, int genre) {
  if (!listMessage) return;
  m_listMessage = listMessage;
  m_itemList = listMessage->getItemList();
  QVRecordList* items = m_itemList;
  // The flag comes from the item at the index when it is in range, and is 0 otherwise.
  auto* item = items && index >= 0 && index < items->getCount() ? items->at<QVProductInfo>(index) : nullptr;
  m_itemFlag = item ? item->getFlag() : 0;
  if (index >= 0) m_index = index;
  // A null heading, as from onPageArrived, stops here: only the list, flag and index change. A
  // listKind of -1 keeps the mode, 0 or 1 chooses items, and 2 or more chooses a paged list.
  if (!heading) return;
  m_heading = TString(heading);
  if (listKind != -1) m_entryMode = listKind < 2 ? kModeItems : kModePagedList;
  m_genre = genre;
}

QVItemInfo* QVProductDetail::currentItem() const {
  // Every list index is range-checked. An unknown mode gives null.
  switch (m_entryMode) {
    case kModeBanners:
      return m_bannerList && m_index >= 0 && m_index < m_bannerList->getCount() ? m_bannerList->at<QVItemInfo>(m_index)
                                                                                : nullptr;
    case kModeItems:
    case kModePagedList:
      return m_itemList && m_index >= 0 && m_index < m_itemList->getCount() ? m_itemList->at<QVItemInfo>(m_index)
                                                                            : nullptr;
    case kModeSingleItem:
      return m_singleItem;
    default:
      return nullptr;
  }
}

int QVProductDetail::currentListCount() const {
  // Any mode other than the three list modes counts the single item, 1 or 0.
  if (m_entryMode == kModeBanners) return m_bannerList ? m_bannerList->getCount() : 0;
  if (m_entryMode == kModeItems || m_entryMode == kModePagedList) return m_itemList ? m_itemList->getCount() : 0;
  return m_singleItem ? 1 : 0;
}

bool QVProductDetail::isRestrictedItem() const {
  QVItemInfo* item = currentItem();
  if (!item) return false;
  // In the list modes the item is taken as a product and its m_digit is compared. In any other
  // mode it is taken as a banner and its value is compared. A failed cast gives false.
  if (m_entryMode == kModeItems || m_entryMode == kModePagedList) {
    auto* product = dynamic_cast<QVProductInfo*>(item);
    return product && product->m_digit == 4;
  }
  auto* banner = dynamic_cast<QVBannerInfo*>(item);
  return banner && banner->getValue() == 4;
}

void QVProductDetail::updateAgeCategory() {
  // The class is worked out once and then kept until it is reset elsewhere. It stays unknown
  // without a member or with flag A unset. Example: age 16 gives kAge14To18, 19 gives kAge19, and
  // 13 gives kAgeUnder14.
  if (m_ageClass != kAgeUnknown) return;
  QVMemberInfo* member = QVRequestManager::getInstance()->member();
  if (!member || !member->getFlagA()) return;
  int age = QVUtil::getAge(member->getBirthDate());
  m_ageClass = age >= 19 ? kAge19 : age >= 14 ? kAge14To18 : kAgeUnder14;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVProductDetail::onCreate() {
  buildComponents();
  // The screen below this one: the new screen is not in the history yet.
  QVPageManager* pages = QVPageManager::getInstance();
  // The page count indexes the top of the history, which is the screen this one was opened from.
  bool fromCatalogue = pages->getHistoryId(pages->getPageCount()) == kCataloguePage;
  if (m_genreButton.get()) m_genreButton->setVisible(fromCatalogue);
  if (m_headingLabel.get()) {
    // The genre button shows only over the catalogue. Without it, the heading widens from 260 to
    // 340 pixels and its ticker is off.
    m_headingLabel->setBounds(64, 0, fromCatalogue ? 260 : 340, 56);
    if (!fromCatalogue) m_headingLabel->setScrollMode(kTickerOff);
  }
  QVSearchBarPage::onCreate();
}

void QVProductDetail::onResume() {
  // A false badge request ends the resume before anything loads or the base resumes.
  if (!requestBadgeCount(false)) return;
  updateAgeCategory();
  // A pending purchase goes on instead of reloading the product, and the base resume is skipped.
  if (m_purchasePending) {
    continuePendingPurchase();
    return;
  }
  loadProduct();
  QVCommonPage::onResume();
  // This clears the mark after loadProduct, so readDetail treats its next minor-restricted reply
  // as the first since the resume.
  m_shownOnce = 0;
}

void QVProductDetail::onClose() {
  // A running exchange is cancelled before its messages are released.
  if (isSessionBusy()) cancelExchange();
  releaseMessages();
  releaseSlot(m_paymentMessage);
  releaseSlot(m_reportMessage);
  m_waitingPopup = 0;
  g_purchaseOutcomePending = 0;
  QVCommonPage::onClose();
}

void QVProductDetail::onPause() {
  // With the state cleared, a later retry falls to requestDetail in resendRequest.
  m_requestState = kNoRequest;
  m_waitingPopup = 0;
  QVSearchBarPage::onPause();
}

void QVProductDetail::onRetry() {
  // The retry repeats the request the current state names.
  hideMessage();
  resendRequest();
}

void QVProductDetail::onAppResume() {
  if (m_titleLabel.get()) m_titleLabel->setScrollMode(kTickerOn);
  if (m_headingLabel.get()) m_headingLabel->setScrollMode(kTickerOn);
}

void QVProductDetail::onAppPause() {
  if (m_titleLabel.get()) m_titleLabel->setScrollMode(kTickerOff);
  if (m_headingLabel.get()) m_headingLabel->setScrollMode(kTickerOff);
}

bool QVProductDetail::isSessionBusy() const {
  QVHttpSession* session = QVHttpSession::getInstance();
  // Without a session, nothing counts as busy.
  return session && session->isBusy();
}

void QVProductDetail::cancelExchange() {
  QVRequestManager* requests = QVRequestManager::getInstance();
  requests->clearListener();
  requests->cancel();
  hideLoading();
}

// The header buttons go where qv_header's do, but they first cancel a running exchange and drop a
// pending purchase outcome. Back also clears the launch flag.
bool QVProductDetail::onHomeButton(TEvent*) {
  if (isSessionBusy()) cancelExchange();
  g_purchaseOutcomePending = 0;
  QVPageManager::getInstance()->backToRoot(1);
  return true;
}

bool QVProductDetail::onMyPageButton(TEvent*) {
  if (isSessionBusy()) cancelExchange();
  g_purchaseOutcomePending = 0;
  QVPageManager* pages = QVPageManager::getInstance();
  pages->backToRoot(0);
  pages->openPage(kMyPage);
  return true;
}

bool QVProductDetail::onSearchButton(TEvent*) {
  if (isSessionBusy()) cancelExchange();
  g_purchaseOutcomePending = 0;
  QVPageManager* pages = QVPageManager::getInstance();
  pages->backToRoot(0);
  pages->openPage(QVUtil::isSsmModel() ? kSsmSearchPage : kSearchPage);
  return true;
}

bool QVProductDetail::onBackButton(TEvent*) {
  if (isSessionBusy()) cancelExchange();
  g_purchaseOutcomePending = 0;
  setLaunchPending(0);
  QVPageManager::getInstance()->closePage(1);
  return true;
}

// ---- the components' events -----------------------------------------------------------------------------------

bool QVProductDetail::onComponentEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int id = source->getTag();
  // Buy returns true at once. Every other case, known or not, ends in onTopMenuEvent.
  switch (id) {
    case ownId(0x05):
      stepPrevious();
      break;
    case ownId(0x06):
      stepNext();
      break;
    case ownId(0x35):
    case ownId(0x10):
      buy();
      return true;
    case ownId(0x34):
    case ownId(0x31):
      download();
      break;
    case ownId(0x36):
    case ownId(0x1A):
      addToWishList();
      break;
    case ownId(0x33): {
      QVPageManager* pages = QVPageManager::getInstance();
      // The review list gets this product's type, id and title before it is opened.
      if (auto* reviews = dynamic_cast<QVProductReviewList*>(pages->getPage(kReviewListPage)))
        reviews->setProduct(m_reviewListType, m_productId, m_title);
      pages->openPage(kReviewListPage);
      break;
    }
    case ownId(0x20): {
      // The sub-category screen has no genre entry yet: it opens on its own default.
      QVPageManager::getInstance()->replacePage(kSubCategoryPage);
      break;
    }
    // Tab moves: these go from the start or information tab to reviews, 0x38 goes from reviews to
    // information, 0x16 goes from screenshots to information, and 0x15 or 0x32 go from screenshots
    // to reviews. Any other tab ignores the button.
    case ownId(0x41):
    case ownId(0x42):
      if (m_currentTab == kTabStart || m_currentTab == kTabInformation) setTab(kTabReviews);
      break;
    case ownId(0x38):
      if (m_currentTab == kTabReviews) setTab(kTabInformation);
      break;
    case ownId(0x16):
      if (m_currentTab == kTabScreenshots) setTab(kTabInformation);
      break;
    case ownId(0x15):
    case ownId(0x32):
      if (m_currentTab == kTabScreenshots) setTab(kTabReviews);
      break;
    default:
      break;
  }
  return onTopMenuEvent(event);
}

bool QVProductDetail::onPopupResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  // A box that is not a TMessageBox passes result 0.
  onPurchasePopup(box->getTag(), messageBox ? messageBox->getResult() : 0);
  return onMessageResult(event);
}

// ---- requests -------------------------------------------------------------------------------------------------

void QVProductDetail::releaseMessage(QVMessage*& slot) { releaseSlot(slot); }

// m_product, m_reviewList and m_imageList point into the released replies, so they are cleared
// with them.
void QVProductDetail::releaseMessages() {
  releaseSlot(m_detailMessage);
  releaseSlot(m_imageMessage);
  releaseSlot(m_wishMessage);
  m_product = nullptr;
  m_reviewList = nullptr;
  m_imageList = nullptr;
}

void QVProductDetail::resendRequest() {
  // Every state without its own case, including no request and the page steps, falls to the detail
  // request.
  switch (m_requestState) {
    case kWishRequest:
      addToWishList();
      break;
    case kIconRequest:
      requestIcon();
      break;
    case kFreePayment:
      requestFreePayment();
      break;
    case kOrderNotice:
      requestOrderNotice();
      break;
    case kProductReport:
      requestProductReport();
      break;
    default:
      requestDetail();
      break;
  }
}

void QVProductDetail::loadProduct() {
  // Focus and the information panel are restored on every load, whatever follows.
  setMainPaneFocusable(true);
  if (m_focusBox.get()) m_focusBox->setFocusable(true);
  if (m_infoPanel.get()) m_infoPanel->setFocusable(true);
  if (m_adultNotice.get()) m_adultNotice->setVisible(false);
  if (m_infoExtra.get()) m_infoExtra->setVisible(true);
  // With no source, or with a negative index outside single-item mode, nothing is requested. The
  // detail is requested only on the start tab, which the step methods set first.
  if (!m_bannerList && !m_itemList && !m_singleItem) return;
  if (m_index < 0 && m_entryMode != kModeSingleItem) return;
  if (m_currentTab == kTabStart) requestDetail();
}

void QVProductDetail::requestDetail() {
  if (m_icon.get()) m_icon->setImage(m_iconPlaceholder.get(), true, false);
  // The old reply is released before a new message is made, so a reply still arriving cannot mix
  // with the new one.
  releaseSlot(m_detailMessage);
  m_product = nullptr;
  m_reviewList = nullptr;
  m_detailMessage = static_cast<QVDetailMessage*>(QVRequestManager::createMessage(qvproto::kDetail));
  QVItemInfo* item = currentItem();
  // A missing item shows the empty page but keeps the new, unsent message.
  if (!item) {
    showNoProduct();
    return;
  }
  copyText(m_productId, sizeof m_productId, item->getId());
  // An empty id or a failed creation returns without a request and leaves the state as it was.
  if (!m_productId[0] || !m_detailMessage) return;
  m_requestState = kDetailRequest;
  if (m_titleLabel.get()) m_titleLabel->setAlignment(kTitleAlignment);
  m_detailMessage->setProductId(m_productId);
  m_detailMessage->setParam1(1);
  m_detailMessage->setParam3(5);
  m_detailMessage->setParam2(1);
  QVRequestManager* requests = QVRequestManager::getInstance();
  setRequestWord(1);
  requests->setListener(this, m_detailMessage);
  // A refused send shows the failure at once. Otherwise the outcome arrives through
  // onRequestEvent.
  if (!requests->send(m_detailMessage)) showRequestFailed();
}

void QVProductDetail::requestIcon() {
  // The state is set before the checks, so a retry repeats the icon request even when nothing was
  // sent.
  m_requestState = kIconRequest;
  releaseSlot(m_imageMessage);
  m_imageList = nullptr;
  if (!m_product) return;
  m_imageMessage = static_cast<QVImageMessage*>(QVRequestManager::createImageRequest(m_product));
  if (!m_imageMessage) return;
  // The image list points into the new message and is read by no one until the icon step.
  m_imageList = static_cast<QVMessage*>(m_imageMessage)->getItemList();
  QVRequestManager* requests = QVRequestManager::getInstance();
  setRequestWord(1);
  requests->setListener(this, m_imageMessage);
  if (!requests->send(m_imageMessage)) showRequestFailed();
}

void QVProductDetail::readDetail(QVDetailMessage* reply) {
  QVProductInfo* product = reply ? reply->getProduct() : nullptr;
  if (!product) return;
  m_product = product;
  // Every text is copied into a bounded buffer. Negative numbers in the reply keep the previous
  // count, size, price and purchase state.
  copyText(m_title, sizeof m_title, product->getTitle());
  copyText(m_provider, sizeof m_provider, product->getCode13());
  copyText(m_date, sizeof m_date, product->getDateText());
  QVMessage* message = reply;
  if (product->getCount() >= 0) m_count = product->getCount();
  if (message->getCurrentPage() >= 0) m_size = message->getCurrentPage();
  if (product->getPrice() >= 0) m_price = product->getPrice();
  if (message->getPageCount() >= 0) m_purchaseState = message->getPageCount();
  // Example: a price of 0 marks the product free, and a price of 1500 does not.
  m_free = m_price < 1 ? 1 : 0;
  copyText(m_ratingText, sizeof m_ratingText, product->getRatingText());
  m_reviewList = reply->getReviewList();
  const char* description = product->getDescription();
  m_description = TString(description ? description : "");
  m_description += TString(qv_product_texts::kChargeNotice);
  showProduct();

  // Restricted products follow the age class. A minor sees the restricted layout only after an
  // earlier product was shown since the resume; otherwise they get the popup alone. An unknown age
  // gets the restricted layout, the adult-check popup and verification. kAge19 goes on as normal.
  if (isRestrictedItem()) {
    switch (m_ageClass) {
      case kAge14To18:
      case kAgeUnder14:
        if (m_shownOnce) {
          showRestricted();
          layoutDescription();
          updateNeighbourTitles();
          layoutTabs();
          hideLoading();
          return;
        }
        hideLoading();
        showMessage(kPopupMinorRestricted, 1, TString(qv_product_texts::kMinorRestricted), this, true, 2000, false, 0);
        return;
      case kAgeUnknown:
        showRestricted();
        layoutDescription();
        hideLoading();
        showMessage(kPopupAdultCheck, 1, TString(qv_product_texts::kAdultCheck), this, true, 2000, false, 0);
        prepareAdultVerification();
        return;
      default:
        break;
    }
  }
  // Only a fully shown product sets the mark, and only this path requests the icon, which ends the
  // wait.
  m_shownOnce = 1;
  layoutDescription();
  showReviews(reply);
  layoutTabs();
  requestIcon();
}

void QVProductDetail::onIconArrived(QVMessage* message) {
  QVRecordList* images = message ? message->getItemList() : nullptr;
  int count = images ? images->getCount() : 0;
  // More images than the one just fetched: the last one ends the request.
  if (message && message->kind == qvproto::kImageBatch && count > 0 && message->getPageCount() < count - 1) return;
  auto* item = count > 0 ? images->at<QVImageItem>(count - 1) : nullptr;
  TImage* image = item ? item->getImage() : nullptr;
  if (m_icon.get()) {
    // A null message, as from a refused icon request, or a missing image shows the no-image icon.
    m_icon->setImage(image ? image : m_noImageIcon.get(), true, false);
    m_icon->repaint();
  }
  QVRequestManager::getInstance()->clearListener();
  closeWait();
  updateNeighbourTitles();
  showPurchaseResults();
}

// ---- the request listener -------------------------------------------------------------------------------------

void QVProductDetail::onRequestEvent(int event, void* context) {
  auto* message = static_cast<QVMessage*>(context);
  // Badge-count messages go to the base alone and never reach the request states below. During the
  // forced refresh, every end other than posted or accepted calls onBadgeCount with 0.
  if (message && message->kind == qvproto::kBadgeCount) {
    QVCommonPage::onRequestEvent(event, context);
    // The forced count after the product report: the download follows whatever its end (the base passes on only
    // an accepted reply).
    if (m_requestState == kBadgeRefresh && event != QVRequestManager::kPosted && event != QVRequestManager::kAccepted)
      onBadgeCount(event, 0);
    return;
  }
  QVRequestManager* requests = QVRequestManager::getInstance();
  bool runBase = true;
  switch (event) {
    case QVRequestManager::kPosted:
      // The payment, download and order-notice requests wait behind a popup, and the others behind
      // the loading indicator; closeWait later hides the matching one.
      m_waitingPopup = m_requestState == kFreePayment || m_requestState == kDownloadRequest ||
                               m_requestState == kOrderNotice
                           ? 1
                           : 0;
      startWait();
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kRefused:
      requests->clearListener();
      switch (m_requestState) {
        // A refused detail clears the reply and shows the empty page with its popup, and the base
        // handler is skipped.
        case kDetailRequest:
          if (m_detailMessage) m_detailMessage->reset();
          m_product = nullptr;
          m_reviewList = nullptr;
          showMessage(kPopupNotUsable, 1, TString(qv_product_texts::kNotUsable), this, true, 2000, false, 0);
          showNoProduct();
          updateNeighbourTitles();
          layoutTabs();
          closeWait();
          runBase = false;
          break;
        case kWishRequest:
        case kFreePayment:
        case kOrderNotice:
        case kProductReport:
          // For purchase requests, the base runs only when onPurchaseReply does not take the
          // event.
          runBase = !onPurchaseReply(event, message);
          break;
        case kIconRequest:
          onIconArrived(nullptr);
          break;
        default:
          closeWait();
          break;
      }
      break;
    case QVRequestManager::kFailed:
      requests->clearListener();
      // A paid product's order notice that failed on the way ends like a refused one (its popup, then the launch).
      if (m_requestState == kOrderNotice && onPurchaseReply(event, message)) {
        runBase = false;
        break;
      }
      if (m_requestState == kProductReport) onPurchaseReply(event, message);
      if (m_icon.get()) m_icon->setImage(m_noImageIcon.get(), true, false);
      closeWait();
      break;
    case QVRequestManager::kAccepted:
      // Icon replies arrive as kImageStep, not here.
      switch (m_requestState) {
        case kDetailRequest:
          readDetail(m_detailMessage);
          break;
        case kNextPage:
        case kPreviousPage:
          onPageArrived();
          break;
        case kWishRequest:
        case kFreePayment:
        case kOrderNotice:
        case kProductReport:
          onPurchaseReply(event, message);
          break;
        default:
          break;
      }
      break;
    case QVRequestManager::kImageStep:
      onIconArrived(message);
      break;
    case QVRequestManager::kCancelled:
      // A cancelled detail shows the empty page, unless the cancelled message is an image request.
      if (m_requestState == kDetailRequest && !(message && message->kind == qvproto::kImageRequest)) {
        showNoProduct();
        showMessage(kPopupNotUsable, 1, TString(qv_product_texts::kNotUsable), this, true, 2000, false, 0);
        updateNeighbourTitles();
        layoutTabs();
        closeWait();
      }
      requests->clearListener();
      closeWait();
      if (m_requestState == kProductReport) onPurchaseReply(event, message);
      break;
    default:
      break;
  }
  if (runBase) QVPage::onRequestEvent(event, context);
}

// The popup flag is cleared on hiding, so a second call hides the loading indicator instead.
void QVProductDetail::closeWait() {
  if (m_waitingPopup) {
    m_waitingPopup = 0;
    hideMessage();
  } else {
    hideLoading();
  }
  setMainPaneFocusable(true);
}

// ---- stepping through the list --------------------------------------------------------------------------------

void QVProductDetail::stepPrevious() {
  // A negative index, left by a page reply that found no list, blocks stepping. Resetting the tab
  // makes loadProduct request the detail.
  if (m_index < 0) return;
  m_currentTab = kTabStart;
  const int count = currentListCount();
  switch (m_entryMode) {
    case kModeBanners:
    case kModeItems:
      if (count < 1) return;
      // Example: with count 5, index 0 wraps to 4 and index 3 goes to 2. An index of 7 left by a
      // longer list is clamped to 4.
      m_index = m_index > 0 ? std::min(m_index - 1, count - 1) : count - 1;
      loadProduct();
      break;
    case kModePagedList:
      // At the first item of a page, the previous page is requested, wrapping to the last page
      // from page 1. Example: on page 1 of 4, page 4 is requested.
      if (m_index % kPageItems == 0) {
        int current = m_listMessage ? m_listMessage->getCurrentPage() : 1;
        int pages = m_listMessage ? m_listMessage->getPageCount() : 1;
        requestPage(kPreviousPage, current <= 1 ? pages : current - 1);
      } else {
        m_index = std::min(m_index - 1, count - 1);
        loadProduct();
      }
      break;
    default:
      // A single item reloads itself.
      loadProduct();
      break;
  }
}

void QVProductDetail::stepNext() {
  if (m_index < 0) return;
  m_currentTab = kTabStart;
  const int count = currentListCount();
  switch (m_entryMode) {
    case kModeBanners:
    case kModeItems:
      if (count < 1) return;
      // Example: with count 5, index 4 wraps to 0.
      m_index = m_index < count - 1 ? m_index + 1 : 0;
      loadProduct();
      break;
    case kModePagedList: {
      int current = m_listMessage ? m_listMessage->getCurrentPage() : 1;
      int pages = m_listMessage ? m_listMessage->getPageCount() : 1;
      // At a page's last slot, the next page is requested, wrapping after the last page. Example:
      // on page 4 of 4, page 1 is requested.
      if (m_index % kPageItems == kPageItems - 1) {
        requestPage(kNextPage, current >= pages ? 1 : current + 1);
      } else if (m_index >= count - 1) {
        // The last item of a short page: the list starts again.
        requestPage(kNextPage, 1);
      } else {
        ++m_index;
        loadProduct();
      }
      break;
    }
    default:
      loadProduct();
      break;
  }
}

void QVProductDetail::requestPage(int state, int page) {
  if (!m_listMessage) return;
  // The state tells onPageArrived whether to open the new page at its first item or its last.
  m_requestState = state;
  // Only the reply's state is cleared: the list's own request (its category or search word, DP and order) asks
  // again for another page of the same list.
  m_listMessage->QVMessage::reset();
  m_listMessage->setParam2(page);
  m_listMessage->setParam3(kPageItems);
  // As kind 16 the opener's message never counts as complete, so its list screen asks again when it returns.
  m_listMessage->kind = qvproto::kReusedList;
  QVRequestManager* requests = QVRequestManager::getInstance();
  setRequestWord(1);
  requests->setListener(this, m_listMessage);
  if (!requests->send(m_listMessage)) showRequestFailed();
}

void QVProductDetail::onPageArrived() {
  QVRequestManager::getInstance()->clearListener();
  QVRecordList* items = m_listMessage ? m_listMessage->getItemList() : nullptr;
  int count = items ? items->getCount() : 0;
  // Next opens item 0. Previous opens item count - 1, or 0 for an empty page.
  int index = m_requestState == kNextPage ? 0 : std::max(count - 1, 0);
  // setListMessage overwrites this index when the list message is present. Without one it returns
  // early, and the -1 stops further steps and loads.
  m_index = -1;
  setListMessage(m_listMessage, index, nullptr, -1, m_genre);
  hideLoading();
  // An empty page leaves index 0 with no current item and shows the empty page.
  if (count == 0) {
    showNoProduct();
    updateNeighbourTitles();
    layoutTabs();
    return;
  }
  loadProduct();
}
