// The payment method and coupon choice of a paid purchase.
#pragma once
#include "qv_common_page.h"

class QVProductInfo;

class QVSelectSettleSystem : public QVCommonPage {
 public:
  QVSelectSettleSystem();
  ~QVSelectSettleSystem() override;
  const TEventMapEntry* getEventMap() override;

  // The product to pay for (not owned: the product screen's detail reply keeps it) and its size in bytes.
  void setProduct(QVProductInfo* product, int size) {
    m_product = product;
    m_size = size;
  }
  QVProductInfo* getProduct() const { return m_product; }
  int getSize() const { return m_size; }

 private:
  QVProductInfo* m_product = nullptr;
  int m_size = 0;
};
