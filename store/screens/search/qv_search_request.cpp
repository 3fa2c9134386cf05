#include "qv_search_request.h"

#include "qv_event_table.h"

QVSearchRequest::QVSearchRequest() { setResource("resources/QVSearchRequest.res", 119); }
QVSearchRequest::~QVSearchRequest() = default;

const TEventMapEntry* QVSearchRequest::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3275, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
