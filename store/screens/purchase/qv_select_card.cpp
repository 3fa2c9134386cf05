#include "qv_select_card.h"

#include "qv_event_table.h"

QVSelectCard::QVSelectCard() { setResource("resources/QVSelectCard.res", 121); }
QVSelectCard::~QVSelectCard() = default;

const TEventMapEntry* QVSelectCard::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
