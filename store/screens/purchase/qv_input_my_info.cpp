#include "qv_input_my_info.h"

#include "qv_event_table.h"

QVInputMyInfo::QVInputMyInfo() { setResource("resources/QVInputMyInfo.res", 106); }
QVInputMyInfo::~QVInputMyInfo() = default;

const TEventMapEntry* QVInputMyInfo::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
