// The setup-library interface of the handset's CAB installer: a package may carry a library whose four hooks
// the installer calls around copying the package's files in and taking them out again.
#pragma once
#include "ce_types.h"

typedef enum { codeINSTALL_INIT_CONTINUE = 0, codeINSTALL_INIT_CANCEL } codeINSTALL_INIT;
typedef enum { codeINSTALL_EXIT_DONE = 0, codeINSTALL_EXIT_UNINSTALL } codeINSTALL_EXIT;
typedef enum { codeUNINSTALL_INIT_CONTINUE = 0, codeUNINSTALL_INIT_CANCEL } codeUNINSTALL_INIT;
typedef enum { codeUNINSTALL_EXIT_DONE = 0 } codeUNINSTALL_EXIT;

// Before the files are copied; the first-call flag is set on the first of possibly several calls.
typedef codeINSTALL_INIT (*pfnINSTALL_INIT)(HWND parent, BOOL firstCall, BOOL previouslyInstalled,
                                            LPCWSTR installDir);
// After; with the counts of folders, files, registry keys, values and shortcuts that failed. UNINSTALL asks
// the installer to take the package out again.
typedef codeINSTALL_EXIT (*pfnINSTALL_EXIT)(HWND parent, LPCWSTR installDir, WORD failedDirs, WORD failedFiles,
                                            WORD failedRegKeys, WORD failedRegValues, WORD failedShortcuts);
// Before the package's files are removed, and after.
typedef codeUNINSTALL_INIT (*pfnUNINSTALL_INIT)(HWND parent, LPCWSTR installDir);
typedef codeUNINSTALL_EXIT (*pfnUNINSTALL_EXIT)(HWND parent);
