/*
 * The image test screen: each of four buttons, matched by tag in the screen's package 144, calls
 * one QVLStd splash-image routine directly; the screen keeps no state of its own.
 */
#include "qv_leak.h"

#include "qv_event_table.h"
#include "qvlstd.h"

namespace leak {
constexpr int kOwn = 144;
constexpr int kCycle = QVPage::resourceId(kOwn, 0x03);
constexpr int kKeep = QVPage::resourceId(kOwn, 0x04);
constexpr int kUse = QVPage::resourceId(kOwn, 0x05);
constexpr int kDestroy = QVPage::resourceId(kOwn, 0x06);
}  // namespace leak

QVLeak::QVLeak() { setResource("resources/QVLeak.res", leak::kOwn); }
QVLeak::~QVLeak() = default;

const TEventMapEntry* QVLeak::getEventMap() {
  // onEvent comes first in the table, ahead of the popup and header entries.
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVLeak::onEvent, -1, -1, kQVAction),
                                              qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

bool QVLeak::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case leak::kCycle:
      QVLStd_splashImageCycle();
      break;
    case leak::kKeep:
      QVLStd_keepSplashImage();
      break;
    case leak::kUse:
      QVLStd_getSplashFrameBuffer();
      break;
    case leak::kDestroy:
      QVLStd_destroySplashImage();
      break;
    default:
      break;
  }
  // Always false, whether or not a routine ran; any other tag falls through the default untouched.
  return false;
}
