// The card data of a card payment (page 18): card number, validity, the first
// two digits of the card password and the identity number; sends the payment
// (kind 17, method 1) and opens the card end screen on success.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class QVPaymentMessage;
class QVProductInfo;
class TLabel;
class TTextField;

class QVInputMyInfo : public QVCommonPage {
 public:
  QVInputMyInfo();
  ~QVInputMyInfo() override;
  const TEventMapEntry* getEventMap() override;

  // The card company's name chosen on page 17 (kept for the screen; the request has no field for it).
  void setCardName(const char* name);
  const TString& getCardName() const { return m_cardName; }
  // The payment request of the last payment (null before one and after the screen closed).
  const QVPaymentMessage* getPaymentMessage() const { return m_payment; }

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onRetry() override;
  bool handleKey(TEvent* event) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onAction(TEvent* event);
  bool onPopupResult(TEvent* event);
  // What a closed popup of the screen (by id) does with its result.
  void onPopup(int id, int result);

 private:
  void fill();
  bool checkInput();
  void pay();
  void collect();
  void request();
  void releasePayment();
  void onPaid();
  void closeTwo();
  void clearSecrets();
  TString fieldText(int tag);

  QVPaymentMessage* m_payment = nullptr;
  QVProductInfo* m_product = nullptr;
  TString m_cardName;
  int m_expiry1 = 0;
  int m_expiry2 = 0;
  char m_password[4] = {};
  char m_identity[16] = {};
  int m_discount = 0;
  TObjectRef<TWindow> m_root;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_priceLabel;
};
