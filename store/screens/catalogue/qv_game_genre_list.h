// The products of one sub-category, ten to a page.
#pragma once
#include "qv_common_page.h"

class QVGameGenreList : public QVSearchBarPage {
 public:
  QVGameGenreList();
  ~QVGameGenreList() override;
  const TEventMapEntry* getEventMap() override;
};
