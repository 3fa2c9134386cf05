#include "qv_parent_agree.h"

#include "qv_event_table.h"

QVParentAgree::QVParentAgree() { setResource("resources/QVParentAgree.res", 137); }
QVParentAgree::~QVParentAgree() = default;

const TEventMapEntry* QVParentAgree::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
