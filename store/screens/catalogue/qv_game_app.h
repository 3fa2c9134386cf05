// The catalogue ranking screen of one catalogue menu.
#pragma once
#include "qv_common_page.h"

class QVGameApp : public QVCommonPage {
 public:
  QVGameApp();
  ~QVGameApp() override;
  const TEventMapEntry* getEventMap() override;
};
