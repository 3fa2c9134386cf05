// The store's own program with a first screen of the test's: the store's application object, screens, skin and
// resource files (installed in the store's folder, so that they lie beside it), but the bottom screen is a plain
// one that opens a plain stand-in of the product screen, the payment method screen (page 16) for a product of the
// command line as the product screen hands it over, and, once page 16 has the member's coupons, the page the
// command line names above it through the page manager:
//   page PAGE PRODUCT_ID TITLE_HEX PRICE SIZE
// TITLE_HEX is the title's bytes in the handset's code page as hexadecimal digits.
#include <cstdlib>
#include <string>

#include "qv_application.h"
#include "qv_common_page.h"
#include "qv_page_manager.h"
#include "qv_records.h"
#include "qv_screen_host.h"
#include "qv_select_settle_system.h"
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

// The bottom screen: once shown, the product screen's stand-in, page 16 and the page of the command line.
class LauncherPage : public PlainPage, public ITimer {
 public:
  LauncherPage() : PlainPage("resources/QVNoticeList.res", 134), m_timer(new TTimer(false)) { m_timer->setRunnable(this); }
  void onResume() override {
    QVCommonPage::onResume();
    if (m_step != 0) return;
    m_step = 1;
    m_timer->setTimer(100, nullptr);
  }
  void onTimer(void*) override {
    QVPageManager* pages = QVPageManager::getInstance();
    if (m_step == 1) {
      m_step = 2;
      openSettle(pages);
      m_timer->setTimer(100, nullptr);
    } else if (m_step == 2) {
      auto* settle = dynamic_cast<QVSelectSettleSystem*>(pages->getPage(16));
      // Page 16 has laid out the member's coupons: the page above takes what it shows.
      if (!settle || settle->getCouponCount() == 0) {
        m_timer->setTimer(100, nullptr);
        return;
      }
      m_step = 3;
      pages->openPage(m_page);
    }
  }

 private:
  void openSettle(QVPageManager* pages) {
    QVScreenHost* host = QVScreenHost::get();
    std::string words[6];
    int found = -1;
    for (int i = 0; host && i < host->getLaunchArgumentCount(); ++i) {
      std::string word = host->getLaunchArgument(i).c_str();
      if (found < 0 && word == "page") found = 0;
      if (found >= 0 && found < 6) words[found++] = word;
    }
    if (found < 6) return;
    m_page = std::atoi(words[1].c_str());
    // Kept to the program's end: the pages above hold it without owning it.
    static QVProductInfo product;
    m_product = &product;
    m_product->setId(words[2].c_str());
    m_product->setTitle(fromHex(words[3]).c_str());
    m_product->setPrice(std::atoi(words[4].c_str()));
    pages->openPage(5);
    if (auto* settle = dynamic_cast<QVSelectSettleSystem*>(pages->getPage(16)))
      settle->setProduct(m_product, std::atoi(words[5].c_str()));
    pages->openPage(16);
  }

  TObjectRef<TTimer> m_timer;
  QVProductInfo* m_product = nullptr;
  int m_page = 0;
  int m_step = 0;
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
