// The store guide.
#pragma once
#include "qv_common_page.h"

class QVMyGuide : public QVCommonPage {
 public:
  QVMyGuide();
  ~QVMyGuide() override;
  const TEventMapEntry* getEventMap() override;
};
