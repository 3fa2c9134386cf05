// The short message library: open a sending handle, send a message, close.
#pragma once
#include "ce_types.h"
#include "hresult.h"

typedef DWORD SMS_HANDLE;
typedef DWORD SMS_MESSAGE_ID;

#define SMS_MODE_SEND 2
#define SMSAT_UNKNOWN 0
#define SMSDE_OPTIMAL 0
#define SMS_OPTION_DELIVERY_NO_RETRY 1
#define SMS_MAX_ADDRESS_LENGTH 256

// Results beyond the common ones.
#define SMS_E_INVALIDPROTOCOL ((HRESULT)0x82000001L)
#define SMS_E_NOTAVAILABLE ((HRESULT)0x82000002L)

struct SMS_ADDRESS {
  DWORD smsatAddressType;
  WCHAR ptsAddress[SMS_MAX_ADDRESS_LENGTH];
};

// The text protocol's provider data: what the handset reads of it.
#define SMS_TEXT_PROVIDER_DATA_SIZE 688
#define SMS_CALLBACK_COUNT_OFFSET 12
#define SMS_CALLBACK_OFFSET 16
#define SMS_CALLBACK_MAX 152

extern "C" {
// Opens the text protocol ("Microsoft Text SMS Protocol") for sending: S_OK and a handle.
HRESULT SmsOpen(LPCWSTR protocol, DWORD modes, SMS_HANDLE* handle, HANDLE* messageAvailable);
// Sends the UTF-16 text (size in bytes) to the destination; the callback number comes from the text
// protocol's provider data (count at byte 12, one byte a character from byte 16, 10 for '*' and 11 for
// '#'). S_OK with the message id; SMS_E_NOTAVAILABLE while the radio is off or no SIM is present.
HRESULT SmsSendMessage(SMS_HANDLE handle, const SMS_ADDRESS* serviceCentre, const SMS_ADDRESS* destination,
                       const void* validity, const BYTE* data, DWORD dataSize, const BYTE* providerData,
                       DWORD providerDataSize, DWORD encoding, DWORD options, SMS_MESSAGE_ID* messageId);
HRESULT SmsClose(SMS_HANDLE handle);
}
