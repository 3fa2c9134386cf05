#include "qv_product_detail_ex.h"

#include "qv_event_table.h"

QVProductDetailEx::QVProductDetailEx() { setResource("resources/QVProductDetail.res", 114); }
QVProductDetailEx::~QVProductDetailEx() = default;

const TEventMapEntry* QVProductDetailEx::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
