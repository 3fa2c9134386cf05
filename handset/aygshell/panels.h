// Where the shell's panels sit at the bottom of the screen: the menu bar along the bottom edge, the soft input
// panel right above it. Sizes grow with the screen's width (240 pixels is the small screen).
#pragma once
#include "windows.h"

namespace hs {

int menuBarHeight();
RECT sipRect();
// Finds or makes this process's window of the class (registered with `proc` on first use), top-level and hidden.
HWND shellWindow(const char16_t* className, WNDPROC proc, const RECT& place);
// Fills a rectangle with a plain colour.
void fillColour(HDC dc, const RECT& r, COLORREF colour);

}  // namespace hs
