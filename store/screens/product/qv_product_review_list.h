// All reviews of one product, ten to a page: the product screen hands over the
// product and opens it; each showing asks for the current page (kind 7), and
// the previous and next buttons step through the pages, wrapping at either end.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "t_string.h"

class QVMessage;
class QVRecordList;
class TComponentUi;
class TContainer;
class TImage;
class TLabel;
class TList;

class QVProductReviewList : public QVCommonPage {
 public:
  // The rows a page shows at most, whatever the reply carries; the page size asked for.
  static constexpr int kRowCount = 10;
  static constexpr int kRowHeight = 148;
  static constexpr int kProductIdSize = 11;
  static constexpr int kTitleSize = 101;

  QVProductReviewList();
  ~QVProductReviewList() override;
  const TEventMapEntry* getEventMap() override;

  // Taken only for a list type that is not negative: the product id when one is
  // given, with it the title when one is given; then the list type.
  void setProduct(int listType, const char* productId, const char* title);

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  void onRetry() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onComponentAction(TEvent* event);
  bool onPopupResult(TEvent* event);

  // Sends the request of the current page (nothing when no message can be made).
  void requestPage();
  // The page before (wrapping to the last) or after (wrapping to the first), requested.
  void showPreviousPage();
  void showNextPage();

  int getListType() const { return m_listType; }
  const char* getProductId() const { return m_productId; }
  const char* getTitle() const { return m_title; }
  int getCurrentPage() const { return m_currentPage; }
  int getPageCount() const { return m_pageCount; }
  int getReviewsOnPage() const { return m_reviewsOnPage; }
  // The rows shown (at most kRowCount).
  int getRowsShown() const { return m_rowsShown; }
  TContainer* getRow(int index) const;

 private:
  bool hasProduct() const { return m_productId[0] != 0 && m_listType >= 0; }
  void releaseMessage();
  void readReply();
  void buildPage();
  TContainer* makeRow(int index);
  void repaintAll();

  QVMessage* m_message = nullptr;
  QVRecordList* m_reviews = nullptr;
  int m_listType = 1;
  char m_productId[kProductIdSize] = {};
  char m_title[kTitleSize] = {};
  int m_currentPage = 0;
  int m_pageCount = 0;
  TString m_heading;
  int m_reviewsOnPage = 0;
  int m_rowsShown = 0;
  TObjectRef<TContainer> m_rows[kRowCount];
  TObjectRef<TContainer> m_body;
  TObjectRef<TLabel> m_headingLabel;
  TObjectRef<TList> m_list;
  TObjectRef<TImage> m_bullet;
  TObjectRef<TComponentUi> m_firstLineLook;
  TObjectRef<TComponentUi> m_textLook;
  TObjectRef<TComponentUi> m_dateLook;
};
