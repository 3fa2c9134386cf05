#include "qv_samsung_mall_list.h"

#include "qv_event_table.h"

QVSamsungMallList::QVSamsungMallList() { setResource("resources/QVSamsungMallList.res", 148); }
QVSamsungMallList::~QVSamsungMallList() = default;

const TEventMapEntry* QVSamsungMallList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
