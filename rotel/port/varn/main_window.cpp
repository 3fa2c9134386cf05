// The main window of the toolkit port.
#include "main_window.h"

namespace {
HWND g_mainWindow = nullptr;
}

HWND getMainWindowHandle() { return g_mainWindow; }

void setMainWindowHandle(HWND window) { g_mainWindow = window; }

void markMainWindowForRepaint() {
  if (g_mainWindow) InvalidateRect(g_mainWindow, nullptr, FALSE);
}
