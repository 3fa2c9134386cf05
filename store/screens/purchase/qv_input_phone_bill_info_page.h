// The phone-bill payment of the purchase road: the product, the amount left
// after the coupon chosen on the payment method screen (page 16, below this
// one), the phone number and, on handsets of another carrier, the identity
// number; paying sends the payment (kind 17) with the coupon and hands a
// success to the phone-bill end screen.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class QVMessage;
class QVPaymentMessage;
class QVProductInfo;
class TContainer;
class TLabel;
class TTextField;

// The identity number of the last successful payment by a handset of another carrier in this run (13 characters
// and the end): it prefills the identity field of the next payment. Kept in memory only, wiped at exit.
extern char g_savedIdentityNumber[14];

class QVInputPhoneBillInfoPage : public QVCommonPage {
 public:
  static constexpr int kIdentityLength = 13;

  QVInputPhoneBillInfoPage();
  ~QVInputPhoneBillInfoPage() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  void onRetry() override;
  bool handleKey(TEvent* event) override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onAction(TEvent* event);
  bool onIdentityEntered(TEvent* event);
  bool onPopupResult(TEvent* event);

  // Checks the identity number (another carrier), puts up the progress popup and sends the payment.
  void pay();
  QVPaymentMessage* getPaymentMessage() const;

 private:
  void sendPayment();
  void releasePayment();
  void fill();
  void onPaid();
  void closeWithSettle();

  QVProductInfo* m_product = nullptr;
  int m_discount = 0;
  TString m_phone;
  TObjectRef<TContainer> m_body;
  TObjectRef<TLabel> m_phoneLabel;
  TObjectRef<TLabel> m_amountLabel;
  TObjectRef<TLabel> m_secondAmountLabel;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TContainer> m_identityArea;
  TObjectRef<TTextField> m_identityField;
  // The identity number typed when the user last paid; wiped when the screen closes.
  char m_identity[kIdentityLength + 1] = {};
  QVMessage* m_paymentMessage = nullptr;
};
