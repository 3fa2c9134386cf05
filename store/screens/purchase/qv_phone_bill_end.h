// The end of a phone-bill payment: what was bought and paid, the phone number,
// the carrier and the order id; the download button hands the product to the
// downloader.
#pragma once
#include "object_ref.h"
#include "qv_purchase_end_page.h"
#include "t_string.h"

class TContainer;
class TLabel;

class QVPhoneBillEnd : public QVPurchaseEndPage {
 public:
  QVPhoneBillEnd();
  ~QVPhoneBillEnd() override;
  const TEventMapEntry* getEventMap() override;

  // The purchase to show: false (and nothing more kept) without a product or without a text; the product is kept
  // whenever one is given. A price of 0 or less answers false too, but keeps the text and the order (a coupon may
  // have paid it all). The reply order id stays the payment screen's.
  bool setPurchase(QVProductInfo* product, const char* text, const char* replyOrderId);
  QVProductInfo* getProduct() const { return m_product; }
  const TString& getOrderIdText() const { return m_orderIdText; }

  void onCreate() override;
  void onResume() override;
  bool handleKey(TEvent* event) override;
  bool onAction(TEvent* event);

 private:
  TString m_orderIdText;
  TObjectRef<TContainer> m_body;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_priceLabel;
  TObjectRef<TLabel> m_phoneLabel;
  TObjectRef<TLabel> m_carrierLabel;
  TObjectRef<TLabel> m_orderIdLabel;
};
