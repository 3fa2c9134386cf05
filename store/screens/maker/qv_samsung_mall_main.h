// The entry screen of the handset maker's section: its menu (kind 27), then the banners and categories of the
// first menu entry (kind 28); the banners side by side in a scrolling pane with previous and next arrows that wrap
// around, the categories as rows with an icon by their DP number that open the section's product list.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_row_style.h"

class QVMessage;
class QVRecordList;
class TComponentUi;
class TContainer;
class TImage;
class TImageLabel;
class TList;
class TScrollPane;

class QVSamsungMallMain : public QVSearchBarPage, public QVRowStyle {
 public:
  // Rows and slots the screen builds at most, whatever a reply carries.
  static constexpr int kMaxCategoryRows = 7;
  static constexpr int kMaxBannerSlots = 128;
  // DP numbers 0 to 8 have an entry in the icon table (some of them empty).
  static constexpr int kDpIcons = 9;
  static constexpr int kBannerWidth = 480;
  static constexpr int kBannerHeight = 118;
  static constexpr int kRowHeight = 86;
  static constexpr int kListTop = 176;
  static constexpr int kBannerTag = 10000;
  static constexpr int kRowTag = 3000;

  QVSamsungMallMain();
  ~QVSamsungMallMain() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onRequestEvent(int event, void* context) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;

  bool onEvent(TEvent* event);
  bool openCategory(TEvent* event);
  bool onMessageResult(TEvent* event);
  bool onRowPressed(TEvent* event);
  bool onRowReleased(TEvent* event);

  void requestMenu();
  void requestMain();
  // A main reply (kind 28; not owned: the main request's own, or a test's): its banners and categories shown,
  // the banner slots waiting for their pictures.
  void takeMainReply(QVMessage* reply);
  void buildCategoryRows();
  void showEmptyRow();
  void createBannerSlots();
  bool requestBannerImages();
  void showBanners();
  void showBanner(int index);
  void showDefaultBanner();
  void scrollBannerNext();
  void scrollBannerPrevious();

  int getStage() const { return m_stage; }
  QVRecordList* getMenuList() const { return m_menus; }
  QVRecordList* getCategoryList() const { return m_categories; }
  QVRecordList* getBannerList() const { return m_banners; }
  // The text of a category row: "%s (%d)" with the name and the product count.
  static TString categoryText(const char* name, int count);
  // The icon of a DP number (null for none, and for a number outside the table).
  TImage* dpIcon(int dpNumber) const;

 private:
  void findComponents();
  void clearBanners();
  void resetCategoryList();
  TContainer* categoryRow(int index);
  TImageLabel* bannerSlot(int index);
  int bannerCount() const;
  int categoryCount() const;
  void onReply();
  void onImage();
  void releaseAll();

  QVMessage* m_menuRequest = nullptr;
  QVRecordList* m_menus = nullptr;
  QVMessage* m_mainRequest = nullptr;
  QVRecordList* m_banners = nullptr;
  QVRecordList* m_categories = nullptr;
  QVRecordList* m_imageItems = nullptr;
  QVMessage* m_images = nullptr;
  int m_stage = -1;
  int m_bannerValues[kMaxBannerSlots] = {};
  TObjectRef<TComponentUi> m_listLook, m_labelLook;
  TObjectRef<TScrollPane> m_contentPane, m_bannerPane;
  TObjectRef<TList> m_list;
  TObjectRef<TContainer> m_rows[kMaxCategoryRows];
  TObjectRef<TImage> m_icons[kDpIcons];
  TObjectRef<TImage> m_defaultBanner, m_placeholder, m_rowBackground;
  TObjectRef<TImageLabel> m_slots[kMaxBannerSlots];
  TObjectRef<TImageLabel> m_defaultSlot;
};
