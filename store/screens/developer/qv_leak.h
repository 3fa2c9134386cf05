// A developer screen: the image test.
#pragma once
#include "qv_common_page.h"

class QVLeak : public QVCommonPage {
 public:
  QVLeak();
  ~QVLeak() override;
  const TEventMapEntry* getEventMap() override;
};
