#include "qv_my_page.h"

#include "qv_event_table.h"

QVMyPage::QVMyPage() { setResource("resources/QVMyPage.res", 110); }
QVMyPage::~QVMyPage() = default;

const TEventMapEntry* QVMyPage::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
