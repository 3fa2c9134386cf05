/*
 * Header actions shared by the developer screens: home and back both close one page through the
 * page manager, my page opens kMyPage above, and search opens kMakerMain when QVUtil::isSsmModel
 * holds, else kSearch.
 */
#include "qv_developer_page.h"

#include "qv_page_manager.h"
#include "qvutil.h"

bool QVDeveloperPage::closeScreen() {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

bool QVDeveloperPage::onHomeButton(TEvent*) { return closeScreen(); }

bool QVDeveloperPage::onMyPageButton(TEvent*) {
  QVPageManager::getInstance()->openPage(kMyPage);
  return true;
}

bool QVDeveloperPage::onSearchButton(TEvent*) {
  QVPageManager::getInstance()->openPage(QVUtil::isSsmModel() ? kMakerMain : kSearch);
  return true;
}

bool QVDeveloperPage::onBackButton(TEvent*) { return closeScreen(); }
