// Without the handset's process snapshots no running program can be found by
// its executable name: nothing is found and nothing is stopped.
#include "dl_install.h"

extern "C" {

DWORD porting_FindProcess(const char16_t*) { return 0; }
void porting_KillProcess(const char16_t*) {}

}  // extern "C"
