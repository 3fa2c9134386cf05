#include "qv_test.h"

#include "qv_event_table.h"

QVTest::QVTest() { setResource("resources/QVTest.res", 127); }
QVTest::~QVTest() = default;

const TEventMapEntry* QVTest::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
