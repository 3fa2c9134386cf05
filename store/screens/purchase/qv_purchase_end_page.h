// What the two purchase end screens (phone bill and card) share: the download
// button's start (waiting popup, descriptor request), the order notice
// (kind 25) between the descriptor and the downloader's start, the popups, and
// the close of the three purchase screens at once.
#pragma once
#include "qv_common_page.h"

// The application's: set when the downloader started from an end screen, so that the three purchase screens close
// when the store comes back.
extern unsigned char g_paymentEndReturn;

class QVMessage;
class QVProductInfo;
class TLabel;

class QVPurchaseEndPage : public QVDownloadPage {
 public:
  QVPurchaseEndPage();
  ~QVPurchaseEndPage() override;

  void onClose() override;
  void onPause() override;
  void onRetry() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onDownloadEvent(int code, int requestKind) override;
  void onRequestEvent(int event, void* context) override;

  bool onPopupResult(TEvent* event);

  // The end screen, the payment screen and the payment method screen close; the product screen comes back.
  static void closeThreeScreens();
  bool isDownloadStarted() const { return m_downloadStarted != 0; }

 protected:
  // The product bought and the order id inside the payment screen's reply (neither owned).
  QVProductInfo* m_product = nullptr;
  const char* m_replyOrderId = nullptr;
  unsigned char m_downloadStarted = 0;

  // The download button: disabled, then the wait and the descriptor request.
  void startDownload(TComponent* button);
  // The waiting popup (download started) or the loading strip, then the descriptor request.
  void requestDownload();
  void closeWait();
  // The product's title and its price in won, when a product is set; either label may be missing.
  void showTitleAndPrice(TLabel* title, TLabel* price) const;

 private:
  void sendOrderNotice();
  void launchAfterNotice();

  QVMessage* m_orderMessage = nullptr;
};
