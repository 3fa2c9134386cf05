#include "qv_my_info.h"

#include "qv_event_table.h"

QVMyInfo::QVMyInfo() { setResource("resources/QVMyInfo.res", 141); }
QVMyInfo::~QVMyInfo() = default;

const TEventMapEntry* QVMyInfo::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
