#include "qv_index.h"

#include "qv_event_table.h"

QVIndex::QVIndex() { setResource("resources/QVIndex.res", 105); }
QVIndex::~QVIndex() = default;

const TEventMapEntry* QVIndex::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
