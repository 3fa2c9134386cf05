// The store's application object in process, with the store's screens recorded: what covering and uncovering the
// store does through the port's window procedure, the keys it takes before the toolkit, and the self-upgrade
// program's "go on".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "handset_testkit.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "port_bootstrap.h"
#include "qv_application.h"
#include "qv_game_app.h"
#include "qv_main.h"
#include "qv_page_manager.h"
#include "qv_product_detail_ex.h"
#include "store_test_support.h"
#include "t_event.h"
#include "timer_bind.h"
#include "varn_kernel.h"
#include "varn_window.h"

namespace {

// What the application did to the screens: " <id><R|A|Z|X>" for onResume, onAppResume, onAppPause and onClose.
std::string g_log;

template <class Screen>
class Recording : public Screen {
 public:
  void onResume() override { note('R'), Screen::onResume(); }
  void onAppResume() override { note('A'), Screen::onAppResume(); }
  void onAppPause() override { note('Z'), Screen::onAppPause(); }
  void onClose() override { note('X'), Screen::onClose(); }

 private:
  void note(char what) { g_log += " " + std::to_string(this->getPageId()) + what; }
};

// The product screen notes its loads (" 5L").
class RecordingProduct : public Recording<QVProductDetailEx> {
 public:
  void loadProduct() override {
    g_log += " 5L";
    QVProductDetailEx::loadProduct();
  }
};

QVPage* recordingPages(int id) {
  switch (id) {
    case 1: return new Recording<QVMain>();
    case 2: return new Recording<QVGameApp>();
    case 5: return new RecordingProduct();
    default: return nullptr;
  }
}

bool g_makeStore = false;

}  // namespace

TApplication* getPlayerApplication(int argc, char** argv) {
  return g_makeStore ? QVApplication::setLaunchArguments(argc, argv) : nullptr;
}

namespace {

class StoreApplication : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hs_test::makeProcessRoot("store_application_test");
    const std::string home = store_test::makeHomeFolders();
    std::filesystem::copy(STORE_RESOURCES, home + "/resources",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    TKNL_coreInit(GetModuleHandleW(nullptr));
    varn::setEventWindow(varn::createEventWindow());
    if (!varn::timerWindow()) varn::createTimerWindow();
  }

  void SetUp() override {
    QVPageManager::setPageFactory(recordingPages);
    g_makeStore = true;
    ASSERT_TRUE(recreateApplication());  // the port starts the store's application: the home page opens
    app = QVApplication::existingInstance();
    ASSERT_NE(app, nullptr);
    manager = app->getPageManager();
    ASSERT_NE(manager, nullptr);
    g_log.clear();
  }

  void TearDown() override {
    g_makeStore = false;
    recreateApplication();  // the port stops and lets go of the store's application
    EXPECT_EQ(QVApplication::existingInstance(), nullptr);
    QVPageManager::setPageFactory(nullptr);
  }

  static bool key(JepKeyValue value) {
    TEvent e;
    e.setKeyEvent(TEvent::KEY_PRESSED, value, 0);
    return QVApplication::existingInstance()->dispatchEvent(&e);
  }

  QVApplication* app = nullptr;
  QVPageManager* manager = nullptr;
};

// A full cover (second parameter 257) pauses the top screen once and an uncover resumes it; a partial cover and its
// uncover leave the screens alone.
TEST_F(StoreApplication, CoverPausesAndPartialCoverOnlyRepaints) {
  ASSERT_EQ(manager->getHistoryId(1), 1);
  storeWindowProc(0, TWIN_EV_DEACTIVATED, 0, 257);
  storeWindowProc(0, TWIN_EV_DEACTIVATED, 0, 257);
  EXPECT_FALSE(app->isForeground());
  EXPECT_EQ(g_appForeground, 0);
  storeWindowProc(0, TWIN_EV_ACTIVATED, 0, 0);
  EXPECT_TRUE(app->isForeground());
  EXPECT_EQ(g_appForeground, 1);
  EXPECT_EQ(g_log, " 1Z 1A");

  g_log.clear();
  storeWindowProc(0, TWIN_EV_DEACTIVATED, 0, 1);
  EXPECT_TRUE(app->isForeground());
  EXPECT_EQ(g_partialCover, 1);
  storeWindowProc(0, TWIN_EV_ACTIVATED, 0, 0);
  EXPECT_EQ(g_partialCover, 0);
  EXPECT_EQ(g_log, "");
}

// Covered while the product screen shows a purchase's waiting popup, the store notes the outcome for the next
// load (3281: the purchase went through; 3282: it is to be told), forgets the purchase's wait and takes the popup
// down; uncovered, the product loads again. A network popup is left as it is.
TEST_F(StoreApplication, CoveringTheProductScreenKeepsThePurchaseOutcome) {
  const struct {
    int popup;
    unsigned char completed, pending;
    bool forgets;
  } cases[] = {{3281, 1, 0, true}, {3282, 0, 1, true}, {3289, 0, 0, true}, {3270, 0, 0, false}};
  ASSERT_TRUE(manager->openPage(5));
  auto* product = dynamic_cast<QVProductDetail*>(manager->getPage(5));
  ASSERT_NE(product, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.popup);
    g_purchaseCompleted = g_purchaseOutcomePending = 0;
    product->hideMessage();
    product->showMessage(c.popup, 6, TString("x"), product, false, 0, false, 0);
    product->setRequestState(QVProductDetail::kDownloadRequest);
    product->setPurchasePending(true);
    product->setLaunchPending(1);
    g_log.clear();
    storeWindowProc(0, TWIN_EV_DEACTIVATED, 0, 257);
    EXPECT_EQ(g_purchaseCompleted, c.completed);
    EXPECT_EQ(g_purchaseOutcomePending, c.pending);
    EXPECT_EQ(product->isMessageShown(), !c.forgets);
    EXPECT_EQ(product->getRequestState(), c.forgets ? QVProductDetail::kNoRequest : QVProductDetail::kDownloadRequest);
    EXPECT_EQ(product->isPurchasePending(), !c.forgets);
    EXPECT_EQ(product->getLaunchPending(), c.forgets ? 0 : 1);
    storeWindowProc(0, TWIN_EV_ACTIVATED, 0, 0);
    EXPECT_EQ(g_log, " 5Z 5A 5L");
  }
  g_purchaseCompleted = g_purchaseOutcomePending = 0;
}

// CLEAR on the only screen does nothing; with two it closes the top one and lets the toolkit go on. The volume
// keys are swallowed. The self-upgrade program's "go on" resumes the home page.
TEST_F(StoreApplication, KeysAndUpgradeSignal) {
  EXPECT_TRUE(key(JEP_KEY_CLEAR));
  EXPECT_EQ(manager->getPageCount(), 1);
  ASSERT_TRUE(manager->openPage(2));
  g_log.clear();
  EXPECT_FALSE(key(JEP_KEY_CLEAR));
  EXPECT_EQ(manager->getPageCount(), 1);
  EXPECT_EQ(g_log, " 2X 1R");
  EXPECT_TRUE(key(JEP_KEY_VOLUME_UP));
  EXPECT_TRUE(key(JEP_KEY_VOLUME_DOWN));

  g_log.clear();
  EXPECT_TRUE(doHandleEvent(QVApplication::kUpgradeSignal, 0xFF01, 0));
  EXPECT_EQ(g_log, " 1R");
  EXPECT_FALSE(app->isExiting());
}

}  // namespace
