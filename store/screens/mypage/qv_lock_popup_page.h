// The store-lock prompt that asks for the PIN at start-up.
#pragma once
#include "qv_page.h"

class QVLockPopupPage : public QVPage {
 public:
  QVLockPopupPage();
  ~QVLockPopupPage() override;
  const TEventMapEntry* getEventMap() override;
};
