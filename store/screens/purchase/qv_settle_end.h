// The end of a card payment: what was bought and paid, the card (its first six
// digits only), the card company and the approval; the download button hands
// the product to the downloader.
#pragma once
#include "object_ref.h"
#include "qv_purchase_end_page.h"
#include "t_string.h"

class TLabel;

class QVSettleEnd : public QVPurchaseEndPage {
 public:
  static constexpr int kShownDigits = 6;

  QVSettleEnd();
  ~QVSettleEnd() override;
  const TEventMapEntry* getEventMap() override;

  // Only the first six characters are kept: no other digit of the card number is ever shown.
  void setCardNumber(const char* text);
  const TString& getCardNumber() const { return m_cardNumber; }
  // What the card payment screen hands over before it opens this page (the reply's texts and order id stay the
  // payment screen's message's).
  void setProduct(QVProductInfo* product) { m_product = product; }
  QVProductInfo* getProduct() const { return m_product; }
  void setApprovalText(const char* text);
  void setCardCompanyText(const char* text);
  void setReplyOrderId(const char* id) { m_replyOrderId = id; }

  void onCreate() override;
  void onResume() override;
  bool handleKey(TEvent* event) override;
  bool onAction(TEvent* event);

 private:
  TString m_cardNumber;
  TString m_approvalText;
  TString m_cardCompanyText;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_priceLabel;
  TObjectRef<TLabel> m_cardLabel;
  TObjectRef<TLabel> m_approvalLabel;
  TObjectRef<TLabel> m_noticeLabel;
  TObjectRef<TLabel> m_companyLabel;
};
