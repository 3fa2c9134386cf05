/*
 * The developer index: a tapped button is matched by tag against kButtons and opens its paired
 * page above the index. QVIndex derives from QVCommonPage, not the developer page, so it defines
 * every header action itself.
 */
#include "qv_index.h"

#include "qv_developer_keys.h"
#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_page_manager.h"
#include "qvutil.h"

// Pairs of a local id in package kPackage and a page id, scanned in order by onEvent; e.g. tag
// resourceId(105, 0x09) opens page 5.
const QVIndex::Button QVIndex::kButtons[kButtonCount] = {
    {0x03, 11}, {0x04, 12}, {0x05, 13}, {0x06, 1},  {0x07, 3},  {0x08, 4},  {0x09, 5},  {0x0a, 6},  {0x0c, 7},
    {0x0d, 9},  {0x0e, 10}, {0x0f, 15}, {0x10, 16}, {0x11, 17}, {0x12, 18}, {0x13, 19}, {0x14, 30}, {0x15, 21},
    {0x16, 22}, {0x18, 24}, {0x19, 25}, {0x1a, 26}, {0x1b, 27}, {0x1d, 38}, {0x20, 32}, {0x21, 28}, {0x22, 23},
    {0x23, 2},  {0x25, 14}, {0x26, 35}, {0x27, 37}, {0x28, 29}, {0x29, 39}, {0x3e8, 8},
};

QVIndex::QVIndex() { setResource("resources/QVIndex.res", kPackage); }
QVIndex::~QVIndex() = default;

const TEventMapEntry* QVIndex::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvEntry(&QVIndex::onEvent, -1, kQVAction),
                                              qvTableEnd()};
  return kTable;
}

void QVIndex::onCreate() {
  // Copies each button's normal picture to its focusable and focused states before the base
  // creation runs.
  qv_developer::showKeyPictures(getRootWindow());
  QVCommonPage::onCreate();
}

bool QVIndex::onHomeButton(TEvent*) {
  QVPageManager* pages = QVPageManager::getInstance();
  // Returns to the root page first, so page 22 opens above it rather than above the current
  // screen.
  pages->backToRoot(0);
  pages->openPage(22);
  return true;
}

bool QVIndex::onMyPageButton(TEvent*) {
  QVPageManager::getInstance()->openPage(15);
  return true;
}

bool QVIndex::onSearchButton(TEvent*) {
  QVPageManager::getInstance()->openPage(QVUtil::isSsmModel() ? 37 : 9);
  return true;
}

// The index stands at the bottom in place of the home screen: back ends the store.
bool QVIndex::onBackButton(TEvent*) {
  qv_header::endStore();
  return true;
}

bool QVIndex::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  // A null event or one without a component is left to other handlers.
  if (!source) return false;
  for (const Button& b : kButtons)
    if (source->getTag() == resourceId(kPackage, b.localId)) {
      QVPageManager::getInstance()->openPage(b.page);
      return true;
    }
  return false;
}
