// The entry screen of the handset maker's section.
#pragma once
#include "qv_common_page.h"

class QVSamsungMallMain : public QVSearchBarPage {
 public:
  QVSamsungMallMain();
  ~QVSamsungMallMain() override;
  const TEventMapEntry* getEventMap() override;
};
