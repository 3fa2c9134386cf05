#include "qv_member_policy_view.h"

#include "qv_event_table.h"

QVMemberPolicyView::QVMemberPolicyView() { setResource("resources/QVMemberPolicyView.res", 109); }
QVMemberPolicyView::~QVMemberPolicyView() = default;

const TEventMapEntry* QVMemberPolicyView::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}
