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
}
