#include "qv_member_join_fail_popup.h"

#include "qv_event_table.h"

QVMemberJoinFailPopup::QVMemberJoinFailPopup() { setResource("resources/QVMemberJoinFailPopup.res", 101); }
QVMemberJoinFailPopup::~QVMemberJoinFailPopup() = default;

const TEventMapEntry* QVMemberJoinFailPopup::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}
