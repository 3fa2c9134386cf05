#include "qv_notice_list.h"

#include "qv_event_table.h"

QVNoticeList::QVNoticeList() { setResource("resources/QVNoticeList.res", 134); }
QVNoticeList::~QVNoticeList() = default;

const TEventMapEntry* QVNoticeList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
