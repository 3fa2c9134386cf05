// The card company and instalment plan of a card payment.
#pragma once
#include "qv_common_page.h"

class QVSelectCard : public QVCommonPage {
 public:
  QVSelectCard();
  ~QVSelectCard() override;
  const TEventMapEntry* getEventMap() override;
};
