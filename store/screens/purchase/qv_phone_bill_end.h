// The end of a phone-bill payment and the hand-over to the downloader.
#pragma once
#include "qv_common_page.h"

class QVPhoneBillEnd : public QVDownloadPage {
 public:
  QVPhoneBillEnd();
  ~QVPhoneBillEnd() override;
  const TEventMapEntry* getEventMap() override;
  void onDownloadEvent(int code, int requestKind) override;
};
