/* Questions to the application manager about the installed contents. */
#ifndef VARN_APPMGR_H
#define VARN_APPMGR_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* The contents-information record: 520 bytes of NUL-terminated texts. */
#define TAPPMGR_CONTENTS_INFO_SIZE 520
#define TAPPMGR_CONTENTS_LIST_MAX 1024
/* Its application type marks a library handler with this text. */
#define TAPPMGR_LIBRARY_HANDLER_TYPE "application/x-varn-lib"

typedef struct TAPPMGR_ContentsInfo {
  char appId[12];
  char ver[12];
  char title[128];
  char mainIcon[128];
  char subIcon[128];
  char vender[64];
  char data_type[48];
} TAPPMGR_ContentsInfo;

/* Copies the first `capacity` bytes of the list of installed contents (app ids
   laid back to back, each with its NUL) and returns their count (below 1:
   none); -11 for a capacity above 1024, -9 without buffer or with a negative
   capacity, -1 when the exchange fails, -17 without memory. */
int TAPPMGR_GetContentsList(char* buffer, int capacity, int kind);

/* Fills the record of the application (at most 11 characters of its id are
   sent); the manager's result, below 1 when not installed; -9 without id or
   record, -1 when the exchange fails, -17 without memory. */
int TAPPMGR_GetContentsInfo(const char* appId, char* record);

VARN_END_DECLS

#endif
