// The SIM manager: the SIM card's phone book, its message store and its
// capabilities. Each caller opens the SIM, works and closes it again.
#pragma once
#include "ce_time.h"
#include "ce_types.h"
#include "hresult.h"

typedef struct HSIM__* HSIM;
typedef HSIM* LPHSIM;
typedef void (*SIMCALLBACK)(DWORD notifyCode, const void* data, DWORD dataSize, DWORD param);

#define SIM_INIT_NONE 0x00000000

// Failures (FAILED(hr) holds for each).
#define SIM_E_SIMFAILURE ((HRESULT)0x88000001L)
#define SIM_E_NOSIM ((HRESULT)0x8800002BL)
#define SIM_E_NOTFOUND ((HRESULT)0x88000069L)
#define SIM_E_MEMORYFULL ((HRESULT)0x88000067L)
#define SIM_E_INVALIDINDEX ((HRESULT)0x88000068L)

#define MAX_LENGTH_ADDRESS 256
#define MAX_LENGTH_PHONEBOOKENTRYTEXT 256
#define MAX_LENGTH_HEADER 256
#define MAX_LENGTH_MESSAGE 256

// Phone-book storages (bits of SIMCAPS.dwPBStorages).
#define SIM_PBSTORAGE_EMERGENCY 0x00000001
#define SIM_PBSTORAGE_FIXEDDIALING 0x00000002
#define SIM_PBSTORAGE_LASTDIALING 0x00000004
#define SIM_PBSTORAGE_OWNNUMBERS 0x00000008
#define SIM_PBSTORAGE_SIM 0x00000010
#define SIM_PBINDEX_FIRSTAVAILABLE 0xFFFFFFFF

// Message storages.
#define SIM_SMSSTORAGE_BROADCAST 0x00000001
#define SIM_SMSSTORAGE_SIM 0x00000002

#define SIM_ADDRTYPE_UNKNOWN 0
#define SIM_ADDRTYPE_INTERNATIONAL 1
#define SIM_ADDRTYPE_NATIONAL 2
#define SIM_NUMPLAN_UNKNOWN 0
#define SIM_NUMPLAN_TELEPHONE 1

#define SIM_CAPSTYPE_ALL 0x3F

typedef struct simcaps_tag {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwPBStorages;          // SIM_PBSTORAGE_* bits
  DWORD dwMinPBIndex;
  DWORD dwMaxPBIndex;
  DWORD dwMaxPBEAddressLength;
  DWORD dwMaxPBETextLength;
  DWORD dwMaxPBEAdditionalNumbers;  // entries of an extended phone-book record
  DWORD dwMaxPBEEmailAddresses;
  DWORD dwSMSStorages;         // SIM_SMSSTORAGE_* bits
} SIMCAPS, *LPSIMCAPS;

#define SIM_PARAM_PBE_ADDRESS 0x00000001
#define SIM_PARAM_PBE_ADDRESS_TYPE 0x00000002
#define SIM_PARAM_PBE_NUMPLAN 0x00000004
#define SIM_PARAM_PBE_TEXT 0x00000008
#define SIM_PARAM_PBE_SECONDNAME 0x00000010
#define SIM_PARAM_PBE_ADDITIONALNUMBERCOUNT 0x00000200
#define SIM_PARAM_PBE_ADDITIONALNUMBERS 0x00000400
#define SIM_PARAM_PBE_EMAILCOUNT 0x00000800
#define SIM_PARAM_PBE_EMAILS 0x00001000

typedef struct simphonebookentry_tag {
  DWORD cbSize;
  DWORD dwParams;
  WCHAR lpszAddress[MAX_LENGTH_ADDRESS];
  DWORD dwAddressType;
  DWORD dwNumPlan;
  WCHAR lpszText[MAX_LENGTH_PHONEBOOKENTRYTEXT];
} SIMPHONEBOOKENTRY, *LPSIMPHONEBOOKENTRY;

typedef struct simphonebookadditionalnumber_tag {
  DWORD cbSize;
  DWORD dwParams;  // address 0x1, type 0x2, plan 0x4
  WCHAR lpszAddress[MAX_LENGTH_ADDRESS];
  DWORD dwAddressType;
  DWORD dwNumPlan;
} SIMPHONEBOOKADDITIONALNUMBER;

typedef struct simphonebookemailaddress_tag {
  DWORD cbSize;
  DWORD dwParams;  // address 0x1
  WCHAR lpszAddress[MAX_LENGTH_ADDRESS];
} SIMPHONEBOOKEMAILADDRESS;

// The extended record: a name and a second name, the main number, and the
// additional numbers and e-mail addresses (arrays that belong to the caller).
typedef struct simphonebookentryex_tag {
  DWORD cbSize;
  DWORD dwParams;
  WCHAR lpszAddress[MAX_LENGTH_ADDRESS];
  DWORD dwAddressType;
  DWORD dwNumPlan;
  WCHAR lpszText[MAX_LENGTH_PHONEBOOKENTRYTEXT];
  WCHAR lpszSecondName[MAX_LENGTH_PHONEBOOKENTRYTEXT];
  DWORD dwAdditionalNumberCount;
  SIMPHONEBOOKADDITIONALNUMBER* lpAdditionalNumbers;
  DWORD dwEmailCount;
  SIMPHONEBOOKEMAILADDRESS* lpEmailAddresses;
} SIMPHONEBOOKENTRYEX, *LPSIMPHONEBOOKENTRYEX;

#define SIM_PARAM_MSG_ADDRESS 0x00000001
#define SIM_PARAM_MSG_ADDRESS_TYPE 0x00000002
#define SIM_PARAM_MSG_NUMPLAN 0x00000004
#define SIM_PARAM_MSG_RECEIVE_TIME 0x00000008
#define SIM_PARAM_MSG_HEADER 0x00000010
#define SIM_PARAM_MSG_HEADER_LENGTH 0x00000020
#define SIM_PARAM_MSG_MESSAGE 0x00000040
#define SIM_PARAM_MSG_ALL 0x0000007F

// A message of a SIM store: 1316 bytes.
typedef struct simmessage_tag {
  DWORD cbSize;
  DWORD dwParams;
  WCHAR lpszAddress[MAX_LENGTH_ADDRESS];
  DWORD dwAddressType;
  DWORD dwNumPlan;
  SYSTEMTIME stReceiveTime;
  DWORD cbHdrLength;
  BYTE rgbHeader[MAX_LENGTH_HEADER];
  WCHAR lpszMessage[MAX_LENGTH_MESSAGE];
} SIMMESSAGE, *LPSIMMESSAGE;

extern "C" {
// SIM_E_NOSIM when the handset has no SIM (profile "sim" = "absent").
HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD param, LPHSIM sim);
HRESULT SimDeinitialize(HSIM sim);
HRESULT SimGetDevCaps(HSIM sim, DWORD capsType, LPSIMCAPS caps);

HRESULT SimReadPhonebookEntry(HSIM sim, DWORD storage, DWORD index, LPSIMPHONEBOOKENTRY entry);
// Index SIM_PBINDEX_FIRSTAVAILABLE: the first free place of the storage.
HRESULT SimWritePhonebookEntryEx(HSIM sim, DWORD storage, DWORD index, const SIMPHONEBOOKENTRYEX* entry);
HRESULT SimDeletePhonebookEntry(HSIM sim, DWORD storage, DWORD index);
// The name of a phone-book group as wide text, cut to the buffer's characters.
HRESULT SimReadPhonebookGroupName(HSIM sim, DWORD group, LPWSTR name, DWORD chars);

HRESULT SimGetSmsStorageStatus(HSIM sim, DWORD storage, DWORD* used, DWORD* total);
HRESULT SimReadMessage(HSIM sim, DWORD storage, DWORD index, LPSIMMESSAGE message);
// Writes at the first free index and stores that index through `index`.
HRESULT SimWriteMessage(HSIM sim, DWORD storage, DWORD* index, const SIMMESSAGE* message);
HRESULT SimDeleteMessage(HSIM sim, DWORD storage, DWORD index);
}
