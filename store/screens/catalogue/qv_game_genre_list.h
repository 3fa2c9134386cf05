// The products of one sub-category, ten to a page (kind 5): a page indicator
// with the page, the page count and the total, previous and next pages that
// wrap around, two sort orders, the thumbnails of the page, and rows that open
// the product screen.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_product_rows.h"
#include "qv_row_style.h"
#include "t_string.h"

class QVMessage;
class QVMultiFontLabel;
class QVRecordList;
class TButton;
class TComponent;
class TContainer;
class TImage;
class TLabel;
class TList;
class TScrollPane;

class QVGameGenreList : public QVSearchBarPage, public QVRowStyle {
 public:
  // What the next request or rebuild does (applied before each request, read again after its reply).
  enum PagingCode {
    kNone = -1,
    kShown = 0,
    kNextPage = 1,
    kPreviousPage = 2,
    kSortOrder1 = 3,
    kSortOrder2 = 4,
    kGaveUp = 5,
    kKeepHeld = 6,
  };
  static constexpr int kPageSize = 10;
  static constexpr int kListTop = 74;

  QVGameGenreList();
  ~QVGameGenreList() override;
  const TEventMapEntry* getEventMap() override;

  // The star picture (0 to 5) of a rating value: one per whole point from 0 up to 4, the last for 5 and above
  // and for negative values. Every product row of the store's lists shows its rating by this rule.
  static int getStarIndex(int rating);

  // Written by the sub-category screen before it opens this one.
  void setCategory(int dpNumber, const TString& menuHeading);
  void setCategoryName(const TString& name) { m_categoryName = name; }
  void setCategoryCode(const TString& code) { m_categoryCode = code; }

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  void onRetry() override;
  void onRequestEvent(int event, void* context) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onEvent(TEvent* event);
  bool openProduct(TEvent* event);
  bool onPopupResult(TEvent* event);
  bool onRowPressed(TEvent* event);
  bool onRowReleased(TEvent* event);

  // The request of the page under the current paging code.
  void requestList();
  void movePage(int code);
  // An accepted page reply (not owned; the list request's own, or a test's): its products and total, then the
  // rebuild under the current paging code.
  void acceptReply(QVMessage* reply);
  // The rebuild after a reply under the current paging code.
  void refresh();
  void buildRows();
  void showEmptyRow();
  void showImages();
  void showRowImage(int index);
  // The page indicator made anew from the list request, or its numbers replaced.
  void createPageInfo();
  void updatePageInfo();
  void selectSortOrder1();
  void selectSortOrder2();

  int getPagingCode() const { return m_pagingCode; }
  void setPagingCode(int code) { m_pagingCode = code; }
  int getPageNumber() const { return m_pageNumber; }
  int getPageCount() const { return m_pageCount; }
  int getSortOrder() const { return m_sortOrder; }
  int getTotalCount() const { return m_totalCount; }
  int getDpNumber() const { return m_dpNumber; }
  const TString& getMenuHeading() const { return m_menuHeading; }
  const TString& getCategoryName() const { return m_categoryName; }
  const TString& getCategoryCode() const { return m_categoryCode; }
  QVMessage* getListRequest() const { return m_request; }
  QVMessage* getImageRequest() const { return m_images; }
  QVMultiFontLabel* getPageInfo() const { return m_pageInfo.get(); }
  const QVProductRows& rows() const { return m_rows; }
  TLabel* getTitleLabel() const { return m_title.get(); }
  // Whether row 0's badge shows: page 1 in sort order 2.
  bool badgeShown() const { return m_pageNumber == 1 && m_sortOrder == 2; }

 private:
  void findComponents();
  void setTitle();
  void loadImages();
  void releaseRequest();
  void releaseImages();
  void resetList();
  void showList(bool shown);
  void setSortBackground(int order);
  void setSortFocus(int order);
  int productCount() const;

  QVMessage* m_images = nullptr;
  QVMessage* m_request = nullptr;
  QVMessage* m_reply = nullptr;  // the page reply the rebuild and the indicator read (the list request's)
  QVRecordList* m_products = nullptr;
  QVRecordList* m_imageItems = nullptr;
  int m_pagingCode = kNone;
  int m_pageNumber = 1;
  int m_pageCount = 0;
  int m_sortOrder = 1;
  int m_dpNumber = 1;
  TString m_menuHeading;
  TString m_categoryName;
  TString m_categoryCode;
  TObjectRef<TLabel> m_title;
  TObjectRef<TScrollPane> m_contentPane;
  TObjectRef<TList> m_list;
  TObjectRef<TContainer> m_pagingBar;
  TObjectRef<TComponent> m_sortStrip;
  TObjectRef<TButton> m_sortButtons[2];
  TObjectRef<TImage> m_sortImages[2];
  QVProductRows m_rows{QVRowGeometry::categoryList()};
  TObjectRef<QVMultiFontLabel> m_pageInfo;
  int m_totalCount = 0;
};
