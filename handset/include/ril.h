// The radio interface layer ("ril.dll", loaded by name): requests to the
// radio whose results come back through a callback on the radio's own thread.
#pragma once
#include "ce_types.h"
#include "hresult.h"

typedef struct HRIL__* HRIL;

// Result callback: code (RIL_RESULT_*), the request's id as returned by the
// request call, the result data and its size, and the parameter given to RIL_Initialize.
typedef void (*RILRESULTCALLBACK)(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param);
typedef void (*RILNOTIFYCALLBACK)(DWORD code, const void* data, DWORD size, DWORD param);

#define RIL_RESULT_OK 0x00000001
#define RIL_RESULT_ERROR 0x00000003

#define MAXLENGTH_ADDRESS 256
#define MAXLENGTH_DESCRIPTION 256

#define RIL_PARAM_A_TYPE 0x1
#define RIL_PARAM_A_NUMPLAN 0x2
#define RIL_PARAM_A_ADDRESS 0x4
#define RIL_ADDRTYPE_NATIONAL 2
#define RIL_NUMPLAN_TELEPHONE 1

typedef struct riladdress_tag {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwType;
  DWORD dwNumPlan;
  WCHAR wszAddress[MAXLENGTH_ADDRESS];
} RILADDRESS;

#define RIL_PARAM_SI_ADDRESS 0x1
#define RIL_PARAM_SI_DESCRIPTION 0x2

// One subscriber number (RIL_GetSubscriberNumbers gives an array of them).
typedef struct rilsubscriberinfo_tag {
  DWORD cbSize;
  DWORD dwParams;
  RILADDRESS raAddress;
  WCHAR wszDescription[MAXLENGTH_DESCRIPTION];
} RILSUBSCRIBERINFO;

typedef struct rilcelltowerinfo_tag {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwMobileCountryCode;
  DWORD dwMobileNetworkCode;
  DWORD dwLocationAreaCode;
  DWORD dwCellID;
} RILCELLTOWERINFO;

extern "C" {
HRESULT RIL_Initialize(DWORD index, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify, DWORD notifyClasses,
                       DWORD param, HRIL* ril);
// Ends the radio's thread after the requests already made were answered.
HRESULT RIL_Deinitialize(HRIL ril);
// Each request returns a positive id at once; the result follows through the callback.
// Subscriber numbers: an array of RILSUBSCRIBERINFO.
HRESULT RIL_GetSubscriberNumbers(HRIL ril);
// The user identity (IMSI): narrow text with its terminating zero.
HRESULT RIL_GetUserIdentity(HRIL ril);
// The serving cell: one RILCELLTOWERINFO.
HRESULT RIL_GetCellTowerInfo(HRIL ril);
}
