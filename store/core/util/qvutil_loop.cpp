// The store's main loop over the store toolkit's main window and event loop.
#include "qvutil.h"

// The store toolkit's entry: the main window (a copy of the arguments kept),
// and the platform event loop until the program ends.
int createStoreMainWindow(int argc, char** argv, int style, const char* title);
void runStoreEventLoop();

int QVUtil::runMainLoop(int argc, char** argv) {
  if (createStoreMainWindow(argc, argv, 0, "Kivo store")) runStoreEventLoop();
  return 0;
}
