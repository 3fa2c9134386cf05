#include "qv_main.h"

#include "component_ui.h"
#include "qv_event_table.h"
#include "t_image.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

QVMain::QVMain() { setResource("resources/QVMain.res", 104); }
QVMain::~QVMain() = default;

const TEventMapEntry* QVMain::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVMain::onCreate() { QVSearchBarPage::onCreate(); }
void QVMain::onResume() { QVSearchBarPage::onResume(); }
void QVMain::onClose() { QVSearchBarPage::onClose(); }
void QVMain::onPause() { QVSearchBarPage::onPause(); }
void QVMain::onRetry() { QVSearchBarPage::onRetry(); }
void QVMain::onAppResume() { QVSearchBarPage::onAppResume(); }
void QVMain::onAppPause() { QVSearchBarPage::onAppPause(); }
void QVMain::showNetworkError(int code) { QVSearchBarPage::showNetworkError(code); }
bool QVMain::handleKey(TEvent* event) { return QVSearchBarPage::handleKey(event); }
void QVMain::onBadgeCount(int event, int word) { QVSearchBarPage::onBadgeCount(event, word); }
bool QVMain::onHomeButton(TEvent* event) { return QVSearchBarPage::onHomeButton(event); }
bool QVMain::onMyPageButton(TEvent* event) { return QVSearchBarPage::onMyPageButton(event); }
bool QVMain::onSearchButton(TEvent* event) { return QVSearchBarPage::onSearchButton(event); }
bool QVMain::onBackButton(TEvent* event) { return QVSearchBarPage::onBackButton(event); }
void QVMain::onRequestEvent(int event, void* context) { QVSearchBarPage::onRequestEvent(event, context); }
void QVMain::onTimer(void*) {}
