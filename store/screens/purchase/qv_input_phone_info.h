// The older phone-bill payment screen without coupons: the product, its full
// price, the phone number and the identity number, always asked; paying sends
// the payment (kind 17, method 0) and hands a success to the phone-bill end
// screen. It reads the product from the payment method screen below it.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class QVMessage;
class QVPaymentMessage;
class QVProductInfo;
class TContainer;
class TLabel;
class TTextField;

class QVInputPhoneInfo : public QVCommonPage {
 public:
  static constexpr int kIdentityLength = 13;
  // The store setting naming the phone-bill payment service's customer centre (its name and telephone number),
  // shown under the notice of a payment whose user data did not match; none set, the notice ends at its lead.
  static constexpr const char* kCentreSetting = "PhoneBillCentre";

  QVInputPhoneInfo();
  ~QVInputPhoneInfo() override;
  const TEventMapEntry* getEventMap() override;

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

  // Checks the identity number, puts up the progress popup and sends the payment.
  void pay();
  QVPaymentMessage* getPaymentMessage() const;

 private:
  void sendPayment();
  void releasePayment();
  void fill();
  void closeWithSettle();
  void showMismatch();

  QVProductInfo* m_product = nullptr;
  TString m_phone;
  QVMessage* m_paymentMessage = nullptr;
  // The identity number typed when the user last paid; wiped when the screen closes.
  char m_identity[kIdentityLength + 1] = {};
  TObjectRef<TContainer> m_body;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_priceLabel;
  TObjectRef<TLabel> m_phoneLabel;
  TObjectRef<TTextField> m_identityField;
};
