// The window procedure of platform windows.
#pragma once
#include "windows.h"

namespace varn {

LRESULT platformWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace varn
