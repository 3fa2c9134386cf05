/* The content being installed: one record the port hooks fill as the session
   goes and the installation and the exit-time work read. Texts are in the
   handset's code page, each in its fixed field (terminator included). */
#ifndef DL_INSTALL_DATA_H
#define DL_INSTALL_DATA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DLInstallData {
  char* pszModel; /* 10 bytes, TMEM_; released by porting_AddHomeIcon */
  uint8_t bDeleteAfterInstall;
  uint8_t bReturnSession; /* the session's service is "DL_RETURN" */
  uint8_t bInstallThread;
  char szSaveFolder[128];    /* platform path of the package's folder */
  char szInstallFolder[128]; /* the same folder, native */
  char szProgramPath[128];   /* the installed program, found by its shortcut */
  char szDDContentId[128];   /* application id of the descriptor's first media object */
  char szContentId[128];     /* application id; the package file's base name */
  char szMimeType[128];
  char szVersion[128];
  char szTitle[128];
  char szDDAddress[512];
  char szPlayerVersion[128];
  char szReturnURL[516];
  int nLastResult;
  void* hThread;
  uint32_t dwThreadId;
} DLInstallData;

extern DLInstallData InstallData;

/* Copies value into a field of `width` bytes: 1, or 0 with a trace line and
   the field unchanged when it does not fit (a value is never cut). */
int DL_SetInstallText(char* field, size_t width, const char* value, const char* name);
#define DL_SET_INSTALL_TEXT(field, value) DL_SetInstallText((field), sizeof(field), (value), #field)

#ifdef __cplusplus
}
#endif

#endif
