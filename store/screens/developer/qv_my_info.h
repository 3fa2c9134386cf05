// A developer screen: the member data.
#pragma once
#include "qv_common_page.h"

class QVMyInfo : public QVCommonPage {
 public:
  QVMyInfo();
  ~QVMyInfo() override;
  const TEventMapEntry* getEventMap() override;
};
