// The window procedure of platform windows. Until windows carry an event
// callback, every message takes the system's default handling.
#include "window_proc.h"

namespace varn {

LRESULT platformWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace varn
