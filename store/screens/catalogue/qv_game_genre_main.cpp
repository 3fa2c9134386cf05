#include "qv_game_genre_main.h"

#include "qv_event_table.h"

QVGameGenreMain::QVGameGenreMain() { setResource("resources/QVGameGenreMain.res", 103); }
QVGameGenreMain::~QVGameGenreMain() = default;

const TEventMapEntry* QVGameGenreMain::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
