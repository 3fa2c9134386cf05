#include "qv_game_app.h"

#include "qv_event_table.h"

QVGameApp::QVGameApp() { setResource("resources/QVGameApp.res", 129); }
QVGameApp::~QVGameApp() = default;

const TEventMapEntry* QVGameApp::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
