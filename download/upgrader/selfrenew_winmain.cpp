// The program selfrenew (l0000rw000): the start-up common to the platform's
// programs, then TMain.
#include "selfrenew.h"
#include "startup_module.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, TMain);
}
