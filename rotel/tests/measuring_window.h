// A window of the program made by hand, for test programs without the port's main window: fonts measure on a
// window's surface.
#pragma once
#include <cstring>
#include <string>

#include "cebase.h"
#include "kernel_windows.h"
#include "varn_window.h"

namespace port_fixture {

// Registers the platform's window class under the program's name, as the platform's start-up would, and makes a
// small window with the title; false when either fails. The platform core must be up.
inline bool openMeasuringWindow(const char* title) {
  char name[256] = {};
  if (xcegetprocessname(name, sizeof name) != 0) return false;
  varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
  TWIN_Desc desc{};
  desc.width = 100;
  desc.height = 100;
  std::strncpy(desc.title, title, sizeof desc.title - 1);
  return TWIN_Create(&desc) != 0;
}

}  // namespace port_fixture
