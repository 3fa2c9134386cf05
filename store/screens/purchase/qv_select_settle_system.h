// The payment method and coupon choice of a paid purchase.
#pragma once
#include "qv_common_page.h"

class QVSelectSettleSystem : public QVCommonPage {
 public:
  QVSelectSettleSystem();
  ~QVSelectSettleSystem() override;
  const TEventMapEntry* getEventMap() override;
};
