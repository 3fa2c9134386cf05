// The products of one category of the maker's section, ten to a page (kind 29): the category chosen in a combo
// box, a page indicator, previous and next pages that wrap around, two sort orders, the thumbnails of the page,
// and rows that open the product screen.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_paged_product_list.h"
#include "qv_row_style.h"

class QVMessage;
class QVRecordList;
class TButton;
class TComboBox;
class TComponent;
class TImage;
class TScrollPane;
struct QVMenuInfo;

class QVSamsungMallList : public QVSearchBarPage, public QVRowStyle, public QVPagedProductList {
 public:
  // What the next request changes (before it) and what the rebuild after its reply shows.
  enum PagingCode {
    kNone = -1,
    kNextPage = 1,
    kPreviousPage = 2,
    kSortOrder1 = 3,  // also: the screen shown, paused or closed
    kSortOrder2 = 4,
    kOtherCategory = 5,
    kGaveUp = 6,
    kKeepHeld = 7,
  };
  static constexpr int kListTop = 74;

  QVSamsungMallList();
  ~QVSamsungMallList() override;
  const TEventMapEntry* getEventMap() override;

  // Written by the section's main screen before it opens this one: the chosen category's place in its category
  // list (records of QVDisplayInfo, not owned) and the menu entry (not owned) the section was asked with.
  int categoryIndex = -1;
  QVRecordList* categories = nullptr;
  const QVMenuInfo* menuEntry = nullptr;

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
  bool onMessageResult(TEvent* event);
  bool onRowPressed(TEvent* event);
  bool onRowReleased(TEvent* event);

  void requestList();
  void requestPage() override { requestList(); }
  void movePage(int code);
  // A page reply (kind 29) taken as the list request, owned from then on (the request's own, or a test's), and
  // shown under the current paging code.
  void acceptReply(QVMessage* reply) override;
  void refresh() override;
  void buildRows();

  QVMessage* getListRequest() const { return m_request; }
  // The category's name as the category list holds it ("" for an index outside it).
  const char* categoryName(int index) const;

 private:
  void findComponents();
  void fillCategoryBox();
  void setSortBackground(int order);
  void setSortFocus(int order);
  void selectSortOrder(int order);
  int categoryDpNumber() const;

  TObjectRef<TScrollPane> m_contentPane;
  TObjectRef<TComponent> m_sortStrip;
  TObjectRef<TButton> m_sortButtons[2];
  TObjectRef<TImage> m_sortImages[2];
  TObjectRef<TComboBox> m_categoryBox;
};
