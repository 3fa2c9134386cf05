#include "qv_my_guide.h"

#include "qv_event_table.h"

QVMyGuide::QVMyGuide() { setResource("resources/QVMyGuide.res", 126); }
QVMyGuide::~QVMyGuide() = default;

const TEventMapEntry* QVMyGuide::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3281, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
