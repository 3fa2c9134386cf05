#include "qv_samsung_mall_main.h"

#include "qv_event_table.h"

QVSamsungMallMain::QVSamsungMallMain() { setResource("resources/QVSamsungMallMain.res", 147); }
QVSamsungMallMain::~QVSamsungMallMain() = default;

const TEventMapEntry* QVSamsungMallMain::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
