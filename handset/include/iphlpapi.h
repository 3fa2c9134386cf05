// The IP helper: the handset's network adapters and their hardware addresses.
#pragma once
#include "ce_types.h"

#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8

#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6
#define IF_TYPE_IEEE80211 71

#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_NO_DATA 232L

typedef struct _IP_ADAPTER_INFO {
  struct _IP_ADAPTER_INFO* Next;
  DWORD ComboIndex;
  char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
  char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
  UINT AddressLength;
  BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
  DWORD Index;
  UINT Type;
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;

extern "C" {
// Fills the caller's buffer with the adapter list (linked through Next, all
// inside the buffer). ERROR_BUFFER_OVERFLOW with the size needed when it does
// not fit, ERROR_NO_DATA when the handset has no adapter.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, ULONG* size);
}
