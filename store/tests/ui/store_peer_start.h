// The start of a test program on the store's build of the toolkit: the platform core, the window class under the
// program's name, and the store's main window with its event loop.
#pragma once
#include <cstring>
#include <string>

#include "cebase.h"
#include "kernel_windows.h"
#include "port_bootstrap.h"
#include "toolkit_start.h"
#include "varn_kernel.h"
#include "windows.h"

int createStoreMainWindow(int argc, char** argv, int style, const char* title);
void runStoreEventLoop();

namespace store_peer {

inline int run(HINSTANCE instance, const char* program, const char* title) {
  // The port starts the toolkit through this symbol when the program links it: the toolkit's own start.
  int (*volatile start)(void) = TJEP_Initialize;
  (void)start;
  if (TKNL_coreInit(instance) == 0) return 1;
  char name[256] = {};
  if (xcegetprocessname(name, sizeof name) != 0) return 1;
  varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
  std::string word = program;
  char* argv[] = {word.data(), nullptr};
  if (createStoreMainWindow(1, argv, 0, title)) runStoreEventLoop();
  return 0;
}

}  // namespace store_peer
