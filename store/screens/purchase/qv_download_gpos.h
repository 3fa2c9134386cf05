// The GPOS download page.
#pragma once
#include "qv_page.h"

class QVDownloadGpos : public QVPage {
 public:
  QVDownloadGpos();
  ~QVDownloadGpos() override;
  const TEventMapEntry* getEventMap() override;
};
