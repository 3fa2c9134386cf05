// A developer screen with nothing of its own: the header's actions only.
#pragma once
#include "qv_developer_page.h"

class QVHttp : public QVDeveloperPage {
 public:
  QVHttp();
  ~QVHttp() override;
  const TEventMapEntry* getEventMap() override;
};
