// The widget host program m100s00302.
#include "player_application.h"
#include "run_player.h"
#include "startup_module.h"
#include "toolkit_start.h"

// The port starts and stops the toolkit with the main window when the program links them in: the host does.
[[gnu::used]] static int (*const kToolkitStart)(void) = TJEP_Initialize;
[[gnu::used]] static int (*const kToolkitStop)(void) = TJEP_Finalize;

TApplication* getPlayerApplication(int argc, char** argv) { return makePlayerApplication(argc, argv); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, runPlayer);
}
