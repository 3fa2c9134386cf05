// The end of a card payment and the hand-over to the downloader.
#pragma once
#include "qv_common_page.h"

class QVSettleEnd : public QVDownloadPage {
 public:
  QVSettleEnd();
  ~QVSettleEnd() override;
  const TEventMapEntry* getEventMap() override;
  void onDownloadEvent(int code, int requestKind) override;
};
