/* Where the platform's "VARN" tree lies, and the store's server-mode switch in
   it, shared by the downloader and the upgrader. */
#ifndef DL_PLATFORM_ROOT_H
#define DL_PLATFORM_ROOT_H

#ifdef __cplusplus
extern "C" {
#endif

/* The folder holding the platform's "VARN" tree (HKLM "Software\Morvane\VARN",
   "PATH"): a new text (TMEM_), or null. */
char* porting_GetPlatformRoot(void);

/* The store client's server-mode file, "info/ServerMode.dat" in its folder
   beside this program's: 1 when its text names the development or the staging
   server ("SERVER_MODE_DEVELOP", "SERVER_MODE_STAGING"), so that the store, the
   downloader and the upgrader leave the commercial servers together; 0 when
   the file is missing or names the commercial server or anything else. The
   file's path goes to `path` (size bytes) for the caller's trace. */
int porting_StoreStagingSwitch(char* path, int size);

#ifdef __cplusplus
}
#endif

#endif
