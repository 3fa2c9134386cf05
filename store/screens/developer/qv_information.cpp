#include "qv_information.h"

#include "qv_event_table.h"

QVInformation::QVInformation() { setResource("resources/QVInformation.res", 133); }
QVInformation::~QVInformation() = default;

const TEventMapEntry* QVInformation::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
