#include "qv_confirm_person.h"

#include "qv_event_table.h"

QVConfirmPerson::QVConfirmPerson() { setResource("resources/QVConfirmPerson.res", 142); }
QVConfirmPerson::~QVConfirmPerson() = default;

const TEventMapEntry* QVConfirmPerson::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
