// The connection manager: data connections to a destination network, asked
// for by destination and reported to a window as they come up and go down.
#pragma once
#include "ce_types.h"
#include "guiddef.h"
#include "hresult.h"

// The destination "The Internet": over Wi-Fi when it is connected, else over
// the cellular network.
inline constexpr GUID IID_DestNetInternet = {0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};

#define CONNMGR_PARAM_GUIDDESTNET 0x1
#define CONNMGR_FLAG_NO_ERROR_MSGS 0x40
#define CONNMGR_PRIORITY_USERINTERACTIVE 0x08000
#define CONNMGR_PRIORITY_HIPRIBKGND 0x0200
#define CONNMGR_PRIORITY_LOWBKGND 0x0008

typedef struct _CONNMGR_CONNECTIONINFO {
  DWORD cbSize;
  DWORD dwParams;  // CONNMGR_PARAM_GUIDDESTNET: guidDestNet is given
  DWORD dwFlags;
  DWORD dwPriority;
  BOOL bExclusive;
  BOOL bDisabled;
  GUID guidDestNet;
  HWND hWnd;   // status messages: uMsg with wParam = status, lParam = lParam
  UINT uMsg;
  LPARAM lParam;
} CONNMGR_CONNECTIONINFO;

typedef enum _ConnMgrConRefTypeEnum { ConRefType_NAP = 0, ConRefType_PROXY = 1 } ConnMgrConRefTypeEnum;

// The name of the registered window message of status changes.
#define CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG u"CONNMGR_STATUS_CHANGE_NOTIFICATION_MSG"

extern "C" {
// Maps a connection name that the handset knows to its destination. The
// names are the profile's "connmgr.names" ('|' between them); E_FAIL for others.
HRESULT ConnMgrMapConRef(ConnMgrConRefTypeEnum type, LPCWSTR conRef, GUID* destination);
// Asks for a connection; the outcome is posted to the request's window.
HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection);
// Gives a connection back; the cache time is recorded, nothing waits for it.
HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cacheSeconds);
}
