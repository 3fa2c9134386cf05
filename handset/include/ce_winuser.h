// Windows, window classes, message queues and window timers of the handset.
#pragma once
#include "ce_types.h"

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Called with the window, WM_TIMER, the timer's id and the tick time.
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// The queue fills in time and pt; GetMessageTime and GetMessagePos give them for the message last
// taken.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

// cbWndExtra reserves that many bytes per window, reached through GetWindowLongW with offsets from
// 0 upward.
typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW;

// Arrives through WM_CREATE's lParam, with lpCreateParams being CreateWindowExW's last argument;
// the size and position fields run in the reverse order of that call's arguments.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW;

// The data of a copy-data message. Across processes the receiver gets a copy
// whose lpData lies in the shared region for the time of the call.
typedef struct tagCOPYDATASTRUCT {
  // A word the sender chooses, passed through untouched; cbData counts the bytes at lpData.
  uintptr_t dwData;
  DWORD cbData;
  LPVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

// Filled by BeginPaint; rcPaint is the part to redraw, and the same record goes back to EndPaint.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT;

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SETTINGCHANGE 0x001A
#define WM_SHOWWINDOW 0x0018
#define WM_COPYDATA 0x004A
// TranslateMessage turns a WM_KEYDOWN into a following WM_CHAR for keys that produce characters.
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
// Its lParam holds GCS_COMPSTR or GCS_RESULTSTR from ce_shell.h.
#define WM_IME_COMPOSITION 0x010F
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_MOUSEMOVE 0x0200
#define WM_IME_NOTIFY 0x0282
// Private messages start at WM_USER for a window class and at WM_APP for a program;
// RegisterWindowMessageW gives a number shared across processes by name.
#define WM_USER 0x0400
#define WM_APP 0x8000

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8

// Window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_EX_TOPMOST 0x00000008L
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// The most negative int, passed as x or width to let the system choose.
#define CW_USEDEFAULT ((int)0x80000000)

// GetWindowLong
#define GWL_WNDPROC (-4)
// These offsets are negative so they stay apart from the extra-byte offsets, which start at 0.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define DWL_MSGRESULT 0

// SetWindowPos
#define SWP_NOSIZE 0x0001
// Flags combine: with SWP_NOSIZE or SWP_NOMOVE the matching arguments of SetWindowPos are ignored.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
// HWND_TOP, HWND_TOPMOST and HWND_BOTTOM are insert-after values for SetWindowPos; HWND_BROADCAST
// addresses every top-level window.
#define HWND_TOP ((HWND)0)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_BOTTOM ((HWND)1)
#define HWND_BROADCAST ((HWND)0xffff)

extern "C" {
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls a procedure saved from SetWindowLongPtrW with GWL_WNDPROC, which is how a replaced
// procedure passes on the messages it does not handle.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int count);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count);
int GetWindowTextLengthW(HWND hwnd);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
// Pointer-sized variants: a window procedure or a user pointer does not fit a LONG here.
intptr_t GetWindowLongPtrW(HWND hwnd, int index);
intptr_t SetWindowLongPtrW(HWND hwnd, int index, intptr_t value);
// Returns the thread id and writes the process id when processId is not null.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
HWND GetParent(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL UpdateWindow(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
// A null rect marks the whole client area for repainting.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow(void);
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND GetActiveWindow(void);
HWND GetDesktopWindow(void);

// Message queues: one per thread that owns a window or asks for messages.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT first, UINT last);
// GetMessageW waits for a message and returns FALSE on WM_QUIT, which ends a message loop;
// PeekMessageW returns at once, and with PM_NOREMOVE leaves the message queued.
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// SendMessageW waits for the window procedure to return its result; PostMessageW only queues the
// message.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            uintptr_t* result);
// exitCode arrives as the wParam of the WM_QUIT that ends GetMessageW's loop.
void PostQuitMessage(int exitCode);
LRESULT DispatchMessageW(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
DWORD GetMessagePos(void);
LONG GetMessageTime(void);
UINT RegisterWindowMessageW(LPCWSTR name);
BOOL WaitMessage(void);

// Window timers: WM_TIMER to the window's thread, or the timer procedure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// A timer is named by the window and id given to SetTimer; for a null window it is named by the id
// that SetTimer returned.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Accelerators (Ctrl+key to a command).
typedef struct tagACCEL { BYTE fVirt; WORD key; WORD cmd; } ACCEL;
// With FVIRTKEY, key is a virtual-key code; cmd reaches the window as the low word of a
// WM_COMMAND's wParam, and a nonzero TranslateAcceleratorW result means the message is already
// handled and is not dispatched.
#define FVIRTKEY 0x01
#define FCONTROL 0x08
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg);
}
