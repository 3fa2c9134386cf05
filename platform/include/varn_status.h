/* Handset settings and device information by category and key, through per-model setting maps and "sysinfo.xml". */
#ifndef VARN_STATUS_H
#define VARN_STATUS_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* The value of a key with a text: two words, then narrow text. The text
   takes the rest of the caller's size (at least the 256 bytes here); for
   "CurrentBell" a second text of 256 bytes (the display name) follows the
   first 256. */
typedef struct TSS_TextRecord {
  int32_t first;  /* the category on input; the count for "BellCount" */
  int32_t second; /* the index */
  char text[256];
} TSS_TextRecord;

typedef struct TSS_BellRecord {
  int32_t first;
  int32_t second;
  char path[256];
  char name[256];
} TSS_BellRecord;

/* Categories: "DEV_SETTING", "DEV_PASSWORD", "DEV_HANDSET", "DEV_SOUND",
   "DEV_POWER", "DEV_PHONE" and the read-only "DEV_SYSTEM". A key's value is
   one 32-bit word, two words, or a text record; size is the buffer's bytes. */
int TSS_GetSystemStatus(const char* category, const char* key, void* value, int size);
int TSS_SetSystemStatus(const char* category, const char* key, const void* value, int size);
/* The model's "sysinfo.xml" as it is (no zero added). */
int TSS_GetSystemInfo(char* buffer, int size);
int TSS_GetPackageVersion(char* buffer, int size);

VARN_END_DECLS

#endif
