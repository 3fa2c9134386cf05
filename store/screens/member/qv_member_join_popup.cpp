#include "qv_member_join_popup.h"

#include "qv_event_table.h"

QVMemberJoinPopup::QVMemberJoinPopup() { setResource("resources/QVMemberJoinPopup.res", 123); }
QVMemberJoinPopup::~QVMemberJoinPopup() = default;

const TEventMapEntry* QVMemberJoinPopup::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}
