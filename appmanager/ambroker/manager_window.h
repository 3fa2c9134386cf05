// The manager's hidden window "VARNAPPMGR"/"AppMgr": launch requests and raw pushes by copy data, its commands and accelerators.
#pragma once
#include "windows.h"

namespace ambroker {

constexpr UINT kCommandClose = 40000;
constexpr UINT kCommandAbout = 40002;
// Copy data beyond this is neither a launch request nor a push.
constexpr DWORD kCopyDataLimit = 20000;

// Registers the class and creates the window, kept hidden; null on failure.
HWND createManagerWindow(HINSTANCE instance);
// Ctrl+Q closes the manager, Ctrl+A shows its About window.
HACCEL createManagerAccelerators();

}  // namespace ambroker
