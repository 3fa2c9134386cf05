#include "qv_server_setting.h"

#include "qv_event_table.h"

QVServerSetting::QVServerSetting() { setResource("resources/QVServerSetting.res", 132); }
QVServerSetting::~QVServerSetting() = default;

const TEventMapEntry* QVServerSetting::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
