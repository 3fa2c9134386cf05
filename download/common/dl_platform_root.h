/* Where the platform's "VARN" tree lies, shared by the downloader and the upgrader. */
#ifndef DL_PLATFORM_ROOT_H
#define DL_PLATFORM_ROOT_H

#ifdef __cplusplus
extern "C" {
#endif

/* The folder holding the platform's "VARN" tree (HKLM "Software\Morvane\VARN",
   "PATH"): a new text (TMEM_), or null. */
char* porting_GetPlatformRoot(void);

#ifdef __cplusplus
}
#endif

#endif
