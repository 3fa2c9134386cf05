// The shell's window helpers: the status bar across the top of the screen
// (shown and hidden through SHFullScreen), the soft input panel's state, and
// the standard activation handling that keeps that state per window.
#include "aygshell.h"
#include "region.h"
#include "screen.h"
#include "windows.h"

extern "C" {

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  if (!IsWindow(hwnd)) return FALSE;
  if (state & SHFS_SHOWTASKBAR)
    hs::setStatusBar(true, hwnd);
  else if (state & SHFS_HIDETASKBAR)
    hs::setStatusBar(false, hwnd);
  return TRUE;
}

// The handset's windows have no Done button to show or hide.
BOOL SHDoneButton(HWND hwnd, DWORD) { return IsWindow(hwnd); }

BOOL SHSipPreference(HWND hwnd, SIPSTATE state) {
  if (!IsWindow(hwnd)) return FALSE;
  if (state == SIP_UP || state == SIP_INPUTDIALOG)
    hs::setSip(true);
  else if (state == SIP_DOWN || state == SIP_FORCEDOWN)
    hs::setSip(false);
  return TRUE;
}

BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (LOWORD(wParam) == WA_INACTIVE) {
    // Leaving: remember the panel as the window had it.
    info->fSipUp = hs::sipShown() ? 1 : 0;
    info->fActive = 0;
  } else {
    // Coming back: the panel as the window left it.
    info->fActive = 1;
    hs::setSip(info->fSipUp != 0);
  }
  return TRUE;
}

BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (wParam == SPI_SETSIPINFO) info->fSipUp = hs::sipShown() ? 1 : 0;
  return TRUE;
}

}  // extern "C"
