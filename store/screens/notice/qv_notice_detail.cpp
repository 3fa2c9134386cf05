#include "qv_notice_detail.h"

#include "qv_event_table.h"

QVNoticeDetail::QVNoticeDetail() { setResource("resources/QVNoticeDetail.res", 135); }
QVNoticeDetail::~QVNoticeDetail() = default;

const TEventMapEntry* QVNoticeDetail::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
