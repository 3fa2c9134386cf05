// The coupon block of a payment request: the coupon chosen on the payment
// method screen (page 16), and payment method 3 when it covers the price.
#pragma once

class QVPaymentMessage;
class QVSelectSettleSystem;

// Fills the block from page 16 when it holds coupons; a message without them keeps "no coupon". The coupon
// index is checked against the list: an index outside it adds no block.
void qvApplyCouponBlock(QVPaymentMessage* message, const QVSelectSettleSystem* settle, int price);
