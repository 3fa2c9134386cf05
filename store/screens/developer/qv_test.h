// The developer test screen.
#pragma once
#include "qv_common_page.h"

class QVTest : public QVCommonPage {
 public:
  QVTest();
  ~QVTest() override;
  const TEventMapEntry* getEventMap() override;
};
