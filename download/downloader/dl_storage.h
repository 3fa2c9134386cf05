/* Where a content can be installed on this handset model: the list the
   install-location selector offers with the space of each storage, and the
   folder a chosen entry stands for, as a native path and as a platform path. */
#ifndef DL_STORAGE_H
#define DL_STORAGE_H

#include <stdint.h>

#include "dl_platform_root.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { DL_MAX_LOCATIONS = 4 };

typedef struct InstallLocationEntry {
  const char* pszName; /* display name, the handset's code page */
  int nNeededKB;
  int nAvailKB;
  uint8_t bInsufficient; /* 1 when needed is more than available, or the storage is not there */
} InstallLocationEntry;

/* The list positions of main memory and the storages, set per model by the
   list builder and read when a choice is mapped. */
extern int g_nMainMemoryIndex;
extern int g_nFirstStorageIndex;
extern int g_nSecondStorageIndex;
extern int g_nThirdStorageIndex;

/* Free space of one storage, in KB; the result of GetDiskFreeSpaceExW. On a
   failure the outputs are left as they were. */
int porting_GetStorageSpace(uint32_t* totalKB, uint32_t* availKB);        /* device root */
void porting_GetMakerStorageSpace(const char* model, uint32_t* totalKB, uint32_t* availKB);
int porting_GetKoliStoreSpace(uint32_t* totalKB, uint32_t* availKB);
int porting_GetStorageCardSpace(uint32_t* totalKB, uint32_t* availKB);
int porting_GetKoreanCardSpace(uint32_t* totalKB, uint32_t* availKB);

/* Builds the list for a content of `sizeText` bytes on `model` (`vendor`
   only read for "WG") with or without a card; sets the LocationIndex values.
   Gives the entry count and the list's vertical position. The "LU" model's
   Koli Store folder is made when missing. */
int DL_BuildLocations(const char* model, const char* vendor, int cardPresent,
                      const char* sizeText, InstallLocationEntry* entries, int* listY);

/* The destination of a list position: the native folder and the platform
   folder in the form the root selects ("/../../../../" shallow, one more
   step deep), both static texts. 0, or -1 for a position without entry. */
int DL_MapLocation(const char* model, const char* vendor, const char* root, int choice, const char** nativeFolder,
                   const char** virtualFolder);

#ifdef __cplusplus
}
#endif

#endif
