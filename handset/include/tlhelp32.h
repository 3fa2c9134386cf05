// Snapshots of the handset's running processes (toolhelp): what a program walks to find another by its
// executable's name.
#pragma once
#include "ce_types.h"

// What a snapshot takes: processes; without their heaps (heaps are never taken here).
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPNOHEAPS 0x40000000

typedef struct tagPROCESSENTRY32W {
  DWORD dwSize;  // set by the caller to sizeof(PROCESSENTRY32W)
  DWORD th32ProcessID;
  WCHAR szExeFile[MAX_PATH];  // the program's file name, without its folder ("wceload.exe")
} PROCESSENTRY32W, *LPPROCESSENTRY32W;

extern "C" {
// A snapshot of the handset's processes as they run now; INVALID_HANDLE_VALUE when `flags` asks for no
// processes. The process id argument is not looked at.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// The first and the next process of the snapshot; FALSE with ERROR_NO_MORE_FILES past the last one.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
// Ends the snapshot (CloseHandle does as well).
BOOL CloseToolhelp32Snapshot(HANDLE snapshot);
}
