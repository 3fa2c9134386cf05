#include "qv_input_phone_info.h"

#include "qv_event_table.h"

QVInputPhoneInfo::QVInputPhoneInfo() { setResource("resources/QVInputPhoneInfo.res", 107); }
QVInputPhoneInfo::~QVInputPhoneInfo() = default;

const TEventMapEntry* QVInputPhoneInfo::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
