// A developer screen: the store's information.
#pragma once
#include "qv_common_page.h"

class QVInformation : public QVCommonPage {
 public:
  QVInformation();
  ~QVInformation() override;
  const TEventMapEntry* getEventMap() override;
};
