// All reviews of one product, ten to a page.
#pragma once
#include "qv_common_page.h"

class QVProductReviewList : public QVCommonPage {
 public:
  QVProductReviewList();
  ~QVProductReviewList() override;
  const TEventMapEntry* getEventMap() override;
};
