// The library's porting layer: memory with the allocation-failure flag, the
// posting of steps to the caller's window, and the calls that later layers
// (sockets, data connection) plug in.
#pragma once
#include <cstddef>
#include <cstdint>

// Zero-filled memory from the platform heap. Null for a count or size of 0
// (nothing asked for), and null with the allocation-failure flag set when the
// platform has no memory or count x size does not fit in a size_t.
void* DLport_Calloc(size_t count, size_t size);
void DLport_Free(void* block);

// The allocation-failure flag: the next failure reported to the caller becomes 1015.
bool DLport_AllocFailed();
void DLport_SetAllocFailed(bool failed);

// Calls the library makes of the platform that tests may replace.
struct DLport_Ops {
  // TWIN_PostMessage(window, code, parameter 1, parameter 2).
  int (*post)(uint32_t window, uint32_t code, int32_t param1, int32_t param2);
};
extern DLport_Ops g_dlPort;

// A device value of "DEV_SYSTEM" ("PROFILEURI", "MIN") as text; false when missing.
bool DLport_SystemValue(const char* key, char* buffer, int size);
