// The kernel's link to the application manager: the start-up and shut-down steps that need the manager.
#pragma once
#include "windows.h"

namespace varn {

// Opens the request channel (TAPPC_Connect with the application id) and then
// the callback channel (TAPPC_ConnectEx with the application id and no packet
// buffer). Returns the callback channel's descriptor, or -1 when either fails.
int kernelConnectManager(const char* appId);

// Sends the event window's handle to the manager (TAPPMGR_SetWinHandle).
int kernelIntroduceEventWindow(HWND eventWindow);

// Marks the callback channel as this process's (TAPPMGR_SetDefaultCB), adds it
// to the monitoring list with the notice reader, opens the collaboration pool
// and then the notification channel. Failures are not reported.
void kernelStartManagerServices(const char* appId, int callbackChannel);

// TAPPC_DisconnectEx on the callback channel (no packet buffer), then
// TAPPC_Disconnect; returns the latter's result.
int kernelDisconnectManager(int callbackChannel);

// The event window received 0x40001: serve the monitoring list once.
void kernelServeMonitoringList();

}  // namespace varn
