// The shell's registry helpers: state values and their change notifications.
#pragma once
#include "ce_registry.h"

typedef struct HREGNOTIFY__* HREGNOTIFY;
typedef void (*REGISTRYNOTIFYCALLBACK)(HREGNOTIFY notify, DWORD userData, const BYTE* data, const UINT dataSize);

// Conditions are not used by the system: a null condition fires on every change.
typedef struct _NOTIFICATIONCONDITION NOTIFICATIONCONDITION;

extern "C" {
// The callback runs on the handset's notification thread of the watching
// process, once per change of the value (also when another process made it).
HRESULT RegistryNotifyCallback(HKEY root, LPCWSTR subKey, LPCWSTR valueName, REGISTRYNOTIFYCALLBACK callback,
                               DWORD userData, NOTIFICATIONCONDITION* condition, HREGNOTIFY* notify);
HRESULT RegistryCloseNotification(HREGNOTIFY notify);
HRESULT RegistryGetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* data);
HRESULT RegistrySetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD data);
HRESULT RegistryGetString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT chars);
HRESULT RegistrySetString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data);
}

#define S_OK ((HRESULT)0)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define HRESULT_FROM_WIN32(x) ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | 0x80070000L)))
