/*
 * Loads the HTTP developer screen from its resource file as package 124; its table routes only
 * popup results and header buttons.
 */
#include "qv_http.h"

#include "qv_event_table.h"

QVHttp::QVHttp() { setResource("resources/QVHttp.res", 124); }
QVHttp::~QVHttp() = default;

const TEventMapEntry* QVHttp::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
