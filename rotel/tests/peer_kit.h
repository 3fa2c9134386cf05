// What the test programs on the port share: a line written to ROOT/events, a plain colour background, the plain
// delegates for containers and windows, and the program's start on the platform.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

#include "cebase.h"
#include "class_table.h"
#include "handset.h"
#include "kernel_windows.h"
#include "port_bootstrap.h"
#include "t_application.h"
#include "t_background.h"
#include "t_container.h"
#include "t_window.h"
#include "ui_set.h"
#include "varn_kernel.h"
#include "windows.h"

namespace peer_kit {

inline void note(const std::string& line) {
  FILE* f = std::fopen((std::string(HsRoot()) + "/events").c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

inline TBackground* colour(uint32_t rgb) {
  auto* bg = new TBackground();
  bg->setType(1);
  bg->setColor(TColor(rgb), 255);
  return bg;
}

// An application that notes its stop.
class NotingApp : public TApplication {
 public:
  void stop() override {
    TApplication::stop();
    note("stopped");
  }
};

// The class table and a UI set painting containers and windows with the plain delegate.
inline void registerPlainUi() {
  initClassTable();
  auto* set = new TUiSet(TString("peer"));
  set->addUi(TContainer::staticClass(), TComponentUi::staticClass(), false, 0);
  set->addUi(TWindow::staticClass(), TComponentUi::staticClass(), false, 0);
  TPlugUiManager::registerUiSet(set);
}

// The platform core, the window class under the program's name, the main window and the message loop.
inline int run(HINSTANCE instance, const char* title) {
  if (TKNL_coreInit(instance) == 0) return 1;
  char name[256] = {};
  if (xcegetprocessname(name, sizeof name) != 0) return 1;
  varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
  if (!createMainWindow(0, nullptr, 0, title)) return 1;
  runMessageLoop();
  return 0;
}

}  // namespace peer_kit
