// The update screen: a purchased product with a newer version, shown from my page's purchase list and downloaded
// again through the descriptor, the order notice and the downloader.
#pragma once
#include <cstdint>

#include "object_ref.h"
#include "qv_common_page.h"
#include "t_string.h"

class QVDetailMessage;
class QVImageMessage;
class QVMessage;
class QVOrderMessage;
class QVProductInfo;
class QVProductReportMessage;
class QVRecordList;
class TButton;
class TContainer;
class TEvent;
class TImage;
class TImageLabel;
class TLabel;

class QVUpdate : public QVDownloadPage {
 public:
  // Where the download sequence stands.
  enum Step {
    kNoStep = -1,
    kDetailStep = 0,
    kImageStep = 1,
    kDescriptorStep = 2,
    kOrderStep = 3,
    kReportStep = 4,
    kReportAnswered = 5,
  };
  // The screen's popups beyond the base's.
  enum Popup {
    kPopupLaunchFailed = 3268,
    kPopupDownloadFailed = 3276,
    kPopupPreparing = 3277,
    kPopupTooLarge = 3278,
    kPopupOrderFailed = 3279,
    kPopupNotUsable = 3280,
  };
  static constexpr int kTitleSize = 128;
  static constexpr int kDateSize = 14;
  // Sizes from this on are not downloaded over a cellular connection.
  static constexpr int kCellularSizeLimit = 10485760;

  QVUpdate();
  ~QVUpdate() override;
  const TEventMapEntry* getEventMap() override;

  // The purchase-list reply (not owned: my page keeps it) and the row of the product.
  void setProduct(QVMessage* purchaseList, int rowIndex);

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  void onRetry() override;
  void onAppResume() override;
  void onAppPause() override;
  bool handleKey(TEvent* event) override;
  void onBadgeCount(int event, int word) override;
  void onDownloadEvent(int code, int requestKind) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;
  bool onComponentEvent(TEvent* event);
  bool onPopupResult(TEvent* event);

  // Shows the product again from its detail request.
  void restart();
  // Sends again the request of the current step.
  void retryStep();

  static constexpr int ownId(int local) { return resourceId(206, local); }
  static constexpr int poolId(int local) { return resourceId(118, local); }

  // State, for the tests.
  int getStep() const { return m_step; }
  int getRowIndex() const { return m_rowIndex; }
  int getContentSize() const { return m_contentSize; }
  bool isDownloadShown() const { return m_downloadShown != 0; }
  const char* getTitle() const { return m_title; }
  const TString& getProductIdText() const { return m_productId; }
  QVProductInfo* getProduct() const { return m_product; }
  TLabel* getTitleLabel() const { return m_titleLabel.get(); }
  TLabel* getSellerLabel() const { return m_sellerLabel.get(); }
  TLabel* getDescriptionLabel() const { return m_descriptionLabel.get(); }
  TImageLabel* getStarLabel() const { return m_starLabel.get(); }
  TImageLabel* getImageLabel() const { return m_imageLabel.get(); }
  TImage* getStarImage(int stars) const;
  TImage* getDefaultImage() const { return m_defaultImage.get(); }
  TButton* getUpdateButton() const { return m_updateButton.get(); }
  TContainer* getContent() const { return m_content.get(); }

 protected:
  void requestDetail();
  void requestImage();
  void readDetail();
  void showProduct();
  void showNoProduct();
  void onImageArrived(QVMessage* message);
  void startUpdate();
  void sendProductReport();
  void startDescriptorFetch();
  void sendOrderNotice();
  void onOrderFailed();
  void endProgress();
  void setContentFocusable(bool on);
  void showDefaultImage();
  bool isSessionBusy() const;
  // Clears the listener, cancels the exchange and hides the loading popup when the session is busy.
  void dropExchange();
  void releaseMessages();
  // Sends a request of the screen with the screen as its listener; the request-failed popup when it cannot go.
  void sendFromPage(QVMessage* message);

  QVMessage* m_purchaseList = nullptr;   // my page's reply, not owned
  QVRecordList* m_purchaseItems = nullptr;
  QVRecordList* m_imageItems = nullptr;  // owned by the image request
  QVImageMessage* m_imageMessage = nullptr;
  QVDetailMessage* m_detailMessage = nullptr;
  QVOrderMessage* m_orderMessage = nullptr;
  QVProductReportMessage* m_reportMessage = nullptr;
  QVProductInfo* m_product = nullptr;    // owned by the detail request
  TString m_productId;
  char m_title[kTitleSize + 1] = {};
  char m_seller[16] = {};
  char m_dateText[kDateSize] = {};
  char m_ratingText[6] = {};
  TString m_description;
  int m_contentSize = 0;
  int m_step = kNoStep;
  int m_rowIndex = 0;
  uint8_t m_downloadShown = 0;

  TObjectRef<TContainer> m_content;
  TObjectRef<TContainer> m_panel;
  TObjectRef<TImageLabel> m_imageLabel;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_sellerLabel;
  TObjectRef<TLabel> m_descriptionLabel;
  TObjectRef<TButton> m_updateButton;
  TObjectRef<TImageLabel> m_starLabel;
  TObjectRef<TButton> m_exitButton;
  TObjectRef<TImage> m_placeholder;
  TObjectRef<TImage> m_defaultImage;
  TObjectRef<TImage> m_starImages[6];
};
