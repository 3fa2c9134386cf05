#include "qv_update.h"

#include "qv_event_table.h"

QVUpdate::QVUpdate() { setResource("resources/QVUpdate.res", 206); }
QVUpdate::~QVUpdate() = default;

const TEventMapEntry* QVUpdate::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVUpdate::onDownloadEvent(int, int) {}
