// The store client m100s00301.
#include "qv_application.h"
#include "qvutil.h"
#include "startup_module.h"
#include "toolkit_start.h"

// The port starts and stops the toolkit with the main window when the program links them in: the store does.
[[gnu::used]] static int (*const kToolkitStart)(void) = TJEP_Initialize;
[[gnu::used]] static int (*const kToolkitStop)(void) = TJEP_Finalize;

// The port's application hook: the store's application object with the launch arguments.
TApplication* getPlayerApplication(int argc, char** argv) { return QVApplication::setLaunchArguments(argc, argv); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, QVUtil::runMainLoop);
}
