// One notice with its title, date and text.
#pragma once
#include "qv_common_page.h"

class QVNoticeDetail : public QVCommonPage {
 public:
  QVNoticeDetail();
  ~QVNoticeDetail() override;
  const TEventMapEntry* getEventMap() override;
};
