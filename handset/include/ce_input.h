// Keys and the pointer on the handset: virtual-key codes of its keys, the key
// state, pointer capture and window coordinates.
#pragma once
#include "ce_types.h"

// Virtual-key codes of the handset's keys.
#define VK_BACK 0x08
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_CONTROL 0x11
#define VK_SPACE 0x20
#define VK_END 0x23
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2
#define VK_TTALK VK_F3
#define VK_TEND VK_F4
#define VK_TVOLUMEUP VK_F6
#define VK_TVOLUMEDOWN VK_F7
#define VK_TSTAR VK_F8
#define VK_TPOUND VK_F9
#define VK_VOLUME_DOWN 0xAE
#define VK_VOLUME_UP 0xAF

// Pointer messages: the first parameter holds MK_LBUTTON while the pen is down.
#define MK_LBUTTON 0x0001

// WM_ACTIVATE states (low word of the first parameter).
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

extern "C" {
// The key state is the handset's: a key pressed through handsetctl is down
// for every program. The high bit (0x8000) is set while the key is down.
short GetKeyState(int vk);
// The same, and the low bit (1) when the key was pressed since the last GetAsyncKeyState of any program asked.
short GetAsyncKeyState(int vk);
// Asks for every key of the handset, also those the shell keeps for itself.
BOOL AllKeys(BOOL all);

// While a window has the capture, every touch goes to it.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture(void);
HWND GetCapture(void);

BOOL ScreenToClient(HWND hwnd, POINT* point);
}
