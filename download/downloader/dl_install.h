/* The installation of a downloaded package: the thread that runs the content
   installer, the power holds kept while the downloader works, the search and
   stop of a running CAB installer, and the exit-time work. */
#ifndef DL_INSTALL_H
#define DL_INSTALL_H

#include <stdint.h>

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Parameter 1 of DL_EVENT_INSTALL_DONE: the installation thread finished
   (parameter 2 holds Install_Content's result); 0 asks for the end (END key). */
enum { DL_INSTALL_FINISHED = 1 };
/* The error notice of a failed installation. */
enum { DL_ERR_INSTALL_FAILED = 1016 };

/* The power policies: 1 holds the backlight on (or keeps the handset from
   suspending), anything else (0) releases the hold. */
void porting_SetLCDDim(int mode);
void porting_SetPhoneSleep(int mode);

/* The first process whose executable name equals `name` ignoring case; 0 for none. */
DWORD porting_FindProcess(const char16_t* name);
/* Ends that process (exit code 0), when there is one. */
void porting_KillProcess(const char16_t* name);

/* Installs the package named by InstallData: Install_Content's result, or -1. */
int porting_InstallCab(int downloaded);
DWORD ThreadFunc(void* instance);

/* Called by the install callback once the media object is saved: records the
   content in InstallData, starts the installation thread and answers 0 ("not
   yet"): the thread's DL_EVENT_INSTALL_DONE brings the result, which goes to
   the session through OMAdl_AfterSigned (installed) or to the error notice
   1016 (not installed, nothing reported). -9 without an instance. */
int porting_InstallNow(int session);
/* The handler of DL_EVENT_INSTALL_DONE. */
int porting_OnInstallDone(intptr_t param1, intptr_t param2);
/* DestroyDownloader's branch after a download: starts the installation when
   none ran, leaves the end to a running one, or ends the program now. */
void porting_EndAfterDownload(void);
void porting_Destroy(void);
void porting_FinishDownload(void* context, int downloaded);
/* DestroyDownloader's branch when nothing was downloaded (cancelled, refused
   or failed): the package file the session began is removed, as no later run
   resumes it. Nothing happens before a session named its file. */
void porting_DropUnfinishedPackage(void);
/* The result of the installation: 1 installed, -1 not, 0 none finished yet. */
int porting_InstallResult(void);

#ifdef __cplusplus
}
#endif

#endif
