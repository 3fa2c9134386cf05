// The product detail screen: one product of a list (title, provider, price, rating, size, count, description,
// the first reviews) with stepping to its neighbours, and the buy, download and wish actions. The display and
// the stepping are in qv_product_detail.cpp, the purchase and download flow in qv_product_purchase.cpp; the
// screenshots tab is added by QVProductDetailEx, the class the factory opens.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "qv_common_page.h"
#include "t_string.h"

class QVDetailMessage;
class QVImageMessage;
class QVItemInfo;
class QVMessage;
class QVOrderMessage;
class QVPaymentMessage;
class QVProductInfo;
class QVProductReportMessage;
class QVRecordList;
class QVWishAddMessage;
class TButton;
class TComponent;
class TComponentUi;
class TContainer;
class TImage;
class TImageLabel;
class TLabel;
class TList;
class TScrollPane;

// The outcome of a purchase carried across screens and the store being covered: the next load of the product
// screen shows it. The first two are shared with the application object.
extern unsigned char g_purchaseOutcomePending;
extern unsigned char g_purchaseCompleted;
extern unsigned char g_purchaseCancelled;

class QVProductDetail : public QVDownloadPage {
 public:
  // Where the current product comes from.
  enum EntryMode { kModeBanners = 0, kModeItems = 1, kModePagedList = 2, kModeSingleItem = 3 };
  // The request in progress.
  enum RequestState {
    kNoRequest = -1,
    kDetailRequest = 0,
    kWishRequest = 1,
    kIconRequest = 2,
    kFreePayment = 3,
    kProvisioning = 4,
    kDownloadRequest = 5,
    kNextPage = 6,
    kPreviousPage = 7,
    kOrderNotice = 8,
    kScreenshotList = 9,
    kScreenshotImages = 10,
    kProductReport = 11,
    kBadgeRefresh = 12,
  };
  // Tabs: 0 and 1 the information, 2 the reviews, 3 the screenshots.
  enum Tab { kTabStart = 0, kTabInformation = 1, kTabReviews = 2, kTabScreenshots = 3 };
  // Age classes of the member.
  enum AgeClass { kAgeUnknown = 0, kAge19 = 1, kAge14To18 = 2, kAgeUnder14 = 3 };
  // The actions of the buttons.
  enum Action { kActionBuy = 0, kActionDownload = 1, kActionWish = 2 };
  // The popups of the screen beyond the base's.
  enum Popup {
    kPopupLaunchFailed = 3268,
    kPopupWishAdded = 3275,
    kPopupWishAdded2 = 3276,
    kPopupWishPresent = 3277,
    kPopupNoDownloader = 3278,
    kPopupDownloadFailed = 3280,
    kPopupPreparing = 3281,
    kPopupAddingPurchase = 3282,
    kPopupPurchaseFailed = 3283,
    kPopupAdultCheck = 3284,
    kPopupProvisioningFailed = 3285,
    kPopupMinorRestricted = 3286,
    kPopupTooLarge = 3287,
    kPopupNotUsable = 3288,
    kPopupOrderFailed = 3289,
    kPopupOwned = 3290,
    kPopupBuyAgain = 3291,
    kPopupCompleted = 3292,
  };
  static constexpr int kReviewRows = 5;
  static constexpr int kTitleSize = 128;
  static constexpr int kProductIdSize = 10;
  // Sizes from this on are not bought or downloaded over a cellular connection.
  static constexpr int kCellularSizeLimit = 10485760;
  // Items of one page of a paged list.
  static constexpr int kPageItems = 10;

  QVProductDetail();
  ~QVProductDetail() override;
  const TEventMapEntry* getEventMap() override;

  // ---- the page contract ----
  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  void onRetry() override;
  void onAppResume() override;
  void onAppPause() override;
  bool handleKey(TEvent* event) override;                      // qv_product_purchase.cpp
  void onBadgeCount(int event, int word) override;             // qv_product_purchase.cpp
  void onDownloadEvent(int code, int requestKind) override;    // qv_product_purchase.cpp
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;
  // Sends again the request of the current request state.
  virtual void resendRequest();
  // Shows the current item: the detail request on tab 0.
  virtual void loadProduct();
  // The components' events (event 1) and the popups' results (event 160).
  bool onComponentEvent(TEvent* event);
  bool onPopupResult(TEvent* event);

  // ---- what the opening screen hands over ----
  // A list of products or of banners (not owned: the opener's message keeps it), the chosen index, the heading
  // and the genre value; nothing for a null list.
  void setItemList(QVRecordList* products, int index, const TString& heading, int genre);
  void setBannerList(QVRecordList* banners, int index, const TString& heading, int genre);
  // One item (not owned) with its heading; nothing for a null item.
  void setSingleItem(QVItemInfo* item, const char* heading);
  // A paged list reply (not owned) and the index in its items; a null heading leaves heading, mode and genre.
  void setListMessage(QVMessage* listMessage, int index, const char* heading, int listKind, int genre);
  // Takes the member's age class once it is known.
  void updateAgeCategory();
  // Hides the message popup and the loading popup (the store is being covered).
  void closePopups();

  // Full ids of the screen's own components, images and looks, and of the shared pool's.
  static constexpr int ownId(int local) { return resourceId(114, local); }
  static constexpr int poolId(int local) { return resourceId(118, local); }

  // ---- display (qv_product_detail.cpp, qv_product_detail_layout.cpp) ----
  // Looks the components up and sets them up, with the pooled images and looks.
  void buildComponents();
  void requestDetail();
  void readDetail(QVDetailMessage* reply);
  void showProduct();
  void showNoProduct();
  void showRestricted();
  void layoutDescription();
  void showReviews(QVDetailMessage* reply);
  void layoutTabs();
  void setTab(int tab);
  void requestIcon();
  void onIconArrived(QVMessage* message);
  void updateNeighbourTitles();
  void stepPrevious();
  void stepNext();
  void requestPage(int state, int page);
  void onPageArrived();
  void showOwnedButtons(bool owned);
  // Closes the waiting popup or the loading popup, and the main pane takes the focus again.
  void closeWait();
  void setMainPaneFocusable(bool on);
  // "By <provider>", cut on whole characters with ".." past 90 pixels, then " (<date>)": in the provider label's
  // font, or as `width` measures a text.
  TString makeProviderLine(const char* provider, const char* date) const;
  using TextWidth = int (*)(const TString& text, void* context);
  static TString makeProviderLine(const char* provider, const char* date, TextWidth width, void* context);
  // The same line measured in the font of any label (the update screen's seller line).
  static TString makeProviderLine(TLabel* label, const char* provider, const char* date);
  // The current item of the list, or the single item.
  QVItemInfo* currentItem() const;
  int currentListCount() const;
  bool isRestrictedItem() const;

  // ---- purchase and download (qv_product_purchase.cpp) ----
  void buy();
  void download();
  void addToWishList();
  // The download request to the download page, with the order id when the user owns the product.
  void requestDownload();
  void requestProductReport();
  void requestFreePayment();
  void requestOrderNotice();
  // The provisioning answer was 0: the age and membership checks, then payment.
  void decidePurchase();
  // A pending free purchase goes on after the member screens.
  void continuePendingPurchase();
  // A restricted product for an unknown age: the payment prepared, the popup 3284.
  void prepareAdultVerification();
  // The purchase result popups after a load.
  void showPurchaseResults();
  // The wait of a request or of the download page's request: waiting popup or loading popup.
  void startWait();
  // Replies of the wish, payment, order and report requests; true when answered with a popup of their own.
  bool onPurchaseReply(int event, QVMessage* message);
  // Popups of the purchase flow; true when handled.
  bool onPurchasePopup(int id, int result);
  // The downloader's install key and program file are there.
  bool isDownloaderInstalled() const;
  // True when the size rule stops the action (popup 3287 shown).
  bool checkCellularSize();

  // ---- state, for the other screens and the tests ----
  QVRecordList* getItemList() const { return m_itemList; }
  QVRecordList* getBannerList() const { return m_bannerList; }
  QVItemInfo* getSingleItem() const { return m_singleItem; }
  QVMessage* getListMessage() const { return m_listMessage; }
  int getItemIndex() const { return m_index; }
  const TString& getPathText() const { return m_heading; }
  int getListMode() const { return m_entryMode; }
  int getEntryMode() const { return m_entryMode; }
  bool isOpenedFromOne() const { return m_openedFromOne != 0; }
  int getGenre() const { return m_genre; }
  int getCurrentTab() const { return m_currentTab; }
  int getRequestState() const { return m_requestState; }
  void setRequestState(int state) { m_requestState = state; }
  int getAgeClass() const { return m_ageClass; }
  void setAgeClass(int ageClass) { m_ageClass = ageClass; }
  int getPurchaseState() const { return m_purchaseState; }
  bool isFree() const { return m_free != 0; }
  bool isPurchasePending() const { return m_purchasePending != 0; }
  void setPurchasePending(bool on) { m_purchasePending = on ? 1 : 0; }
  bool isWaitingPopup() const { return m_waitingPopup != 0; }
  int getDownloaderMode() const { return m_downloaderMode; }
  int getItemFlag() const { return m_itemFlag; }
  const char* getProductId() const { return m_productId; }
  QVProductInfo* getProduct() const { return m_product; }
  const char* getTitle() const { return m_title; }
  const char* getDate() const { return m_date; }
  int getCount() const { return m_count; }
  int getSize() const { return m_size; }
  int getPrice() const { return m_price; }
  int getReviewTotal() const { return m_reviewTotal; }
  int getReviewRowCount() const { return m_reviewRowCount; }
  const TString& getDescription() const { return m_description; }
  const char* getPreviousTitle() const { return m_previousTitle; }
  const char* getNextTitle() const { return m_nextTitle; }
  bool isShownOnce() const { return m_shownOnce != 0; }
  void setShownOnce(bool on) { m_shownOnce = on ? 1 : 0; }
  QVDetailMessage* getDetailMessage() const { return m_detailMessage; }
  QVPaymentMessage* getPaymentMessage() const { return m_paymentMessage; }
  QVOrderMessage* getOrderMessage() const { return m_orderMessage; }
  // Components, for the tests and the screenshots half.
  TLabel* getTitleLabel() const { return m_titleLabel.get(); }
  TLabel* getProviderLabel() const { return m_providerLabel.get(); }
  TLabel* getCountLabel() const { return m_countLabel.get(); }
  TLabel* getSizeLabel() const { return m_sizeLabel.get(); }
  TLabel* getPriceLabel() const { return m_priceLabel.get(); }
  TLabel* getDescriptionLabel() const { return m_descriptionLabel.get(); }
  TLabel* getPreviousLabel() const { return m_previousLabel.get(); }
  TLabel* getNextLabel() const { return m_nextLabel.get(); }
  TImageLabel* getStarLabel() const { return m_starLabel.get(); }
  TImage* getStarImage(int rating) const;
  TList* getReviewRowsList() const { return m_reviewRowsList.get(); }
  TButton* getAllReviewsButton() const { return m_allReviewsButton.get(); }
  TButton* getBuyButton(int which) const { return m_buyButtons[which & 1].get(); }
  TButton* getDownloadButton(int which) const { return m_downloadButtons[which & 1].get(); }
  TContainer* getNeighbourPanel() const { return m_neighbourPanel.get(); }
  TContainer* getMainPane() const { return m_mainPane.get(); }
  TScrollPane* getContentPane() const { return m_contentPane.get(); }
  TContainer* getInformationPanel() const { return m_infoPanel.get(); }
  TContainer* getReviewPanel() const { return m_reviewPanel.get(); }
  TContainer* getScreenshotPanel() const { return m_screenshotPanel.get(); }
  TComponent* getBottomArea() const { return m_bottomArea.get(); }
  TComponent* getFocusBox() const { return m_focusBox.get(); }

 protected:
  // The common part of setItemList and setBannerList.
  void enterList(int mode, int index, const TString& heading, int genre);
  void releaseMessage(QVMessage*& slot);
  void releaseMessages();
  // Clears the listener, cancels the exchange and hides the loading popup when the session is busy.
  void cancelExchange();
  bool isSessionBusy() const;
  void setPanelsFocusable(bool on);

  // ---- messages ----
  QVDetailMessage* m_detailMessage = nullptr;
  QVProductInfo* m_product = nullptr;           // owned by the detail message
  QVPaymentMessage* m_paymentMessage = nullptr;
  QVMessage* m_listMessage = nullptr;           // mode 2: the opener's paged list reply, not owned
  QVRecordList* m_reviewList = nullptr;         // owned by the detail message
  QVRecordList* m_imageList = nullptr;          // owned by the image message
  QVImageMessage* m_imageMessage = nullptr;
  QVWishAddMessage* m_wishMessage = nullptr;
  QVOrderMessage* m_orderMessage = nullptr;
  QVProductReportMessage* m_reportMessage = nullptr;

  // ---- the item source ----
  QVRecordList* m_itemList = nullptr;
  QVRecordList* m_bannerList = nullptr;
  QVItemInfo* m_singleItem = nullptr;
  uint8_t m_openedFromOne = 0;
  char m_productId[kProductIdSize + 1] = {};
  int m_reviewListType = 1;
  int m_purchaseState = 0;
  int m_index = -1;
  int m_reviewTotal = 0;
  int m_entryMode = kModeItems;
  int m_requestState = kNoRequest;
  int m_currentTab = kTabStart;
  char m_previousTitle[kTitleSize + 1] = {};
  char m_nextTitle[kTitleSize + 1] = {};
  TString m_heading;
  int m_ageClass = kAgeUnknown;
  uint8_t m_waitingPopup = 0;
  uint8_t m_purchasePending = 0;
  uint8_t m_free = 1;
  int m_downloaderMode = -1;
  int m_genre = -1;

  // ---- the product shown ----
  char m_title[kTitleSize + 1] = {};
  char m_provider[16] = {};
  char m_date[11] = {};
  int m_count = 0;
  char m_ratingText[6] = {};
  int m_size = 0;
  int m_price = 0;
  TString m_description;
  int m_reviewsHeight = 0;
  int m_reviewRowCount = 0;
  uint8_t m_shownOnce = 0;
  int m_itemFlag = 0;

  // ---- components ----
  TObjectRef<TContainer> m_mainPane;
  TObjectRef<TScrollPane> m_contentPane;
  TObjectRef<TLabel> m_headingLabel;
  TObjectRef<TButton> m_genreButton;
  TObjectRef<TComponent> m_focusBox;
  TObjectRef<TImageLabel> m_icon;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_providerLabel;
  TObjectRef<TLabel> m_countLabel;
  TObjectRef<TLabel> m_sizeLabel;
  TObjectRef<TLabel> m_priceLabel;
  TObjectRef<TImageLabel> m_starLabel;
  TObjectRef<TButton> m_buyButtons[2];
  TObjectRef<TButton> m_downloadButtons[2];
  TObjectRef<TComponent> m_bottomArea;
  TObjectRef<TContainer> m_infoPanel;
  TObjectRef<TLabel> m_descriptionLabel;
  TObjectRef<TComponent> m_adultNotice;
  TObjectRef<TComponent> m_infoExtra;
  TObjectRef<TComponent> m_descriptionParts[2];
  TObjectRef<TLabel> m_reviewTotalLabels[3];
  TObjectRef<TLabel> m_reviewCaptions[3];
  TObjectRef<TContainer> m_reviewPanel;
  TObjectRef<TList> m_reviewRowsList;
  TObjectRef<TButton> m_allReviewsButton;
  TObjectRef<TContainer> m_screenshotPanel;
  TObjectRef<TContainer> m_neighbourPanel;
  TObjectRef<TLabel> m_previousLabel;
  TObjectRef<TLabel> m_nextLabel;
  TObjectRef<TComponent> m_infoTabs[3];
  TObjectRef<TComponent> m_reviewTabs[3];
  TObjectRef<TComponent> m_screenshotTabs[3];
  TObjectRef<TContainer> m_reviewRows[kReviewRows];

  // ---- pooled images and looks ----
  TObjectRef<TImage> m_iconPlaceholder;
  TObjectRef<TImage> m_noImageIcon;
  TObjectRef<TImage> m_starImages[6];
  TObjectRef<TImage> m_reviewBullet;
  TObjectRef<TImage> m_restrictedIcon;
  TObjectRef<TComponentUi> m_numberLook;
  TObjectRef<TComponentUi> m_textLook;
  TObjectRef<TComponentUi> m_dateLook;
  TObjectRef<TComponentUi> m_freeBuyLook;
  TObjectRef<TComponentUi> m_paidBuyLook;
};
