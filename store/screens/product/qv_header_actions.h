// The header buttons' usual operations for the screens that stand above the
// product screen: home, my page and search all go back to the bottom screen
// first, and the end-of-store button asks the application to shut down.
#pragma once
#include "qv_page_manager.h"
#include "qv_screen_host.h"
#include "qvutil.h"

namespace qv_header {

// Back to the bottom screen, which is resumed.
inline bool goHome() {
  QVPageManager::getInstance()->backToRoot(1);
  return true;
}
// Back to the bottom screen without resuming it, then my page.
inline bool goMyPage() {
  QVPageManager* pages = QVPageManager::getInstance();
  pages->backToRoot(0);
  pages->openPage(15);
  return true;
}
// Back to the bottom screen without resuming it, then the search screen of the handset.
inline bool goSearch() {
  QVPageManager* pages = QVPageManager::getInstance();
  pages->backToRoot(0);
  pages->openPage(QVUtil::isSsmModel() ? 37 : 9);
  return true;
}
inline void endStore() {
  if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
}

}  // namespace qv_header
