// A download library delivered without OMAdl_Pause and OMAdl_EventHandler:
// every other export answers a value the test can tell apart.
#include <cstdint>

#include "omadl.h"

#define STUB extern "C" __attribute__((visibility("default")))

STUB int OMAdl_Init(void) { return 1; }
STUB int OMAdl_Create(const OMAdl_Callbacks*, uint32_t, int connectType) { return 100 + connectType; }
STUB int OMAdl_SetURL(int, const char*, int kind) { return 10 + kind; }
STUB int OMAdl_AddHeader(int, const char*, const char*) { return 1; }
STUB int OMAdl_Start(int session) { return session; }
STUB int OMAdl_Resume(int) { return 3; }
STUB int OMAdl_Close(int) { return 1; }
STUB int OMAdl_Reply(int, int kind, int answer) { return kind * 10 + answer; }
STUB void* OMAdl_GetMO(int) { return nullptr; }
STUB int OMAdl_SetMOPath(int, const char*) { return 1; }
STUB int OMAdl_AfterSigned(int, int verdict) { return verdict; }
