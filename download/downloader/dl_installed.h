/* Installed packages and programs: the package keys below HKLM
   "Software\Apps", the installed check of a descriptor's content, the
   program found through the Start menu's shortcuts, its start, its home-screen
   icon, and the return address handed back to the portal browser. */
#ifndef DL_INSTALLED_H
#define DL_INSTALLED_H

#include <glib.h>

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Text conversions between the handset's code page and UTF-16: new texts (TMEM_), null on failure. */
char* porting_WideToMultiByte(const char16_t* text);
char16_t* porting_MultiByteToWide(const char* text);

/* The subkey names of an open key: a placeholder node, then one new text
   per name in enumeration order. DL_FreeAppKeys frees list and names. */
GSList* porting_EnumAppKeys(HKEY key);
void DL_FreeAppKeys(GSList* list);

/* A value of a package's key: a new text, or null. */
char* porting_GetAppAID(const char* package);
char* porting_GetAppVersion(const char* package);
char* porting_GetAppInstallDir(const char* package);
/* The "InstallDir" of the first package (enumeration order) whose "AID" is appId; null when none. */
char* GetSearchExe(const char* appId);
/* -1 installed with the same or a newer version, 1 to install. */
int porting_CheckInstalledVersion(const char* appId, const char* newVersion);

/* The target of a shortcut file into out (UTF-16, `size` characters): 1,
   -1 without a target, -17 without memory, or the system's error code. */
int porting_ReadShortcutTarget(const char16_t* path, char16_t* out, int size);
/* The Start menu's programs folder. */
extern const char16_t g_szStartMenuFolder[];
/* Every shortcut below folder whose target lies in installFolder: the last
   one met becomes the program path of InstallData. */
void ZELDataInvoke(const char16_t* folder, const char* installFolder, const char* title);
/* Every shortcut below folder whose target lies directly in installFolder
   goes to the home library's AddIcon. */
void ZEL_addNewAppItem(HMODULE home, const char16_t* folder, const char* installFolder, const char* title);
int porting_FindInstalledProgram(void);
void porting_RunInstalledProgram(void);
void porting_LaunchInstalled(void);
void porting_AddHomeIcon(void);

/* The portal browser's program: a new text (TMEM_). */
char* porting_GetBrowserPath(void);
/* Hands a return address to the portal browser: its window when the browser
   runs, else a started browser. 1 handed over, 0 nothing to hand, -1 refused or failed. */
int porting_ReturnToBrowser(const char* address);

#ifdef __cplusplus
}
#endif

#endif
