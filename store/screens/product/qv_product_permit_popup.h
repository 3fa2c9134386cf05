// The notice that the handset may not use the product.
#pragma once
#include "qv_common_page.h"

class QVProductPermitPopup : public QVCommonPage {
 public:
  QVProductPermitPopup();
  ~QVProductPermitPopup() override;
  const TEventMapEntry* getEventMap() override;
};
