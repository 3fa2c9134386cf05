#include "qv_settle_end.h"

#include "qv_event_table.h"

QVSettleEnd::QVSettleEnd() { setResource("resources/QVSettleEnd.res", 122); }
QVSettleEnd::~QVSettleEnd() = default;

const TEventMapEntry* QVSettleEnd::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVSettleEnd::onDownloadEvent(int, int) {}
