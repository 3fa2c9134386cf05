// The card holder's data of a card payment.
#pragma once
#include "qv_common_page.h"

class QVInputMyInfo : public QVCommonPage {
 public:
  QVInputMyInfo();
  ~QVInputMyInfo() override;
  const TEventMapEntry* getEventMap() override;
};
