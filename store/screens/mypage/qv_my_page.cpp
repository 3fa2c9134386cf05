// My page's contract, its requests and its events: each showing asks for the count badge, then for the list of the
// current tab (kind 10 or 11, ten rows a page), then for the rows' thumbnails; a wish entry's delete button asks
// first and reloads the list after the deletion (kind 12).
//
// Every index taken from an event or a reply is held to the records the page holds and to the ten rows it builds.
#include "qv_my_page.h"

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_my_page_ids.h"
#include "qv_my_page_texts.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_ui_parts.h"
#include "qv_update.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "t_background.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"
#include "t_window_stack.h"

namespace {

// These two helpers shorten access to the request and page manager singletons.
QVRequestManager* requests() { return QVRequestManager::getInstance(); }
QVPageManager* pages() { return QVPageManager::getInstance(); }

// "12개월 이전", the last period, goes to the server as 7.
int periodDigit(int index) { return index == 6 ? 7 : index; }

}  // namespace

using namespace qv_my_page_ids;

// Registering the file under kPackage lets every tag and image id in qv_my_page_ids resolve.
QVMyPage::QVMyPage() { setResource("resources/QVMyPage.res", kPackage); }

// Closed screens have left the request manager already: the messages alone go; the PIN entry is wiped.
QVMyPage::~QVMyPage() {
  // The static release is used here, so the fields are not set to null; the page object is going
  // away.
  QVRequestManager::releaseMessage(m_imageRequest);
  QVRequestManager::releaseMessage(m_purchaseList);
  QVRequestManager::releaseMessage(m_wishList);
  QVRequestManager::releaseMessage(m_wishDelete);
  wipeFirstPinEntry();
}

const TEventMapEntry* QVMyPage::getEventMap() {
  // Any action goes to onEvent. Popups from kPopupNetwork to 3287 go to onPopupResult. Rows take
  // twenty tags from kPurchaseRowTag for action, press and release. Delete-button focus spans
  // twenty tags, while delete and update actions span ten. Handlers recover the row index by
  // subtracting the base tag.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVMyPage::onEvent, -1, -1, kQVAction),
      QV_HEADER_ENTRIES,
      qvEntry(&QVMyPage::onPopupResult, kPopupNetwork, 3287, kQVPopupClosed),
      qvEntry(&QVMyPage::openProduct, kPurchaseRowTag, kPurchaseRowTag + 19, kQVAction),
      qvEntry(&QVMyPage::onRowFocused, kPurchaseRowTag, kPurchaseRowTag + 19, kQVPressed),
      qvEntry(&QVMyPage::onRowUnfocused, kPurchaseRowTag, kPurchaseRowTag + 19, kQVReleased),
      qvEntry(&QVMyPage::onButtonFocused, kDeleteButtonTag, kDeleteButtonTag + 19, kQVPressed),
      qvEntry(&QVMyPage::onButtonUnfocused, kDeleteButtonTag, kDeleteButtonTag + 19, kQVReleased),
      qvEntry(&QVMyPage::confirmWishDelete, kDeleteButtonTag, kDeleteButtonTag + 9, kQVAction),
      qvEntry(&QVMyPage::openUpdate, kUpdateButtonTag, kUpdateButtonTag + 9, kQVAction),
      qvTableEnd()};
  return kTable;
}

TContainer* QVMyPage::getPurchaseRow(int index) const {
  // Indexes outside the built rows give null rather than reading past the arrays.
  return index >= 0 && index < kRowCount ? m_purchaseRows[index].get() : nullptr;
}

TContainer* QVMyPage::getWishRow(int index) const {
  return index >= 0 && index < kRowCount ? m_wishRows[index].get() : nullptr;
}

// Any tab other than the wish tab, including settings, yields the purchase records.
QVRecordList* QVMyPage::currentRecords() const { return m_currentTab == kWishTab ? m_wishes : m_purchases; }

// ---- the page contract ----------------------------------------------------------------------------------------

void QVMyPage::onCreate() {
  m_currentTab = kPurchaseTab;
  // kActionCreated makes the first reply load as a purchase list. It also makes onEvent ignore a
  // press on the purchase tab until some other action has run.
  m_lastAction = kActionCreated;
  TWindow* root = getRootWindow();
  if (root) {
    m_main = dynamic_cast<TContainer*>(root->findComponentByTag(kMain));
    m_listPanel = dynamic_cast<TScrollPane*>(root->findComponentByTag(kListPanel));
    m_settingsPanel = dynamic_cast<TContainer*>(root->findComponentByTag(kSettingsPanel));
    for (int tab = 0; tab < 3; ++tab) m_tabButtons[tab] = dynamic_cast<TButton*>(root->findComponentByTag(kTabs[tab]));
    m_tabBar = root->findComponentByTag(kTabBar);
    m_headerImageLabel = dynamic_cast<TImageLabel*>(root->findComponentByTag(kHeaderImage));
    m_countLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kCountLabel));
    m_countText = dynamic_cast<TLabel*>(root->findComponentByTag(kCountText));
    m_phoneLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kPhoneLabel));
    m_pageLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kPageLabel));
    m_periodBox = dynamic_cast<TComboBox*>(root->findComponentByTag(kPeriodBox));
    m_periodSearch = root->findComponentByTag(kPeriodSearch);
    m_bar = root->findComponentByTag(kBar);
    m_list = dynamic_cast<TList*>(root->findComponentByTag(kList));
    m_lockImageLabel = dynamic_cast<TImageLabel*>(root->findComponentByTag(kLockImage));
  }
  if (TResourceReader* reader = getResourcePool()) {
    // The image and look tables are read once per creation: three tab images, two header, two lock
    // and six star images.
    for (int i = 0; i < 3; ++i) m_tabImages[i] = reader->getImage(kTabImages[i], true, -1, -1);
    for (int i = 0; i < 2; ++i) m_headerImages[i] = reader->getImage(kHeaderImages[i], true, -1, -1);
    for (int i = 0; i < 2; ++i) m_lockImages[i] = reader->getImage(kLockImages[i], true, -1, -1);
    for (int i = 0; i < 6; ++i) m_starImages[i] = reader->getImage(kStarImages[i], true, -1, -1);
    m_defaultProduct = reader->getImage(kDefaultProductImage, true, -1, -1);
    m_placeholder = reader->getImage(kPlaceholderImage, true, -1, -1);
    m_rowBackground = reader->getImage(kRowBackgroundImage, true, -1, -1);
    m_titleLook = reader->getComponentUi(kTitleLook, true, nullptr);
    m_textLook = reader->getComponentUi(kTextLook, true, nullptr);
    m_smallLook = reader->getComponentUi(kSmallLook, true, nullptr);
    m_updateLook = reader->getComponentUi(kUpdateLook, true, nullptr);
    m_deleteLook = reader->getComponentUi(kDeleteLook, true, nullptr);
    if (!m_list.isNull())
      if (TComponentUi* look = reader->getComponentUi(kListLook, true, nullptr)) m_list->setComponentUi(look, true);
    TComponentUi* look = reader->getComponentUi(kKeyLook, true, nullptr);
    TImage* keyImages[2] = {reader->getImage(kKeyImages[0], true, -1, -1), reader->getImage(kKeyImages[1], true, -1, -1)};
    for (int key : kKeys) {
      TComponent* button = root ? root->findComponentByTag(key) : nullptr;
      if (!button) continue;
      if (look) button->setComponentUi(look, true);
      // The key's picture stretched between its 10-pixel edges, lit while focused.
      for (int state : {TComponent::BG_NORMAL, TComponent::BG_FOCUSED, TComponent::BG_FOCUSABLE}) {
        // Each of the three states gets its own background object. The focused state takes the
        // second key image; the normal and focusable states take the first.
        TImage* image = keyImages[state == TComponent::BG_FOCUSED ? 1 : 0];
        if (!image) continue;
        TObjectRef<TBackground> background(new TBackground());
        background->setImage(image, TMargin(10, 10, 10, 10));
        background->setType(2);
        button->setBackground(background.get(), state);
      }
    }
  }
  // The fixed labels of the file take the page's looks.
  if (root) {
    // Fixed labels are restyled only when the small look loaded. Otherwise they keep the file's
    // style.
    for (int tag : kFixedLabels)
      if (auto* label = dynamic_cast<TLabel*>(root->findComponentByTag(tag)))
        if (!m_smallLook.isNull()) label->setComponentUi(m_smallLook.get(), true);
    if (!m_countLabel.isNull() && !m_titleLook.isNull()) m_countLabel->setComponentUi(m_titleLook.get(), true);
    if (!m_countText.isNull() && !m_titleLook.isNull()) m_countText->setComponentUi(m_titleLook.get(), true);
  }
  if (!m_list.isNull()) {
    m_list->setItemStyle(TList::STYLE_PLAIN);
    // The list stays hidden until a list reply is accepted. The settings panel stays hidden and
    // out of focus until the settings tab is chosen.
    m_list->setVisible(false);
  }
  if (!m_settingsPanel.isNull()) {
    m_settingsPanel->setVisible(false);
    m_settingsPanel->setFocusable(false);
  }
  if (!m_periodBox.isNull()) {
    for (const char* period : qv_my_page_texts::kPeriods) m_periodBox->addItem(TString(period));
    // Each period row takes 40 pixels plus 10 of margin. For example, seven periods give 7 * 40 +
    // 10 = 290.
    m_periodBox->setDropHeight(kPeriodCount * 40 + 10);
    m_periodBox->setSelectedIndex(kDefaultPeriod);
  }
  // The purchase tab button is made unfocusable to mark it as selected.
  selectTabButton(kPurchaseTab);
  QVCommonPage::onCreate();
}

void QVMyPage::onResume() {
  // The lock flag and the list request wait for the badge count. The flag is 1 only when a lock
  // file exists and the lock is enabled.
  if (!requestBadgeCount(false)) return;
  m_lockFlag = QVUtil::hasLockFile() && QVUtil::isLockEnabled() ? 1 : 0;
  sendListRequest();
  QVCommonPage::onResume();
}

// The count reply shows the page again through onResume (the base does so for every page but the home screen).
void QVMyPage::onBadgeCount(int, int) {}

void QVMyPage::onClose() {
  // Each list message is released before its record pointer is set to null, because the records
  // belong to the reply. The tab and last action go back to their starting values.
  releaseMessage(m_wishList);
  m_wishes = nullptr;
  releaseMessage(m_purchaseList);
  m_purchases = nullptr;
  releaseMessage(m_imageRequest);
  releaseMessage(m_wishDelete);
  m_currentTab = kPurchaseTab;
  m_lastAction = kActionNone;
  QVCommonPage::onClose();
}

void QVMyPage::onRetry() {
  // Retry hides the current message and repeats the list request for the current tab.
  hideMessage();
  requestAgain();
}

bool QVMyPage::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVMyPage::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVMyPage::onSearchButton(TEvent*) { return qv_header::goSearch(); }
bool QVMyPage::onBackButton(TEvent*) {
  // Back closes this page through the page manager and reports the key as handled.
  pages()->closePage(1);
  return true;
}

// ---- events ----------------------------------------------------------------------------------------------------

void QVMyPage::selectTabButton(int tab) {
  // The chosen tab's button becomes unfocusable, which marks it as selected; the other two stay
  // focusable.
  for (int t = 0; t < 3; ++t)
    if (!m_tabButtons[t].isNull()) m_tabButtons[t]->setFocusable(t != tab);
}

void QVMyPage::hideList() {
  if (!m_list.isNull()) m_list->setVisible(false);
}

bool QVMyPage::onEvent(TEvent* event) {
  // Every case returns false.
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case kTabs[kPurchaseTab]:
      selectTabButton(kPurchaseTab);
      // Pressing the purchase tab again, or before any other action, only re-marks the button. A
      // real switch resets the period and goes back to page 0; sendListRequest turns page 0 into
      // page 1.
      if (m_lastAction == kActionCreated || m_currentTab == kPurchaseTab) break;
      m_pageNumber = 0;
      m_lastAction = kActionPurchaseTab;
      m_currentTab = kPurchaseTab;
      if (!m_periodBox.isNull()) m_periodBox->setSelectedIndex(kDefaultPeriod);
      hideList();
      showListPanel();
      sendListRequest();
      break;
    case kTabs[kWishTab]:
      selectTabButton(kWishTab);
      if (m_lastAction == kActionWishTab || m_currentTab == kWishTab) break;
      m_pageNumber = 0;
      m_lastAction = kActionWishTab;
      m_currentTab = kWishTab;
      hideList();
      showListPanel();
      sendListRequest();
      break;
    case kTabs[kSettingsTab]:
      selectTabButton(kSettingsTab);
      if (m_lastAction == kActionSettingsTab || m_currentTab == kSettingsTab) break;
      m_lastAction = kActionSettingsTab;
      m_currentTab = kSettingsTab;
      showSettingsPanel();
      break;
    case kPeriodSearch:
      // A period search always reloads the purchase list from page 1 with the period now selected.
      m_currentTab = kPurchaseTab;
      m_pageNumber = 0;
      m_lastAction = kActionPeriodSearch;
      hideList();
      sendListRequest();
      break;
    case kPreviousPage:
      // Paging wraps and needs at least two pages. With five pages, previous from page 1 goes to 5
      // and next from page 5 goes to 1.
      if (m_pageCount < 2) break;
      m_pageNumber = m_pageNumber <= 1 ? m_pageCount : m_pageNumber - 1;
      m_lastAction = kActionPageBack;
      sendListRequest();
      break;
    case kNextPage:
      if (m_pageCount < 2) break;
      m_pageNumber = m_pageNumber >= m_pageCount ? 1 : m_pageNumber + 1;
      sendListRequest();
      break;
    case kEndStore:
      // The lock state is saved before leaving only when a lock file exists.
      if (QVUtil::hasLockFile()) saveLockState();
      qv_header::endStore();
      break;
    case kLockOn:
      startLockOn();
      break;
    case kLockOff:
      turnLockOff();
      break;
    case kChangePin:
      startPinChange();
      break;
    default:
      break;
  }
  return false;
}

bool QVMyPage::onRowFocused(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  // Wish rows use the my-page row style and purchase rows the plain style, both in focused and
  // normal looks.
  if (auto* row = dynamic_cast<TContainer*>(source))
    applyFocused(m_currentTab == kWishTab ? kMyPageRow : kPlainRow, row, 0);
  return false;
}

bool QVMyPage::onRowUnfocused(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (auto* row = dynamic_cast<TContainer*>(source))
    applyNormal(m_currentTab == kWishTab ? kMyPageRow : kPlainRow, row, 0);
  return false;
}

// A button of a row holds the list still while it is pressed.
bool QVMyPage::onButtonFocused(TEvent*) {
  if (!m_list.isNull()) {
    // Page mode is turned off while a row's button is pressed and back on when it is released.
    m_list->setPageMode(false);
    m_list->repaint();
  }
  return false;
}

bool QVMyPage::onButtonUnfocused(TEvent*) {
  if (!m_list.isNull()) {
    m_list->setPageMode(true);
    m_list->repaint();
  }
  return false;
}

bool QVMyPage::openProduct(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  // Every path returns true. The index is the tag's offset from the current tab's row base, held
  // to the built rows and the records held, and the record must exist.
  if (!source || m_currentTab == kSettingsTab) return true;
  const bool wish = m_currentTab == kWishTab;
  const int index = source->getTag() - (wish ? kWishRowTag : kPurchaseRowTag);
  QVRecordList* records = currentRecords();
  if (!records || index < 0 || index >= kRowCount || index >= records->getCount() || !records->at<QVProductInfo>(index))
    return true;
  // The detail page receives the list message, the row and the tab's path before the page manager
  // opens it. It reads its record from the list message that this page still holds.
  if (auto* detail = dynamic_cast<QVProductDetail*>(pages()->getPage(5)))
    detail->setListMessage(wish ? m_wishList : m_purchaseList, index,
                           wish ? qv_my_page_texts::kWishPath : qv_my_page_texts::kPurchasePath, m_pageCount, -1);
  pages()->openPage(5);
  return true;
}

bool QVMyPage::openUpdate(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  // Update buttons count only on the purchase tab, with the same row checks as openProduct.
  if (!source || m_currentTab != kPurchaseTab) return true;
  const int index = source->getTag() - kUpdateButtonTag;
  if (!m_purchases || index < 0 || index >= kRowCount || index >= m_purchases->getCount() ||
      !m_purchases->at<QVProductInfo>(index))
    return true;
  if (auto* update = dynamic_cast<QVUpdate*>(pages()->getPage(39))) update->setProduct(m_purchaseList, index);
  pages()->openPage(39);
  return true;
}

bool QVMyPage::confirmWishDelete(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source || m_currentTab != kWishTab || !m_wishes) return true;
  const int index = source->getTag() - kDeleteButtonTag;
  // The index is held to the wishes held. It is kept in m_deleteIndex so the answer to the
  // question can find the record.
  if (index < 0 || index >= m_wishes->getCount()) return true;
  auto* record = m_wishes->at<QVProductInfo>(index);
  if (!record) return true;
  m_deleteIndex = index;
  TString text("\"");
  text += record->getTitle();
  text += qv_my_page_texts::kDeleteQuestion;
  // The question is a quote mark, the title and the question text, shown with style 3. Result 3 of
  // this popup sends the deletion.
  showMessage(kPopupDeleteWish, 3, text, this, false, 0, false, 0);
  return true;
}

bool QVMyPage::onPopupResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  const int result = messageBox ? messageBox->getResult() : 0;
  switch (box->getTag()) {
    case kPopupNetwork:
      // On the network popup, result 3 repeats the request and result 4 rebuilds the list as
      // cancelled, which ends in an empty row.
      if (result == 3) {
        requestAgain();
      } else if (result == 4) {
        m_lastAction = kActionRetryCancelled;
        applyListReply(kActionRetryCancelled);
      }
      break;
    case kPopupProtocol:
      // On the protocol popup, result 1 rebuilds the list unless a wish deletion is under way.
      if (result == 1 && m_lastAction != kActionWishDelete) {
        m_lastAction = kActionServerMessage;
        applyListReply(kActionServerMessage);
      }
      break;
    case kPopupDeleteWish:
      if (result == 3) {
        // The last action is set to kActionWishDelete, which makes the accepted reply reload the
        // wish list rather than rebuild it.
        repaintAll();
        sendWishDelete();
        m_lastAction = kActionWishDelete;
      }
      break;
    default:
      // Any other tag is offered to the lock popups. Unless they take it, every popup also reaches
      // the base's onMessageResult.
      if (onLockPopupResult(event)) return true;
      break;
  }
  return onMessageResult(event);
}

// ---- requests --------------------------------------------------------------------------------------------------

void QVMyPage::releaseMessage(QVMessage*& message) {
  // A null message is ignored. The pointer is always set to null after release, so a second call
  // does nothing.
  if (!message) return;
  // A reply still under way finds no listener and leaves the released message alone.
  requests()->clearListener();
  QVRequestManager::releaseMessage(message);
  message = nullptr;
}

void QVMyPage::releaseListMessages() {
  releaseMessage(m_imageRequest);
  // The image request is always released. Rows are cleared only when a list message was held,
  // since only then did they point into released records.
  if (!m_wishList && !m_purchaseList) return;
  releaseMessage(m_wishList);
  m_wishes = nullptr;
  releaseMessage(m_purchaseList);
  m_purchases = nullptr;
  // The rows held records of the released replies: the list is placed again without them.
  m_rowsShown = 0;
  if (!m_list.isNull() && m_list->getComponentCount() > 0) m_list->removeAll();
  if (!m_listPanel.isNull()) {
    m_listPanel->setLayoutNeeded(true);
    m_listPanel->validate();
  }
  if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
}

bool QVMyPage::sendOrReport(QVMessage* message) {
  if (!message) return false;
  // The request word is set and this page becomes the listener before sending. A failed send shows
  // the request-failed notice and returns false.
  setRequestWord(1);
  requests()->setListener(this, message);
  if (requests()->send(message)) return true;
  showRequestFailed();
  return false;
}

void QVMyPage::sendListRequest() {
  // The settings tab has no list to load. Old replies are released first so that no row or record
  // pointer outlives its message.
  if (m_currentTab == kSettingsTab) return;
  releaseListMessages();
  // Page numbers below 1, such as the 0 set on a tab switch, are sent as page 1.
  const int page = m_pageNumber < 1 ? 1 : m_pageNumber;
  if (m_currentTab == kPurchaseTab) {
    m_purchaseList = QVRequestManager::createMessage(qvproto::kPurchaseList);
    if (!m_purchaseList) return;
    // No selection, given as a negative index, falls back to the default period before periodDigit
    // maps it.
    const int index = m_periodBox.isNull() ? kDefaultPeriod : m_periodBox->getSelectedIndex();
    m_purchaseList->setDpNumber(periodDigit(index < 0 ? kDefaultPeriod : index));
    m_purchaseList->setParam1(1);
    m_purchaseList->setParam2(page);
    m_purchaseList->setParam3(kRowCount);
    sendOrReport(m_purchaseList);
  } else {
    m_wishList = QVRequestManager::createMessage(qvproto::kWishList);
    if (!m_wishList) return;
    m_wishList->setParam1(1);
    m_wishList->setParam2(page);
    m_wishList->setParam3(kRowCount);
    sendOrReport(m_wishList);
  }
}

void QVMyPage::requestAgain() {
  repaintAll();
  sendListRequest();
}

void QVMyPage::sendWishDelete() {
  releaseMessage(m_wishDelete);
  // The record is looked up again because the list may have changed between the question and the
  // answer. A stale index sends nothing.
  if (!m_wishes || m_deleteIndex < 0 || m_deleteIndex >= m_wishes->getCount()) return;
  auto* record = m_wishes->at<QVProductInfo>(m_deleteIndex);
  if (!record) return;
  m_wishDelete = QVRequestManager::createMessage(qvproto::kWishDelete);
  if (!m_wishDelete) return;
  m_wishDelete->setProductId(record->getId());
  m_wishDelete->setOrderId(record->m_entryId);
  sendOrReport(m_wishDelete);
}

// Thumbnails are requested for the current tab's records only, and only when there are some. No
// request is made when none is held.
void QVMyPage::sendImageRequest() {
  releaseMessage(m_imageRequest);
  QVRecordList* records = currentRecords();
  if (!records || records->getCount() == 0) return;
  m_imageRequest = QVRequestManager::createImageRequestForList(records);
  if (!m_imageRequest) return;
  setRequestWord(1);
  requests()->setListener(this, m_imageRequest);
  requests()->send(m_imageRequest);
}

void QVMyPage::detach() {
  requests()->clearListener();
  hideLoading();
}

void QVMyPage::applyListReply(int action) {
  if (action < 0) return;
  // A deletion reloads the wish list, stepping back a page when the last row of one is gone. For
  // example, with 21 wishes and ten rows, deleting on page 3 leaves 20; 20 % 10 == 0, so page 2 is
  // asked for.
  if (action == kActionWishDelete) {
    --m_itemTotal;
    if (m_itemTotal % kRowCount == 0) --m_pageNumber;
    m_lastAction = kActionWishTab;
    m_currentTab = kWishTab;
    sendListRequest();
    return;
  }
  // Page moves, retry cancels and server messages rebuild whichever tab is current. These rely on
  // the action values lying between kActionPageBack and kActionServerMessage.
  const bool rebuild = action >= kActionPageBack && action <= kActionServerMessage;
  const bool purchase = action == kActionCreated || action == kActionPurchaseTab || action == kActionPeriodSearch ||
                        (rebuild && m_currentTab == kPurchaseTab);
  if (purchase) {
    if (m_purchaseList) {
      m_purchases = m_purchaseList->getItemList();
      m_headerCount = m_purchaseList->getTotalCount();
      m_pageCount = m_purchaseList->getPageCount();
      // For purchases, the header shows the total count and the item total comes from the extra
      // count.
      m_itemTotal = m_purchaseList->getExtraCount();
      m_pageNumber = m_purchaseList->getCurrentPage();
    }
  } else if (action == kActionWishTab || rebuild) {
    if (m_wishList) {
      m_wishes = m_wishList->getItemList();
      m_itemTotal = m_wishList->getTotalCount();
      // For wishes, the header count is taken only on a fresh wish tab, from the wish message's
      // second count. Rebuilds keep the header as it was.
      if (!rebuild)
        if (auto* wish = dynamic_cast<QVWishListMessage*>(m_wishList)) m_headerCount = wish->getSecondCount();
      m_pageCount = m_wishList->getPageCount();
      m_pageNumber = m_wishList->getCurrentPage();
    }
  }
  refreshList();
  if (action == kActionRetryCancelled) showEmptyRow();
  if (action == kActionServerMessage) applyImages();
}

void QVMyPage::onRequestEvent(int event, void* context) {
  auto* message = static_cast<QVMessage*>(context);
  // Badge count replies skip this page's handling entirely. They clear the request word and go
  // straight to QVCommonPage, which shows the page again.
  if (message && message->kind == qvproto::kBadgeCount) {
    setRequestWord(0);
    QVCommonPage::onRequestEvent(event, context);
    return;
  }
  switch (event) {
    case QVRequestManager::kPosted:
      showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
      // A failed reply is reset unless it is the image request. A refusal with result 1000
      // rebuilds the list as a server message.
      if (event == QVRequestManager::kFailed && message && message != m_imageRequest) message->reset();
      detach();
      if (event == QVRequestManager::kNotAccepted && requests()->lastResult() == 1000) {
        m_lastAction = kActionServerMessage;
        applyListReply(kActionServerMessage);
        if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
      }
      break;
    case QVRequestManager::kAccepted: {
      // The action recorded when the request was sent decides how the reply is read. A deletion
      // stops after applyListReply, which has already sent the reload.
      const int action = m_lastAction;
      applyListReply(action);
      if (!m_list.isNull()) m_list->setVisible(true);
      if (action == kActionWishDelete) break;
      sendImageRequest();
      // The listener is dropped and loading hidden when no image request was made or it is not
      // active.
      if (!m_imageRequest || !requests()->isActive()) detach();
      break;
    }
    case QVRequestManager::kImageStep:
      applyImages();
      // Listening continues while an image batch's page count plus one is below its item count.
      // Otherwise the page detaches.
      if (message && message->kind == qvproto::kImageBatch && message->getItemList() &&
          message->getPageCount() + 1 < message->getItemList()->getCount())
        break;
      detach();
      break;
    default:
      break;
  }
  QVPage::onRequestEvent(event, context);
}

void QVMyPage::repaintAll() {
  // The root window is repainted first, then the dirty windows of the stack.
  if (TWindow* root = getRootWindow()) root->repaint();
  if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
}
