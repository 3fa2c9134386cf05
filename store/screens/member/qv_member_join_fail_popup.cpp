// The cannot-join notice: its buttons and CLEAR end the store.
#include "qv_member_join_fail_popup.h"

#include "qv_event_table.h"
#include "qv_screen_host.h"

namespace member_join_fail_popup {

// kOwn is the owner number passed to setResource, and the button tags below are built from it, so
// both must match the resource file.
constexpr int kOwn = 101;
constexpr int kClose = QVPage::resourceId(kOwn, 0x07);
constexpr int kEndStore = QVPage::resourceId(kOwn, 0x0B);

void endStore() {
  if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
}

}  // namespace member_join_fail_popup

QVMemberJoinFailPopup::QVMemberJoinFailPopup() {
  setResource("resources/QVMemberJoinFailPopup.res", member_join_fail_popup::kOwn);
}
QVMemberJoinFailPopup::~QVMemberJoinFailPopup() = default;

const TEventMapEntry* QVMemberJoinFailPopup::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVMemberJoinFailPopup::onAction, -1, -1, kQVAction),
                                              qvTableEnd()};
  return kTable;
}

void QVMemberJoinFailPopup::onResume() {}

// Any key, CLEAR included, ends the store, and returning true reports the key as handled.
bool QVMemberJoinFailPopup::handleKey(TEvent*) {
  member_join_fail_popup::endStore();
  return true;
}

// A null event or source gives tag 0, which matches neither button, so nothing happens; the result
// is false in every case.
bool QVMemberJoinFailPopup::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  const int tag = source ? source->getTag() : 0;
  if (tag == member_join_fail_popup::kClose || tag == member_join_fail_popup::kEndStore)
    member_join_fail_popup::endStore();
  return false;
}
