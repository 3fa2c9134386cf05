/*
 * Copies the coupon chosen on page 16 into a payment request. The payment method becomes 3 when
 * the coupon leaves less than 1 to pay.
 */
#include "qv_coupon_block.h"

#include "qv_messages.h"
#include "qv_records.h"
#include "qv_select_settle_system.h"

void qvApplyCouponBlock(QVPaymentMessage* message, const QVSelectSettleSystem* settle, int price) {
  if (!message || !settle || settle->getCouponCount() < 1) return;
  QVCouponListMessage* coupons = settle->getCouponMessage();
  QVRecordList* list = coupons ? coupons->getCouponList() : nullptr;
  const int index = settle->getSelectedCoupon();
  const QVCouponInfo* coupon = (list && index >= 0 && index < list->getCount()) ? list->at<QVCouponInfo>(index) : nullptr;
  if (!coupon) return;
  message->setCouponUsed(true);
  message->setCouponId(coupon->getCouponId());
  message->setCouponAmount(coupon->getAmount());
  message->setDiscountKind(coupon->getDiscountKind());
  message->setCouponType(coupon->getType());
  // Example: price 3000 with amount 3000 leaves 0, so method 3; amount 2500 leaves 500, so the
  // method stays as set.
  if (price - coupon->getAmount() < 1) message->setPaymentMethod(3);
}
