// A guardian's consent for a member under 14.
#pragma once
#include "qv_common_page.h"

class QVParentAgree : public QVCommonPage {
 public:
  QVParentAgree();
  ~QVParentAgree() override;
  const TEventMapEntry* getEventMap() override;
};
