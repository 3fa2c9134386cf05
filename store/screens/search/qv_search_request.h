// The search request: categories, a search word and the search button.
#pragma once
#include "qv_common_page.h"

class QVSearchRequest : public QVCommonPage {
 public:
  QVSearchRequest();
  ~QVSearchRequest() override;
  const TEventMapEntry* getEventMap() override;
};
