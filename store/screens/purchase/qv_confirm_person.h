// The identity confirmation on the purchase road.
#pragma once
#include "qv_common_page.h"

class QVConfirmPerson : public QVCommonPage {
 public:
  QVConfirmPerson();
  ~QVConfirmPerson() override;
  const TEventMapEntry* getEventMap() override;
};
