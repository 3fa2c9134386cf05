// The shell's services a program asks for: message boxes, opening documents, URLs and programs, the memory
// left, and the input method's conversion modes.
#pragma once
#include "ce_types.h"

// MessageBoxW kinds and answers.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ICONERROR 0x00000010L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// ShellExecuteEx: keep the started program's process handle for the caller.
#define SEE_MASK_NOCLOSEPROCESS 0x00000040

typedef struct _SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

// An input context: the window it belongs to stands for it.
typedef HWND HIMC;

// Composition: WM_IME_COMPOSITION's lParam says what changed, its wParam carries the character.
#define GCS_COMPSTR 0x0008
#define GCS_RESULTSTR 0x0800
#define NI_CLOSECANDIDATE 0x0011
#define NI_COMPOSITIONSTR 0x0015
#define CPS_COMPLETE 0x0001
#define CPS_CANCEL 0x0004

extern "C" {
// Shows a message box; the handset notes its kind, title and text (handsetctl shell shown) and answers as the
// profile's "messagebox.answer" says (ok, cancel, yes or no; OK when it is not set).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Opens a URL in the browser, starts a program (a handset path) with its parameters, or installs a ".cab" file
// with "\Windows\wceload.exe" (the parameters, then the quoted path); every request is noted
// (handsetctl shell opened). With SEE_MASK_NOCLOSEPROCESS a started program's process handle is handed back.
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);
// The handset's memory as its profile sets it ("memory.total", "memory.available", in bytes).
void GlobalMemoryStatus(LPMEMORYSTATUS status);
// The input method's conversion and sentence modes of a window, kept while the program runs.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence);
BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence);
// The composition of a window's input context as its composition messages were dispatched to it: the string
// being composed (GCS_COMPSTR) or the last result (GCS_RESULTSTR). Bytes copied, or with size 0 the bytes
// needed; a negative answer for another index.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD size);
// NI_COMPOSITIONSTR with CPS_CANCEL drops the composition (what is still on its way to the window is dropped
// too, up to its end); with CPS_COMPLETE makes it the result. NI_CLOSECANDIDATE: there is no candidate list.
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
}
