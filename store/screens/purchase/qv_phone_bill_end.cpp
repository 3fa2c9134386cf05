#include "qv_phone_bill_end.h"

#include "qv_event_table.h"

QVPhoneBillEnd::QVPhoneBillEnd() { setResource("resources/QVPhoneBillEnd.res", 113); }
QVPhoneBillEnd::~QVPhoneBillEnd() = default;

const TEventMapEntry* QVPhoneBillEnd::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVPhoneBillEnd::onDownloadEvent(int, int) {}
