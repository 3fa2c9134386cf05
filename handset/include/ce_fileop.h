// The shell's file operations: deleting files and whole folder trees.
#pragma once
#include "ce_types.h"

#define FO_DELETE 0x0003
#define FOF_SILENT 0x0004
#define FOF_NOCONFIRMATION 0x0010
#define FOF_NOERRORUI 0x0400

typedef struct _SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // names, each ended by a zero, the list by a second zero
  LPCWSTR pTo;
  WORD fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;

extern "C" {
/* FO_DELETE: removes every named file or folder with all it holds (links are removed, never followed). The
   handset asks nobody, shows nothing and notes each name it was asked to delete (handsetctl shell deleted).
   0 when all went; else an error code, what could go gone. The file system's root is never deleted. */
int SHFileOperationW(LPSHFILEOPSTRUCTW op);
}
