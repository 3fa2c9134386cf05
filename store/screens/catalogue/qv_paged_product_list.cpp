// The shared request, reply and row handling of the paged product lists.
#include "qv_paged_product_list.h"

#include <algorithm>

#include "qv_common_page.h"
#include "qv_list_screen.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_multi_font_label.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_list.h"
#include "t_scroll_pane.h"

// m_pageNumber starts at the traits' firstPage. The other paging fields take their in-class
// defaults: paging code -1, no pages and sort order 1.
QVPagedProductList::QVPagedProductList(QVCommonPage* page, const QVRowGeometry& geometry, const Traits& traits)
    : m_page(page), m_traits(traits), m_pageNumber(traits.firstPage), m_rows(geometry) {}

QVPagedProductList::~QVPagedProductList() {
  // Only the two messages are released here; no listener is cleared.
  QVRequestManager::releaseMessage(m_request);
  QVRequestManager::releaseMessage(m_images);
}

void QVPagedProductList::setUpList(TResourceReader* pool, int listLook) {
  // The rows are given the list even when it was not found. fill then returns false for every row,
  // since it refuses to work without a list.
  m_rows.loadLooks(pool);
  m_rows.setList(m_list.get());
  if (m_list.isNull()) return;
  m_list->setItemStyle(TList::STYLE_PLAIN);
  if (pool)
    if (TComponentUi* look = pool->getComponentUi(listLook, true, nullptr)) m_list->setComponentUi(look, true);
  // The list is hidden here. showList shows it again, and showEmptyRow calls showList.
  m_list->setVisible(false);
}

// ---- the requests --------------------------------------------------------------------------------------------

void QVPagedProductList::retryPage() {
  // The popup goes and the screen is repainted before the screen's own requestPage asks for the
  // page again.
  m_page->hideMessage();
  qv_list_screen::repaintWithStack(m_page);
  requestPage();
}

void QVPagedProductList::closeRequests(int pagingCode) {
  // The code is stored before the messages are released, so anything that reads it afterwards sees
  // the closing code.
  m_pagingCode = pagingCode;
  releaseRequest();
  releaseImages();
}

void QVPagedProductList::releaseRequest() {
  // m_reply and m_products go along with the request. When no request is held, nothing here
  // changes.
  if (!qv_paged_list::releaseMessage(m_request)) return;
  m_reply = nullptr;
  m_products = nullptr;
}

void QVPagedProductList::releaseImages() {
  if (qv_paged_list::releaseMessage(m_images)) m_imageItems = nullptr;
}

void QVPagedProductList::loadImages() {
  // Any earlier thumbnail request is released first, so at most one is held at a time.
  releaseImages();
  QVRequestManager* requests = QVRequestManager::getInstance();
  // The request is built from m_products, so it covers whatever products the last reply taken left
  // there.
  m_images = QVRequestManager::createImageRequestForList(m_products);
  int sent = 0;
  if (m_images) {
    requests->setListener(m_page, m_images);
    sent = requests->send(m_images);
  }
  // The loading indicator stays up only while a thumbnail request is actually out. A null request,
  // or a send that returns 0, hides it here, because no kImageStep will come to hide it.
  if (!sent) m_page->hideLoading();
}

bool QVPagedProductList::pageKept() const {
  // True only when both messages exist, neither is incomplete and no image item is still pending.
  // A missing thumbnail request alone makes it false.
  return m_request && !m_request->isIncomplete() && m_images && !m_images->isIncomplete() &&
         !QVUtil::hasPendingImages(m_imageItems);
}

void QVPagedProductList::handleRequestEvent(int event, QVMessage* message) {
  QVRequestManager* requests = QVRequestManager::getInstance();
  // Tells the thumbnail request apart from the page request. A null message counts as neither.
  bool images = message && message == m_images;
  switch (event) {
    case QVRequestManager::kPosted:
      m_page->showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
      // With failedResetByKind, any failed message not of kind kImageRequest is reset, and that
      // includes a thumbnail batch. Without it, every failed message except this list's own
      // thumbnail request is reset.
      if (event == QVRequestManager::kFailed && message &&
          (m_traits.failedResetByKind ? message->kind != qvproto::kImageRequest : !images))
        message->reset();
      requests->clearListener();
      m_page->hideLoading();
      // A refusal whose last result is 1000 rebuilds the screen under keepHeldCode and repaints
      // it. Any other refusal only drops the listener and the loading indicator.
      if (event == QVRequestManager::kNotAccepted && requests->lastResult() == 1000) {
        m_pagingCode = m_traits.keepHeldCode;
        refresh();
        qv_list_screen::repaintWithStack(m_page);
      }
      break;
    case QVRequestManager::kAccepted:
      // Only the page request's acceptance is handled here. The reply is taken before loadImages,
      // so the thumbnails follow the products it leaves.
      if (images || !m_request) break;
      acceptReply(m_request);
      loadImages();
      break;
    case QVRequestManager::kImageStep: {
      if (!images) break;
      showImages();
      // A batch asks for one thumbnail at a time; the listener stays until its last.
      QVRecordList* items = m_images->getItemList();
      int count = items ? items->getCount() : 0;
      // For a batch, the page count serves as the index of the thumbnail just placed. With 10
      // items, the listener stays through index 8 and is cleared when index 9 arrives; any other
      // kind clears it on its first step.
      if (!(m_images->kind == qvproto::kImageBatch && m_images->getPageCount() < count - 1)) {
        requests->clearListener();
        m_page->hideLoading();
      }
      break;
    }
    default:
      break;
  }
}

void QVPagedProductList::handlePopupResult(TEvent* event) {
  // For the network popup, one result repaints and asks for the page again, and another rebuilds
  // under gaveUpCode. The protocol popup's result rebuilds under keepHeldCode. Any other id and
  // result pair is ignored.
  const auto [id, result] = qv_list_screen::popupResult(event);
  if (id == QVPage::kPopupNetwork && result == 3) {
    qv_list_screen::repaintWithStack(m_page);
    requestPage();
  } else if (id == QVPage::kPopupNetwork && result == 4) {
    m_pagingCode = m_traits.gaveUpCode;
    refresh();
  } else if (id == QVPage::kPopupProtocol && result == 1) {
    m_pagingCode = m_traits.keepHeldCode;
    refresh();
  }
}

// ---- the rows ------------------------------------------------------------------------------------------------

int QVPagedProductList::productCount() const {
  // The count is capped at kMaxRows, so a reply of 300 products gives 256, and no reply gives 0.
  return m_products ? std::min(m_products->getCount(), static_cast<int>(QVProductRows::kMaxRows)) : 0;
}

void QVPagedProductList::showList(bool shown) {
  if (m_list.get()) m_list->setVisible(shown);
}

void QVPagedProductList::resetList(TComponent* repainted) {
  // The list shrinks to one row's height (106) at the screen's listTop. clear takes the rows out
  // of the list but keeps them.
  if (m_list.get()) m_list->setBounds(0, m_traits.listTop, 480, QVProductRows::kRowHeight);
  m_rows.clear();
  if (repainted) repainted->repaint();
}

void QVPagedProductList::fillRows(TScrollPane* pane) {
  int n = productCount();
  if (n == 0) {
    showEmptyRow();
    return;
  }
  // The pane scrolls back to the top before the rows change.
  if (pane) pane->setScrollPosition(CJepPoint(0, 0));
  int built = 0;
  for (int i = 0; i < n; ++i)
    if (m_rows.fill(i, m_products->at<QVProductInfo>(i), badgeShown())) built = i + 1;
  if (m_list.get()) m_list->setBounds(0, m_traits.listTop, 480, std::max(built, 1) * QVProductRows::kRowHeight);
  if (pane) pane->setLayoutNeeded(true);
  // The whole root window repaints, not only the list.
  if (TWindow* root = m_page->getRootWindow()) root->repaint();
}

void QVPagedProductList::showEmptyRow() {
  showList(true);
  m_rows.showEmptyRow(QVProductRows::kNoProducts);
}

void QVPagedProductList::showImages() {
  // Without a thumbnail request, the empty-list row shows instead.
  if (!m_images) {
    showEmptyRow();
    return;
  }
  m_imageItems = m_images->getItemList();
  int count = m_imageItems ? m_imageItems->getCount() : 0;
  if (count > 0) {
    // A plain image request places every row's thumbnail at once. A batch places only the row
    // whose index its page count gives.
    if (m_images->kind == qvproto::kImageRequest) {
      for (int i = 0; i < count; ++i) showRowImage(i);
    } else {
      showRowImage(m_images->getPageCount());
    }
    return;
  }
  if (productCount() == 0 && m_traits.emptyRowWithoutImages) {
    showEmptyRow();
    return;
  }
  // Rows 0 to productCount()-1 get the no-image picture. With no products, last is -1 and no row
  // changes.
  m_rows.showNoImages(productCount() - 1);
}

void QVPagedProductList::showRowImage(int index) {
  auto* item = m_imageItems ? m_imageItems->at<QVImageItem>(index) : nullptr;
  TImage* image = item ? item->getImage() : nullptr;
  // Row 0's badge is set again only when its thumbnail actually came.
  if (m_traits.badgeWithThumbnail && index == 0 && image) m_rows.showBadge(badgeShown());
  m_rows.setImage(index, image);
}

// ---- the page indicator --------------------------------------------------------------------------------------

// Named rather than anonymous: the screens compile as unity sources.
namespace paged_product_list {

int shownPage(const QVMessage* reply, int pageCount, bool zeroWithoutPages) {
  // With zeroWithoutPages and a page count of 0 the indicator reads page 0. Otherwise it reads the
  // reply's current page.
  return zeroWithoutPages && pageCount < 1 ? 0 : reply->getCurrentPage();
}

}  // namespace paged_product_list

void QVPagedProductList::createPageInfo() {
  // The traits fix, for each screen, which message the indicator reads.
  QVMessage* reply = m_traits.indicatorReadsRequest ? m_request : m_reply;
  // Without that message or a paging bar, nothing is made and m_pageCount keeps its value.
  if (!reply || m_pagingBar.isNull()) return;
  m_pageCount = reply->getPageCount();
  qv_paged_list::createPageInfo(m_pagingBar.get(), m_pageInfo, m_traits.indicator,
                                paged_product_list::shownPage(reply, m_pageCount, m_traits.zeroPageWithoutPages),
                                m_pageCount, reply->getTotalCount());
}

void QVPagedProductList::updatePageInfo() {
  QVMessage* reply = m_traits.indicatorReadsRequest ? m_request : m_reply;
  // With no indicator yet, one is created, and that itself does nothing while the message or the
  // bar is missing.
  if (m_pageInfo.isNull()) {
    createPageInfo();
    return;
  }
  if (!reply) return;
  m_pageCount = reply->getPageCount();
  qv_paged_list::setPageInfo(m_pageInfo.get(), m_traits.indicator,
                             paged_product_list::shownPage(reply, m_pageCount, m_traits.zeroPageWithoutPages),
                             m_pageCount, reply->getTotalCount());
}
