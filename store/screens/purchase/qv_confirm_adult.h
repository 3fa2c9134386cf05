// The adult confirmation of an adult product.
#pragma once
#include "qv_common_page.h"

class QVConfirmAdult : public QVCommonPage {
 public:
  QVConfirmAdult();
  ~QVConfirmAdult() override;
  const TEventMapEntry* getEventMap() override;
};
