#include "qv_select_settle_system.h"

#include "qv_event_table.h"

QVSelectSettleSystem::QVSelectSettleSystem() { setResource("resources/QVSelectSettleSystem.res", 125); }
QVSelectSettleSystem::~QVSelectSettleSystem() = default;

const TEventMapEntry* QVSelectSettleSystem::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
