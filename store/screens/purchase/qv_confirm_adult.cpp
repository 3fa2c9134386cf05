#include "qv_confirm_adult.h"

#include "qv_event_table.h"

QVConfirmAdult::QVConfirmAdult() { setResource("resources/QVConfirmAdult.res", 136); }
QVConfirmAdult::~QVConfirmAdult() = default;

const TEventMapEntry* QVConfirmAdult::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
