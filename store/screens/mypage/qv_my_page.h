// My page: the purchase list and the wish list.
#pragma once
#include "qv_common_page.h"

class QVMyPage : public QVCommonPage {
 public:
  QVMyPage();
  ~QVMyPage() override;
  const TEventMapEntry* getEventMap() override;
};
