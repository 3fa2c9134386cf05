// The developer index: a panel of buttons that open any screen by page id.
#pragma once
#include "qv_common_page.h"

class QVIndex : public QVCommonPage {
 public:
  QVIndex();
  ~QVIndex() override;
  const TEventMapEntry* getEventMap() override;
};
