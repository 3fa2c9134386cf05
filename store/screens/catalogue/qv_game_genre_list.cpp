#include "qv_game_genre_list.h"

#include "qv_event_table.h"

QVGameGenreList::QVGameGenreList() { setResource("resources/QVGameGenreList.res", 102); }
QVGameGenreList::~QVGameGenreList() = default;

const TEventMapEntry* QVGameGenreList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

int QVGameGenreList::getStarIndex(int rating) { return rating >= 0 && rating < 5 ? rating : 5; }
