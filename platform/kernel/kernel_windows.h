// The kernel's windows: the hidden event window and the platform window class.
#pragma once
#include <string>

#include "windows.h"

namespace varn {

// Registers a hidden window class of the kernel (a class registered already
// is used as it is) and creates its window with no title, style, size or
// parent; null when it cannot.
HWND createHiddenWindow(const WCHAR* className, WNDPROC proc, const WCHAR* title, HBRUSH background = nullptr);

// Registers "VARNInnerWnd" and creates the event window; null when it cannot.
HWND createEventWindow();

// Registers the platform window class under the name; the registration's atom, 0 when refused.
ATOM registerPlatformClass(const std::u16string& name);

}  // namespace varn
