// A purchased product with a newer version, downloaded again.
#pragma once
#include "qv_common_page.h"

class QVUpdate : public QVDownloadPage {
 public:
  QVUpdate();
  ~QVUpdate() override;
  const TEventMapEntry* getEventMap() override;
  void onDownloadEvent(int code, int requestKind) override;
};
