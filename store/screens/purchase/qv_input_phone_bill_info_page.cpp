#include "qv_input_phone_bill_info_page.h"

#include "qv_event_table.h"

QVInputPhoneBillInfoPage::QVInputPhoneBillInfoPage() { setResource("resources/QVInputPhoneBillInfoPage.res", 146); }
QVInputPhoneBillInfoPage::~QVInputPhoneBillInfoPage() = default;

const TEventMapEntry* QVInputPhoneBillInfoPage::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
