// My page: the purchase list (filtered by a download period), the wish list with a delete button per row, and the
// settings tab that turns the store lock on and off and sets or changes its PIN (qv_my_page_lock.cpp). The rows,
// the header and the thumbnails are built by qv_my_page_lists.cpp.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "qv_common_page.h"
#include "qv_row_style.h"
#include "t_string.h"

class QVMessage;
class QVRecordList;
class TButton;
class TComboBox;
class TComponent;
class TComponentUi;
class TContainer;
class TImage;
class TImageLabel;
class TLabel;
class TList;
class TScrollPane;

class QVMyPage : public QVCommonPage, public QVRowStyle {
 public:
  // What the page did last, which decides how the next list reply is taken.
  enum Action {
    kActionNone = -1,
    kActionCreated = 0,
    kActionPurchaseTab = 1,
    kActionWishTab = 2,
    kActionPeriodSearch = 3,
    kActionWishDelete = 4,
    kActionPageBack = 5,
    kActionRetryCancelled = 7,
    kActionServerMessage = 8,
    kActionSettingsTab = 9,
  };
  enum Tab { kPurchaseTab = 0, kWishTab = 1, kSettingsTab = 2 };
  // The lock dialogue: idle, a new PIN asked for, its repetition asked for.
  enum LockDialog { kLockIdle = 0, kLockNewPin = 1, kLockRepeatPin = 2 };
  // The PIN change: waiting for the current PIN, then for the new one.
  enum PinChange { kChangeCurrent = 777, kChangeNew = 888 };
  // The popups of the page beyond the base's.
  enum Popup {
    kPopupDeleteWish = 3274,
    kPopupNewPin = 3275,
    kPopupLockDone = 3276,
    kPopupLockPin = 3277,
    kPopupCurrentPin = 3278,
    kPopupChangedPin = 3279,
    kPopupPinChanged = 3280,
    kPopupNewPinLength = 3281,
    kPopupNewPinAgain = 3282,
    kPopupLockPinLength = 3283,
    kPopupNoPinToChange = 3284,
    kPopupCurrentPinLength = 3285,
    kPopupChangedPinLength = 3286,
  };
  // Tags of the rows and their buttons: purchase row i 3000+i with its update button 4010+i, wish row i 3010+i
  // with its delete button 4000+i.
  static constexpr int kPurchaseRowTag = 3000;
  static constexpr int kWishRowTag = 3010;
  static constexpr int kDeleteButtonTag = 4000;
  static constexpr int kUpdateButtonTag = 4010;
  // The rows a list shows at most, whatever the reply carries, and the page size asked for.
  static constexpr int kRowCount = 10;
  static constexpr int kRowHeight = 106;
  static constexpr int kPeriodCount = 7;
  static constexpr int kDefaultPeriod = 2;
  static constexpr int kPinLength = 4;

  QVMyPage();
  ~QVMyPage() override;
  const TEventMapEntry* getEventMap() override;

  // ---- the page contract ----
  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onRetry() override;
  void onBadgeCount(int event, int word) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onEvent(TEvent* event);
  bool onPopupResult(TEvent* event);
  bool onRowFocused(TEvent* event);
  bool onRowUnfocused(TEvent* event);
  bool onButtonFocused(TEvent* event);
  bool onButtonUnfocused(TEvent* event);
  bool openProduct(TEvent* event);
  bool openUpdate(TEvent* event);
  bool confirmWishDelete(TEvent* event);

  // ---- the lists ----
  void sendListRequest();
  void applyListReply(int action);
  void refreshList();
  void sendWishDelete();
  void sendImageRequest();
  void applyImages();

  // ---- the lists' drawing (qv_my_page_lists.cpp) ----
  void showHeader();
  void buildPurchaseRows();
  void buildWishRows();
  void showEmptyRow();
  void showListPanel();

  // ---- the store lock (qv_my_page_lock.cpp) ----
  void showSettingsPanel();
  void startLockOn();
  void turnLockOff();
  void startPinChange();
  // The entry of the popup's text part (none: not a text field); the field is emptied.
  void onNewPinEntered(const TString& entry);
  void onLockPinEntered(const TString& entry);
  void onChangePinEntered(int popup, const TString& entry);
  void showLockState(bool on);
  void saveLockState();
  static bool matchesStoredPin(const TString& text);
  // True when the popup result was the lock dialogue's and the base handling is to be skipped.
  bool onLockPopupResult(TEvent* event);

  int getLastAction() const { return m_lastAction; }
  int getCurrentTab() const { return m_currentTab; }
  int getPageNumber() const { return m_pageNumber; }
  int getPageCount() const { return m_pageCount; }
  int getItemTotal() const { return m_itemTotal; }
  int getHeaderCount() const { return m_headerCount; }
  int getDeleteIndex() const { return m_deleteIndex; }
  int getLockDialogState() const { return m_lockDialogState; }
  int getPinChangeState() const { return m_pinChangeState; }
  bool hasFirstPinEntry() const { return m_firstPinEntry.length() > 0; }
  int getLockFlag() const { return m_lockFlag; }
  // The rows the current list shows (the empty row not counted).
  int getRowsShown() const { return m_rowsShown; }
  TContainer* getPurchaseRow(int index) const;
  TContainer* getWishRow(int index) const;
  TComboBox* getPeriodBox() const { return m_periodBox.get(); }

 private:
  QVRecordList* currentRecords() const;
  void releaseListMessages();
  void releaseMessage(QVMessage*& message);
  bool sendOrReport(QVMessage* message);
  void selectTabButton(int tab);
  void hideList();
  void requestAgain();
  void repaintAll();
  void detach();
  TContainer* makeRow(int index, bool purchase);
  void showPopup(int id, int type, const char* text, int autoCloseMs = 0, int delayMs = 0);
  void showEntryPopup(int id, const char* text) { showPopup(id, 11, text); }
  void wipeFirstPinEntry();

  // ---- the replies and the state of the lists ----
  QVRecordList* m_purchases = nullptr;
  QVRecordList* m_wishes = nullptr;
  QVMessage* m_imageRequest = nullptr;
  QVMessage* m_purchaseList = nullptr;
  QVMessage* m_wishList = nullptr;
  QVMessage* m_wishDelete = nullptr;
  int m_lastAction = kActionNone;
  int m_currentTab = kPurchaseTab;
  int m_headerCount = 0;
  int m_itemTotal = 0;
  int m_pageNumber = 0;
  int m_pageCount = 0;
  int m_deleteIndex = -1;
  int m_rowsShown = 0;
  TString m_phoneText;

  // ---- the components and resources ----
  TObjectRef<TContainer> m_main;
  TObjectRef<TScrollPane> m_listPanel;
  TObjectRef<TContainer> m_settingsPanel;
  TObjectRef<TButton> m_tabButtons[3];
  TObjectRef<TComponent> m_tabBar;
  TObjectRef<TImageLabel> m_headerImageLabel;
  TObjectRef<TLabel> m_countLabel;
  TObjectRef<TLabel> m_countText;
  TObjectRef<TLabel> m_phoneLabel;
  TObjectRef<TLabel> m_pageLabel;
  TObjectRef<TComboBox> m_periodBox;
  TObjectRef<TComponent> m_periodSearch;
  TObjectRef<TComponent> m_bar;
  TObjectRef<TList> m_list;
  TObjectRef<TImageLabel> m_lockImageLabel;
  TObjectRef<TContainer> m_purchaseRows[kRowCount];
  TObjectRef<TContainer> m_wishRows[kRowCount];
  TObjectRef<TContainer> m_emptyRow;
  TObjectRef<TImage> m_tabImages[3];
  TObjectRef<TImage> m_headerImages[2];
  TObjectRef<TImage> m_lockImages[2];
  TObjectRef<TImage> m_defaultProduct;
  TObjectRef<TImage> m_placeholder;
  TObjectRef<TImage> m_rowBackground;
  TObjectRef<TImage> m_starImages[6];
  TObjectRef<TComponentUi> m_titleLook;
  TObjectRef<TComponentUi> m_textLook;
  TObjectRef<TComponentUi> m_smallLook;
  TObjectRef<TComponentUi> m_updateLook;
  TObjectRef<TComponentUi> m_deleteLook;

  // ---- the store lock ----
  int m_lockDialogState = kLockIdle;
  int m_pinChangeState = kChangeCurrent;
  TString m_firstPinEntry;
  uint8_t m_lockFlag = 0;
};
