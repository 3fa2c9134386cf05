// The catalogue ranking screen of one catalogue menu: its own search bar and
// top menu, the menu's title and sub-category button, four order tabs, and
// the ranking as product rows shown ten at a time up to fifty with the "more"
// bar, the first-place badge under the BEST orders, and the thumbnails of the
// rows built and then of the rows in view (paused while the list scrolls).
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_product_rows.h"
#include "qv_row_style.h"

class QVMessage;
class QVRecordList;
class TButton;
class TComponentUi;
class TContainer;
class TImage;
class TImageLabel;
class TLabel;
class TList;
class TScrollPane;
class TTextField;

class QVGameApp : public QVCommonPage, public QVRowStyle {
 public:
  // How the list now on its way was asked for, which decides how a reply rebuilds the screen.
  enum ViewCode {
    kViewCreated = 0,
    kViewMenu = 1,
    kViewPaidBest = 2,
    kViewFreeBest = 3,
    kViewRating = 4,
    kViewNew = 5,
    kViewGaveUp = 9,
    kViewHeld = 10,
  };
  static constexpr int kTabCount = 4;
  static constexpr int kMenuCount = 4;
  // The rows the ranking shows at most, whatever the reply carries.
  static constexpr int kShownRows = 50;
  static constexpr int kPageSize = 50;
  // Tags of the components the screen makes.
  static constexpr int kMoreBarTag = 2002;
  static constexpr int kMoreButtonTag = 2003;

  QVGameApp();
  ~QVGameApp() override;
  const TEventMapEntry* getEventMap() override;

  // The catalogue menu shown (its DP number: 1, 3, 4 or 8), written by the opener.
  void setMenu(int menu) { m_menu = menu; }
  int getMenu() const { return m_menu; }
  // The top-menu item of the current menu (601, 602, 603 or 607; -1 before
  // one is chosen), which the search-bar pages mark in their own top menu.
  void setTopMenuId(int id) { m_topMenuId = id; }
  int getTopMenuId() const { return m_topMenuId; }

  // ---- the page contract ----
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

  // ---- the frame ----
  void findComponents();
  void buildTopBar();
  void selectMenu();
  void resetMenuImages();
  void setTabImages();
  void setTabBackground(int tab);
  void selectView(int code);
  void reloadList();
  void requestList();
  void refresh();
  void search(const TString& word);

  // ---- the rows and thumbnails ----
  void buildRows();
  void addRow(int index, const QVProductInfo* product);
  void showEmptyRow();
  void resetList();
  void onMore();
  bool loadRowImages();
  void loadVisibleImages();
  void showImages();
  void showRowImage(int index);

  // ---- the event table's handlers ----
  bool onEvent(TEvent* event);
  bool openProduct(TEvent* event);
  bool onSearchEntry(TEvent* event);
  bool onPopupResult(TEvent* event);
  bool onRowPressed(TEvent* event);
  bool onRowReleased(TEvent* event);
  bool onVisibleRangeChanged(TEvent* event);
  bool onScrollStopped(TEvent* event);

  int getTab() const { return m_tab; }
  int getViewCode() const { return m_viewCode; }
  int getFirstRow() const { return m_firstRow; }
  int getLastRow() const { return m_lastRow; }
  int getShownImageCount() const { return m_shownImageCount; }
  bool isReloadPending() const { return m_reloadPending != 0; }
  QVMessage* getListRequest() const { return m_listRequest; }
  QVMessage* getImageRequest() const { return m_imageRequest; }
  QVRecordList* getProducts() const { return m_products; }
  TTextField* getSearchField() const { return m_searchField.get(); }
  // The badge rule: row 0 shows it under the paid and free BEST orders only.
  bool badgeShown() const { return m_tab == 0 || m_tab == 1; }

 private:
  void chooseMenu(int item);
  void chooseTab(int tab);
  void releaseImageRequest();
  void endExchange();
  int productCount() const;
  void repaintScreen();

  QVProductRows m_rows;
  QVMessage* m_imageRequest = nullptr;
  QVMessage* m_listRequest = nullptr;
  QVRecordList* m_products = nullptr;
  QVRecordList* m_imageItems = nullptr;
  int m_menu = 1;
  int m_tab = -1;
  int m_viewCode = -1;
  int m_topMenuId = -1;
  int m_firstRow = 0;
  int m_lastRow = 9;
  int m_shownImageCount = 0;
  int m_visibleFirst = 0;
  int m_visibleLast = 0;
  int m_reloadPending = 0;

  TObjectRef<TLabel> m_title;
  TObjectRef<TScrollPane> m_body;
  TObjectRef<TContainer> m_tabStrip;
  TObjectRef<TImageLabel> m_tabButtons[kTabCount];
  TObjectRef<TList> m_list;
  TObjectRef<TButton> m_subCategoryButton;
  TObjectRef<TContainer> m_moreBar;
  TObjectRef<TButton> m_moreButton;
  TObjectRef<TTextField> m_searchField;
  TObjectRef<TContainer> m_menuBar;
  TObjectRef<TImageLabel> m_menuItems[kMenuCount];
  TObjectRef<TImage> m_menuImages[kMenuCount];
  TObjectRef<TImage> m_menuMarkedImages[kMenuCount];
  TObjectRef<TImage> m_tabImages[kTabCount];
  TObjectRef<TImage> m_stripImages[kTabCount];
  TObjectRef<TComponentUi> m_moreLook;
};
