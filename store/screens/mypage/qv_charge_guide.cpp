#include "qv_charge_guide.h"

#include "qv_event_table.h"

QVChargeGuide::QVChargeGuide() { setResource("resources/QVChargeGuide.res", 131); }
QVChargeGuide::~QVChargeGuide() = default;

const TEventMapEntry* QVChargeGuide::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}
