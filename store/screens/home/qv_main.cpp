#include "qv_main.h"

#include "qv_event_table.h"

QVMain::QVMain() { setResource("resources/QVMain.res", 104); }
QVMain::~QVMain() = default;

const TEventMapEntry* QVMain::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
