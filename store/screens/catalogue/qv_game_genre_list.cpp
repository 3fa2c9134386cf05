// The category product list: one kind-5 request a page under a paging code
// that says what the request changes and what the reply rebuilds, the page
// indicator of multi-font runs, the sort strip, rows from the shared row
// builder (at most QVProductRows::kMaxRows, whatever the reply's count) and
// the thumbnails of the page.
#include "qv_game_genre_list.h"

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
#include "t_list.h"
#include "t_scroll_pane.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace genre_list {

// ownId and poolId pass a local index through QVPage::resourceId with either the screen's own
// package number or the shared pool's, so each local index below is read within the package its
// helper names.
constexpr int kOwn = 102;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kSortStrip = ownId(0x04);
constexpr int kTitle = ownId(0x07);
constexpr int kClose = ownId(0x08);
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
constexpr int kTitleLook = poolId(0x0E);
constexpr int kListLook = poolId(0x38);
// The strip's two backgrounds, loaded into m_sortImages in this order by findComponents and handed
// together to showSortStrip with the order chosen (1 or 2).
constexpr int kSortImages[2] = {poolId(0x18), poolId(0x1F)};

// setTitle formats into a buffer of kTitleBytes + 1, so snprintf keeps at most 127 bytes plus the
// terminator, and the text is sliced to the same length before it reaches the label.
constexpr int kTitleBytes = 127;
constexpr int kTickerMode = 3;

// "%s > %s", "(총 ", "%d"
constexpr char kTitleFormat[] = "%s > %s";
// The indicator reads the reply given; row 0's badge shows again with its thumbnail.
constexpr QVPagedProductList::Traits kTraits = {QVGameGenreList::kListTop,
                                                1,
                                                QVGameGenreList::kGaveUp,
                                                QVGameGenreList::kKeepHeld,
                                                {56, 368, 54, "(\xC3\xD1 ", "%d"},
                                                /*indicatorReadsRequest=*/false,
                                                /*zeroPageWithoutPages=*/false,
                                                /*badgeWithThumbnail=*/true,
                                                /*emptyRowWithoutImages=*/false,
                                                /*failedResetByKind=*/false};

}  // namespace genre_list

// The screen hands itself to the paged list with the category row geometry and the traits above,
// and registers its resource file under package kOwn, the package ownId builds its tags from.
QVGameGenreList::QVGameGenreList() : QVPagedProductList(this, QVRowGeometry::categoryList(), genre_list::kTraits) {
  setResource("resources/QVGameGenreList.res", genre_list::kOwn);
}

QVGameGenreList::~QVGameGenreList() = default;

// Actions from any component go to onEvent, a chosen list item opens the product, popups closed
// with ids 3260 to 3275 go to onPopupResult, and presses and releases on tags kRowTag through
// kRowTag + 9 restyle the row; the table is built once as a static.
const TEventMapEntry* QVGameGenreList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVGameGenreList::onEvent, -1, -1, kQVAction),
      qvEntry(&QVGameGenreList::openProduct, genre_list::kList, kQVItemChosen),
      qvEntry(&QVSearchBarPage::onSearchSubmit, kSearchField, kQVEntryFinished),
      qvEntry(&QVGameGenreList::onPopupResult, 3260, 3275, kQVPopupClosed),
      qvEntry(&QVGameGenreList::onRowPressed, QVProductRows::kRowTag, QVProductRows::kRowTag + 9, kQVPressed),
      qvEntry(&QVGameGenreList::onRowReleased, QVProductRows::kRowTag, QVProductRows::kRowTag + 9, kQVReleased),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

int QVGameGenreList::getStarIndex(int rating) { return rating >= 0 && rating < 5 ? rating : 5; }

// Only stores the values: setTitle and requestList read them when onResume next runs.
void QVGameGenreList::setCategory(int dpNumber, const TString& menuHeading) {
  m_dpNumber = dpNumber;
  m_menuHeading = menuHeading;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVGameGenreList::findComponents() {
  // Each lookup can come back null, since dynamic_cast yields null for a component of another
  // type; the title's later uses check it first.
  TResourceReader* pool = getResourcePool();
  if (TWindow* root = getRootWindow()) {
    m_title = dynamic_cast<TLabel*>(root->findComponentByTag(genre_list::kTitle));
    m_contentPane = dynamic_cast<TScrollPane*>(root->findComponentByTag(genre_list::kContentPane));
    m_list = dynamic_cast<TList*>(root->findComponentByTag(genre_list::kList));
    m_pagingBar = dynamic_cast<TContainer*>(root->findComponentByTag(genre_list::kPagingBar));
    m_sortStrip = root->findComponentByTag(genre_list::kSortStrip);
    m_sortButtons[0] = dynamic_cast<TButton*>(root->findComponentByTag(genre_list::kSortButton1));
    m_sortButtons[1] = dynamic_cast<TButton*>(root->findComponentByTag(genre_list::kSortButton2));
  }
  if (pool) {
    // Both strip images come from the pool even when the root window is missing.
    for (int i = 0; i < 2; ++i) m_sortImages[i] = pool->getImage(genre_list::kSortImages[i], true, -1, -1);
    if (m_title.get())
      if (TComponentUi* look = pool->getComponentUi(genre_list::kTitleLook, true, nullptr))
        m_title->setComponentUi(look, true);
  }
  if (m_title.get()) m_title->setScrollMode(genre_list::kTickerMode);
  setUpList(pool, genre_list::kListLook);
  // The sort buttons are bare texts over the strip, whose background shows the order chosen.
  qv_paged_list::dressSortButtons(m_sortButtons, genre_list::kSortLook);
  // The faces start with order 1 chosen, the order the kShown request of onResume asks for.
  setSortFocus(1);
}

void QVGameGenreList::onCreate() {
  findComponents();
  QVSearchBarPage::onCreate();
}

// Each showing restarts under kShown, which movePage turns into page 1 and order 1; when
// pageKept() returns true no request is sent and the rows already built stay.
void QVGameGenreList::onResume() {
  setTitle();
  m_pagingCode = kShown;
  if (!pageKept()) requestList();
  QVCommonPage::onResume();
}

void QVGameGenreList::onClose() {
  closeRequests(kNone);
  QVCommonPage::onClose();
}

void QVGameGenreList::onPause() {
  // kNone matches no case of refresh, so a reply that arrives while the screen is paused stores
  // its products but rebuilds nothing until onResume sets kShown again.
  m_pagingCode = kNone;
  QVSearchBarPage::onPause();
}

void QVGameGenreList::onRetry() { retryPage(); }

bool QVGameGenreList::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVGameGenreList::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVGameGenreList::onSearchButton(TEvent*) { return qv_header::goSearch(); }

// The sub-category screen below keeps its list and asks for nothing.
bool QVGameGenreList::onBackButton(TEvent*) {
  QVPageManager::getInstance()->closePage(0);
  return true;
}

// With heading "FUN" and category name "Puzzle" the label reads "FUN > Puzzle"; without a title
// label nothing is formatted.
void QVGameGenreList::setTitle() {
  if (m_title.isNull()) return;
  char text[genre_list::kTitleBytes + 1];
  QVLStd_snprintf(text, sizeof text, genre_list::kTitleFormat, m_menuHeading.c_str(), m_categoryName.c_str());
  m_title->setText(TString(text).slice(0, genre_list::kTitleBytes));
  m_title->repaint();
}

// ---- the requests --------------------------------------------------------------------------------------------

void QVGameGenreList::movePage(int code) {
  // Only kShown resets both the page and the order; the page moves go through qv_paged_list's
  // helpers bounded by m_pageCount, and codes with no case (kGaveUp, kKeepHeld, kNone) leave page
  // and order as they were.
  switch (code) {
    case kShown:
      m_pageNumber = 1;
      m_sortOrder = 1;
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
}

// A request still held is released first and the rows and images cleared and repainted, so the
// list stays empty while the new page loads.
void QVGameGenreList::requestList() {
  if (m_request) {
    releaseRequest();
    resetList(getRootWindow());
    releaseImages();
    qv_list_screen::repaintWithStack(this);
  }
  // movePage must run before the parameters are set, because it decides the page and the order
  // this request carries.
  movePage(m_pagingCode);
  m_request = QVRequestManager::createMessage(qvproto::kCategoryProducts);
  if (!m_request) {
    showRequestFailed();
    return;
  }
  // The request message is also the one whose reply is read, so m_reply points at it from the
  // start.
  m_reply = m_request;
  createPageInfo();
  m_request->setCategoryCode(m_categoryCode.c_str());
  m_request->setDpNumber(m_dpNumber);
  m_request->setParam1(m_sortOrder);
  // A page number below 1 goes out as page 1; kPageSize products are asked for per page.
  m_request->setParam2(std::max(m_pageNumber, 1));
  m_request->setParam3(kPageSize);
  setRequestWord(1);
  // The listener is set before send, so every event of this request reaches onRequestEvent.
  QVRequestManager::getInstance()->setListener(this, m_request);
  if (!QVRequestManager::getInstance()->send(m_request)) showRequestFailed();
}

void QVGameGenreList::onRequestEvent(int event, void* context) {
  handleRequestEvent(event, static_cast<QVMessage*>(context));
  QVPage::onRequestEvent(event, context);
}

bool QVGameGenreList::onPopupResult(TEvent* event) {
  handlePopupResult(event);
  return onMessageResult(event);
}

// ---- the rebuild ---------------------------------------------------------------------------------------------

void QVGameGenreList::acceptReply(QVMessage* reply) {
  m_reply = reply;
  m_products = reply ? reply->getItemList() : nullptr;
  m_totalCount = reply ? reply->getTotalCount() : 0;
  showList(true);
  refresh();
}

// Each code rebuilds in its own order: kShown builds rows before the page info and then takes the
// page number from the reply; page moves copy the reply's page count before the indicator is
// updated; kGaveUp clears the list and shows the empty row; kKeepHeld also shows the page's
// images.
void QVGameGenreList::refresh() {
  switch (m_pagingCode) {
    case kShown:
      buildRows();
      updatePageInfo();
      setSortBackground(1);
      if (m_reply) m_pageNumber = m_reply->getCurrentPage();
      break;
    case kNextPage:
    case kPreviousPage:
      if (m_reply) m_pageCount = m_reply->getPageCount();
      updatePageInfo();
      buildRows();
      break;
    case kSortOrder1:
    case kSortOrder2:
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

// m_rows is emptied first so fillRows builds every row afresh from the current products into the
// content pane.
void QVGameGenreList::buildRows() {
  m_rows.clear();
  fillRows(m_contentPane.get());
}

// ---- actions -------------------------------------------------------------------------------------------------

// The chosen order's button is not focusable; each button's face (every state) shows whether it is chosen.
void QVGameGenreList::setSortFocus(int order) {
  qv_paged_list::showSortFaces(m_sortButtons, order, genre_list::kSortChosenImage, genre_list::kSortOtherImage);
}

// The root window is repainted only when showSortStrip returns true.
void QVGameGenreList::setSortBackground(int order) {
  if (!qv_paged_list::showSortStrip(m_sortStrip.get(), m_sortImages, order)) return;
  if (TWindow* root = getRootWindow()) root->repaint();
}

// The page goes back to 1 and the list is hidden before the request; movePage then sets order 1
// from kSortOrder1.
void QVGameGenreList::selectSortOrder1() {
  m_pagingCode = kSortOrder1;
  showList(false);
  setSortBackground(1);
  m_pageNumber = 1;
  requestList();
}

// The strip shows order 2 at once, before any reply arrives; movePage sets the same order again
// from kSortOrder2.
void QVGameGenreList::selectSortOrder2() {
  m_pagingCode = kSortOrder2;
  showList(false);
  setSortBackground(2);
  m_pageNumber = 1;
  m_sortOrder = 2;
  requestList();
}

// The tag of the event's component picks the action; a null event or source gives tag 0, which
// matches no case. Close and a sort button pressed on the order already asked for return at once;
// every other event also goes on to onTopMenuEvent.
bool QVGameGenreList::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  int tag = source ? source->getTag() : 0;
  switch (tag) {
    case genre_list::kClose:
      QVPageManager::getInstance()->closePage(0);
      return true;
    case genre_list::kPreviousPage:
    case genre_list::kNextPage:
      // While a page loads the count is 0 and the buttons do nothing.
      if (m_pageCount > 1) {
        m_pagingCode = tag == genre_list::kNextPage ? kNextPage : kPreviousPage;
        showList(false);
        requestList();
      }
      break;
    case genre_list::kSortButton1:
      setSortFocus(1);
      // Pressing the order already in force, or already being asked for, only moves the faces and
      // sends nothing; after onResume m_sortOrder is 1, so button 1 does nothing.
      if (m_pagingCode == kSortOrder1 || m_sortOrder == 1) return true;
      selectSortOrder1();
      break;
    case genre_list::kSortButton2:
      setSortFocus(2);
      if (m_pagingCode == kSortOrder2 || m_sortOrder == 2) return true;
      selectSortOrder2();
      break;
    default:
      break;
  }
  return onTopMenuEvent(event);
}

// The item index comes from the event's parameter, -1 without an event. The product screen gets
// the list request, index, title text and page count only when page 5 is a QVProductDetail and the
// title exists; page 5 opens either way.
bool QVGameGenreList::openProduct(TEvent* event) {
  int index = event ? static_cast<int>(event->getComponentEventParam()) : -1;
  QVPageManager* pages = QVPageManager::getInstance();
  auto* detail = dynamic_cast<QVProductDetail*>(pages->getPage(5));
  if (detail && m_title.get()) detail->setListMessage(m_request, index, m_title->getText().c_str(), m_pageCount, -1);
  pages->openPage(5);
  return true;
}

// Returns false so the press is not reported as handled by this screen.
bool QVGameGenreList::onRowPressed(TEvent* event) {
  applyFocused(kCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}

bool QVGameGenreList::onRowReleased(TEvent* event) {
  applyNormal(kCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}
