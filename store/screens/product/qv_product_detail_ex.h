// The product detail screen as the factory opens it.
#pragma once
#include "qv_product_detail.h"

class QVProductDetailEx : public QVProductDetail {
 public:
  QVProductDetailEx();
  ~QVProductDetailEx() override;
  const TEventMapEntry* getEventMap() override;
};
