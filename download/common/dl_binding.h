/* The download library reached by name, as the downloader and the upgrader
   reach it: one wrapper per export, resolved on every call, with the
   library's handle first. */
#ifndef DL_BINDING_H
#define DL_BINDING_H

#include <stdint.h>

#include "omadl.h"

/* Each wrapper gives the export's result, or its value for a missing export:
   -1 for the calls that answer a code, null for OMAdl_GetMO and 0 for
   OMAdl_SetMOPath and OMAdl_AfterSigned. OMAdl_EventHandler gives 1 once the
   export ran. These overload the library's own names: neither program links
   the library, so only these are defined in them. */
int OMAdl_Init(void* hOMADL);
int OMAdl_Create(void* hOMADL, const OMAdl_Callbacks* callbacks, uint32_t window, int connectType);
int OMAdl_SetMethod(void* hOMADL, int session, const char* method);
int OMAdl_SetURL(void* hOMADL, int session, const char* url, int kind);
int OMAdl_AddHeader(void* hOMADL, int session, const char* name, const char* value);
/* owned travels as the byte the export takes. */
int OMAdl_SetContent(void* hOMADL, int session, char* data, int length, int owned);
int OMAdl_Start(void* hOMADL, int session);
int OMAdl_Pause(void* hOMADL, int session);
int OMAdl_Resume(void* hOMADL, int session);
int OMAdl_Close(void* hOMADL, int session);
int OMAdl_Reply(void* hOMADL, int session, int kind, int answer);
int OMAdl_EventHandler(void* hOMADL, uint32_t code, intptr_t param1);
void* OMAdl_GetMO(void* hOMADL, int session);
int OMAdl_SetMOPath(void* hOMADL, int session, const char* folder);
int OMAdl_AfterSigned(void* hOMADL, int session, int verdict);

#endif
