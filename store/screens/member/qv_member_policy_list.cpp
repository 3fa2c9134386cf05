#include "qv_member_policy_list.h"

#include "qv_event_table.h"

QVMemberPolicyList::QVMemberPolicyList() { setResource("resources/QVMemberPolicyList.res", 108); }
QVMemberPolicyList::~QVMemberPolicyList() = default;

const TEventMapEntry* QVMemberPolicyList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}
