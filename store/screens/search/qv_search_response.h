// The products that match a search word, ten to a page (kind 9): a page
// indicator, previous and next pages that wrap around, two sort orders with
// their indicator, a new search on the screen, the thumbnails of the page,
// the empty-result row, and rows that open the product screen.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_paged_product_list.h"
#include "qv_row_style.h"
#include "t_string.h"

class QVMessage;
class TButton;
class TComboBox;
class TImage;
class TImageLabel;
class TScrollPane;
class TTextField;

class QVSearchResponse : public QVCommonPage, public QVRowStyle, public QVPagedProductList {
 public:
  // What the next request changes (before it) and what the rebuild after its reply shows.
  enum PagingCode {
    kNone = -1,
    kShown = 0,
    kNewSearch = 1,
    kNextPage = 2,
    kPreviousPage = 3,
    kSortOrder1 = 4,
    kSortOrder2 = 5,
    kGaveUp = 6,
    kKeepHeld = 7,
  };
  static constexpr int kListTop = 68;

  QVSearchResponse();
  ~QVSearchResponse() override;
  const TEventMapEntry* getEventMap() override;

  // What the opener sets before opening the screen: the search category's
  // index and code, and the search word.
  void setCategoryIndex(int index) { m_categoryIndex = index; }
  int getCategoryIndex() const { return m_categoryIndex; }
  void setCategoryCode(int code) { m_categoryCode = code; }
  int getCategoryCode() const { return m_categoryCode; }
  void setKeyword(const TString& word) { m_keyword = word; }
  const TString& getKeyword() const { return m_keyword; }

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onRetry() override;
  void onRequestEvent(int event, void* context) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onEvent(TEvent* event);
  bool onSearchSubmit(TEvent* event);
  bool openProduct(TEvent* event);
  bool onMessageResult(TEvent* event);
  bool onRowPressed(TEvent* event);
  bool onRowReleased(TEvent* event);

  // The page request under the current paging code, and the code's change before it.
  void requestSearch();
  void requestPage() override { requestSearch(); }
  void movePage(int code);
  // An accepted page reply (not owned; the search request's own, or a test's), then the rebuild.
  void acceptReply(QVMessage* reply) override;
  // The rebuild after a reply under the current paging code.
  void refresh() override;
  void buildRows();
  // The empty-result row and its popup.
  void showEmptyRow() override;
  // The indicator's numbers from the page, count and total the last rebuild read (page 0 without any result).
  void updatePageInfo() override;
  void showSortIndicator(int order);
  void selectSortOrder1();
  void selectSortOrder2();

  int getTotalCount() const { return m_totalCount; }
  QVMessage* getSearchRequest() const { return m_request; }
  TComboBox* getCategoryBox() const { return m_categoryBox.get(); }
  TTextField* getSearchField() const { return m_searchField.get(); }
  TImageLabel* getSortIndicator() const { return m_sortIndicator.get(); }

 private:
  void findComponents();
  void resetList();
  void showKeyword();
  void setSortFocus(int order);
  void newSearch();
  void chooseSortOrder(int order);
  void addRow(int index, const QVProductInfo* product);

  int m_categoryIndex = 0;
  int m_categoryCode = 0;
  int m_totalCount = 0;
  TString m_keyword;
  TObjectRef<TComboBox> m_categoryBox;
  TObjectRef<TTextField> m_searchField;
  TObjectRef<TScrollPane> m_scrollPane;
  TObjectRef<TButton> m_sortButtons[2];
  TObjectRef<TImageLabel> m_sortIndicator;
  TObjectRef<TImage> m_sortImages[2];
};
