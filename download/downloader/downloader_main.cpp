// The program Downloader (l0000zeldl): the start-up common to the platform's
// programs, then TMain.
#include "dl_instance.h"
#include "startup_module.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, TMain);
}
