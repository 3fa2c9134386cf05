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

QVPage* recordingPages(int id) {
  switch (id) {
    case 1: return new Recording<QVMain>();
    case 2: return new Recording<QVGameApp>();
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
