// The kernel's link to the application manager: start-up and shut-down steps
// carried out by the client core.
#include "kernel_appmgr_link.h"

#include "appmgr_client.h"

namespace varn {

int kernelConnectManager(const char* appId) { return appmgrConnect(appId); }

int kernelIntroduceEventWindow(HWND eventWindow) { return appmgrSetWinHandle(eventWindow); }

void kernelStartManagerServices(const char* appId, int callbackChannel) {
  appmgrStartServices(appId, callbackChannel);
}

int kernelDisconnectManager(int callbackChannel) { return appmgrDisconnect(callbackChannel); }

void kernelServeMonitoringList() { appmgrServeMonitoringList(); }

}  // namespace varn
