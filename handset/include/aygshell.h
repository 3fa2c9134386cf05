// The shell's window helpers: full screen and the status bar, the Done
// button, the soft input panel and the standard activation handling.
#pragma once
#include "ce_gdi.h"
#include "guiddef.h"

// SHFullScreen flags.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

// SHDoneButton states.
#define SHDB_SHOW 0x0001
#define SHDB_HIDE 0x0002

// Soft input panel.
#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
typedef enum tagSIPSTATE { SIP_UP = 0, SIP_DOWN, SIP_FORCEDOWN, SIP_UNCHANGED, SIP_INPUTDIALOG } SIPSTATE;
#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225
#define SIPF_DOCKED 0x00000002

// The soft input panel's place and its input method's data (for "모아키": its mode, a DWORD).
typedef struct tagSIPINFO {
  DWORD cbSize;
  DWORD fdwFlags;
  RECT rcVisibleDesktop;
  RECT rcSipRect;
  DWORD dwImDataSize;
  void* pvImData;
} SIPINFO;

// An installed input method, as SipEnumIM hands them out.
typedef struct {
  WCHAR szName[MAX_PATH];
  GUID clsid;
} IMENUMINFO;
typedef int (*IMENUMPROC)(IMENUMINFO* info);

// The menu bar: SHCMBF_HMENU takes nToolBarId as a menu resource of hInstRes, whose first two items become the
// left and right soft keys (their commands come to hwndParent as WM_COMMAND).
typedef struct tagSHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
  COLORREF clrBk;
} SHMENUBARINFO;
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HMENU 0x0010

// The shell's activation record of a window, 12 bytes as the handset has it;
// cbSize is set by the window to sizeof(SHACTIVATEINFO).
typedef struct tagSHACTIVATEINFO {
  DWORD cbSize;
  DWORD hwndLastFocus;  // a window handle (handles fit in 32 bits)
  DWORD fSipUp : 1;
  DWORD fSipOnDeactivation : 1;
  DWORD fActive : 1;
  DWORD fReserved : 29;
} SHACTIVATEINFO;

extern "C" {
// Shows or hides the status bar (the task bar) for the window; the SIP
// button and the start icon have no counterpart here.
BOOL SHFullScreen(HWND hwnd, DWORD state);
BOOL SHDoneButton(HWND hwnd, DWORD state);
// The window's menu bar, made by SHCreateMenuBar; null for a window without one.
HWND SHFindMenuBar(HWND hwnd);
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
// The input methods the handset has: "키보드" always, "모아키" when the profile's "sip.moakey" is 1. The
// procedure answers 0 to stop. Answers the procedure's last answer.
int SipEnumIM(IMENUMPROC proc);
// The current input method: "모아키" when the handset has it, else the keyboard.
BOOL SipGetCurrentIM(GUID* clsid);
// SPI_GETSIPINFO and SPI_SETSIPINFO: the panel's place and the input method's data.
BOOL SHSipInfo(UINT action, UINT param, void* info, UINT winIni);
BOOL SHSipPreference(HWND hwnd, SIPSTATE state);
BOOL SipShowIM(DWORD flags);
// Keeps the soft input panel's state per window across activation.
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
}
