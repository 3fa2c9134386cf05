// The payment method and coupon choice of a paid purchase.
#pragma once
#include "qv_common_page.h"

class QVCouponListMessage;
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

  QVCouponListMessage* getCouponMessage() const { return m_couponMessage; }
  int getCouponCount() const { return m_couponCount; }
  int getSelectedCoupon() const { return m_selectedCoupon; }
  int getDiscount() const { return m_discount; }

 private:
  QVCouponListMessage* m_couponMessage = nullptr;
  int m_couponCount = 0;
  int m_selectedCoupon = 0;
  int m_discount = 0;
  QVProductInfo* m_product = nullptr;
  int m_size = 0;
};
