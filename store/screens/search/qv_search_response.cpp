// The search result: one kind-9 request a page under a paging code that says
// what the request changes and what the reply rebuilds, the page indicator of
// multi-font runs, the sort indicator, rows from the shared row builder (at
// most QVProductRows::kMaxRows, whatever the reply's count), the empty-result
// row and the thumbnails of the page.
#include "qv_search_response.h"

#include <algorithm>

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_list_screen.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_multi_font_label.h"
#include "qv_paged_list.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_search_categories.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"
#include "t_text_field.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace search_response {

// Screen resources use package 120; looks and sort images shared with other screens come from
// package 118.
constexpr int kOwn = 120;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kEndStore = ownId(0x03);
constexpr int kPagingBar = ownId(0x06);
constexpr int kPreviousPage = ownId(0x07);
constexpr int kList = ownId(0x08);
constexpr int kSearch = ownId(0x09);
constexpr int kSearchField = ownId(0x0A);
constexpr int kCategoryBox = ownId(0x0B);
constexpr int kSortIndicator = ownId(0x0C);
constexpr int kNextPage = ownId(0x10);
constexpr int kScrollPane = ownId(0x14);
constexpr int kSortButton1 = ownId(0x15);
constexpr int kContent = ownId(0x16);
constexpr int kSortButton2 = ownId(0x23);
// Images for sort orders 1 and 2, indexed by order - 1 in showSortIndicator.
constexpr int kSortImages[2] = {ownId(0x33), ownId(0x34)};
constexpr int kListLook = poolId(0x38);
constexpr int kFieldLook = poolId(0x84);

constexpr int kProductPage = 5;
constexpr int kMakerMallPage = 37;
// The handset whose rating label is narrower.
constexpr int kNarrowRatingModel = 151;
// Width given to the rating component, child 2 of each row, on that handset only.
constexpr int kNarrowRatingWidth = 70;

// "(총", " %d"
constexpr qv_paged_list::IndicatorLook kIndicator = {58, 364, 52, "(\xC3\xD1", " %d"};
// The indicator is made from the search request; page 0 before any reply; a failed message is reset unless it
// asks for images.
constexpr QVPagedProductList::Traits kTraits = {QVSearchResponse::kListTop,
                                                0,
                                                QVSearchResponse::kGaveUp,
                                                QVSearchResponse::kKeepHeld,
                                                kIndicator,
                                                /*indicatorReadsRequest=*/true,
                                                /*zeroPageWithoutPages=*/false,
                                                /*badgeWithThumbnail=*/false,
                                                /*emptyRowWithoutImages=*/false,
                                                /*failedResetByKind=*/true};

}  // namespace search_response

// The paged-list base gets this page, the search-result row geometry and the traits above.
QVSearchResponse::QVSearchResponse()
    : QVPagedProductList(this, QVRowGeometry::searchResult(), search_response::kTraits) {
  setResource("resources/QVSearchResponse.res", search_response::kOwn);
}

QVSearchResponse::~QVSearchResponse() = default;

// Rows are tagged from kRowTag up, so presses and releases of ten rows, kRowTag to kRowTag + 9,
// reach the row handlers.
const TEventMapEntry* QVSearchResponse::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVSearchResponse::onEvent, -1, -1, kQVAction),
      qvEntry(&QVSearchResponse::openProduct, search_response::kList, kQVItemChosen),
      qvEntry(&QVSearchResponse::onSearchSubmit, search_response::kSearchField, kQVEntryFinished),
      qvEntry(&QVSearchResponse::onMessageResult, 3260, 3274, kQVPopupClosed),
      qvEntry(&QVSearchResponse::onRowPressed, QVProductRows::kRowTag, QVProductRows::kRowTag + 9, kQVPressed),
      qvEntry(&QVSearchResponse::onRowReleased, QVProductRows::kRowTag, QVProductRows::kRowTag + 9, kQVReleased),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVSearchResponse::findComponents() {
  // Runs from onCreate. The category box is filled with m_categoryIndex, which the request screen
  // sets before opening this page, so the box shows the searched category.
  TResourceReader* pool = getResourcePool();
  if (TWindow* root = getRootWindow()) {
    m_categoryBox = dynamic_cast<TComboBox*>(root->findComponentByTag(search_response::kCategoryBox));
    m_searchField = dynamic_cast<TTextField*>(root->findComponentByTag(search_response::kSearchField));
    m_scrollPane = dynamic_cast<TScrollPane*>(root->findComponentByTag(search_response::kScrollPane));
    m_list = dynamic_cast<TList*>(root->findComponentByTag(search_response::kList));
    m_pagingBar = dynamic_cast<TContainer*>(root->findComponentByTag(search_response::kPagingBar));
    m_sortIndicator = dynamic_cast<TImageLabel*>(root->findComponentByTag(search_response::kSortIndicator));
    m_sortButtons[0] = dynamic_cast<TButton*>(root->findComponentByTag(search_response::kSortButton1));
    m_sortButtons[1] = dynamic_cast<TButton*>(root->findComponentByTag(search_response::kSortButton2));
    if (auto* content = dynamic_cast<TContainer*>(root->findComponentByTag(search_response::kContent)))
      content->setPlainChildOrder(true);
    if (m_pagingBar.get()) m_pagingBar->setPlainChildOrder(true);
  }
  // The shared reader finds the screen's own images by their package too.
  if (pool)
    for (int i = 0; i < 2; ++i) m_sortImages[i] = pool->getImage(search_response::kSortImages[i], true, -1, -1);
  qv_search::fillCategoryBox(m_categoryBox.get(), m_categoryIndex);
  setUpList(pool, search_response::kListLook);
  if (pool && m_searchField.get())
    if (TComponentUi* look = pool->getComponentUi(search_response::kFieldLook, true, nullptr))
      m_searchField->setComponentUi(look, true);
  // The sort indicator shows the chosen order through both buttons: image backgrounds without an image.
  for (auto& button : m_sortButtons) {
    if (button.isNull()) continue;
    TObjectRef<TBackground> clear(new TBackground());
    clear->setType(2);
    button->setBackground(clear.get(), TComponent::BG_NORMAL);
    button->setBackground(clear.get(), TComponent::BG_FOCUSABLE);
  }
  // Order 1 is chosen at the start: button 1 stops taking focus and button 2 takes it.
  setSortFocus(1);
}

void QVSearchResponse::onCreate() {
  findComponents();
  QVCommonPage::onCreate();
}

// Each showing counts as kShown. When the base reports a page kept, nothing is requested and the
// rows stay; otherwise the keyword is shown and a search sent, with page and order reset to 1 by
// movePage.
void QVSearchResponse::onResume() {
  m_pagingCode = kShown;
  if (!pageKept()) {
    showKeyword();
    requestSearch();
  }
  QVCommonPage::onResume();
}

void QVSearchResponse::onClose() {
  closeRequests(kNone);
  QVCommonPage::onClose();
}

void QVSearchResponse::onRetry() { retryPage(); }

bool QVSearchResponse::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVSearchResponse::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }

// Only the maker's handsets have somewhere else to search from here.
bool QVSearchResponse::onSearchButton(TEvent*) {
  if (QVUtil::isSsmModel()) QVPageManager::getInstance()->openPage(search_response::kMakerMallPage);
  return true;
}

// Back closes this page with argument 1, unlike the request screen, which goes home.
bool QVSearchResponse::onBackButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

void QVSearchResponse::showKeyword() {
  if (m_searchField.isNull()) return;
  m_searchField->setText(m_keyword);
  m_searchField->repaint();
}

// ---- the requests --------------------------------------------------------------------------------------------

void QVSearchResponse::movePage(int code) {
  // Turns the paging code into the request's page, category, word and order, then moves focus to
  // the button of the order not chosen. Only kNewSearch reads the box and the field; every other
  // code keeps the category and word from before.
  switch (code) {
    case kShown:
      m_pageNumber = 1;
      m_sortOrder = 1;
      break;
    case kNewSearch:
      m_pageNumber = 1;
      if (m_categoryBox.get()) m_categoryCode = qv_search::category(m_categoryBox->getSelectedIndex()).code;
      m_sortOrder = 1;
      if (m_searchField.get()) m_keyword = m_searchField->getText();
      break;
    case kNextPage:
      m_pageNumber = qv_paged_list::nextPage(m_pageNumber, m_pageCount);
      break;
    case kPreviousPage:
      m_pageNumber = qv_paged_list::previousPage(m_pageNumber, m_pageCount);
      break;
    case kSortOrder1:
      m_sortOrder = 1;
      break;
    case kSortOrder2:
      m_sortOrder = 2;
      break;
    default:
      break;
  }
  setSortFocus(m_sortOrder);
}

// A request from before is released and its rows, images and screen cleared before the new one is
// made.
void QVSearchResponse::requestSearch() {
  if (m_request) {
    releaseRequest();
    resetList();
    releaseImages();
    qv_list_screen::repaintWithStack(this);
  }
  movePage(m_pagingCode);
  m_request = QVRequestManager::createMessage(qvproto::kSearch);
  if (!m_request) {
    showRequestFailed();
    return;
  }
  // The request stands as m_reply until acceptReply replaces it.
  m_reply = m_request;
  createPageInfo();
  m_request->setDpNumber(m_categoryCode);
  // A word longer than the message holds goes out empty.
  m_request->setCategoryCode(m_keyword.c_str());
  // A page of 0, as before any reply, goes out as page 1.
  m_request->setParam2(std::max(m_pageNumber, 1));
  m_request->setParam1(m_sortOrder);
  m_request->setParam3(kPageSize);
  setRequestWord(1);
  // The listener is set before send, so the reply's events reach onRequestEvent.
  QVRequestManager::getInstance()->setListener(this, m_request);
  // After a failed send m_request stays set, so the next requestSearch releases it.
  if (!QVRequestManager::getInstance()->send(m_request)) showRequestFailed();
}

// The shared handler runs first, then the base class sees the same event.
void QVSearchResponse::onRequestEvent(int event, void* context) {
  handleRequestEvent(event, static_cast<QVMessage*>(context));
  QVPage::onRequestEvent(event, context);
}

bool QVSearchResponse::onMessageResult(TEvent* event) {
  handlePopupResult(event);
  return QVPage::onMessageResult(event);
}

// ---- the rebuild ---------------------------------------------------------------------------------------------

void QVSearchResponse::acceptReply(QVMessage* reply) {
  // A null reply leaves no product list, so buildRows shows the empty-result row.
  m_reply = reply;
  m_products = reply ? reply->getItemList() : nullptr;
  showList(true);
  refresh();
}

// The reply's page, page count and total replace the local ones before the paging code picks what
// is rebuilt; without a reply the local numbers stay.
void QVSearchResponse::refresh() {
  if (m_reply) {
    m_pageNumber = m_reply->getCurrentPage();
    m_pageCount = m_reply->getPageCount();
    m_totalCount = m_reply->getTotalCount();
  }
  switch (m_pagingCode) {
    // kShown rebuilds everything with order 1, matching the order movePage(kShown) reset.
    case kShown:
      buildRows();
      showSortIndicator(1);
      updatePageInfo();
      showKeyword();
      break;
    case kNewSearch:
      // The reply's numbers and order 1 first, then the rows.
      updatePageInfo();
      showSortIndicator(1);
      buildRows();
      updatePageInfo();
      break;
    // A page step or a sort change leaves the keyword untouched and rebuilds the numbers and the
    // rows.
    case kNextPage:
    case kPreviousPage:
    case kSortOrder1:
    case kSortOrder2:
      updatePageInfo();
      buildRows();
      break;
    // A page step or a sort order hid the list until its reply: the rebuild after a failure shows it again, or
    // the empty-result row would stand in a hidden list.
    case kGaveUp:
      updatePageInfo();
      showKeyword();
      showSortIndicator(m_sortOrder);
      resetList();
      showList(true);
      showEmptyRow();
      break;
    case kKeepHeld:
      updatePageInfo();
      showKeyword();
      showSortIndicator(m_sortOrder);
      showList(true);
      buildRows();
      // Only thumbnails fetched are placed: without an image request the rows keep their placeholders (and a
      // screen without a page held has shown its empty-result row and popup already).
      if (m_images) showImages();
      break;
    default:
      break;
  }
}

// The list's own pane repaints, not the whole screen.
void QVSearchResponse::resetList() { QVPagedProductList::resetList(m_scrollPane.get()); }

// The old rows go first; a null product list gives the empty-result row only. With no products the
// list still keeps one row's height, max(0, 1) * kRowHeight, for the empty row; seven products
// give 7 * kRowHeight.
void QVSearchResponse::buildRows() {
  resetList();
  if (!m_products) {
    showEmptyRow();
    return;
  }
  int n = productCount();
  if (n == 0) showEmptyRow();
  // Scrolling returns to the top before rows are added, so a new page does not open where the old
  // one was scrolled.
  if (m_scrollPane.get()) m_scrollPane->setScrollPosition(CJepPoint(0, 0));
  for (int i = 0; i < n; ++i) addRow(i, m_products->at<QVProductInfo>(i));
  if (m_list.get()) m_list->setBounds(0, kListTop, 480, std::max(n, 1) * QVProductRows::kRowHeight);
  if (m_scrollPane.get()) m_scrollPane->setLayoutNeeded(true);
}

void QVSearchResponse::addRow(int index, const QVProductInfo* product) {
  // A row that m_rows does not fill is skipped, with no width change and no repaint.
  if (!m_rows.fill(index, product, badgeShown())) return;
  if (QVLStd_getDeviceModelId() == search_response::kNarrowRatingModel)
    if (TComponent* rating = m_rows.row(index)->getComponent(2)) {
      TRectangle b = rating->getBounds();
      rating->setBounds(b.getX(), b.getY(), search_response::kNarrowRatingWidth, b.getHeight());
    }
  // The root repaints after each row, so a page of n rows repaints n times.
  if (TWindow* root = getRootWindow()) root->repaint();
}

// Besides the empty row, the no-result popup opens under kPopupNoSearchWord, the id the blank-word
// popup uses too.
void QVSearchResponse::showEmptyRow() {
  if (m_list.isNull()) return;
  m_rows.showEmptyRow(qv_search::kNoResult);
  showMessage(kPopupNoSearchWord, 1, TString(qv_search::kNoResultPopup), this, false, 0, false, 0);
}

// ---- the page indicator and the sort indicator ---------------------------------------------------------------

void QVSearchResponse::updatePageInfo() {
  // With no results the page shows as 0 whatever the page number: a total of 0 and page 1 give
  // page 0.
  qv_paged_list::setPageInfo(m_pageInfo.get(), search_response::kIndicator, m_totalCount ? m_pageNumber : 0,
                             m_pageCount, m_totalCount);
}

void QVSearchResponse::showSortIndicator(int order) {
  // Orders other than 1 and 2 are ignored; the image of order - 1 goes into both image slots of
  // the indicator.
  if (m_sortIndicator.isNull() || order < 1 || order > 2) return;
  m_sortIndicator->setImage(m_sortImages[order - 1].get(), false, false);
  m_sortIndicator->setImage(m_sortImages[order - 1].get(), true, false);
  m_sortIndicator->repaint();
}

// ---- actions -------------------------------------------------------------------------------------------------

void QVSearchResponse::setSortFocus(int order) {
  // The chosen order's button stops taking focus and the other takes it, e.g. order 2 leaves only
  // button 1 focusable.
  if (m_sortButtons[0].get()) m_sortButtons[0]->setFocusable(order != 1);
  if (m_sortButtons[1].get()) m_sortButtons[1]->setFocusable(order != 2);
}

// The page goes back to 1 before the request; the order itself is set by movePage(kSortOrder1)
// inside requestSearch.
void QVSearchResponse::selectSortOrder1() {
  showSortIndicator(1);
  m_pageNumber = 1;
  requestSearch();
}

void QVSearchResponse::selectSortOrder2() {
  showSortIndicator(2);
  m_pageNumber = 1;
  m_sortOrder = 2;
  requestSearch();
}

// A repeat choice is ignored: the same paging code, or the order already in use, returns at once.
// Otherwise the list hides until the rebuild.
void QVSearchResponse::chooseSortOrder(int order) {
  int code = order == 1 ? kSortOrder1 : kSortOrder2;
  if (m_pagingCode == code || m_sortOrder == order) return;
  m_pagingCode = code;
  showList(false);
  // With results, the first page is asked for again in the new order.
  if (m_totalCount > 0) {
    order == 1 ? selectSortOrder1() : selectSortOrder2();
    return;
  }
  // Nothing to sort: the indicator and the buttons switch, and the empty-result row shows again.
  showSortIndicator(order);
  movePage(code);
  showList(true);
}

// A blank word is refused as on the request screen; otherwise kNewSearch makes movePage read the
// box and the field, so a changed category or word takes effect only here.
void QVSearchResponse::newSearch() {
  if (m_searchField.isNull() || qv_search::refuseBlankWord(this, m_searchField.get())) return;
  m_pagingCode = kNewSearch;
  requestSearch();
}

bool QVSearchResponse::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  int tag = source ? source->getTag() : 0;
  switch (tag) {
    case search_response::kEndStore:
      qv_header::endStore();
      break;
    case search_response::kPreviousPage:
    case search_response::kNextPage:
      // While a page loads the count is 0 and the buttons do nothing.
      if (m_pageCount > 1) {
        showList(false);
        m_pagingCode = tag == search_response::kNextPage ? kNextPage : kPreviousPage;
        requestSearch();
      }
      break;
    case search_response::kSearch:
      newSearch();
      break;
    case search_response::kSortButton1:
      chooseSortOrder(1);
      break;
    case search_response::kSortButton2:
      chooseSortOrder(2);
      break;
    default:
      break;
  }
  return false;
}

bool QVSearchResponse::onSearchSubmit(TEvent*) {
  newSearch();
  return true;
}

// The row index comes from the event, -1 without one. The path passed is that of the box's
// selection at the time of the tap; the product page opens even when it is not a QVProductDetail.
bool QVSearchResponse::openProduct(TEvent* event) {
  int index = event ? static_cast<int>(event->getComponentEventParam()) : -1;
  int selected = m_categoryBox.get() ? m_categoryBox->getSelectedIndex() : 0;
  QVPageManager* pages = QVPageManager::getInstance();
  if (auto* detail = dynamic_cast<QVProductDetail*>(pages->getPage(search_response::kProductPage)))
    detail->setListMessage(m_request, index, qv_search::category(selected).path, m_pageCount, -1);
  pages->openPage(search_response::kProductPage);
  return false;
}

// Press and release switch the row under the event between the focused and normal kCategoryRow
// looks.
bool QVSearchResponse::onRowPressed(TEvent* event) {
  applyFocused(kCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}

bool QVSearchResponse::onRowReleased(TEvent* event) {
  applyNormal(kCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}
