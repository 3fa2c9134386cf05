// The request, reply and rows of a paged product list (a sub-category's, a search's, the maker's section's): a
// second base of each such screen, which supplies its request, its rebuild and its empty-list row.
#pragma once
#include "object_ref.h"
#include "qv_paged_list.h"
#include "qv_product_rows.h"

class QVCommonPage;
class QVMessage;
class QVMultiFontLabel;
class QVRecordList;
class TComponent;
class TContainer;
class TEvent;
class TList;
class TResourceReader;
class TScrollPane;

// The screen owns two messages at most, the page request and its thumbnails' request, and reads the rows from
// the page reply it was given (m_reply: the page request's own, or a test's). m_products and m_imageItems point
// into those messages and are cleared with them.
class QVPagedProductList {
 public:
  // Where the screens differ in what this class does.
  struct Traits {
    int listTop;                     // the list's top inside its pane
    int firstPage;                   // the page number before any reply
    int gaveUpCode;                  // the paging code of the rebuild after a failure the user gave up on
    int keepHeldCode;                // the paging code of the rebuild that keeps the page held
    qv_paged_list::IndicatorLook indicator;
    bool indicatorReadsRequest;      // the indicator reads the page request (else the reply given, m_reply)
    bool zeroPageWithoutPages;       // the indicator's page reads 0 while the reply has no pages
    bool badgeWithThumbnail;         // row 0's badge shown again when its thumbnail comes
    bool emptyRowWithoutImages;      // a thumbnail reply without items over no rows shows the empty-list row
    bool failedResetByKind;          // a failed message is reset unless it asks for images (else: unless it is
                                     // this list's thumbnail request)
  };

  static constexpr int kPageSize = 10;

  QVPagedProductList(QVCommonPage* page, const QVRowGeometry& geometry, const Traits& traits);
  // A closed screen has left the request manager already: the messages alone go.
  virtual ~QVPagedProductList();
  QVPagedProductList(const QVPagedProductList&) = delete;
  QVPagedProductList& operator=(const QVPagedProductList&) = delete;

  // What the screen supplies: the page request under the current paging code, an accepted reply taken, and the
  // rebuild under the current paging code.
  virtual void requestPage() = 0;
  virtual void acceptReply(QVMessage* reply) = 0;
  virtual void refresh() = 0;
  // The empty-list row of "no products on sale". The list stays hidden from a page or order chosen until its
  // reply: without one (the user gave up, or nothing held) the row would not show, so the list is shown with it.
  virtual void showEmptyRow();
  // The page indicator made anew from the reply it reads, or its numbers replaced (made when there is none yet).
  void createPageInfo();
  virtual void updatePageInfo();

  // The thumbnails of the page placed (the reply's at once, or a batch's next one).
  void showImages();
  void showRowImage(int index);

  int getPagingCode() const { return m_pagingCode; }
  void setPagingCode(int code) { m_pagingCode = code; }
  int getPageNumber() const { return m_pageNumber; }
  int getPageCount() const { return m_pageCount; }
  int getSortOrder() const { return m_sortOrder; }
  QVMessage* getImageRequest() const { return m_images; }
  QVMultiFontLabel* getPageInfo() const { return m_pageInfo.get(); }
  TList* getList() const { return m_list.get(); }
  const QVProductRows& rows() const { return m_rows; }
  // Whether row 0's badge shows: page 1 in sort order 2.
  bool badgeShown() const { return m_pageNumber == 1 && m_sortOrder == 2; }

 protected:
  // The rows' looks from the store's pool, and the list (found by the screen) plain, in the pool's list look
  // `listLook`, and hidden until the first reply.
  void setUpList(TResourceReader* pool, int listLook);
  // The network popup's retry: the popup gone and the page asked for again.
  void retryPage();
  // The screen closed: both requests released under the paging code `pagingCode`.
  void closeRequests(int pagingCode);
  void releaseRequest();
  void releaseImages();
  // The thumbnails of the page's products asked for (the loading popup goes when none could be sent).
  void loadImages();
  // Whether a page and all its thumbnails are held, so that the screen shown again asks for nothing.
  bool pageKept() const;
  // The events of the page request and of the thumbnails' request.
  void handleRequestEvent(int event, QVMessage* message);
  // The network popup's retry and give-up, and the protocol popup's close.
  void handlePopupResult(TEvent* event);

  int productCount() const;
  void showList(bool shown);
  // The list back to one row's height and emptied, then `repainted` repainted.
  void resetList(TComponent* repainted);
  // The rows of the reply's products (the empty-list row without any) from the top of `pane`.
  void fillRows(TScrollPane* pane);

  QVCommonPage* const m_page;
  const Traits m_traits;
  QVMessage* m_request = nullptr;
  QVMessage* m_images = nullptr;
  QVMessage* m_reply = nullptr;
  QVRecordList* m_products = nullptr;
  QVRecordList* m_imageItems = nullptr;
  int m_pagingCode = -1;
  int m_pageNumber;
  int m_pageCount = 0;
  int m_sortOrder = 1;
  TObjectRef<TList> m_list;
  TObjectRef<TContainer> m_pagingBar;
  TObjectRef<QVMultiFontLabel> m_pageInfo;
  QVProductRows m_rows;
};
