// The store's entry onto its build of the toolkit: the main window with the store's window procedure, and the
// platform event loop.
#include "port_bootstrap.h"

int createStoreMainWindow(int argc, char** argv, int style, const char* title) {
  return createMainWindow(argc, argv, style, title);
}

void runStoreEventLoop() { runMessageLoop(); }
