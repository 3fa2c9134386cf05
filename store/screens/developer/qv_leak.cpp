#include "qv_leak.h"

#include "qv_event_table.h"

QVLeak::QVLeak() { setResource("resources/QVLeak.res", 144); }
QVLeak::~QVLeak() = default;

const TEventMapEntry* QVLeak::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
