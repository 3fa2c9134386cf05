// The kernel's link to the application manager, while the client core is not
// part of the library: there is no manager to reach, so start-up with the
// manager fails and shut-down has nothing to disconnect.
#include "kernel_appmgr_link.h"

namespace varn {

int kernelConnectManager(const char*) { return -1; }

int kernelIntroduceEventWindow(HWND) { return -1; }

void kernelStartManagerServices(const char*, int) {}

int kernelDisconnectManager(int) { return -1; }

void kernelServeMonitoringList() {}

}  // namespace varn
