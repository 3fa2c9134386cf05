// Toolkit heaps over the platform's memory functions.
#include "jeppl_memory.h"

#include <climits>
#include <cstring>
#include <new>

#include "varn_platform.h"

namespace {
unsigned char g_sysHeap = 0;
unsigned long g_allocations = 0;
}

extern "C" {
void* JEPPL_memCallocApp(int size) { return size < 1 ? nullptr : TMEM_Calloc(1, size); }
void* JEPPL_memCallocSys(int size) { return JEPPL_memCallocApp(size); }
void JEPPL_memFreeApp(void* block) { TMEM_Free(block); }
void JEPPL_memFreeSys(void* block) { TMEM_Free(block); }
unsigned char JEPPL_memGetCppSysHeap(void) { return g_sysHeap; }
void JEPPL_memSetCppSysHeap(unsigned char on) { g_sysHeap = on; }
}

#ifdef ROTEL_STORE_BUILD
// The global operators, which the sanitizers track as new and delete. The blocks are zero-filled all the same:
// the toolkit's tables (a hash table's fresh buckets, for one) rely on it.
void* jepAlloc(size_t size) noexcept {
  if (size == 0 || size > static_cast<size_t>(INT_MAX)) return nullptr;
  void* block = ::operator new(size, std::nothrow);
  if (!block) return nullptr;
  std::memset(block, 0, size);
  ++g_allocations;
  return block;
}

void jepFree(void* block) noexcept { ::operator delete(block); }
#else
void* jepAlloc(size_t size) noexcept {
  // The heap functions take an int: a larger request is refused, never cut down to a smaller block.
  if (size == 0 || size > static_cast<size_t>(INT_MAX)) return nullptr;
  int n = static_cast<int>(size);
  void* block = g_sysHeap ? JEPPL_memCallocSys(n) : JEPPL_memCallocApp(n);
  if (block) ++g_allocations;
  return block;
}

void jepFree(void* block) noexcept {
  if (!block) return;
  if (g_sysHeap)
    JEPPL_memFreeSys(block);
  else
    JEPPL_memFreeApp(block);
}
#endif

unsigned long jepAllocationCount() noexcept { return g_allocations; }

TSystemHeapChecker::TSystemHeapChecker(bool enable) : m_switched(0) {
  if (enable && !g_sysHeap) {
    JEPPL_memSetCppSysHeap(1);
    m_switched = 1;
  }
}

TSystemHeapChecker::~TSystemHeapChecker() {
  if (m_switched) JEPPL_memSetCppSysHeap(0);
}

TSystemHeapChecker& TSystemHeapChecker::operator=(const TSystemHeapChecker& other) {
  m_switched = other.m_switched;
  return *this;
}
