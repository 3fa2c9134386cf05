#include "qv_product_permit_popup.h"

#include "qv_event_table.h"

QVProductPermitPopup::QVProductPermitPopup() { setResource("resources/QVProductPermitPopup.res", 116); }
QVProductPermitPopup::~QVProductPermitPopup() = default;

void QVProductPermitPopup::setProductTitle(const char* text) { m_productTitle = TString(text ? text : ""); }

const TEventMapEntry* QVProductPermitPopup::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3263, 3263, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
