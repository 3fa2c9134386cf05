#include "qv_search_response.h"

#include "qv_event_table.h"

QVSearchResponse::QVSearchResponse() { setResource("resources/QVSearchResponse.res", 120); }
QVSearchResponse::~QVSearchResponse() = default;

const TEventMapEntry* QVSearchResponse::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
