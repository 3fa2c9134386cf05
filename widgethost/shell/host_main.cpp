// The widget host program m100s00302.
#include "run_player.h"
#include "startup_module.h"

class TApplication;

// The host's application object arrives with the widget runtime; until then the port runs without one.
TApplication* getPlayerApplication(int, char**) { return nullptr; }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, runPlayer);
}
