// The end of a card payment and the hand-over to the downloader.
#pragma once
#include "qv_common_page.h"

class QVProductInfo;

class QVSettleEnd : public QVDownloadPage {
 public:
  QVSettleEnd();
  ~QVSettleEnd() override;
  const TEventMapEntry* getEventMap() override;
  void onDownloadEvent(int code, int requestKind) override;

  // The card payment's data, set by the card data screen before it opens this page. The card number is kept
  // for the masked display only.
  void setCardNumber(const char* text) { m_cardNumber = TString(text ? text : ""); }
  void setCardPayment(QVProductInfo* product, const char* approval, const char* company, const char* orderId) {
    m_product = product;
    m_approval = TString(approval ? approval : "");
    m_company = TString(company ? company : "");
    m_orderId = TString(orderId ? orderId : "");
  }
  const TString& getCardNumber() const { return m_cardNumber; }

 private:
  QVProductInfo* m_product = nullptr;
  TString m_cardNumber;
  TString m_approval;
  TString m_company;
  TString m_orderId;
};
