// The home screen, the usual bottom of the history. At its first showing it
// decides whether the store may run on this handset, has the application
// manager start the self-upgrade program and waits for its answer,
// authenticates the member, follows the launch target of the command line and
// then loads the home lists, their images, the notice line and the count badge
// in one chain of requests (qv_main.cpp). The lists themselves, the tabs, the
// banners and the notice line are drawn and driven by qv_main_lists.cpp.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_product_rows.h"
#include "qv_row_style.h"
#include "t_timer.h"

class QVBannerInfo;
class QVConnectNotice;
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

class QVMain : public QVSearchBarPage, public QVRowStyle, public ITimer {
 public:
  // The steps of the loading chain.
  enum Stage {
    kStageUserStatus = 0,
    kStageHomeLists = 1,
    kStageItemImages = 2,
    kStageNotices = 3,
    kStageBadge = 5,
    kStageDone = 6,
  };
  // The launch targets of the command line.
  enum LaunchTarget { kLaunchNone = 0, kLaunchSearch = 1, kLaunchProduct = 2, kLaunchInstance = 3, kLaunchUpdate = 4 };
  // The popups of the home screen beyond the base's.
  enum Popup { kPopupAuthFailed = 3277, kPopupNoNotice = 3278, kPopupNotMember = 3279 };
  // List modes beyond the tabs' 2-5.
  enum ListMode { kModeDefaultAndEmpty = 9, kModeEmpty = 10 };
  static constexpr int kTabCount = 4;
  static constexpr int kMaxBanners = 128;
  static constexpr int kMaxRows = 256;
  // The upgrade program's answer is awaited this long unless the store's
  // settings say otherwise ("UpgradeWaitMs").
  static constexpr int kUpgradeWaitMs = 30000;

  QVMain();
  ~QVMain() override;
  const TEventMapEntry* getEventMap() override;

  // ---- the page contract ----
  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  void onRetry() override;
  void onAppResume() override;
  void onAppPause() override;
  void showNetworkError(int code) override;
  bool handleKey(TEvent* event) override;
  void onBadgeCount(int event, int word) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;
  bool onPopupResult(TEvent* event);
  // The upgrade program's answer did not come in time.
  void onTimer(void* parameter) override;

  // The member policy screen marks the member authenticated after a join.
  void setAuthenticated(bool on) { m_authenticated = on ? 1 : 0; }
  bool isAuthenticated() const { return m_authenticated != 0; }
  void clearLaunchTarget() { m_launchTarget = kLaunchNone; }
  int getLaunchTarget() const { return m_launchTarget; }
  int getRequestStage() const { return m_requestStage; }
  bool isStartupNoticeMode() const { return m_startupNotice != 0; }
  bool isWaitingForUpgrade() const { return !m_upgradeWait.isNull() && m_upgradeWait->isRunning(); }
  QVConnectNotice* getConnectNotice() const { return m_connectNotice; }

  // ---- the loading chain ----
  void requestUserStatus();
  void requestHomeLists();
  void loadBannerImages();
  // False when there is nothing to load.
  bool loadItemImages();
  void requestNotices();
  void endStartupNotice();
  // True when a screen was opened.
  bool followLaunchTarget();
  // The message popups of the start-up and the loading chain.
  static const char* popupText(char which);

  // ---- the lists, tabs, banners and notice line (qv_main_lists.cpp) ----
  void buildLayout();
  void setTabBackground(int tab);
  void showListMode(int mode);
  void prepareBanners();
  void placeBannerImage(int index);
  void placeBannerImages();
  void showDefaultBanner();
  bool hasAllBannerImages();
  void fillRows();
  // Gives row `index` the focus where it stands, the body not scrolled.
  void focusRowInPlace(int index);
  void buildRow(int index);
  void placeRowImage(int index);
  void placeRowImages();
  void showEmptyList();
  void clearList();
  void showNotices(QVMessage* message);
  void showNoticeFailure();
  static const char* getServerModeMark();
  void loadVisibleItemImages();
  void selectTab(int mode);
  void showPreviousBanner();
  void showNextBanner();
  void onMoreButton();
  bool onAction(TEvent* event);
  bool onItemChosen(TEvent* event);
  bool onRowFocused(TEvent* event);
  bool onRowUnfocused(TEvent* event);
  bool onListMoved(TEvent* event);
  bool onScrollEnded(TEvent* event);

 private:
  bool isDataIncomplete() const;
  bool sendOrReport(QVMessage* message, bool endNotice);
  void replaceMessage(QVMessage*& slot, int kind);
  void releaseMessages();
  int onReplyFailed(int event, QVMessage* message);
  int onReplyAccepted(QVMessage* message);
  int onImageStep(QVMessage* message);
  int onCancelled(QVMessage* message);
  int onServerStatus();
  void showStartupPopup(char which, int delayMs);
  void showChainPopup(char which);
  int upgradeWaitMs() const;

  // ---- the loading chain's state ----
  int m_requestStage = kStageUserStatus;
  uint8_t m_startupNotice = 0;
  uint8_t m_noticesPresent = 0;
  uint8_t m_authenticated = 0;
  int m_launchTarget = kLaunchNone;
  QVMessage* m_userStatus = nullptr;
  QVMessage* m_homeLists = nullptr;
  QVMessage* m_bannerImages = nullptr;
  QVMessage* m_itemImages = nullptr;
  QVMessage* m_noticeList = nullptr;
  QVConnectNotice* m_connectNotice = nullptr;
  QVBannerInfo* m_launchItem = nullptr;
  TObjectRef<TTimer> m_upgradeWait;
  // The wait ran out: an answer that comes after it finds the chain under way and changes nothing.
  uint8_t m_upgradeAnswerLate = 0;

  // ---- the lists' state ----
  int m_listMode = -1;
  int m_currentTab = 3;
  int m_firstRow = 0;
  int m_lastRow = 9;
  int m_savedLastRow[kTabCount] = {9, 9, 9, 9};
  int m_visibleFirst = 0;
  int m_visibleLast = 0;
  int m_listMoved = 0;
  int m_imagesShown = 0;
  int m_bannerImageValues[kMaxBanners] = {};
  QVRecordList* m_banners = nullptr;
  QVRecordList* m_products = nullptr;
  QVRecordList* m_bannerItems = nullptr;
  QVRecordList* m_rowItems = nullptr;
  QVRecordList* m_notices = nullptr;

  // ---- the components and resources of the layout ----
  TObjectRef<TScrollPane> m_body;
  TObjectRef<TScrollPane> m_bannerStrip;
  TObjectRef<TContainer> m_tabStrip;
  TObjectRef<TButton> m_tabButtons[kTabCount];
  TObjectRef<TList> m_list;
  TObjectRef<TLabel> m_noticeLine;
  TObjectRef<TImageLabel> m_bannerLabels[kMaxBanners];
  TObjectRef<TContainer> m_moreRow;
  TObjectRef<TButton> m_moreButton;
  TObjectRef<TImage> m_tabImages[kTabCount];
  TObjectRef<TImage> m_defaultBanner;
  TObjectRef<TImage> m_placeholder;
  TObjectRef<TComponentUi> m_moreLook;
  // The product rows (the shared row builder with the home screen's geometry).
  QVProductRows m_productRows{QVRowGeometry::home()};

  // ---- added by the lists' half ----
 public:
  // The rows the list shows at most, whatever the reply carries.
  static constexpr int kShownRows = 50;
  // Tags of the components the screen makes.
  static constexpr int kMoreRowTag = 2000;
  static constexpr int kMoreButtonTag = 2001;
  static constexpr int kRowTag = 3000;
  static constexpr int kBannerTag = 10000;
  // Takes the banners and products of a home-lists reply (the reply keeps
  // them) and shows the list.
  void takeHomeLists(QVMessage* reply);
  int getCurrentTab() const { return m_currentTab; }
  int getLastRow() const { return m_lastRow; }
  int getImagesShown() const { return m_imagesShown; }

 private:
  int bannerCount() const;
  int productCount() const;
  TImageLabel* bannerLabel(int index);
  void moveBanner(bool next);
  void openBanner(int index);
  void chooseTab(int tab);
  void openNotices();
  void setRowBadge(int index);
  void repaintScreen();
  TObjectRef<TImageLabel> m_defaultBannerLabel;
};
