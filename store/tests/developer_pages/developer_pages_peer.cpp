// The store's own program with a first screen of the test's: the store's application object, screens, skin and
// resource files (installed in the store's folder, so that they lie beside it), but the bottom screen is a plain
// one that opens the pages the command line names, one after the other, through the page manager: the first once
// it is shown, each next one when the page above it has closed and it is shown again:
//   pages PAGE ...
#include <cstdlib>
#include <string>
#include <vector>

#include "qv_application.h"
#include "qv_common_page.h"
#include "qv_page_manager.h"
#include "qv_screen_host.h"
#include "qvutil.h"
#include "startup_module.h"
#include "t_timer.h"
#include "toolkit_start.h"

[[gnu::used]] static int (*const kToolkitStart)(void) = TJEP_Initialize;
[[gnu::used]] static int (*const kToolkitStop)(void) = TJEP_Finalize;

namespace {

// The bottom screen, on the developer index's file (a look none of the pages it opens has): shown, it opens the
// next page of the command line a moment later.
class LauncherPage : public QVCommonPage, public ITimer {
 public:
  LauncherPage() : m_timer(new TTimer(false)) {
    setResource("resources/QVIndex.res", 105);
    m_timer->setRunnable(this);
  }
  const TEventMapEntry* getEventMap() override {
    static const TEventMapEntry kTable[] = {{nullptr, 0, 0, 0}};
    return kTable;
  }
  void onResume() override {
    QVCommonPage::onResume();
    if (m_pages.empty()) readPages();
    if (m_next < m_pages.size()) m_timer->setTimer(100, nullptr);
  }
  void onTimer(void*) override {
    if (m_next < m_pages.size()) QVPageManager::getInstance()->openPage(m_pages[m_next++]);
  }

 private:
  void readPages() {
    QVScreenHost* host = QVScreenHost::get();
    bool listed = false;
    for (int i = 0; host && i < host->getLaunchArgumentCount(); ++i) {
      std::string word = host->getLaunchArgument(i).c_str();
      if (listed) m_pages.push_back(std::atoi(word.c_str()));
      listed = listed || word == "pages";
    }
  }

  TObjectRef<TTimer> m_timer;
  std::vector<int> m_pages;
  size_t m_next = 0;
};

QVPage* peerPages(int id) { return id == 1 ? new LauncherPage() : nullptr; }

}  // namespace

TApplication* getPlayerApplication(int argc, char** argv) {
  QVPageManager::setPageFactory(peerPages);
  return QVApplication::setLaunchArguments(argc, argv);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, QVUtil::runMainLoop);
}
