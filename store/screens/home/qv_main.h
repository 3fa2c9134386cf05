// The home screen, the usual bottom of the history.
#pragma once
#include "qv_common_page.h"

class QVMain : public QVSearchBarPage {
 public:
  QVMain();
  ~QVMain() override;
  const TEventMapEntry* getEventMap() override;
};
