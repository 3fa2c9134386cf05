// Exported process, library and shared-memory functions.
#include "appmgr_client.h"
#include "process_bind.h"
#include "varn_process.h"
#include "windows.h"

extern "C" {

// Gives the new process id, or a negative code: -9 for bad arguments, -7 when already running, -28
// when the program is missing, -1 otherwise.
int TKNL_CreateProcess(const char* appId, const char* action, int argc, const char** argv, int flags) {
  return varn::createProcess(appId, action, argc, argv, flags);
}

void* TKNL_LoadLibrary(const char* name) { return varn::loadLibrary(name); }

void* TKNL_GetProcAddress(void* module, const char* name) { return varn::procAddress(module, name); }

int TKNL_FreeLibrary(void* module) { return varn::freeLibrary(module); }

// The top bit is masked so the id is never negative.
int TKNL_GetProcessID(void) { return static_cast<int>(GetCurrentProcessId() & 0x7fffffffu); }

int TKNL_GetAppID(int pid, char* appId) {
  // A null buffer is reported as a memory error.
  if (!appId) return VARN_ERR_NO_MEMORY;
  return appmgrGetAppName(pid, appId);
}

int TKNL_FindProcess(const char* appId, int* ids, int capacity) {
  // Any count of at least one from the manager is success.
  return appmgrFindProcess(appId, ids, capacity) >= 1 ? VARN_SUCCESS : VARN_FAILURE;
}

int TKNL_GetVarnHome(char* buffer, int size) { return varn::varnHome(buffer, size); }

int VARN_CreateSharedMemory(uint32_t key, uint32_t size, VARN_SharedMemory* record) {
  return varn::mapSharedMemory(key, size, record, false);
}

// Same call as creation, but it fails when no block of this key exists yet.
int VARN_OpenSharedMemory(uint32_t key, uint32_t size, VARN_SharedMemory* record) {
  return varn::mapSharedMemory(key, size, record, true);
}

int VARN_CloseSharedMemory(VARN_SharedMemory* record) { return varn::unmapSharedMemory(record); }

}  // extern "C"
