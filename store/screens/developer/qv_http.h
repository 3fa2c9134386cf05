// A developer screen: HTTP exchanges by hand.
#pragma once
#include "qv_common_page.h"

class QVHttp : public QVCommonPage {
 public:
  QVHttp();
  ~QVHttp() override;
  const TEventMapEntry* getEventMap() override;
};
