// The products of one sub-category, ten to a page (kind 5): a page indicator
// with the page, the page count and the total, previous and next pages that
// wrap around, two sort orders, the thumbnails of the page, and rows that open
// the product screen.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_paged_product_list.h"
#include "qv_row_style.h"
#include "t_string.h"

class QVMessage;
class TButton;
class TComponent;
class TImage;
class TLabel;
class TScrollPane;

class QVGameGenreList : public QVSearchBarPage, public QVRowStyle, public QVPagedProductList {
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
  void requestPage() override { requestList(); }
  void movePage(int code);
  // An accepted page reply (not owned; the list request's own, or a test's): its products and total, then the
  // rebuild under the current paging code.
  void acceptReply(QVMessage* reply) override;
  // The rebuild after a reply under the current paging code.
  void refresh() override;
  void buildRows();
  void selectSortOrder1();
  void selectSortOrder2();

  int getTotalCount() const { return m_totalCount; }
  int getDpNumber() const { return m_dpNumber; }
  const TString& getMenuHeading() const { return m_menuHeading; }
  const TString& getCategoryName() const { return m_categoryName; }
  const TString& getCategoryCode() const { return m_categoryCode; }
  QVMessage* getListRequest() const { return m_request; }
  TLabel* getTitleLabel() const { return m_title.get(); }

 private:
  void findComponents();
  void setTitle();
  void setSortBackground(int order);
  void setSortFocus(int order);

  int m_dpNumber = 1;
  TString m_menuHeading;
  TString m_categoryName;
  TString m_categoryCode;
  TObjectRef<TLabel> m_title;
  TObjectRef<TScrollPane> m_contentPane;
  TObjectRef<TComponent> m_sortStrip;
  TObjectRef<TButton> m_sortButtons[2];
  TObjectRef<TImage> m_sortImages[2];
  int m_totalCount = 0;
};
