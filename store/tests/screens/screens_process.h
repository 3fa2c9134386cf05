// What the in-process screen tests share: a handset root for the test
// program with the screens' resource files beside it, the platform started on
// it, and the test's application installed as the toolkit's application and
// the screens' host around each case.
#pragma once
#include <filesystem>
#include <string>

#include "handset_testkit.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "port_bootstrap.h"
#include "qv_page_manager.h"
#include "qv_screen_host.h"
#include "store_test_support.h"
#include "timer_bind.h"
#include "varn_kernel.h"

namespace store_test {

// A root for the program with its home folder holding the screens' files as
// the build put them beside the program; returns the home folder.
inline std::string makeScreensRoot(const char* program) {
  hs_test::makeProcessRoot(program);
  std::string home = makeHomeFolders();
  namespace fs = std::filesystem;
  fs::copy(STORE_RESOURCES, home + "/resources", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return home;
}

// The platform started in process: its session and its event and timer windows.
inline void startScreensPlatform() {
  TKNL_coreInit(GetModuleHandleW(nullptr));
  varn::setEventWindow(varn::createEventWindow());
  if (!varn::timerWindow()) varn::createTimerWindow();
}

// The application (which getPlayerApplication answers) made the toolkit's
// and the screens' host, with the page factory for the screen manager.
inline bool installScreensHost(QVScreenHost* host, QVPageManager::PageFactory factory) {
  if (!recreateApplication()) return false;
  QVScreenHost::install(host);
  QVPageManager::setPageFactory(factory);
  return true;
}

// The screen manager, the host and the application dropped.
inline void removeScreensHost() {
  QVPageManager::destroyInstance();
  QVPageManager::setPageFactory(nullptr);
  QVScreenHost::install(nullptr);
}

}  // namespace store_test
