// The phone-bill payment's confirmation number.
#pragma once
#include "qv_common_page.h"

class QVInputPhoneBillInfoPage : public QVCommonPage {
 public:
  QVInputPhoneBillInfoPage();
  ~QVInputPhoneBillInfoPage() override;
  const TEventMapEntry* getEventMap() override;
};
