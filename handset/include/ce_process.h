// Processes, program start and module loading of the handset.
#pragma once
#include "ce_types.h"

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct _STARTUPINFOW {
  DWORD cb;
} STARTUPINFOW, *LPSTARTUPINFOW;

// Access asked for when opening a process (every right: the handset grants all of them to a process of its own).
#define PROCESS_ALL_ACCESS 0x001F0FFF

// A procedure of unknown type; the caller casts it to what it is.
typedef void (*FARPROC)(void);

extern "C" {
// Starts the program at a handset path. The command line reaches the new
// program's WinMain exactly as given (the program's name is not part of it).
BOOL CreateProcessW(LPCWSTR applicationName, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL GetExitCodeProcess(HANDLE process, DWORD* code);
// A process of this handset only (one that runs in its root); null with ERROR_INVALID_PARAMETER for any other.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
void ExitProcess(UINT code);

// Module file names are handset paths with '\' separators.
/* The path of a loaded module, of this program (null), or of the program of a process handle. */
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE LoadLibraryW(LPCWSTR fileName);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// The handset's current folder (a handset path).
BOOL SetCurrentDirectoryW(LPCWSTR path);
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
}

// Every program of the system starts here, as on the handset.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
