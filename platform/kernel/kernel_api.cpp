// Exported kernel start-up and shut-down.
#include "kernel_bind.h"
#include "kernel_log.h"
#include "kernel_state.h"
#include "varn_kernel.h"

extern "C" {

// The instance is stored before the id is checked, so a null id returns -9 with the instance
// already kept.
int TKNL_coreInitEx(void* instance, const char* appId) {
  if (!instance) {
    VARN_ERROR_LINE("instance is NULL\n");
    return VARN_ERR_INVALID;
  }
  varn::setKernelInstance(static_cast<HINSTANCE>(instance));
  if (!appId) {
    VARN_ERROR_LINE("can't find appname\n");
    return VARN_ERR_INVALID;
  }
  return varn::kernelStartWithManager(appId);
}

// Starts without the application manager; a null instance is refused before anything is stored.
int TKNL_coreInit(void* instance) {
  if (!instance) return VARN_ERR_INVALID;
  varn::setKernelInstance(static_cast<HINSTANCE>(instance));
  return varn::kernelStartAlone();
}

int TKNL_coreFinalize(void) { return varn::kernelFinalize(); }

// Releases the platform resources and ends by posting the quit message to the caller's message
// loop.
void TKNL_Exit(void) { varn::kernelExit(); }

}  // extern "C"
