// The restart request: noted for the tests, answered as the profile says.
#include "ce_restart.h"
#include "internal.h"
#include "shell_records.h"

extern "C" BOOL ExitWindowsEx(UINT flags, DWORD) {
  if (!(flags & EWX_REBOOT)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hs::profileInt("restart.fails", 0) == 1) {
    hs::noteShellRecord("restarts", "restart refused");
    hs::setError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  hs::noteShellRecord("restarts", "restart");
  return TRUE;
}
