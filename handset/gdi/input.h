// Keys and touches put into the handset from outside (handsetctl, its live
// view): they reach the window that takes them as the handset's own would.
#pragma once
#include <string>

#include "ce_types.h"

namespace hs {

// Presses (down) or releases a key: the handset's key state follows, and the
// focus window (or else the foreground window) gets WM_KEYDOWN or WM_KEYUP.
// Returns the window, or null (with `error` set) when no window takes keys.
HWND injectKey(unsigned vk, bool down, std::string* error = nullptr);

enum class Touch { Down, Move, Up };
// A touch at a screen point: WM_LBUTTONDOWN, WM_MOUSEMOVE (MK_LBUTTON while
// the pen is down) or WM_LBUTTONUP with the point in the window's client
// coordinates packed as MAKELPARAM(x, y). It goes to the window with the
// capture, else to the topmost shown window under the point.
HWND injectTouch(Touch kind, int x, int y, std::string* error = nullptr);

}  // namespace hs
