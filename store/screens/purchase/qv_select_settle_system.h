// The payment method and coupon choice of a paid purchase: the product, the
// member's coupons for it (kind 33) as radio rows, the amount left to pay and
// the payment panel for the price. The payment screens above it read the
// product, the coupon list, the chosen coupon and the discount from here.
#pragma once
#include "object_ref.h"
#include "qv_common_page.h"

class QVMessage;
class QVCouponListMessage;
class QVProductInfo;
class TContainer;
class TLabel;

class QVSelectSettleSystem : public QVCommonPage {
 public:
  // The tags of the rows built from the reply: radio buttons from kRadioTag, the discount labels from
  // kDiscountTag, the amount label, and the rows' container.
  static constexpr int kRadioTag = 350;
  static constexpr int kDiscountTag = 300;
  static constexpr int kAmountTag = 400;
  static constexpr int kRowsTag = 450;

  QVSelectSettleSystem();
  ~QVSelectSettleSystem() override;
  const TEventMapEntry* getEventMap() override;

  // The product to pay for (not owned: the product screen's detail reply keeps it) and its size in bytes. The
  // product is kept whenever one is given; the size only for a price and a size of 1 or more, the answer.
  bool setProduct(QVProductInfo* product, int size);
  QVProductInfo* getProduct() const { return m_product; }
  int getSize() const { return m_size; }

  QVCouponListMessage* getCouponMessage() const;
  int getCouponCount() const { return m_couponCount; }
  int getSelectedCoupon() const { return m_selectedCoupon; }
  int getDiscount() const { return m_discount; }
  int getAmountToPay() const { return m_amount; }

  void onCreate() override;
  void onResume() override;
  void onClose() override;
  void onPause() override;
  bool onHomeButton(TEvent* event) override;
  bool onMyPageButton(TEvent* event) override;
  bool onSearchButton(TEvent* event) override;
  bool onBackButton(TEvent* event) override;
  void onRequestEvent(int event, void* context) override;

  bool onAction(TEvent* event);
  bool onPopupResult(TEvent* event);

  void requestCoupons();
  void layoutCoupons();
  void onCouponSelected();

 private:
  void releaseCoupons();
  void addAmountLine(TContainer* area, int count);
  void showPanels();
  void computeAmount(int discount);
  void repaintAll();

  QVProductInfo* m_product = nullptr;
  QVMessage* m_couponMessage = nullptr;
  int m_selectedCoupon = 0;
  int m_size = 0;
  int m_couponCount = 0;
  int m_amount = 0;
  int m_discount = 0;
  bool m_couponsRead = false;
  TObjectRef<TContainer> m_scrollArea;
  TObjectRef<TContainer> m_couponArea;
  TObjectRef<TLabel> m_titleLabel;
  TObjectRef<TLabel> m_sizeLabel;
  TObjectRef<TLabel> m_priceLabel;
  TObjectRef<TLabel> m_noticeText;
};
