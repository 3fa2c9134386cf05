// The data-charge notice.
#pragma once
#include "qv_page.h"

class QVChargeGuide : public QVPage {
 public:
  QVChargeGuide();
  ~QVChargeGuide() override;
  const TEventMapEntry* getEventMap() override;
};
