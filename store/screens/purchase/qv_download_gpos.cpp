#include "qv_download_gpos.h"

#include "qv_event_table.h"

QVDownloadGpos::QVDownloadGpos() { setResource("resources/QVDownloadGpos.res", 138); }
QVDownloadGpos::~QVDownloadGpos() = default;

const TEventMapEntry* QVDownloadGpos::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}
