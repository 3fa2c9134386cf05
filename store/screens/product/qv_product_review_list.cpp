#include "qv_product_review_list.h"

#include "qv_event_table.h"

QVProductReviewList::QVProductReviewList() { setResource("resources/QVProductReviewList.res", 117); }
QVProductReviewList::~QVProductReviewList() = default;

const TEventMapEntry* QVProductReviewList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
