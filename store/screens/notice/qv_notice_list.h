// The store's notices, up to ten rows.
#pragma once
#include "qv_common_page.h"

class QVNoticeList : public QVCommonPage {
 public:
  QVNoticeList();
  ~QVNoticeList() override;
  const TEventMapEntry* getEventMap() override;
};
