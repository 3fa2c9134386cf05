// The program's main window as the toolkit port knows it: recorded when it is made, repainted after timers.
#pragma once
#include "windows.h"

HWND getMainWindowHandle();
void setMainWindowHandle(HWND window);
// Marks the whole main window for repainting without erasing its background; nothing without a main window.
void markMainWindowForRepaint();
