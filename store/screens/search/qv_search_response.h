// The products that match a search word, ten to a page.
#pragma once
#include "qv_common_page.h"

class QVSearchResponse : public QVCommonPage {
 public:
  QVSearchResponse();
  ~QVSearchResponse() override;
  const TEventMapEntry* getEventMap() override;
};
