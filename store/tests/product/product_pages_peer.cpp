// The store's own program with a first screen of the test's: the store's application object, screens, skin and
// resource files (installed in the store's folder, so that they lie beside it), but the bottom screen is a plain
// one that opens a plain stand-in of the product screen and then the screen the command line names, as the
// product screen would:
//   reviews PRODUCT_ID TITLE_HEX    the review list of the product (page 6)
//   permit TITLE_HEX                the handset-not-supported notice naming the product (page 8)
// TITLE_HEX is the title's bytes in the handset's code page as hexadecimal digits ("-" for none).
#include <cstdlib>
#include <string>

#include "qv_application.h"
#include "qv_common_page.h"
#include "qv_page_manager.h"
#include "qv_product_permit_popup.h"
#include "qv_product_review_list.h"
#include "qv_screen_host.h"
#include "qvutil.h"
#include "startup_module.h"
#include "t_timer.h"
#include "toolkit_start.h"

[[gnu::used]] static int (*const kToolkitStart)(void) = TJEP_Initialize;
[[gnu::used]] static int (*const kToolkitStop)(void) = TJEP_Finalize;

namespace {

// A screen with nothing of its own on a skeleton's file.
class PlainPage : public QVCommonPage {
 public:
  PlainPage(const char* file, int package) { setResource(file, package); }
  const TEventMapEntry* getEventMap() override {
    static const TEventMapEntry kTable[] = {{nullptr, 0, 0, 0}};
    return kTable;
  }
};

std::string fromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

// The bottom screen: once shown, the product screen's stand-in and the screen of the command line above it.
class LauncherPage : public PlainPage, public ITimer {
 public:
  LauncherPage() : PlainPage("resources/QVNoticeList.res", 134), m_timer(new TTimer(false)) { m_timer->setRunnable(this); }
  void onResume() override {
    QVCommonPage::onResume();
    if (m_launched) return;
    m_launched = true;
    m_timer->setTimer(100, nullptr);
  }
  void onTimer(void*) override {
    QVScreenHost* host = QVScreenHost::get();
    QVPageManager* pages = QVPageManager::getInstance();
    std::string words[3];
    int found = -1;
    for (int i = 0; host && i < host->getLaunchArgumentCount(); ++i) {
      std::string word = host->getLaunchArgument(i).c_str();
      if (found < 0 && (word == "reviews" || word == "permit")) found = 0;
      if (found >= 0 && found < 3) words[found++] = word;
    }
    pages->openPage(5);
    if (words[0] == "reviews") {
      std::string title = fromHex(words[2]);
      if (auto* list = dynamic_cast<QVProductReviewList*>(pages->getPage(6)))
        list->setProduct(1, words[1].c_str(), title.c_str());
      pages->openPage(6);
    } else if (words[0] == "permit") {
      std::string title = fromHex(words[1]);
      if (auto* notice = dynamic_cast<QVProductPermitPopup*>(pages->getPage(8))) notice->setProductTitle(title.c_str());
      pages->openPage(8);
    }
  }

 private:
  TObjectRef<TTimer> m_timer;
  bool m_launched = false;
};

QVPage* peerPages(int id) {
  if (id == 1) return new LauncherPage();
  if (id == 5) return new PlainPage("resources/QVProductDetail.res", 114);
  return nullptr;
}

}  // namespace

TApplication* getPlayerApplication(int argc, char** argv) {
  QVPageManager::setPageFactory(peerPages);
  return QVApplication::setLaunchArguments(argc, argv);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, QVUtil::runMainLoop);
}
