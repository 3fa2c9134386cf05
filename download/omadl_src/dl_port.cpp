// Memory and posting through the platform library.
#include "dl_port.h"

#include <cstring>

#include "varn_memory.h"
#include "varn_status.h"
#include "varn_window.h"

namespace {
bool g_allocFailed = false;
}

void* DLport_Calloc(size_t count, size_t size) {
  if (count == 0 || size == 0) return nullptr;
  // Dividing instead of multiplying keeps the test itself from wrapping: any count above SIZE_MAX
  // / size would make count x size overflow a size_t.
  if (count > SIZE_MAX / size) {
    g_allocFailed = true;
    return nullptr;
  }
  void* block = TMEM_Calloc(count, size);
  if (!block) g_allocFailed = true;
  return block;
}

void DLport_Free(void* block) {
  if (block) TMEM_Free(block);
}

bool DLport_AllocFailed() { return g_allocFailed; }
void DLport_SetAllocFailed(bool failed) { g_allocFailed = failed; }

DLport_Ops g_dlPort = {TWIN_PostMessage};

bool DLport_SystemValue(const char* key, char* buffer, int size) {
  if (!buffer || size < 1) return false;
  std::memset(buffer, 0, static_cast<size_t>(size));
  if (TSS_GetSystemStatus("DEV_SYSTEM", key, buffer, size) < 0) return false;
  // Forces a terminator even when the platform filled all size bytes; an empty value counts as
  // missing.
  buffer[size - 1] = 0;
  return buffer[0] != 0;
}
