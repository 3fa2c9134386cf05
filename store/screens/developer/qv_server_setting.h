// A developer screen: the server mode.
#pragma once
#include "qv_common_page.h"

class QVServerSetting : public QVCommonPage {
 public:
  QVServerSetting();
  ~QVServerSetting() override;
  const TEventMapEntry* getEventMap() override;
};
