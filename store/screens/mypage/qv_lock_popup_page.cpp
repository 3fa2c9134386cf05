#include "qv_lock_popup_page.h"

#include "qv_event_table.h"

QVLockPopupPage::QVLockPopupPage() { setResource("resources/QVLockPopupPage.res", 140); }
QVLockPopupPage::~QVLockPopupPage() = default;

const TEventMapEntry* QVLockPopupPage::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}
