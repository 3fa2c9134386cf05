// The maker's section product list: one kind-29 request a page under a paging code that says what the request
// changes and what the reply rebuilds, the category combo box, the page indicator, the sort strip, rows from the
// shared row builder (at most QVProductRows::kMaxRows, whatever the reply's count) and the thumbnails of the page.
#include "qv_samsung_mall_list.h"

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
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_label.h"
#include "t_combo_box.h"
#include "t_list.h"
#include "t_scroll_pane.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace mall_list {

// Runs a paged product list for one section: a category combo box, sort buttons, previous/next
// paging, and rows built by QVPagedProductList. Each user action first sets m_pagingCode, and
// requestList applies it through movePage to the page number or sort order. When the reply comes
// back through onRequestEvent, handleRequestEvent and acceptReply, refresh reads the same code to
// decide what to rebuild. onResume and onPause put the code back to kSortOrder1, and only one list
// request is held at a time in m_request.
constexpr int kOwn = 148;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kCategoryBox = ownId(0x03);
constexpr int kSortStrip = ownId(0x04);
constexpr int kPagingBar = ownId(0x09);
constexpr int kPreviousPage = ownId(0x0A);
constexpr int kNextPage = ownId(0x0B);
constexpr int kSortButton1 = ownId(0x0C);
constexpr int kSortButton2 = ownId(0x0D);
constexpr int kList = ownId(0x0E);
constexpr int kContentPane = ownId(0x0F);
constexpr int kSortLook = ownId(0x15);
constexpr int kSortChosenImage = ownId(0x26);
constexpr int kSortOtherImage = ownId(0x27);
constexpr int kListLook = poolId(0x38);
constexpr int kSortImages[2] = {poolId(0x18), poolId(0x1F)};

// The combo box's drop-down: 40 pixels an item and a margin, plain items.
constexpr int kItemHeight = 40;
constexpr int kDropMargin = 10;
// Passed to the combo box as its item style.
constexpr int kPlainItems = 2;
// The heading passed to the product page is cut to this many bytes.
constexpr int kHeadingBytes = 127;

// "(총 ", "삼성 Apps > "
// The indicator reads the list request, its page "0" without pages; row 0's badge shows again with its
// thumbnail; a thumbnail reply without items over no rows shows the empty-list row.
constexpr QVPagedProductList::Traits kTraits = {QVSamsungMallList::kListTop,
                                                1,
                                                QVSamsungMallList::kGaveUp,
                                                QVSamsungMallList::kKeepHeld,
                                                {56, 368, 54, "(\xC3\xD1 ", "%d"},
                                                /*indicatorReadsRequest=*/true,
                                                /*zeroPageWithoutPages=*/true,
                                                /*badgeWithThumbnail=*/true,
                                                /*emptyRowWithoutImages=*/true,
                                                /*failedResetByKind=*/false};
constexpr char kHeadingPrefix[] = "\xBB\xEF\xBC\xBA Apps > ";

}  // namespace mall_list

// The screen's own resource id matches the file it loads.
QVSamsungMallList::QVSamsungMallList() : QVPagedProductList(this, QVRowGeometry::makerList(), mall_list::kTraits) {
  setResource("resources/QVSamsungMallList.res", mall_list::kOwn);
}

QVSamsungMallList::~QVSamsungMallList() = default;

// One entry covers the row tags kRowTag..kRowTag + 9, ten rows, for both pressed and released
// events.
const TEventMapEntry* QVSamsungMallList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVSamsungMallList::onEvent, -1, -1, kQVAction),
      qvEntry(&QVSamsungMallList::openProduct, mall_list::kList, kQVItemChosen),
      qvEntry(&QVSearchBarPage::onSearchSubmit, kSearchField, kQVEntryFinished),
      qvEntry(&QVSamsungMallList::onMessageResult, 3260, 3275, kQVPopupClosed),
      qvEntry(&QVSamsungMallList::onRowPressed, QVProductRows::kRowTag, QVProductRows::kRowTag + 9, kQVPressed),
      qvEntry(&QVSamsungMallList::onRowReleased, QVProductRows::kRowTag, QVProductRows::kRowTag + 9, kQVReleased),
      qvEntry(&QVSamsungMallList::onEvent, mall_list::kCategoryBox, kQVChanged),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// Returns an empty string when there is no category list or no record at that index, so the
// heading still builds.
const char* QVSamsungMallList::categoryName(int index) const {
  auto* category = categories ? categories->at<QVDisplayInfo>(index) : nullptr;
  return category ? category->getName() : "";
}

// Returns 0 when no category record is found; requestList sends that as the section number.
int QVSamsungMallList::categoryDpNumber() const {
  auto* category = categories ? categories->at<QVDisplayInfo>(categoryIndex) : nullptr;
  return category ? category->getDpNumber() : 0;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVSamsungMallList::findComponents() {
  // Called from onCreate before the base class's onCreate, so the components exist before the
  // page's own setup runs.
  TResourceReader* pool = getResourcePool();
  if (TWindow* root = getRootWindow()) {
    m_contentPane = dynamic_cast<TScrollPane*>(root->findComponentByTag(mall_list::kContentPane));
    m_list = dynamic_cast<TList*>(root->findComponentByTag(mall_list::kList));
    m_pagingBar = dynamic_cast<TContainer*>(root->findComponentByTag(mall_list::kPagingBar));
    m_sortStrip = root->findComponentByTag(mall_list::kSortStrip);
    m_sortButtons[0] = dynamic_cast<TButton*>(root->findComponentByTag(mall_list::kSortButton1));
    m_sortButtons[1] = dynamic_cast<TButton*>(root->findComponentByTag(mall_list::kSortButton2));
    m_categoryBox = dynamic_cast<TComboBox*>(root->findComponentByTag(mall_list::kCategoryBox));
    // The children are painted and hit-tested in their own order, whichever has the focus.
    root->setPlainChildOrder(true);
  }
  // The sort images are loaded here; setSortBackground shows them on the sort strip.
  if (pool)
    for (int i = 0; i < 2; ++i) m_sortImages[i] = pool->getImage(mall_list::kSortImages[i], true, -1, -1);
  setUpList(pool, mall_list::kListLook);
  qv_paged_list::dressSortButtons(m_sortButtons, mall_list::kSortLook);
  fillCategoryBox();
  // The screen starts with order 1 shown as chosen, which matches the kSortOrder1 code set on
  // resume.
  setSortFocus(1);
}

// One item a category, a blank before its name.
void QVSamsungMallList::fillCategoryBox() {
  TComboBox* box = m_categoryBox.get();
  if (!box) return;
  int count = categories ? categories->getCount() : 0;
  for (int i = 0; i < count; ++i)
    if (auto* category = categories->at<QVDisplayInfo>(i)) {
      TString item(" ");
      item += category->getName();
      box->addItem(item);
    }
  // The drop-down fits every item. Example: 5 items give 5 * 40 + 10 = 210 pixels.
  box->setDropHeight(box->getItemCount() * mall_list::kItemHeight + mall_list::kDropMargin);
  box->setItemStyle(mall_list::kPlainItems);
  // An index outside the box's items leaves the selection to the box.
  if (categoryIndex >= 0 && categoryIndex < box->getItemCount()) box->setSelectedIndex(categoryIndex);
}

void QVSamsungMallList::onCreate() {
  findComponents();
  g_buildTopMenu = 0;
  QVSearchBarPage::onCreate();
}

// A kept page shows what it already holds; otherwise a new first request goes out under
// kSortOrder1.
void QVSamsungMallList::onResume() {
  m_pagingCode = kSortOrder1;
  if (!pageKept()) requestList();
  QVCommonPage::onResume();
}

void QVSamsungMallList::onClose() {
  closeRequests(kSortOrder1);
  QVCommonPage::onClose();
}

void QVSamsungMallList::onPause() {
  m_pagingCode = kSortOrder1;
  QVSearchBarPage::onPause();
}

void QVSamsungMallList::onRetry() { retryPage(); }

bool QVSamsungMallList::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVSamsungMallList::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }

// The search button goes back to the section's main screen, as back does.
bool QVSamsungMallList::onSearchButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

bool QVSamsungMallList::onBackButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

// ---- the requests --------------------------------------------------------------------------------------------

void QVSamsungMallList::movePage(int code) {
  switch (code) {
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
    case kOtherCategory:
      m_pageNumber = 1;
      break;
    default:
      break;
  }
}

// An earlier request is released, and its rows and images cleared, before the new one is built.
void QVSamsungMallList::requestList() {
  if (m_request) {
    releaseRequest();
    resetList(getRootWindow());
    releaseImages();
  }
  movePage(m_pagingCode);
  m_request = QVRequestManager::createMessage(qvproto::kMallList);
  if (!m_request) return;
  m_request->setSectionDpNumber(categoryDpNumber());
  if (auto* list = dynamic_cast<QVMallListMessage*>(m_request)) list->setMenu(menuEntry);
  m_request->setParam1(m_sortOrder);
  // Page 0, the page number without pages, is sent as page 1.
  m_request->setParam2(std::max(m_pageNumber, 1));
  m_request->setParam3(kPageSize);
  setRequestWord(1);
  QVRequestManager::getInstance()->setListener(this, m_request);
  // A send that fails at once shows the failure instead of waiting for a reply.
  if (!QVRequestManager::getInstance()->send(m_request)) showRequestFailed();
}

void QVSamsungMallList::onRequestEvent(int event, void* context) {
  auto* message = static_cast<QVMessage*>(context);
  // Badge-count replies go to the common page handling and do not touch the list.
  if (message && message->kind == qvproto::kBadgeCount) {
    setRequestWord(0);
    QVCommonPage::onRequestEvent(event, context);
    return;
  }
  // Only the list request's own acceptance is taken.
  if (!(event == QVRequestManager::kAccepted && message != m_request)) handleRequestEvent(event, message);
  QVPage::onRequestEvent(event, context);
}

// A reply that is not the held request replaces it, and the old one is released.
void QVSamsungMallList::acceptReply(QVMessage* reply) {
  if (reply != m_request) {
    releaseRequest();
    m_request = reply;
  }
  m_products = m_request ? m_request->getItemList() : nullptr;
  showList(true);
  refresh();
}

bool QVSamsungMallList::onMessageResult(TEvent* event) {
  handlePopupResult(event);
  return QVPage::onMessageResult(event);
}

// ---- the rebuild ---------------------------------------------------------------------------------------------

void QVSamsungMallList::refresh() {
  switch (m_pagingCode) {
    case kNextPage:
    case kPreviousPage:
      if (m_request) m_pageCount = m_request->getPageCount();
      updatePageInfo();
      buildRows();
      break;
    case kSortOrder1:
    case kSortOrder2:
    case kOtherCategory:
      updatePageInfo();
      buildRows();
      break;
    case kGaveUp:
      updatePageInfo();
      resetList(getRootWindow());
      showEmptyRow();
      break;
    case kKeepHeld:
      updatePageInfo();
      buildRows();
      showImages();
      break;
    default:
      break;
  }
}

// Rows are always rebuilt from scratch into the content pane.
void QVSamsungMallList::buildRows() {
  resetList(getRootWindow());
  fillRows(m_contentPane.get());
}

// ---- actions -------------------------------------------------------------------------------------------------

// The chosen order's button is not focusable; each button's face shows whether it is chosen.
void QVSamsungMallList::setSortFocus(int order) {
  qv_paged_list::showSortFaces(m_sortButtons, order, mall_list::kSortChosenImage, mall_list::kSortOtherImage);
}

void QVSamsungMallList::setSortBackground(int order) {
  if (!qv_paged_list::showSortStrip(m_sortStrip.get(), m_sortImages, order)) return;
  m_sortStrip->repaint();
  if (TWindow* root = getRootWindow()) root->repaint();
}

// An order chosen: page 1 of it asked for, or, while the list holds nothing, the order kept for later.
void QVSamsungMallList::selectSortOrder(int order) {
  m_pagingCode = order == 1 ? kSortOrder1 : kSortOrder2;
  showList(false);
  setSortBackground(order);
  if (!m_request || m_request->getTotalCount() == 0) {
    movePage(m_pagingCode);
    return;
  }
  m_pageNumber = 1;
  m_sortOrder = order;
  requestList();
}

bool QVSamsungMallList::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  int tag = source ? source->getTag() : 0;
  switch (tag) {
    // Choosing the same category again does nothing. A new one requests page 1 under
    // kOtherCategory.
    case mall_list::kCategoryBox: {
      int chosen = m_categoryBox.get() ? m_categoryBox->getSelectedIndex() : categoryIndex;
      if (chosen == categoryIndex) break;
      m_pagingCode = kOtherCategory;
      categoryIndex = chosen;
      requestList();
      break;
    }
    case mall_list::kPreviousPage:
    case mall_list::kNextPage:
      // With one page or none, the paging buttons do nothing.
      if (m_pageCount > 1) {
        showList(false);
        m_pagingCode = tag == mall_list::kNextPage ? kNextPage : kPreviousPage;
        requestList();
      }
      break;
    case mall_list::kSortButton1:
    case mall_list::kSortButton2: {
      // The faces follow the press every time, but a request goes out only when neither the code
      // nor the stored order already matches.
      const int order = tag == mall_list::kSortButton1 ? 1 : 2;
      setSortFocus(order);
      const int code = order == 1 ? kSortOrder1 : kSortOrder2;
      if (m_pagingCode != code && m_sortOrder != order) selectSortOrder(order);
      break;
    }
    default:
      break;
  }
  // Every event, whatever its tag, also reaches the top menu handling.
  return onTopMenuEvent(event);
}

// The heading: the section's name and the category chosen in the box, as the category list holds it.
bool QVSamsungMallList::openProduct(TEvent* event) {
  int index = event ? static_cast<int>(event->getComponentEventParam()) : -1;
  // The box's current choice is used, so the heading names the category shown on screen.
  int chosen = m_categoryBox.get() ? m_categoryBox->getSelectedIndex() : categoryIndex;
  TString heading(mall_list::kHeadingPrefix);
  heading += categoryName(chosen);
  heading = heading.slice(0, mall_list::kHeadingBytes);
  QVPageManager* pages = QVPageManager::getInstance();
  if (auto* detail = dynamic_cast<QVProductDetail*>(pages->getPage(5)))
    detail->setListMessage(m_request, index, heading.c_str(), m_pageCount, -1);
  pages->openPage(5);
  return false;
}

bool QVSamsungMallList::onRowPressed(TEvent* event) {
  // The event's row takes the focused look; returning false lets the event carry on.
  applyFocused(kCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}

bool QVSamsungMallList::onRowReleased(TEvent* event) {
  applyNormal(kCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}
