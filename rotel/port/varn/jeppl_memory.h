// Toolkit heaps: the system-heap switch, the toolkit's allocation entry points and the scope guard over the switch.
#pragma once
#include <cstddef>

extern "C" {
// Zero-filled blocks from the application heap and the system heap; null for a size below 1.
// This port has one heap, the platform's, behind both.
void* JEPPL_memCallocApp(int size);
void* JEPPL_memCallocSys(int size);
void JEPPL_memFreeApp(void* block);
void JEPPL_memFreeSys(void* block);

// The switch that sends the toolkit's allocations to the system heap (1) or the application heap (0).
unsigned char JEPPL_memGetCppSysHeap(void);
void JEPPL_memSetCppSysHeap(unsigned char on);
}

// The toolkit's operator new and delete: a zero-filled block from the heap the switch chooses (in the store build,
// ROTEL_STORE_BUILD, from the standard global operators whatever the switch says), null for a size of 0, a size the
// heap functions cannot express, or when no memory is left. A block goes back with the switch in the
// state it had when the block was taken.
void* jepAlloc(size_t size) noexcept;
void jepFree(void* block) noexcept;
// Number of blocks jepAlloc has handed out since the program started (tests use it to see that nothing allocates).
unsigned long jepAllocationCount() noexcept;

// Scope guard over the heap switch: turns it on when asked to and it is off, and turns it off again at the end of
// the scope only when it was the one that turned it on, so nested guards leave the switch to the outermost.
class TSystemHeapChecker {
 public:
  explicit TSystemHeapChecker(bool enable);
  ~TSystemHeapChecker();
  TSystemHeapChecker(const TSystemHeapChecker&) = delete;
  TSystemHeapChecker& operator=(const TSystemHeapChecker& other);

 private:
  unsigned char m_switched;
};

// Class-level allocation of the toolkit: every toolkit class takes its objects and arrays from jepAlloc. The
// forms are noexcept, so a failed allocation yields null and no constructor runs.
#define JEP_TOOLKIT_ALLOCATION                                                           \
  static void* operator new(size_t size) noexcept { return jepAlloc(size); }             \
  static void* operator new[](size_t size) noexcept { return jepAlloc(size); }           \
  static void* operator new(size_t, void* place) noexcept { return place; }              \
  static void operator delete(void* block) noexcept { jepFree(block); }                  \
  static void operator delete[](void* block) noexcept { jepFree(block); }                \
  static void operator delete(void*, void*) noexcept {}
