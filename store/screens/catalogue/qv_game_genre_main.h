// The sub-categories of one catalogue menu.
#pragma once
#include "qv_common_page.h"

class QVGameGenreMain : public QVSearchBarPage {
 public:
  QVGameGenreMain();
  ~QVGameGenreMain() override;
  const TEventMapEntry* getEventMap() override;
};
