// The phone-bill payment's data.
#pragma once
#include "qv_common_page.h"

class QVInputPhoneInfo : public QVCommonPage {
 public:
  QVInputPhoneInfo();
  ~QVInputPhoneInfo() override;
  const TEventMapEntry* getEventMap() override;
};
