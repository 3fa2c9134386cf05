// Asking the handset to restart.
#pragma once
#include "ce_types.h"

#define EWX_REBOOT 0x00000002

extern "C" {
/* EWX_REBOOT: the handset notes the request (handsetctl shell restarts) and answers TRUE; with the profile's
   "restart.fails" at 1 it notes the request as refused and answers FALSE. The simulated handset keeps running. */
BOOL ExitWindowsEx(UINT flags, DWORD reserved);
}
