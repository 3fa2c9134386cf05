// The common screen bases. The header, the badge, the search bar, the top
// menu and the download requests come with the screens that show them; here
// the bases give the operations their default answers.
#include "qv_common_page.h"

QVCommonPage::QVCommonPage() = default;
QVCommonPage::~QVCommonPage() = default;

void QVCommonPage::onBadgeCount(int, int) {}
bool QVCommonPage::onHomeButton(TEvent*) { return true; }
bool QVCommonPage::onMyPageButton(TEvent*) { return true; }
bool QVCommonPage::onSearchButton(TEvent*) { return true; }
bool QVCommonPage::onBackButton(TEvent*) { return true; }

QVSearchBarPage::QVSearchBarPage() = default;
QVSearchBarPage::~QVSearchBarPage() = default;

bool QVSearchBarPage::onTopMenuEvent(TEvent*) { return false; }
bool QVSearchBarPage::onSearchSubmit(TEvent*) { return false; }

QVDownloadPage::QVDownloadPage() = default;
QVDownloadPage::~QVDownloadPage() = default;
