#include "qv_product_detail_ex.h"

#include "qv_event_table.h"
#include "t_label.h"

QVProductDetailEx::QVProductDetailEx() { setResource("resources/QVProductDetail.res", 114); }
QVProductDetailEx::~QVProductDetailEx() = default;

const TEventMapEntry* QVProductDetailEx::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}
void QVProductDetailEx::onCreate() { QVProductDetail::onCreate(); }
void QVProductDetailEx::onClose() { QVProductDetail::onClose(); }
bool QVProductDetailEx::handleKey(TEvent* event) { return QVProductDetail::handleKey(event); }
void QVProductDetailEx::resendRequest() { QVProductDetail::resendRequest(); }
void QVProductDetailEx::onRequestEvent(int event, void* context) { QVProductDetail::onRequestEvent(event, context); }
bool QVProductDetailEx::onShotComponentEvent(TEvent*) { return false; }
bool QVProductDetailEx::onShotPopupResult(TEvent*) { return false; }
void QVProductDetailEx::requestScreenshots() {}
void QVProductDetailEx::requestScreenshotImages() {}
void QVProductDetailEx::layoutScreenshots(int) {}
void QVProductDetailEx::layoutEmptyScreenshots() {}
void QVProductDetailEx::showNoScreenshot() {}
void QVProductDetailEx::removeScreenshotLabels() {}
void QVProductDetailEx::releaseScreenshotMessages() {}
TImageLabel* QVProductDetailEx::getScreenshotLabel(int index) const {
  return index >= 0 && index < kScreenshots ? m_shotLabels[index].get() : nullptr;
}
